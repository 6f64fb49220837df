/*
 * Backs the analytics facade. One process-wide attribute dictionary, built on first use under a
 * mutex, feeds every event, while each reporting call looks up the shared session afresh by class
 * name. resumeSession and finalizeSession bracket the session, and reportEvent merges the caller's
 * attributes over a copy of the standard ones before tagging.
 */
#include "TesselSDKFoundation/QZAnalytics.h"
#include "Dispatch/DispatchShutdown.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZAnalyticsTestSummary.h"
#include "TesselSDKFoundation/QZMetricsSessionProtocol.h"

namespace tessel {

namespace {

std::mutex& attributesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Made on first use; every access holds attributesMutex().
Value& attributesLocked()
{
    static Value& attributes = *DispatchShutdown::freedAtUnload(new Value);  // a plugin unloaded frees it
    static bool made = false;
    // The A/B summary, app id and push state are read once, on the first call, so a summary source
    // registered afterwards never reaches these attributes.
    if (!made) {
        made = true;
        attributes = QZAnalyticsTestSummary();
        std::string appId = NSBundle::mainBundle()->bundleIdentifier();
        // An empty main-bundle identifier falls back to the platform setting.
        attributes.setObject(appId.empty() ? PlatformSettings::bundleIdentifier() : appId, "appId");
        attributes.setObject(kQZAnalyticsSDKVersion, "sdkVersion");
        Value pushState = NSUserDefaults::standardUserDefaults()->objectForKey("kQZPushNotificationState");
        // The stored push state is narrowed to an unsigned 32-bit value.
        if (!pushState.isNil())
            attributes.setObject(static_cast<std::uint32_t>(pushState.longLongValue()), "pushNotificationState");
    }
    return attributes;
}

struct SessionLookup {
    bool classExists = false;
    std::shared_ptr<NSObject> object;  // keeps the session alive while it is used
    QZMetricsSessionProtocol* session = nullptr;
};

// classExists separates an absent library, where callers stay silent, from a class whose shared
// object is missing or is not a metrics session, where session stays null.
SessionLookup lookUpSession()
{
    SessionLookup lookup;
    std::shared_ptr<const NSClass> sessionClass = NSClassFromString(kQZMetricsSessionClassName);
    if (!sessionClass) return lookup;
    lookup.classExists = true;
    lookup.object = sessionClass->performSelector("sharedMetricsSession").object();
    lookup.session = dynamic_cast<QZMetricsSessionProtocol*>(lookup.object.get());
    return lookup;
}

}  // namespace

Value QZAnalytics::standardAttributes()
{
    std::lock_guard lock(attributesMutex());
    // A copy of the entries, not of the Value: a Value copy shares its storage until written, and
    // that sharing is not safe across threads.
    return Value(Value::Dictionary(*attributesLocked().asDictionary()));
}

void QZAnalytics::setQuickLaunch(bool quickLaunch)
{
    std::lock_guard lock(attributesMutex());
    Value& attributes = attributesLocked();
    // The key is removed only when present, so NO on an unset flag changes nothing.
    if (quickLaunch)
        attributes.setObject(true, "isQuickLaunch");
    else if (!attributes["isQuickLaunch"].isNil())
        attributes.removeObjectForKey("isQuickLaunch");
}

void QZAnalytics::resumeSession()
{
    SessionLookup lookup = lookUpSession();
    if (!lookup.classExists || !lookup.session) return;
    const Value& info = NSBundle::mainBundle()->infoDictionary();
    std::string host =
        NSStringWithFormat("%@ - %@", info["CFBundleIdentifier"].stringValue(), info["TesselAPIKey"].stringValue());
    lookup.session->MetricsSession(kQZAnalyticsApplicationKey);
    lookup.session->setCustomDimension(0, host);
    lookup.session->open();
    lookup.session->upload();
}

void QZAnalytics::finalizeSession()
{
    SessionLookup lookup = lookUpSession();
    // A missing class also leaves the session null, so this one check covers both cases.
    if (!lookup.session) return;
    lookup.session->upload();
    lookup.session->close();
}

void QZAnalytics::reportEvent(const std::string& eventName, const Value& attributes)
{
    SessionLookup lookup = lookUpSession();
    if (!lookup.classExists) return;
    if (!lookup.session) {
        NSLog("%s %@", "+[QZAnalytics reportEvent:attributes:]", "Invalid session");
        return;
    }
    Value merged = standardAttributes();
    // Only a dictionary contributes, and its keys win over the standard attributes they share; any
    // other kind of Value adds nothing.
    if (const Value::Dictionary* given = attributes.asDictionary())
        for (const auto& [key, value] : *given) merged.setObject(value, key);
    lookup.session->tagEvent(eventName, merged);
}

void QZAnalytics::reportScreen(const std::string& screenName)
{
    SessionLookup lookup = lookUpSession();
    if (!lookup.classExists) return;
    if (!lookup.session) {
        NSLog("%s %@", "+[QZAnalytics reportScreen:]", "Invalid session");
        return;
    }
    lookup.session->tagScreen(screenName);
}

bool QZAnalytics::attachedAnalyticsLibraryExists()
{
    return NSClassFromString(kQZMetricsSessionClassName) != nullptr;
}

std::string QZAnalytics::bucketStringForImageSize(CGSize size)
{
    static constexpr std::uint32_t kBounds[] = {200, 400, 600, 800, 1024, 2048};
    double longer = std::max<double>(size.width, size.height);
    if (!(longer > 0)) longer = 0;  // negative and NaN sizes read as 0
    // Sizes past the unsigned range land in the last bucket rather than wrapping.
    const std::uint32_t m = longer >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(longer);
    // Worked cases: a longer side of 500 passes 200 and 400, stops at 600 and gives "401-600px";
    // 200 stays at the first bound and gives "<200px"; 3000 runs to the last bound, 2048, and
    // gives ">2048px".
    std::size_t stop = 0;
    while (stop < 5 && m > kBounds[stop]) ++stop;
    const std::uint32_t bound = kBounds[stop];
    char bucket[32];
    if (m > bound)
        std::snprintf(bucket, sizeof bucket, ">%upx", bound);
    else if (stop == 0)
        std::snprintf(bucket, sizeof bucket, "<%upx", bound);
    else
        std::snprintf(bucket, sizeof bucket, "%u-%upx", kBounds[stop - 1] + 1, bound);
    return bucket;
}

}  // namespace tessel
