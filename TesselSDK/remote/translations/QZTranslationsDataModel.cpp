/*
 * Builds the translation store's model in code on each call. A TranslationKey entity holds the
 * English text, and a TranslationValue entity holds a text and its language; the two are joined by
 * the relationships translations and key, each named as the other's inverse.
 */
#include "TesselSDK/remote/translations/QZTranslationsDataModel.h"

#include "CoreData/NSAttributeDescription.h"
#include "CoreData/NSEntityDescription.h"
#include "CoreData/NSRelationshipDescription.h"

namespace tessel {

std::shared_ptr<NSManagedObjectModel> QZTranslationsDataModel()
{
    auto model = NSManagedObjectModel::model();
    auto key = NSEntityDescription::entity("TranslationKey", "QZTranslationKey");
    // Keys are found by their English text, once per translated pack name and description.
    auto text = NSAttributeDescription::attribute("value", NSAttributeType::String);
    // Indexed because lookups filter on key.value and updates match keys by this text.
    text->setIndexed(true);
    key->addProperty(text);
    // Cascade rule: deleting a key deletes its translations with it.
    key->addProperty(
        NSRelationshipDescription::relationship("translations", "TranslationValue", true, "key", NSCascadeDeleteRule));
    model->addEntity(key);
    auto translation = NSEntityDescription::entity("TranslationValue", "QZTranslationValue");
    translation->addProperty(NSAttributeDescription::attribute("value", NSAttributeType::String));
    translation->addProperty(NSAttributeDescription::attribute("language", NSAttributeType::String));
    translation->addProperty(NSRelationshipDescription::relationship("key", "TranslationKey", false, "translations"));
    model->addEntity(translation);
    return model;
}

}  // namespace tessel
