/*
 * Turns the JSON values of message documents into what the records keep: dates, colours, sizes and
 * second counts. The colour, size and seconds conversions check the value's kind first and answer
 * null or nullopt for a mismatch, so callers can log and skip the value.
 */
#include "TesselSDK/remote/messages/QZMessageConversions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "UIKit/UIColor.h"

namespace tessel {

Value QZDateFromNumber(const Value& number)
{
    return Value::date(static_cast<double>(number.longLongValue()));
}

std::shared_ptr<UIColor> QZColorFromDictionary(const Value& dictionary)
{
    if (!dictionary.isDictionary()) return nullptr;
    return UIColor::colorWithRed(dictionary["r"].floatValue(), dictionary["g"].floatValue(),
                                 dictionary["b"].floatValue(), dictionary["a"].floatValue());
}

std::optional<CGSize> QZSizeFromDictionary(const Value& dictionary)
{
    if (!dictionary.isDictionary()) return std::nullopt;
    return CGSizeMake(dictionary["width"].floatValue(), dictionary["height"].floatValue());
}

std::optional<double> QZSecondsFromNumberOrString(const Value& value)
{
    if (value.isInteger()) return static_cast<double>(value.longLongValue());
    // NaN and infinities are refused, so a stored date is always a finite number.
    if (value.isReal()) return std::isfinite(value.doubleValue()) ? std::optional(value.doubleValue()) : std::nullopt;
    const std::string* text = value.asString();
    if (!text || text->empty()) return std::nullopt;
    // strtod sets errno only when it fails, so it is cleared first and a leftover error does not
    // reject a good string.
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    // The whole string must be read. "12abc" stops at "a" and gives nullopt, while "1e999" fails
    // on errno or on the finiteness test.
    if (errno != 0 || end != text->c_str() + text->size() || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

}  // namespace tessel
