/*
 * Registers QZTranslationKey as a record of entity TranslationKey through
 * QZTranslationRecordClass, with "value" as its unique-key attribute.
 */
#include "TesselSDK/remote/QZTranslationKey.h"

#include "TesselSDK/remote/QZTranslationRecordClass.h"

namespace tessel {

void QZTranslationKey::registerClass()
{
    QZManagedObjectClass::registerRecordClass<QZTranslationKey, QZTranslationRecordClass>("QZTranslationKey",
                                                                                          "TranslationKey")
        ->setUniqueKeyAttribute("value");
}

}  // namespace tessel
