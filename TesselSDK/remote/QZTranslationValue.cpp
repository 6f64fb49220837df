/*
 * Registers QZTranslationValue as a record of entity TranslationValue through
 * QZTranslationRecordClass, with "language" as its unique-key attribute.
 */
#include "TesselSDK/remote/QZTranslationValue.h"

#include "TesselSDK/remote/QZTranslationRecordClass.h"

namespace tessel {

void QZTranslationValue::registerClass()
{
    QZManagedObjectClass::registerRecordClass<QZTranslationValue, QZTranslationRecordClass>("QZTranslationValue",
                                                                                            "TranslationValue")
        ->setUniqueKeyAttribute("language");
}

}  // namespace tessel
