/*
 * Builds the content store's managed object model in code and returns a new model on each call.
 * Small helpers make plain attributes, indexed keys and counters that start at zero.
 * QZContentPacksDataModel adds the Pack entity and its three kind entities, then the PackItem
 * entity and its three kind entities. After those it adds the two analytics entities, and finally
 * the message entities on the same model.
 */
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"

#include <initializer_list>
#include <string>

#include "CoreData/NSAttributeDescription.h"
#include "CoreData/NSEntityDescription.h"
#include "CoreData/NSRelationshipDescription.h"
#include "TesselSDK/remote/messages/QZMessagesDataModel.h"

namespace tessel {

namespace {

using Attribute = std::shared_ptr<NSAttributeDescription>;

Attribute attribute(const char* name, NSAttributeType type)
{
    return NSAttributeDescription::attribute(name, type);
}

// Records are found by their identifier: one per pack document, item and thumbnail download.
Attribute indexed(const char* name, NSAttributeType type)
{
    // Both Pack and PackItem use this for their identifier, so looking a record up by identifier
    // can use the index.
    Attribute key = attribute(name, type);
    key->setIndexed(true);
    return key;
}

Attribute counter(const char* name)
{
    // The default of 0 means a newly inserted analytics record counts from zero without the
    // counter being set.
    Attribute counter = attribute(name, NSAttributeType::Integer64);
    counter->setDefaultValue(0);
    return counter;
}

void addAll(NSEntityDescription& entity, std::initializer_list<std::shared_ptr<NSPropertyDescription>> properties)
{
    // Properties are added in the order they are listed.
    for (const auto& property : properties) entity.addProperty(property);
}

}  // namespace

std::shared_ptr<NSManagedObjectModel> QZContentPacksDataModel()
{
    using T = NSAttributeType;
    auto model = NSManagedObjectModel::model();

    // The first name is the entity, the second the class its records are made as.
    auto pack = NSEntityDescription::entity("Pack", "QZContentPack");
    // Both of the pack's relationships, items and analytics, take the cascade rule, so deleting a
    // pack also deletes its items and its analytics record.
    addAll(*pack,
           {indexed("identifier", T::String), attribute("index", T::Integer64), attribute("displayName", T::String),
            attribute("displayDescription", T::String), attribute("codeName", T::String),
            attribute("releaseDate", T::Date), attribute("packType", T::String),
            attribute("requiresDownload", T::Boolean), attribute("shouldDelete", T::Boolean),
            attribute("assetVersion", T::String), attribute("packVersion", T::String),
            attribute("highResURL", T::String), attribute("thumbnailURL", T::String),
            attribute("displayInStore", T::Boolean),
            NSRelationshipDescription::relationship("items", "PackItem", true, "pack", NSCascadeDeleteRule),
            NSRelationshipDescription::relationship("analytics", "PackAnalytics", false, "pack", NSCascadeDeleteRule)});
    model->addEntity(pack);
    // The third argument names "Pack" as the parent entity, so each kind entity has Pack's
    // attributes and relationships without redeclaring them.
    model->addEntity(NSEntityDescription::entity("EffectPack", "QZEffectContentPack", "Pack"));
    model->addEntity(NSEntityDescription::entity("FramePack", "QZFrameContentPack", "Pack"));
    model->addEntity(NSEntityDescription::entity("StickerPack", "QZStickerContentPack", "Pack"));

    auto item = NSEntityDescription::entity("PackItem", "QZContentPackItem");
    // The item's pack relationship takes no delete rule, unlike the item's analytics relationship,
    // which cascades.
    addAll(*item,
           {attribute("displayName", T::String), indexed("identifier", T::String), attribute("index", T::Integer64),
            NSRelationshipDescription::relationship("pack", "Pack", false, "items"),
            NSRelationshipDescription::relationship("analytics", "PackItemAnalytics", false, "packItem",
                                                    NSCascadeDeleteRule)});
    model->addEntity(item);
    auto effectItem = NSEntityDescription::entity("EffectPackItem", "QZEffectContentPackItem", "PackItem");
    // Only effect items carry effectJSON.
    effectItem->addProperty(attribute("effectJSON", T::String));
    model->addEntity(effectItem);
    auto frameItem = NSEntityDescription::entity("FramePackItem", "QZFrameContentPackItem", "PackItem");
    // Only frame items carry width.
    frameItem->addProperty(attribute("width", T::Double));
    model->addEntity(frameItem);
    // Sticker items add nothing to PackItem.
    model->addEntity(NSEntityDescription::entity("StickerPackItem", "QZStickerContentPackItem", "PackItem"));

    auto packAnalytics = NSEntityDescription::entity("PackAnalytics", "QZContentPackAnalytics");
    // All five counters are Integer64 with a default of 0. The attribute names stand exactly as
    // written.
    addAll(*packAnalytics, {counter("featuredViewCount"), counter("preInstallFeaturedDetailViewCount"),
                            counter("preInstalListDetailViewCount"), counter("postInstallFeaturedDetailViewCount"),
                            counter("postInstalListDetailViewCount"),
                            NSRelationshipDescription::relationship("pack", "Pack", false, "analytics")});
    model->addEntity(packAnalytics);

    auto itemAnalytics = NSEntityDescription::entity("PackItemAnalytics", "QZContentPackItemAnalytics");
    // Item analytics records have only their link back to the item and no counters.
    itemAnalytics->addProperty(NSRelationshipDescription::relationship("packItem", "PackItem", false, "analytics"));
    model->addEntity(itemAnalytics);

    // The message entities go into this same model, so a single store holds both packs and
    // messages.
    QZAddMessageEntities(*model);
    return model;
}

}  // namespace tessel
