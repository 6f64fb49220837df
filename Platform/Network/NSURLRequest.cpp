/*
 * Creates requests with a cache policy and a positive timeout, and looks up header fields by
 * case-insensitive name.
 */
#include "Network/NSURLRequest.h"

#include "Network/NSHTTPHeaderName.h"

namespace tessel {

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURL(std::shared_ptr<NSURL> url)
{
    return requestWithURL(std::move(url), NSURLRequestUseProtocolCachePolicy, NSURLRequestDefaultTimeoutInterval);
}

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURL(std::shared_ptr<NSURL> url,
                                                           NSURLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    return NSObject::create<NSURLRequest>(&NSURLRequest::initWithURL, std::move(url), cachePolicy, timeoutInterval);
}

bool NSURLRequest::initWithURL(std::shared_ptr<NSURL> url, NSURLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    url_ = std::move(url);
    cachePolicy_ = cachePolicy;
    // A zero or negative timeout falls back to the 60 s default: 0 gives 60, and 15 stays 15.
    timeoutInterval_ = timeoutInterval > 0 ? timeoutInterval : NSURLRequestDefaultTimeoutInterval;
    return true;
}

std::string NSURLRequest::valueForHTTPHeaderField(const std::string& name) const
{
    // Returns the first match only; unlike the response lookup, repeated fields are not joined.
    for (const auto& [field, value] : headers_)
        if (NSHTTPHeaderNamesEqual(field, name)) return value;
    return {};
}

}  // namespace tessel
