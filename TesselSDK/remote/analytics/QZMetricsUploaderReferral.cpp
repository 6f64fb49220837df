/*
 * Posts the install attribution as a form body to the host's fb_install path over plain HTTP. The
 * exchange runs on the session's queue inside the critical group. When the answer is final, the
 * stored referral attribution is cleared. After a transport error or a status that asks for a
 * retry it stays, so a later call can send it again. Unlike an upload, this path does not claim
 * isUploading_.
 */
#include "Dispatch/Dispatch.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/analytics/QZMetricsSession.h"
#include "TesselSDK/remote/analytics/QZMetricsUploader.h"

namespace tessel {

namespace {

constexpr const char* kReferralMethod =
    "-[QZMetricsUploader uploaderReferralWithApplicationKey:originalAttribution:currentAttribution:installId:"
    "uniqueIdentifier:advertisingIdentifier:]";

}  // namespace

void QZMetricsUploader::uploaderReferralWithApplicationKey(const std::string& applicationKey,
                                                           const std::optional<std::string>& serviceHost,
                                                           const std::optional<std::string>& originalAttribution,
                                                           const std::optional<std::string>& currentAttribution,
                                                           const std::optional<std::string>& installId,
                                                           const std::optional<std::string>& uniqueIdentifier,
                                                           const std::optional<std::string>& advertisingIdentifier)
{
    // Without an original attribution or a non-empty host, nothing is built or sent, and nothing
    // is logged.
    if (!originalAttribution || !serviceHost || serviceHost->empty()) return;
    // The application key goes into the path as it is.
    auto url = NSURL::URLWithString(NSStringWithFormat("http://%@/fb_install/%@", *serviceHost, applicationKey));
    if (!url) return;

    // Values are percent-encoded: an "&" or "=" in an attribution would otherwise end its field or
    // add one.
    std::string body;
    // For example, after "k=v", add("a", "x&y") appends "&a=x%26y".
    auto add = [&body](const char* key, const std::string& value) {
        if (!body.empty()) body += '&';
        body += key;
        body += '=';
        body += percentEncoded(value);
    };
    // Truncates to whole seconds since 1970.
    auto seconds = [](double timestamp) { return std::to_string(static_cast<long>(timestamp)); };
    add("fb_attrib_first", *originalAttribution);
    // The first-attribution date is the store's creation time.
    add("fb_attrib_first_date", seconds(session_.db().createdTimestamp()));
    if (currentAttribution) {
        add("fb_attrib_current", *currentAttribution);
        add("fb_attrib_current_date", seconds(NSDate::date()->timeIntervalSince1970()));
    }
    // The advertising identifier wins over the unique identifier; with neither, no dpid fields are
    // sent.
    if (advertisingIdentifier) {
        add("dpid_type", "adid");
        add("dpid", *advertisingIdentifier);
    } else if (uniqueIdentifier) {
        add("dpid_type", "udid");
        add("dpid", *uniqueIdentifier);
    }
    if (installId) add("install_id", *installId);

    auto request = NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData, 60);
    request->setHTTPMethod("POST");
    // A redirect is not followed, so a 3xx comes back as the status and the attribution is kept.
    request->setHTTPShouldFollowRedirects(false);
    request->setHTTPBody(Value::Data(body.begin(), body.end()));
    // The block holds the request and this; it depends on the uploader still existing when the
    // queue runs it.
    dispatch_group_async(session_.criticalGroup(), session_.queue(), [this, request] {
        std::shared_ptr<NSURLResponse> response;
        std::shared_ptr<NSError> error;
        std::optional<Value::Data> answer = NSURLConnection::sendSynchronousRequest(request, &response, &error);
        auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
        if (error || !http) {
            log(NSStringWithFormat("%s:\n + Error uploading Referral attribution.  Code: %d,  Description: %@\n\n",
                                   kReferralMethod, error ? static_cast<int>(error->code()) : 0,
                                   error ? error->localizedDescription() : std::string("no HTTP response")));
        } else if (QZMetricsUploadResult::keepsRowsForStatus(http->statusCode())) {
            log(NSStringWithFormat("%s:\n + Referral attribution upload unsuccessful. Response code %d\n\n",
                                   kReferralMethod, http->statusCode()));
        } else {
            log(NSStringWithFormat("%s:\n + Referral attribution upload completed successfully. Response code %d\n\n",
                                   kReferralMethod, http->statusCode()));
            // Any status that is not 3xx, 5xx, 408 or 429 clears the attribution, including a 4xx,
            // so it is not posted again.
            session_.db().setReferralAttribution(std::nullopt);
        }
    });
}

}  // namespace tessel
