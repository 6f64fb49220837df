/*
 * Stores a message's styled text run and converts its JSON. A shadow offset arrives as a {width,
 * height} dictionary and is kept as a string. Colour attributes arrive as {r, g, b, a}
 * dictionaries and are kept as UIColor values. Every other attribute goes to the base class.
 */
#include "TesselSDK/remote/messages/QZMessageText.h"

#include <cstdio>

#include "Foundation/NSLog.h"
#include "TesselSDK/remote/messages/QZMessageConversions.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGeometry.h"

namespace tessel {

namespace {

class QZMessageTextClass : public QZManagedObjectClass {
public:
    using QZManagedObjectClass::QZManagedObjectClass;
    std::optional<std::string> uniqueKeyAttribute() const override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<UIColor> QZMessageText::textColor()
{
    return valueForKey("textColor").object<UIColor>();
}

std::shared_ptr<UIColor> QZMessageText::textShadowColor()
{
    return valueForKey("textShadowColor").object<UIColor>();
}

CGSize QZMessageText::shadowOffset()
{
    // The offset is kept in NSStringFromCGSize form, so "{2, 3}" reads back as width 2 and height
    // 3. A missing or malformed string reads as {0, 1}.
    const std::string stored = valueForKey("shadowOffset").stringValue();
    double width = 0, height = 0;
    if (std::sscanf(stored.c_str(), "{%lf, %lf}", &width, &height) != 2) return CGSizeMake(0, 1);
    return CGSizeMake(static_cast<CGFloat>(width), static_cast<CGFloat>(height));
}

void QZMessageText::setShadowOffset(CGSize offset)
{
    setValueForKey(NSStringFromCGSize(offset), "shadowOffset");
}

void QZMessageText::updateAttribute(const NSAttributeDescription& attribute, const Value& value)
{
    if (attribute.name() == "shadowOffset") {
        // A value that is no dictionary is logged and leaves the stored offset as it was.
        if (std::optional<CGSize> size = QZSizeFromDictionary(value)) {
            setShadowOffset(*size);
        } else {
            NSLog("%s %@", "-[QZMessageText updateAttribute:withValue:]", "Expected a dictionary for shadowOffset");
        }
        return;
    }
    // This branch takes any attribute whose value class is UIColor, not only textColor. A
    // non-dictionary value is logged, and the old colour is kept.
    if (attribute.attributeValueClassName() == "UIColor") {
        if (auto colour = QZColorFromDictionary(value)) {
            setValueForKey(Value(colour), attribute.name());
        } else {
            NSLog("%s %@", "-[QZMessageText updateAttribute:withValue:]",
                  NSStringWithFormat("Expected a dictionary for %@", attribute.name()));
        }
        return;
    }
    QZManagedObject::updateAttribute(attribute, value);
}

void QZMessageText::registerClass()
{
    // This registers the record name "QZMessageText" for the entity "MessageText" with the class
    // that names no unique key attribute.
    QZManagedObjectClass::registerRecordClass<QZMessageText, QZMessageTextClass>("QZMessageText", "MessageText");
}

}  // namespace tessel
