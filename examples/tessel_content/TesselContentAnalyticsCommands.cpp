/*
 * Drives tessel_content's shared analytics session: startAnalytics sets it up before any command
 * reports, finishAnalytics waits for it to finish, and two commands read or upload its store. Each
 * step reaches the session's queue through dispatch, so blocks queued earlier have run before a
 * read.
 */
#include "TesselContentAnalyticsCommands.h"

#include <future>

#include "Dispatch/Dispatch.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"

namespace tessel {

namespace tessel_content {

bool startAnalytics(const std::optional<std::string>& analyticsURL)
{
    // With no URL, the configuration's root is left as it is; a rejected URL returns before the
    // session is registered or opened.
    if (analyticsURL && !QZRemoteConfiguration::setAnalyticsServiceRoot(analyticsURL)) return false;
    QZMetricsSession::registerClass();
    std::shared_ptr<QZMetricsSession> session = QZMetricsSession::shared();
    session->MetricsSession(kQZAnalyticsApplicationKey);
    session->open();
    return true;
}

void finishAnalytics()
{
    std::shared_ptr<QZMetricsSession> session = QZMetricsSession::shared();
    // An empty synchronous block waits out the blocks queued before it, as in runEvents; the
    // critical group then covers the exchanges still running.
    dispatch_sync(session->queue(), [] {});
    dispatch_group_wait(session->criticalGroup(), DISPATCH_TIME_FOREVER);
}

int runEvents(std::ostream& out)
{
    std::shared_ptr<QZMetricsSession> session = QZMetricsSession::shared();
    int count = 0;
    // After every block queued so far, the events of this run included.
    dispatch_sync(session->queue(), [&] { count = session->db().eventCount(); });
    const Value last = QZMetricsSession::lastUploadResult()["result"];
    out << "events: " << count << "\n";
    out << "last upload: " << (last.isString() ? last.stringValue() : "none") << "\n";
    return 0;
}

int runUpload(std::ostream& out)
{
    std::shared_ptr<QZMetricsSession> session = QZMetricsSession::shared();
    std::promise<QZMetricsUploadResult> outcome;
    session->upload([&outcome](const QZMetricsUploadResult& result) { outcome.set_value(result); });
    // Blocks this thread until the upload's callback sets the promise, which turns the
    // asynchronous upload into a plain return value.
    const QZMetricsUploadResult result = outcome.get_future().get();
    out << "upload: " << result.description() << "\n";
    const bool sent = result.kind == QZMetricsUploadResult::Kind::Accepted ||
                      result.kind == QZMetricsUploadResult::Kind::NothingToSend;
    return sent ? 0 : 1;
}

}  // namespace tessel_content

}  // namespace tessel
