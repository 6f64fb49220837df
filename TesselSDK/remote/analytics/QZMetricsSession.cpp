/*
 * Front end of the analytics session: public calls build what they can on the caller's thread and
 * hand store and upload work to one serial queue, so the store accesses in these blocks run one at
 * a time in call order. The session owns the store, opened while the session is constructed, and
 * an uploader that reports back with a result. upload stages waiting events under a new header,
 * then starts the uploader at the service address read from the remote configuration. The last
 * upload outcome is kept in user defaults.
 */
#include "TesselSDK/remote/analytics/QZMetricsSession.h"
#include "Dispatch/DispatchShutdown.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSURL.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsUploader.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"

namespace tessel {

// host stays nil when no usable service root is configured.
struct QZMetricsSession::ServiceAddress {
    std::optional<std::string> host;  // "host" or "host:port"
    bool useHTTPS = false;
};

// The store is built here, so moving, opening and upgrading it run on the thread that creates the
// session, before any queued block.
QZMetricsSession::QZMetricsSession(Key key)
    : NSObject(key), queue_(dispatch_queue_create("com.tessel.metrics-session", DISPATCH_QUEUE_SERIAL)),
      criticalGroup_(dispatch_group_create()), db_(std::make_unique<QZMetricsDatabase>()),
      uploader_(std::make_unique<QZMetricsUploader>(*this))
{
}

QZMetricsSession::~QZMetricsSession() = default;

std::shared_ptr<QZMetricsSession> QZMetricsSession::shared()
{
    // Leaked on purpose, as the queues its blocks run on are: a block still queued at exit must not
    // meet a destroyed store.
    static const auto* session =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<QZMetricsSession>(NSObject::create<QZMetricsSession>()));
    return *session;
}

void QZMetricsSession::registerClass()
{
    // The class factory and the sharedMetricsSession method both return the one shared session.
    NSClass::registerClass<QZMetricsSession>(kQZMetricsSessionClassName, [] { return shared(); },
                                             {{"sharedMetricsSession", [] { return Value(shared()); }}});
}

void QZMetricsSession::logMessage(const std::string& message) const
{
    NSLog("%@", message);
}

std::string QZMetricsSession::applicationKeyOnQueue()
{
    // Cached after the first non-empty read; while neither caller nor store has a key, the store
    // is asked again on each call.
    if (applicationKey_.empty()) applicationKey_ = db_->appKey().value_or("");
    return applicationKey_;
}

void QZMetricsSession::MetricsSession(const std::string& applicationKey)
{
    dispatch_async(queue_, [this, applicationKey] {
        applicationKey_ = applicationKey;
        // A store without a key compares unequal, so the first key is written; an unchanged key
        // writes nothing.
        if (db_->appKey() != applicationKey) db_->updateAppKey(applicationKey);
    });
}

void QZMetricsSession::setCustomDimension(int index, const std::string& value)
{
    // The store checks the index: outside 0 to 9 nothing is written.
    dispatch_async(queue_, [this, index, value] { db_->setCustomDimension(index, value); });
}

void QZMetricsSession::open()
{
    dispatch_async(queue_, [this] {
        int number = 0;
        // sessionNumber_ changes only when the increment succeeded.
        if (db_->incrementLastSessionNumber(&number)) sessionNumber_ = number;
        db_->setLastSessionStartTimestamp(NSDate::date()->timeIntervalSince1970());
        // A referral is sent only when the store holds an attribution.
        if (std::optional<std::string> attribution = db_->referralAttributionFromDb())
            uploader_->uploaderReferralWithApplicationKey(applicationKeyOnQueue(), serviceAddress().host, attribution,
                                                          std::nullopt, db_->installId(), std::nullopt, std::nullopt);
    });
}

void QZMetricsSession::upload(UploadCompletion completion)
{
    // Run in criticalGroup_, so waiting on the group covers the staging and the start of the
    // uploader.
    dispatch_group_async(criticalGroup_, queue_, [this, completion = std::move(completion)] {
        // A header is added only when new events wait; without one the uploader still starts, with
        // whatever the store already holds.
        if (db_->unstagedEventCount() > 0) {
            int sequenceNumber = 0;
            std::int64_t headerRowId = 0;
            // If the number or the header cannot be written, the events stay unstaged; unstaged
            // events lead the upload blob, so they are still sent.
            if (db_->incrementLastUploadNumber(sequenceNumber) &&
                db_->addHeaderWithSequenceNumber(sequenceNumber, headerBlob(sequenceNumber), &headerRowId))
                db_->stageEventsForUpload(headerRowId);
        }
        ServiceAddress address = serviceAddress();
        uploader_->uploaderWithApplicationKey(applicationKeyOnQueue(), address.useHTTPS, address.host, db_->installId(),
                                              kQZAnalyticsSDKVersion, nullptr,
                                              [completion](const QZMetricsUploadResult& result) {
                                                  // A refusal because an upload is already running is
                                                  // not stored, so it does not overwrite the last real
                                                  // outcome.
                                                  if (result.kind != QZMetricsUploadResult::Kind::AlreadyUploading)
                                                      recordUploadResult(result);
                                                  // The caller's completion runs for every result, the
                                                  // refusal included.
                                                  if (completion) completion(result);
                                              });
    });
}

void QZMetricsSession::close()
{
    // The blob is built on the calling thread and only the insert is queued, so events reach the
    // store in call order.
    std::string blob = eventBlob("close", "", Value());
    dispatch_async(queue_, [this, blob] { db_->addCloseEventWithBlobString(blob); });
}

void QZMetricsSession::tagEvent(const std::string& eventName, const Value& attributes)
{
    std::string blob = eventBlob("event", eventName, attributes);
    dispatch_async(queue_, [this, blob] { db_->addEventWithBlobString(blob); });
}

void QZMetricsSession::tagScreen(const std::string& screenName)
{
    std::string blob = eventBlob("screen", screenName, Value());
    dispatch_async(queue_, [this, blob] { db_->addEventWithBlobString(blob); });
}

// No root, an unparsable one or one without a host gives a nil host over plain HTTP; a root with
// scheme https, host h and port 8443 gives host h:8443 and useHTTPS true.
QZMetricsSession::ServiceAddress QZMetricsSession::serviceAddress()
{
    ServiceAddress address;
    std::optional<std::string> root = QZRemoteConfiguration::analyticsServiceRoot();
    std::shared_ptr<NSURL> url = root ? NSURL::URLWithString(*root) : nullptr;
    if (!url || url->host().empty()) return address;
    address.useHTTPS = url->scheme() == "https";
    address.host = url->port() ? NSStringWithFormat("%@:%d", url->host(), *url->port()) : url->host();
    return address;
}

void QZMetricsSession::recordUploadResult(const QZMetricsUploadResult& result)
{
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    // Stored as a dictionary of the result's description and the current date under one key,
    // replaced on each upload.
    defaults->setObject(Value::dictionary({{"result", result.description()},
                                           {"date", Value::date(NSDate::date()->timeIntervalSince1970())}}),
                        kQZMetricsLastUploadResultKey);
    defaults->synchronize();
}

Value QZMetricsSession::lastUploadResult()
{
    return NSUserDefaults::standardUserDefaults()->objectForKey(kQZMetricsLastUploadResultKey);
}

}  // namespace tessel
