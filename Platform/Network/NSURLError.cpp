/*
 * Builds NSURLErrorDomain errors whose user info carries the description and the failing URL text
 * under their keys.
 */
#include "Network/NSURLError.h"

namespace tessel {

std::shared_ptr<NSError> NSURLErrorMake(NSInteger code, const std::string& failingURL, const std::string& description)
{
    return NSError::errorWithDomain(NSURLErrorDomain, code,
                                    Value::dictionary({{NSLocalizedDescriptionKey, description},
                                                       {NSURLErrorFailingURLStringErrorKey, failingURL}}));
}

}  // namespace tessel
