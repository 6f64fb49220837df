/*
 * Creates mutable requests with the default cache policy and timeout, and edits header fields by
 * case-insensitive name while keeping the list's order.
 */
#include "Network/NSMutableURLRequest.h"

#include "Network/NSHTTPHeaderName.h"

#include <algorithm>

namespace tessel {

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(std::shared_ptr<NSURL> url)
{
    // Uses the protocol cache policy and the 60 s default timeout.
    return requestWithURL(std::move(url), NSURLRequestUseProtocolCachePolicy, NSURLRequestDefaultTimeoutInterval);
}

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(std::shared_ptr<NSURL> url,
                                                                         NSURLRequestCachePolicy cachePolicy,
                                                                         double timeoutInterval)
{
    return NSObject::create<NSMutableURLRequest>(&NSMutableURLRequest::initWithURL, std::move(url), cachePolicy,
                                                 timeoutInterval);
}

void NSMutableURLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& name)
{
    auto same = [&](const auto& field) { return NSHTTPHeaderNamesEqual(field.first, name); };
    // Only the first pair with a matching name is found; setting "content-type" after
    // "Content-Type" changes the value but keeps the first spelling.
    auto it = std::find_if(headers_.begin(), headers_.end(), same);
    // An empty value erases the match, or does nothing when there is none.
    if (value.empty()) {
        if (it != headers_.end()) headers_.erase(it);
    } else if (it != headers_.end()) {
        it->second = value;
    } else {
        headers_.emplace_back(name, value);
    }
}

}  // namespace tessel
