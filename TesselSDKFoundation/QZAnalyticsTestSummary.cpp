/*
 * Keeps one replaceable summary source behind a mutex. QZAnalyticsTestSummary copies the source
 * under the lock and calls it only after releasing it, so a slow source never blocks registration.
 * A result that is not a dictionary becomes an empty dictionary.
 */
#include "TesselSDKFoundation/QZAnalyticsTestSummary.h"
#include "Dispatch/DispatchShutdown.h"

#include <mutex>

namespace tessel {

namespace {

std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

QZAnalyticsTestSummarySource& registeredSource()
{
    static auto* source =
        DispatchShutdown::freedAtUnload(new QZAnalyticsTestSummarySource);  // a plugin unloaded frees it
    return *source;
}

}  // namespace

void QZAnalyticsSetTestSummarySource(QZAnalyticsTestSummarySource source)
{
    std::lock_guard lock(sourceMutex());
    registeredSource() = std::move(source);
}

Value QZAnalyticsTestSummary()
{
    QZAnalyticsTestSummarySource source;
    {
        std::lock_guard lock(sourceMutex());
        source = registeredSource();
    }
    Value summary = source ? source() : Value();
    return summary.isDictionary() ? summary : Value::dictionary();
}

}  // namespace tessel
