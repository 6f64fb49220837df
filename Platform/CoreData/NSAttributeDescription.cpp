/*
 * Builds attribute descriptions and maps each attribute type to the name of the class its values
 * must have. The transformable factory first calls the plain one and then adds the transformer and
 * the value class, so both kinds share one construction path.
 */
#include "CoreData/NSAttributeDescription.h"

namespace tessel {

std::shared_ptr<NSAttributeDescription> NSAttributeDescription::attribute(std::string name, NSAttributeType type)
{
    return NSObject::create<NSAttributeDescription>([&](NSAttributeDescription& a) {
        a.name_ = std::move(name);
        a.type_ = type;
    });
}

std::shared_ptr<NSAttributeDescription>
NSAttributeDescription::transformable(std::string name, std::shared_ptr<NSValueTransformer> transformer,
                                      std::string valueClassName)
{
    auto a = attribute(std::move(name), NSAttributeType::Transformable);
    a->transformer_ = std::move(transformer);
    a->valueClassName_ = std::move(valueClassName);
    return a;
}

// The save compares this name with a transformable value's class, and only when the name is
// non-empty.
std::string NSAttributeDescription::attributeValueClassName() const
{
    switch (type_) {
    case NSAttributeType::String: return "NSString";
    case NSAttributeType::Integer64:
    case NSAttributeType::Double:
    case NSAttributeType::Boolean: return "NSNumber";
    case NSAttributeType::Date: return "NSDate";
    case NSAttributeType::BinaryData: return "NSData";
    // Whatever name the factory got, which may be empty.
    case NSAttributeType::Transformable: return valueClassName_;
    }
    // Reached only for a type value outside the enum, and answers an empty name.
    return {};
}

}  // namespace tessel
