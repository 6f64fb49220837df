/*
 * Implements a stored content pack on top of its key-value fields: items ordered by "index",
 * display names translated through the translation manager, and resource providers for thumbnails
 * and high-resolution assets. It also answers availability questions from the providers' states
 * and the "requiresDownload" field, plus version and tool-type queries. Each provider is fetched
 * from the shared asset manager on first use and then held by the pack, which keeps its registry
 * entry alive for other pack objects of the same identifier. When a document updates the items
 * relationship, every item dictionary is stamped with its position as "index", which orderedItems
 * later sorts by. When the pack turns into a fault, it clears its providers' caches and drops the
 * images of items registered through itemKeptImages.
 */
#include "TesselSDK/remote/store/QZContentPack.h"

#include <algorithm>

#include "Foundation/NSLog.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/store/QZContentPackAnalytics.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/translations/QZTranslationManager.h"
#include "TesselSDK/remote/store/QZVersionComparison.h"

namespace tessel {

// Values in "items" that are not QZContentPackItem objects are skipped. The stable sort keeps
// items with equal "index" values in the order the relationship returned them.
std::vector<std::shared_ptr<QZContentPackItem>> QZContentPack::orderedItems()
{
    std::vector<std::shared_ptr<QZContentPackItem>> items;
    Value related = valueForKey("items");
    if (const Value::Array* all = related.asArray())
        for (const Value& value : *all)
            if (auto item = value.object<QZContentPackItem>()) items.push_back(std::move(item));
    std::vector<std::pair<std::int64_t, std::shared_ptr<QZContentPackItem>>> keyed;
    for (auto& item : items) keyed.emplace_back(item->valueForKey("index").longLongValue(), item);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // keyed was built from items and has the same size, so items can be overwritten in place with
    // the sorted order.
    for (std::size_t i = 0; i < keyed.size(); ++i) items[i] = keyed[i].second;
    return items;
}

std::size_t QZContentPack::itemCount()
{
    // Counts the relationship directly, without building or sorting the item list.
    return mutableSetValueForKey("items").count();
}

std::string QZContentPack::localizedDisplayName()
{
    return QZTranslationManager::sharedManager()->translationForKey(valueForKey("displayName").stringValue());
}

std::string QZContentPack::localizedDisplayDescription()
{
    return QZTranslationManager::sharedManager()->translationForKey(valueForKey("displayDescription").stringValue());
}

std::shared_ptr<QZContentPackResourceProvider> QZContentPack::highResolutionResourceProvider()
{
    // The first call on a pack object goes to the asset manager, which may return a provider that
    // another pack object of the same identifier already holds.
    if (!highResolutionResourceProvider_)
        highResolutionResourceProvider_ = QZAssetManager::sharedManager()->resourceProviderForContentPack(
            *this, QZContentPackResourceProviderTypeHighResolution);
    return highResolutionResourceProvider_;
}

std::shared_ptr<QZContentPackResourceProvider> QZContentPack::thumbnailResourceProvider()
{
    if (!thumbnailResourceProvider_)
        thumbnailResourceProvider_ = QZAssetManager::sharedManager()->resourceProviderForContentPack(
            *this, QZContentPackResourceProviderTypeThumbnail);
    return thumbnailResourceProvider_;
}

std::shared_ptr<UIImage> QZContentPack::thumbnailImageNamed(const std::string& name)
{
    return thumbnailResourceProvider()->imageNamed(name);
}

std::shared_ptr<UIImage> QZContentPack::highResolutionImageNamed(const std::string& name)
{
    return highResolutionResourceProvider()->imageNamed(name);
}

Value QZContentPack::loadDataForResourceNamed(const std::string& name)
{
    return highResolutionResourceProvider()->dataForResourceNamed(name);
}

void QZContentPack::uncacheResources()
{
    // Only providers already made: a fault must not create them.
    if (highResolutionResourceProvider_) highResolutionResourceProvider_->clearResourceCache();
    if (thumbnailResourceProvider_) thumbnailResourceProvider_->clearResourceCache();
}

bool QZContentPack::assetsAvailableForLowResUse()
{
    // Low-resolution use depends only on the thumbnail archive having been downloaded.
    return thumbnailResourceProvider()->state() == QZContentPackResourceProviderStateDownloaded;
}

bool QZContentPack::assetsAvailableForHighResUse()
{
    Value requiresDownload = valueForKey("requiresDownload");
    // When "requiresDownload" is absent or false, the pack counts as usable at high resolution
    // without consulting its provider.
    if (requiresDownload.isNil() || !requiresDownload.boolValue()) return true;
    return highResolutionResourceProvider()->state() == QZContentPackResourceProviderStateDownloaded;
}

bool QZContentPack::availableForDisplay()
{
    // A pack can be displayed when its thumbnails are downloaded, or when it requires a download
    // and its high-resolution archive is downloaded. A pack without the "requiresDownload" flag
    // and without thumbnails is not displayable, even though assetsAvailableForHighResUse returns
    // true for it.
    if (assetsAvailableForLowResUse()) return true;
    Value requiresDownload = valueForKey("requiresDownload");
    return !requiresDownload.isNil() && requiresDownload.boolValue() &&
           highResolutionResourceProvider()->state() == QZContentPackResourceProviderStateDownloaded;
}

bool QZContentPack::shouldNotifyForAvailability()
{
    // Returns true at most once per pack object. Calls that find the pack unavailable leave the
    // flag clear, so a later call can still report it.
    if (hasNotifiedForAvailability_) return false;
    const bool available = availableForDisplay();
    if (available) hasNotifiedForAvailability_ = true;
    return available;
}

bool QZContentPack::requiresUpdateToVersion(const std::string& version)
{
    const std::string stored = packVersion();
    // An empty stored version always requires an update. Otherwise an update is needed only when
    // QZCompareVersions orders the stored version before the offered one, so equal versions need
    // no update.
    return stored.empty() || QZCompareVersions(stored, version) < 0;
}

const char* QZContentPack::toolKey()
{
    const std::string type = packType();
    if (type == "effect") return kQZEffects;
    if (type == "sticker") return kQZStickers;
    if (type == "frame") return kQZFrames;
    // The base pack's empty type, or any other unrecognised type, has no tool key.
    return nullptr;
}

std::shared_ptr<QZContentPackAnalytics> QZContentPack::analytics()
{
    if (auto stored = valueForKey("analytics").object<QZContentPackAnalytics>()) return stored;
    // The analytics record is created on first request in the pack's own context and then linked
    // to the pack. A pack without a context gets nullptr and nothing is created.
    std::shared_ptr<NSManagedObjectContext> context = managedObjectContext();
    if (!context) return nullptr;
    auto created =
        std::dynamic_pointer_cast<QZContentPackAnalytics>(context->insertNewObjectForEntityForName("PackAnalytics"));
    if (created) setValueForKey(Value(created), "analytics");
    return created;
}

void QZContentPack::updateRelationship(const NSRelationshipDescription& relationship, const Value& value)
{
    std::shared_ptr<const QZManagedObjectClass> own = classObject();
    std::shared_ptr<const NSClass> target = own ? own->targetClassForRelationship(relationship) : nullptr;
    // Relationships whose target is not an item class go through the generic update unchanged.
    if (!target || !target->isSubclassOfClass<QZContentPackItem>()) {
        QZManagedObject::updateRelationship(relationship, value);
        return;
    }
    const Value::Array* elements = value.asArray();
    if (!elements) {
        NSLog("%s %@", "-[QZContentPack updateRelationship:withValue:]", "Expected array of items.");
        return;
    }
    // "index" always equals the item's position in the latest document.
    Value::Array indexed;
    // Example: three item dictionaries are stamped with indices 0, 1 and 2. An element that is not
    // a dictionary is passed through unstamped but still uses up its position.
    indexed.reserve(elements->size());
    for (std::size_t position = 0; position < elements->size(); ++position) {
        Value element = (*elements)[position];
        if (element.isDictionary()) element.setObject(static_cast<std::int64_t>(position), "index");
        indexed.push_back(std::move(element));
    }
    QZManagedObject::updateRelationship(relationship, Value(std::move(indexed)));
}

void QZContentPack::willTurnIntoFault()
{
    uncacheResources();
    std::vector<std::weak_ptr<QZContentPackItem>> items;
    // Swapping empties the list before the loop, so the pack starts registering items afresh, and
    // anything added while the loop runs is not iterated.
    items.swap(itemsKeepingImages_);
    for (const auto& weak : items)
        if (auto item = weak.lock())
            if (item->managedObjectContext() && item->valueForKey("pack").object().get() == this)
                item->dropCachedImages();
}

void QZContentPack::itemKeptImages(const std::shared_ptr<QZContentPackItem>& item)
{
    // Registering the same item again is ignored, so each live item appears at most once.
    for (const auto& kept : itemsKeepingImages_)
        if (kept.lock() == item) return;
    itemsKeepingImages_.push_back(item);
}

}  // namespace tessel
