#include "TesselSDK/remote/store/QZContentUpdateRequests.h"
#include "TesselSDK/remote/service/QZServiceTextQuote.h"

#include "Dispatch/Dispatch.h"
#include "Network/NSHTTPURLResponse.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"

namespace tessel {

std::shared_ptr<NSOperationQueue> QZContentUpdateRequestQueue()
{
    return QZAssetManager::sharedManager()->downloadQueue();
}

std::shared_ptr<NSError> QZUnsuccessfulStatusError(const QZURLRequestOperation& operation)
{
    auto response = std::dynamic_pointer_cast<NSHTTPURLResponse>(operation.response());
    if (!response || (response->statusCode() >= 200 && response->statusCode() < 300)) return nullptr;
    std::shared_ptr<NSURL> url = response->URL() ? response->URL() : operation.request()->URL();
    return NSError::errorWithDescription(
        kQZContentServiceStatusErrorDomain, response->statusCode(),
        "the service answered " + std::to_string(response->statusCode()) + " for " +
            (url ? QZQuoteServiceText(url->absoluteString()) : std::string("its document")));
}

void QZFetchUpdateDocument(const std::shared_ptr<NSURLRequest>& request,
                           std::function<void(const Value::Data&)> success,
                           std::function<void(const std::shared_ptr<NSError>&)> failure)
{
    auto operation = QZURLRequestOperation::operationWithRequest(request);
    operation->setSuccessBlock(
        [success = std::move(success), failure](QZURLRequestOperation& finished, const Value::Data& data) {
            if (std::shared_ptr<NSError> refused = QZUnsuccessfulStatusError(finished)) {
                failure(refused);
                return;
            }
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [success, data] { success(data); });
        });
    operation->setFailureBlock(
        [failure](QZURLRequestOperation&, const std::shared_ptr<NSError>& error) { failure(error); });
    QZContentUpdateRequestQueue()->addOperation(operation);
}

std::string QZDescribeUpdateError(const std::shared_ptr<NSError>& error)
{
    return error ? error->localizedDescription() : std::string("unknown error");
}

bool QZUsesStagingContentService()
{
    return QZPhotoEditorCustomization::optionValueForKey("editor.useTDVStagingEnvironment").boolValue();
}

std::optional<std::string> QZContentServiceRoot(bool staging)
{
    return staging ? QZRemoteConfiguration::stagingContentServiceRoot() : QZRemoteConfiguration::contentServiceRoot();
}

std::shared_ptr<NSURL> QZContentServiceDocumentURL(bool staging, const std::string& document)
{
    const std::optional<std::string> root = QZContentServiceRoot(staging);
    const std::optional<std::string> apiKey = QZRemoteConfiguration::apiKey();
    if (!root || !apiKey) return nullptr;
    return NSURL::URLWithString(*root + (staging ? kQZContentServicePath : kQZContentAssetServicePath) + *apiKey + "/" +
                                document);
}

}  // namespace tessel
