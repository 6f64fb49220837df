/*
 * Runs one analytics upload from start to end. uploaderWithApplicationKey claims isUploading_ with
 * an atomic exchange on the caller's thread, then queues sendBatch on the session's queue inside
 * the critical group. sendBatch reads the store's batch, gzips it, builds the POST through
 * createRequestWithURL and sends it synchronously. It then maps the HTTP status through
 * QZMetricsUploadResult and deletes the sent rows unless they are to be kept. Every return from
 * sendBatch passes through finishUpload, which clears the flag and lets the store vacuum, before
 * the outcome callback runs.
 */
#include "TesselSDK/remote/analytics/QZMetricsUploader.h"

#include <cstdio>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUTF16.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"

namespace tessel {

namespace {

// Prefix for every log line this file writes.
constexpr const char* kUploadMethod =
    "-[QZMetricsUploader uploaderWithApplicationKey:useHTTPS:installId:libraryVersion:resultTarget:callback:]";
// Seconds before the request gives up.
constexpr double kRequestTimeout = 60;

// The blob for people: each "{" on a line of its own, each key after a comma on the next.
std::string readableCopy(const std::string& blob)
{
    // For example, {"a":1,"b":2} becomes "\n\t{"a":1,\n\t"b":2}". A comma followed by a quote
    // inside a string value is split as well; the copy is only ever logged.
    std::string copy;
    for (std::size_t i = 0; i < blob.size(); ++i) {
        if (blob[i] == '{') copy += "\n\t";
        copy += blob[i];
        if (blob[i] == ',' && i + 1 < blob.size() && blob[i + 1] == '"') copy += "\n\t";
    }
    return copy;
}

}  // namespace

QZMetricsUploader::QZMetricsUploader(QZMetricsSession& session) : session_(session) {}

void QZMetricsUploader::log(const std::string& message) const
{
    if (session_.loggingEnabled()) session_.logMessage(message);
}

void QZMetricsUploader::setDeflateMemoryLimit(std::optional<std::size_t> bytes)
{
    // Stored as limit plus one so that 0 can mean "no limit": a limit of 0 bytes is kept as 1 and
    // turned back into 0 before compression.
    deflateMemoryLimit_ = bytes ? *bytes + 1 : 0;
}

std::string QZMetricsUploader::percentEncoded(const std::string& text)
{
    std::string encoded;
    for (unsigned char c : text) {
        // These are the RFC 3986 unreserved characters; every other byte, including each byte of a
        // UTF-8 sequence, is escaped.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            // Four bytes hold "%", two hex digits and the terminating NUL; a space becomes "%20".
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

std::string QZMetricsUploader::uploadTimeStamp()
{
    // Truncated to whole seconds, so 1700000000.9 is sent as "1700000000".
    return NSStringWithFormat("%ld", static_cast<long>(NSDate::date()->timeIntervalSince1970()));
}

void QZMetricsUploader::finishUpload()
{
    // Runs on the session's serial queue, so an upload claimed after the flag is cleared still
    // queues its block behind the vacuum.
    isUploading_ = false;
    session_.db().vacuumIfRequired();
}

std::shared_ptr<NSMutableURLRequest>
QZMetricsUploader::createRequestWithURL(std::shared_ptr<NSURL> url, const std::optional<std::string>& installId,
                                        const std::optional<std::string>& libraryVersion, Value::Data requestData) const
{
    auto request =
        NSMutableURLRequest::requestWithURL(std::move(url), NSURLRequestReloadIgnoringLocalCacheData, kRequestTimeout);
    request->setHTTPMethod("POST");
    // Only the address posted to can take the upload: a redirect (to a login page, say) is
    // answered as such and keeps the rows, where following it would turn the POST into a GET
    // whose answer decided.
    request->setHTTPShouldFollowRedirects(false);
    request->setValueForHTTPHeaderField(uploadTimeStamp(), "x-upload-time");
    if (installId) request->setValueForHTTPHeaderField(*installId, "x-install-id");
    if (libraryVersion) request->setValueForHTTPHeaderField(*libraryVersion, "x-client-version");
    request->setValueForHTTPHeaderField("application/x-gzip", "Content-Type");
    request->setValueForHTTPHeaderField("gzip", "Content-Encoding");
    // The length of the compressed body, which is the data actually sent.
    request->setValueForHTTPHeaderField(NSStringWithFormat("%d", static_cast<int>(requestData.size())),
                                        "Content-Length");
    request->setHTTPBody(std::move(requestData));
    return request;
}

void QZMetricsUploader::uploaderWithApplicationKey(const std::string& applicationKey, bool useHTTPS,
                                                   const std::optional<std::string>& serviceHost,
                                                   const std::optional<std::string>& installId,
                                                   const std::optional<std::string>& libraryVersion,
                                                   ResultCallback resultCallback, OutcomeCallback outcome)
{
    // Set and cleared on two threads: one atomic exchange decides which caller uploads.
    bool idle = false;
    // The exchange succeeds only when the flag was false. A second caller sees true, hears
    // AlreadyUploading at once on its own thread and queues nothing.
    if (!isUploading_.compare_exchange_strong(idle, true)) {
        log(NSStringWithFormat("%s:\n + Upload already in progress.  Aborting.\n\n", kUploadMethod));
        if (outcome) outcome({QZMetricsUploadResult::Kind::AlreadyUploading});
        return;
    }
    log(NSStringWithFormat("%s:\n + Beginning upload process\n\n", kUploadMethod));
    // The key, host and optionals are copied into the block, since the caller's references may be
    // gone by the time it runs.
    dispatch_group_async(session_.criticalGroup(), session_.queue(),
                         [=, this, resultCallback = std::move(resultCallback), outcome = std::move(outcome)] {
                             sendBatch(applicationKey, useHTTPS, serviceHost, installId, libraryVersion, resultCallback,
                                       outcome);
                         });
}

void QZMetricsUploader::sendBatch(const std::string& applicationKey, bool useHTTPS,
                                  const std::optional<std::string>& serviceHost,
                                  const std::optional<std::string>& installId,
                                  const std::optional<std::string>& libraryVersion,
                                  const ResultCallback& resultCallback, const OutcomeCallback& outcome)
{
    QZMetricsDatabase& db = session_.db();
    // Each exit from sendBatch goes through this, so the flag is cleared and the outcome is
    // reported exactly once.
    auto finish = [&](const QZMetricsUploadResult& result) {
        finishUpload();
        if (outcome) outcome(result);
    };

    // Read, sent and deleted within this one block: what is deleted is exactly what was sent.
    QZMetricsUploadBatch batch = db.uploadBatch();
    // An empty batch means neither header nor event is waiting; nothing is built or sent.
    if (batch.blob.empty()) {
        log(NSStringWithFormat("%s:\n + Abandoning upload. There are no new events.\n\n", kUploadMethod));
        finish({QZMetricsUploadResult::Kind::NothingToSend});
        return;
    }
    // The readable copy is built only when logging is on; the logged length counts UTF-16 units,
    // not bytes.
    if (session_.loggingEnabled())
        log(NSStringWithFormat("%s:\n + Uploading data (length: %u)\n%@\n\n", kUploadMethod,
                               static_cast<unsigned>(NSStringUTF16Length(batch.blob)), readableCopy(batch.blob)));
    std::optional<Value::Data> compressed;
    {
        // The text is copied into bytes and the batch's string is emptied, so only one plain copy
        // stays alive while compressing; that copy is freed when the scope closes.
        Value::Data bytes(batch.blob.begin(), batch.blob.end());
        batch.blob = std::string();
        const std::size_t limit = deflateMemoryLimit_;
        // Decodes the stored limit: 0 means no allowance, and any other value n means n - 1 bytes.
        compressed = gzipDeflatedDataWithData(bytes, limit ? std::optional<std::size_t>(limit - 1) : std::nullopt);
    }
    if (!compressed) {
        // An empty body would be taken as the upload and its rows deleted unsent.
        log(NSStringWithFormat("%s:\n + Compression failed; nothing sent, every event kept.\n\n", kUploadMethod));
        finish({QZMetricsUploadResult::Kind::CompressionFailed});
        return;
    }

    std::shared_ptr<NSURL> url;
    // An empty host counts as none. The application key is percent-encoded, so a "/" in it stays
    // inside one path segment.
    if (serviceHost && !serviceHost->empty())
        url = NSURL::URLWithString(NSStringWithFormat("%s://%@/api/v2/applications/%@/uploads",
                                                      useHTTPS ? "https" : "http", *serviceHost,
                                                      percentEncoded(applicationKey)));
    // Also reached when URLWithString rejects a malformed host.
    if (!url) {
        log(NSStringWithFormat("%s:\n + No analytics service address; nothing sent, every event kept.\n\n",
                               kUploadMethod));
        finish({QZMetricsUploadResult::Kind::NoServiceAddress});
        return;
    }
    auto request = createRequestWithURL(url, installId, libraryVersion, std::move(*compressed));
    // Its data has already been moved into the request.
    compressed.reset();

    std::shared_ptr<NSURLResponse> response;
    std::shared_ptr<NSError> error;
    // Blocks the session's queue for up to the 60-second timeout; events tagged meanwhile wait
    // behind it.
    std::optional<Value::Data> body = NSURLConnection::sendSynchronousRequest(request, &response, &error);
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    QZMetricsUploadResult result;
    // No response, or one that is not HTTP, keeps every row; the code is 0 when there is no error
    // object.
    if (error || !http) {
        const int code = error ? static_cast<int>(error->code()) : 0;
        const std::string description = error ? error->localizedDescription() : "no HTTP response";
        log(NSStringWithFormat("%s:\n + Error Uploading.  Code: %d,  Description: %@\n\n", kUploadMethod, code,
                               description));
        result.kind = QZMetricsUploadResult::Kind::TransportError;
        result.errorDescription = description;
    } else {
        // A 2xx is taken whatever its body: the service's answer has no fixed form to check.
        result = QZMetricsUploadResult::withStatus(http->statusCode());
        // Kept covers 3xx, 5xx, 408 and 429. Both Accepted and Discarded delete the sent rows, so
        // a 404 drops the batch for good.
        if (result.kind == QZMetricsUploadResult::Kind::Kept) {
            log(NSStringWithFormat("%s:\n + Upload failed with response status code %d\n\n", kUploadMethod,
                                   http->statusCode()));
        } else {
            log(NSStringWithFormat("%s:\n + Upload completed successfully. Response code %d\n\n", kUploadMethod,
                                   http->statusCode()));
            db.deleteUploadedRows(batch);
        }
    }
    // Any body is passed on whatever the status was, before the outcome is reported.
    handleResponseBody(kUploadMethod, body, resultCallback);
    finish(result);
}

void QZMetricsUploader::handleResponseBody(const std::string& method, const std::optional<Value::Data>& body,
                                           const ResultCallback& resultCallback) const
{
    // A missing or empty body neither logs nor calls the callback.
    if (!body || body->empty()) return;
    log(NSStringWithFormat("%s:\n + Response body: %@\n\n", method.c_str(), std::string(body->begin(), body->end())));
    if (resultCallback) resultCallback(Value::dictionary({{kQZMetricsKeyResponseBody, Value(*body)}}));
}

}  // namespace tessel
