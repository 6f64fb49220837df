/*
 * Reads one key of a session dictionary and hands the value on only when its kind is the one asked
 * for, so callers never act on a wrongly typed entry. A missing key or another kind gives 0, nil
 * or an empty Value.
 */
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"

namespace tessel {

std::int64_t QZMetricsDatabase::safeIntegerValueFromDictionary(const Value& dictionary, const std::string& key)
{
    Value value = dictionary.objectForKey(key);
    return value.isNumber() || value.isString() ? value.longLongValue() : 0;
}

std::optional<std::string> QZMetricsDatabase::safeStringValueFromDictionary(const Value& dictionary,
                                                                            const std::string& key)
{
    Value value = dictionary.objectForKey(key);
    if (!value.isNumber() && !value.isString()) return std::nullopt;
    return value.stringValue();
}

Value QZMetricsDatabase::safeDictionaryFromDictionary(const Value& dictionary, const std::string& key)
{
    Value value = dictionary.objectForKey(key);
    // An empty Value stands for both a missing key and a value of another kind, such as an array
    // stored under the key.
    return value.isDictionary() ? value : Value();
}

Value QZMetricsDatabase::safeListFromDictionary(const Value& dictionary, const std::string& key)
{
    Value value = dictionary.objectForKey(key);
    return value.isArray() ? value : Value();
}

}  // namespace tessel
