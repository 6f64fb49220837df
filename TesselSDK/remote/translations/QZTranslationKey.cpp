/*
 * Registers the key record class under "QZTranslationKey" for entity "TranslationKey", and tells
 * its class object to match incoming records by "value".
 */
#include "TesselSDK/remote/translations/QZTranslationKey.h"

#include "TesselSDK/remote/translations/QZTranslationRecordClass.h"

namespace tessel {

void QZTranslationKey::registerClass()
{
    QZManagedObjectClass::registerRecordClass<QZTranslationKey, QZTranslationRecordClass>("QZTranslationKey",
                                                                                          "TranslationKey")
        ->setUniqueKeyAttribute("value");
}

}  // namespace tessel
