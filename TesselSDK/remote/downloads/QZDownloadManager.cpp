/*
 * Keeps one lazily made shared manager behind a mutex and runs each download as a
 * QZDownloadOperation on the manager's own queue. startDownload adds the download to a
 * mutex-guarded set before queuing the operation. The operation's success or failure block posts
 * the matching notification with the download and userInfo, then removes the download from the
 * set. So activeDownloadWithIdentifier finds a download only between its start and its end.
 */
#include "TesselSDK/remote/downloads/QZDownloadManager.h"
#include "Dispatch/DispatchShutdown.h"

#include "Foundation/NSNotificationCenter.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"

namespace tessel {

namespace {

std::mutex sharedMutex;
std::shared_ptr<QZDownloadManager>& sharedInstance =
    *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZDownloadManager>);  // a plugin unloaded frees it

}  // namespace

std::shared_ptr<QZDownloadManager> QZDownloadManager::sharedManager()
{
    std::lock_guard lock(sharedMutex);
    // Made once under sharedMutex: two threads asking at once get the same instance, and after
    // unload the next call makes a fresh one.
    if (!sharedInstance) {
        sharedInstance = NSObject::create<QZDownloadManager>(&QZDownloadManager::init);
        DispatchShutdown::emptiedAtUnload(sharedInstance);
    }
    return sharedInstance;
}

void QZDownloadManager::unload()
{
    std::lock_guard lock(sharedMutex);
    sharedInstance.reset();
}

void QZDownloadManager::init()
{
    operationQueue_ = NSOperationQueue::queue();
}

void QZDownloadManager::startDownload(const std::shared_ptr<QZDownload>& download, Value userInfo)
{
    auto operation = QZDownloadOperation::make(download->request(), download->destinationPath());
    // The blocks hold the manager: an unloaded manager still ends what it started.
    std::shared_ptr<QZDownloadManager> manager = self<QZDownloadManager>();
    operation->setSuccessBlock([manager, download, userInfo](QZDownloadOperation&) {
        NSNotificationCenter::defaultCenter()->postNotificationName(QZDownloadManagerDownloadFinishedNotification,
                                                                    download, userInfo);
        // The notification goes out before the download is forgotten, so an observer can still
        // look it up by identifier while handling it.
        manager->forget(download);
    });
    operation->setFailureBlock([manager, download, userInfo](QZDownloadOperation&, const std::shared_ptr<NSError>&) {
        NSNotificationCenter::defaultCenter()->postNotificationName(QZDownloadManagerDownloadFailedNotification,
                                                                    download, userInfo);
        manager->forget(download);
    });
    {
        std::lock_guard lock(mutex_);
        // Inserted before the operation is queued: a block that ran first would erase nothing, and
        // the later insert would then leave an ended download in the set for good.
        activeDownloads_.insert(download);
    }
    operationQueue_->addOperation(operation);
}

void QZDownloadManager::forget(const std::shared_ptr<QZDownload>& download)
{
    std::lock_guard lock(mutex_);
    activeDownloads_.erase(download);
}

std::shared_ptr<QZDownload> QZDownloadManager::activeDownloadWithIdentifier(const std::string& uniqueIdentifier) const
{
    std::lock_guard lock(mutex_);
    // A linear search, since the set is ordered by pointer, not identifier; nullptr for an unknown
    // or already ended download.
    for (const auto& download : activeDownloads_)
        if (download->uniqueIdentifier() == uniqueIdentifier) return download;
    return nullptr;
}

}  // namespace tessel
