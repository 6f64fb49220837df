// The session's blobs: one compact JSON object and a line feed each. The store keeps them as
// they are and the service reads them.

#include "Foundation/NSDate.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"

namespace tessel {

namespace {

// Values JSON cannot carry (data, dates, objects) are written as their description.
Value jsonSafe(const Value& value)
{
    // Recurses through arrays and dictionaries, so a date nested deep inside an attribute still
    // becomes its description text; nil becomes JSON null, and every other kind passes through
    // unchanged.
    switch (value.kind()) {
    case Value::Kind::Data:
    case Value::Kind::Date:
    case Value::Kind::Object: return value.description();
    case Value::Kind::Nil: return Value::null();
    case Value::Kind::Array: {
        Value::Array items;
        for (const Value& item : *value.asArray()) items.push_back(jsonSafe(item));
        return items;
    }
    case Value::Kind::Dictionary: {
        Value::Dictionary entries;
        for (const auto& [key, item] : *value.asDictionary()) entries.emplace(key, jsonSafe(item));
        return entries;
    }
    default: return value;
    }
}

// One object per line: the trailing line feed is what separates each blob from the next.
std::string blobLine(const Value& object)
{
    return object.toJSON() + "\n";
}

double now()
{
    return NSDate::date()->timeIntervalSince1970();
}

}  // namespace

std::string QZMetricsSession::eventBlob(const char* type, const std::string& name, const Value& attributes) const
{
    // The session number is loaded at the moment of writing, so the event carries whichever
    // session is current then; "time" is seconds since 1970 with a fractional part.
    Value blob = Value::dictionary({{"type", type}, {"session", sessionNumber_.load()}, {"time", now()}});
    // An empty name is left out rather than written as "".
    if (!name.empty()) blob.setObject(name, "name");
    // Attributes that are not a dictionary, nil included, are dropped rather than written.
    if (attributes.isDictionary()) blob.setObject(jsonSafe(attributes), "attributes");
    return blobLine(blob);
}

std::string QZMetricsSession::headerBlob(int sequenceNumber)
{
    Value::Array dimensions;
    // Always ten entries, for indexes 0 to 9, with null where the store has no value: with only
    // dimension 2 set the array is [null,null,"x",null,null,null,null,null,null,null].
    for (int index = 0; index <= 9; ++index) {
        std::optional<std::string> dimension = db_->customDimension(index);
        dimensions.push_back(dimension ? Value(*dimension) : Value::null());
    }
    // Reads the store and the queue-held application key, so this runs only inside a block on the
    // session's queue.
    Value blob = Value::dictionary({{"type", "header"},
                                    {"seq", sequenceNumber},
                                    {"appKey", applicationKeyOnQueue()},
                                    {"sdkVersion", kQZAnalyticsSDKVersion},
                                    {"customDimensions", Value(std::move(dimensions))},
                                    {"time", now()}});
    std::optional<std::string> installId = db_->installId();
    // "installId" is always present in the header, and it is null when the store has none.
    blob.setObject(installId ? Value(*installId) : Value::null(), "installId");
    return blobLine(blob);
}

}  // namespace tessel
