/*
 * Errors are created empty and then filled field by field. When userInfo holds no string message,
 * they render as text through a generic sentence built from domain and code.
 */
#include "Foundation/NSError.h"

#include "Foundation/NSString.h"

namespace tessel {

std::shared_ptr<NSError> NSError::errorWithDomain(std::string domain, NSInteger code, Value userInfo)
{
    auto error = NSObject::create<NSError>();
    error->domain_ = std::move(domain);
    error->code_ = code;
    error->userInfo_ = std::move(userInfo);
    return error;
}

std::shared_ptr<NSError> NSError::errorWithDescription(std::string domain, NSInteger code,
                                                       const std::string& description)
{
    return errorWithDomain(std::move(domain), code, Value::dictionary({{NSLocalizedDescriptionKey, description}}));
}

std::string NSError::localizedDescription() const
{
    // A missing entry, or a value that is not a string, falls through to the generic sentence.
    Value text = userInfo_[NSLocalizedDescriptionKey];
    if (text.isString()) return text.stringValue();
    // For NSPOSIXErrorDomain and code 2, this reads "The operation couldn’t be completed.
    // (NSPOSIXErrorDomain error 2.)".
    return NSStringWithFormat("The operation couldn\u2019t be completed. (%@ error %d.)", domain_, code_);
}

std::string NSError::description() const
{
    return NSStringWithFormat("Error Domain=%@ Code=%d \"%@\"", domain_, code_, localizedDescription());
}

}  // namespace tessel
