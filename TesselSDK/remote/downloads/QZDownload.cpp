/*
 * Builds a QZDownload through NSObject::create, which runs initWithRequest to store the request
 * and destination path and give the download a fresh UUID string as its identifier.
 */
#include "TesselSDK/remote/downloads/QZDownload.h"

#include "Foundation/NSUUID.h"

namespace tessel {

std::shared_ptr<QZDownload> QZDownload::make(std::shared_ptr<NSURLRequest> request, const std::string& destinationPath)
{
    return NSObject::create<QZDownload>(&QZDownload::initWithRequest, std::move(request), destinationPath);
}

void QZDownload::initWithRequest(std::shared_ptr<NSURLRequest> request, const std::string& destinationPath)
{
    request_ = std::move(request);
    destinationPath_ = destinationPath;
    uniqueIdentifier_ = NSUUID::UUID()->UUIDString();
}

}  // namespace tessel
