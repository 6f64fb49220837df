/*
 * Builds HTTP responses from a status code and an ordered list of header pairs, and answers header
 * lookups by case-insensitive name, joining repeated fields with ", ".
 */
#include "Network/NSHTTPURLResponse.h"

#include "Network/NSHTTPHeaderName.h"

namespace tessel {

std::shared_ptr<NSHTTPURLResponse> NSHTTPURLResponse::make(std::shared_ptr<NSURL> url, int statusCode,
                                                           HeaderFields headers, std::int64_t expectedContentLength)
{
    return NSObject::create<NSHTTPURLResponse>(&NSHTTPURLResponse::initWithURL, std::move(url), statusCode,
                                               std::move(headers), expectedContentLength);
}

void NSHTTPURLResponse::initWithURL(std::shared_ptr<NSURL> url, int statusCode, HeaderFields headers,
                                    std::int64_t length)
{
    url_ = std::move(url);
    statusCode_ = statusCode;
    headers_ = std::move(headers);
    // A negative length is stored as NSURLResponseUnknownLength, whatever negative number the
    // caller passed.
    expectedContentLength_ = length < 0 ? NSURLResponseUnknownLength : length;
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const
{
    std::string joined;
    bool found = false;
    // Walks every pair in received order, so with "Accept: a" then "accept: b", asking for
    // "ACCEPT" gives "a, b"; with no match the result stays empty.
    for (const auto& [field, value] : headers_) {
        if (!NSHTTPHeaderNamesEqual(field, name)) continue;
        if (found) joined += ", ";
        joined += value;
        found = true;
    }
    return joined;
}

Value NSHTTPURLResponse::allHeaderFields() const
{
    Value fields = Value::dictionary();
    for (const auto& [field, value] : headers_) {
        bool seen = false;
        // The first spelling of a name becomes the key, and later spellings are folded into its
        // joined value, so "Set-Cookie" and "set-cookie" make one entry.
        for (const auto& key : fields.allKeys())
            if (NSHTTPHeaderNamesEqual(key, field)) seen = true;
        if (!seen) fields.setObject(valueForHTTPHeaderField(field), field);
    }
    return fields;
}

}  // namespace tessel
