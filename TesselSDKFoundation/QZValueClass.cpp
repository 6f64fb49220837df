/*
 * Finds the run-time class of a dynamic value. The four value kinds map to their named classes, an
 * object maps to a test on its exact C++ type, and any other value maps to a test on its kind.
 */
#include "TesselSDKFoundation/QZValueClass.h"

namespace tessel {

QZValueClass QZValueClass::classOf(const Value& value)
{
    if (value.isNumber()) return NSNumber();
    if (value.isString()) return NSString();
    if (value.isArray()) return NSArray();
    if (value.isDictionary()) return NSDictionary();
    // The test compares typeid of the dereferenced object, so an instance of a subclass does not
    // match its base's class.
    if (std::shared_ptr<NSObject> object = value.object()) {
        NSObject& instance = *object;
        std::type_index type = typeid(instance);
        return QZValueClass(object->className(), [type](const Value& v) {
            std::shared_ptr<NSObject> candidate = v.object();
            if (!candidate) return false;
            NSObject& other = *candidate;
            return std::type_index(typeid(other)) == type;
        });
    }
    Value::Kind kind = value.kind();
    // The class has an empty name and matches values of the same kind; a nil value's class matches
    // nothing, not even nil.
    return QZValueClass("", [kind](const Value& v) { return kind != Value::Kind::Nil && v.kind() == kind; });
}

}  // namespace tessel
