/*
 * Registers the translation record class under "QZTranslationValue" for entity "TranslationValue",
 * and tells its class object to match a key's translations by "language".
 */
#include "TesselSDK/remote/translations/QZTranslationValue.h"

#include "TesselSDK/remote/translations/QZTranslationRecordClass.h"

namespace tessel {

void QZTranslationValue::registerClass()
{
    QZManagedObjectClass::registerRecordClass<QZTranslationValue, QZTranslationRecordClass>("QZTranslationValue",
                                                                                            "TranslationValue")
        ->setUniqueKeyAttribute("language");
}

}  // namespace tessel
