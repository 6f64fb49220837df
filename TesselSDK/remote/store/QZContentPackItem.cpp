/*
 * Reads an item's pack, its localised name and its analytics record, and builds the names of its
 * resources. The analytics record is made the first time it is needed, in the item's own context,
 * and is linked back to the item. An item outside any context gets none. keptImages registers the
 * item with its pack so that the pack can empty it later.
 */
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackAnalytics.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"

namespace tessel {

std::shared_ptr<QZContentPack> QZContentPackItem::pack()
{
    return valueForKey("pack").object<QZContentPack>();
}

void QZContentPackItem::keptImages(const std::shared_ptr<QZContentPack>& owner)
{
    if (owner) owner->itemKeptImages(self<QZContentPackItem>());
}

std::string QZContentPackItem::localizedDisplayName()
{
    return QZLocalizedString(valueForKey("displayName").stringValue());
}

std::shared_ptr<QZContentPackItemAnalytics> QZContentPackItem::analytics()
{
    if (auto stored = valueForKey("analytics").object<QZContentPackItemAnalytics>()) return stored;
    std::shared_ptr<NSManagedObjectContext> context = managedObjectContext();
    if (!context) return nullptr;
    auto created = std::dynamic_pointer_cast<QZContentPackItemAnalytics>(
        context->insertNewObjectForEntityForName("PackItemAnalytics"));
    if (created) created->setPackItem(self<NSManagedObject>());
    return created;
}

std::string QZContentPackItem::resourceName(const std::string& suffix)
{
    const std::string stem = identifier();
    // A refused identifier gives an empty name instead of a path; with suffix ".png", an accepted
    // identifier "heart" gives "heart.png".
    return QZIsSafeResourceIdentifier(stem) ? stem + suffix : std::string();
}

}  // namespace tessel
