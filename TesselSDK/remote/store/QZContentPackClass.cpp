/*
 * Chooses the record class for pack documents. The base pack class, configured with an empty pack
 * type, maps "effect", "sticker" and "frame" to their subclasses and passes the document to that
 * subclass's class object, while a subclass answers for itself. Relationships aimed at the generic
 * item class are redirected to the configured items class, so a pack's items are made as the right
 * kind.
 */
#include "TesselSDK/remote/store/QZContentPackClass.h"

#include "Foundation/NSLog.h"
#include "TesselSDK/remote/store/QZManagedObject.h"

namespace tessel {

void QZContentPackClass::configure(std::string itemsClassName, std::string packType)
{
    itemsClassName_ = std::move(itemsClassName);
    packType_ = std::move(packType);
}

std::shared_ptr<const NSClass> QZContentPackClass::targetClassForPackType(const std::string& packType) const
{
    // A subclass ignores the type it is asked about; on the base class any other string, the empty
    // one included, gives null.
    if (!isBasePackClass()) return recordClass();
    if (packType == "effect") return NSClassFromString("QZEffectContentPack");
    if (packType == "sticker") return NSClassFromString("QZStickerContentPack");
    if (packType == "frame") return NSClassFromString("QZFrameContentPack");
    return nullptr;
}

std::shared_ptr<const NSClass>
QZContentPackClass::targetClassForRelationship(const NSRelationshipDescription& relationship) const
{
    std::shared_ptr<const NSClass> target = QZManagedObjectClass::targetClassForRelationship(relationship);
    if (target && target->name() == "QZContentPackItem") return itemsClass();
    return target;
}

std::shared_ptr<QZManagedObject> QZContentPackClass::updateOrCreateWithDictionary(const Value& dictionary,
                                                                                  NSManagedObjectContext& context) const
{
    if (!isBasePackClass()) return findOrCreateWithDictionary(dictionary, context);
    std::shared_ptr<const NSClass> packClass = targetClassForPackType(dictionary["packType"].stringValue());
    std::shared_ptr<const QZManagedObjectClass> classObject =
        packClass ? QZManagedObjectClass::classObjectOf(*packClass) : nullptr;
    // Skipping a class object equal to this one keeps the base class from calling itself again
    // without end.
    if (classObject && classObject.get() != this) return classObject->updateOrCreateWithDictionary(dictionary, context);
    NSLog("%s %@", "+[QZContentPack updateOrCreateWithDictionary:inManagedObjectContext:]",
          "Expected a valid 'packType' attribute.");
    return findOrCreateWithDictionary(dictionary, context);
}

}  // namespace tessel
