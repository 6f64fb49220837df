/*
 * Supplies one pack's resources of one type, thumbnail or high-resolution, either from the pack's
 * folder in the SDK resource bundle or from a downloaded zip archive, and downloads that archive
 * on request. state() works out Downloaded, Downloading or NotDownloaded from the file system and
 * the downloading_ flag and caches the answer; cleanupAfterDownload resets it to Unknown so the
 * next call recomputes it. Lookups try the bundle folder first and the archive second; the archive
 * is opened only in the Downloaded state and then kept, and data lookups are cached by name.
 * downloadResources must run on the main thread. Its operation validates the archive off the main
 * thread and reaches the provider only through a weak reference, reporting changes to the
 * QZAssetManager.
 */
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceArchive.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"
#include "TesselSDK/remote/service/QZReachability.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// A thumbnail set whose bundle folder holds this file counts as downloaded without any archive.
constexpr const char* kPackPreviewImageName = "iap_preview.png";
// The platform's code for a file that is not there.
constexpr NSInteger kFileNoSuchFileError = 4;
// An archive may be large (up to 1 GiB) and the network slow; half an hour bounds a server that
// trickles bytes without failing a real download.
constexpr double kArchiveTotalTimeout = 1800;

// Reads the whole file; nullopt only when it cannot be opened.
std::optional<Value::Data> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return Value::Data(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<QZContentPackResourceProvider>
QZContentPackResourceProvider::make(QZContentPackResourceProviderType type, const std::string& contentPackIdentifier,
                                    const std::string& remoteURL, const std::shared_ptr<QZAssetManager>& contentManager)
{
    return NSObject::create<QZContentPackResourceProvider>(&QZContentPackResourceProvider::initWithType, type,
                                                           contentPackIdentifier, remoteURL, contentManager);
}

bool QZContentPackResourceProvider::initWithType(QZContentPackResourceProviderType type, const std::string& identifier,
                                                 const std::string& remoteURL,
                                                 const std::shared_ptr<QZAssetManager>& contentManager)
{
    type_ = type;
    identifier_ = identifier;
    remoteURL_ = remoteURL;
    contentManager_ = contentManager;
    // Holds data lookups by name; clearResourceCache empties it.
    resourceCache_ = NSCache::make();
    return true;
}

QZContentPackResourceProvider::~QZContentPackResourceProvider()
{
    // The last reference may go on a worker (a download's end): the registry is the main thread's.
    if (auto manager = contentManager_.lock())
        manager->uncacheReleasedProvider(QZAssetManager::registryKey(identifier_, type_));
}

std::string QZContentPackResourceProvider::archiveNameForPack(const std::string& identifier,
                                                              QZContentPackResourceProviderType type)
{
    // Example: identifier "autumn" of thumbnail type gives "<archives
    // folder>/autumn/thumbnails.zip".
    return std::string(kQZPackArchivesFolderName) + "/" + identifier + "/" +
           (type == QZContentPackResourceProviderTypeThumbnail ? "thumbnails." : "resources.") +
           QZContentPackResourceArchive::archivePathExtension();
}

std::optional<std::string>
QZContentPackResourceProvider::legacyArchiveNameForPack(const std::string& identifier,
                                                        QZContentPackResourceProviderType type)
{
    // "X_thumbnail.zip" is X's thumbnails: read as the set of a pack named "X_thumbnail" it would
    // show that pack installed with another's pictures.
    constexpr std::string_view suffix = "_thumbnail";
    if (type == QZContentPackResourceProviderTypeHighResolution && identifier.ends_with(suffix)) return std::nullopt;
    // Example: "autumn" gives "autumn_thumbnail.zip" for thumbnails and "autumn.zip" for high
    // resolution.
    return identifier + (type == QZContentPackResourceProviderTypeThumbnail ? "_thumbnail" : "") + "." +
           QZContentPackResourceArchive::archivePathExtension();
}

std::optional<std::string> QZContentPackResourceProvider::archivePathForPack(const std::string& identifier,
                                                                             QZContentPackResourceProviderType type)
{
    // The identifier is checked before it becomes part of any path.
    if (!QZIsSafeResourceIdentifier(identifier)) return std::nullopt;
    std::optional<std::string> directory = QZFileSystemUtils::resourcesDirectoryURL();
    if (!directory) return std::nullopt;
    const std::string current = *directory + "/" + archiveNameForPack(identifier, type);
    auto files = NSFileManager::defaultManager();
    // The current layout wins. Failing that, an existing legacy file is used; otherwise the
    // current path is answered, and that is where a download is written.
    if (files->fileExistsAtPath(current)) return current;
    if (std::optional<std::string> legacy = legacyArchiveNameForPack(identifier, type))
        if (files->fileExistsAtPath(*directory + "/" + *legacy)) return *directory + "/" + *legacy;
    return current;
}

std::string QZContentPackResourceProvider::archiveName() const
{
    return archiveNameForPack(identifier_, type_);
}

std::optional<std::string> QZContentPackResourceProvider::archivePath() const
{
    return archivePathForPack(identifier_, type_);
}

QZContentPackResourceProviderState QZContentPackResourceProvider::state()
{
    // Cached until cleanupAfterDownload resets it to Unknown.
    if (state_ != QZContentPackResourceProviderStateUnknown) return state_;
    std::optional<std::string> archive = archivePath();
    bool present = archive && NSFileManager::defaultManager()->fileExistsAtPath(*archive);
    // A high-resolution set counts only its downloaded archive, even beside a bundle folder.
    if (!present && type_ == QZContentPackResourceProviderTypeThumbnail)
        present = bundlePathForResource(kPackPreviewImageName).has_value();
    if (present)
        state_ = QZContentPackResourceProviderStateDownloaded;
    else if (downloading_)
        state_ = QZContentPackResourceProviderStateDownloading;
    else
        state_ = QZContentPackResourceProviderStateNotDownloaded;
    return state_;
}

const std::set<std::string>& QZContentPackResourceProvider::bundleResourceFilenames()
{
    // Filled once, on first use. It stays empty when there is no bundle or the identifier fails
    // the check, and later changes to the folder are not seen.
    if (!bundleResourceFilenames_) {
        bundleResourceFilenames_.emplace();
        std::shared_ptr<NSBundle> bundle = QZSDKResources::resourceBundle();
        if (bundle && QZIsSafeResourceIdentifier(identifier_))
            for (const std::string& name :
                 NSFileManager::defaultManager()->contentsOfDirectoryAtPath(bundle->bundlePath() + "/" + identifier_))
                bundleResourceFilenames_->insert(name);
    }
    return *bundleResourceFilenames_;
}

std::optional<std::string> QZContentPackResourceProvider::bundlePathForResource(const std::string& name)
{
    // Only names listed in the folder: a name holding a path never matches an entry.
    if (!bundleResourceFilenames().count(name)) return std::nullopt;
    return QZSDKResources::resourceBundle()->bundlePath() + "/" + identifier_ + "/" + name;
}

std::shared_ptr<QZContentPackResourceArchive> QZContentPackResourceProvider::remoteResourceArchive()
{
    // Outside the Downloaded state nothing is opened and nothing is cached, so a lookup before the
    // download completes simply misses.
    if (state() != QZContentPackResourceProviderStateDownloaded) return nullptr;
    if (!remoteResourceArchive_) {
        std::optional<std::string> path = archivePath();
        // A thumbnail set in state 3 through its bundle folder has no archive: lookups miss quietly.
        if (path && !NSFileManager::defaultManager()->fileExistsAtPath(*path)) return nullptr;
        // Reached only when no path can be formed: an unsafe identifier or no resources directory.
        if (!path) {
            NSLog("%s %@", "-[QZContentPackResourceProvider remoteResourceArchive]",
                  NSStringWithFormat("Unable to load resource archive at path: %@", archiveName()));
            return nullptr;
        }
        remoteResourceArchive_ = QZContentPackResourceArchive::make(*path);
    }
    return remoteResourceArchive_;
}

std::shared_ptr<UIImage> QZContentPackResourceProvider::imageNamed(const std::string& name)
{
    // A name in the bundle folder never falls through to the archive, even if the bundle image
    // fails to load.
    if (bundlePathForResource(name)) return QZSDKResources::imageNamed(name, identifier_);
    std::shared_ptr<QZContentPackResourceArchive> archive = remoteResourceArchive();
    return archive ? archive->imageNamed(name) : nullptr;
}

Value QZContentPackResourceProvider::dataForResourceNamed(const std::string& name)
{
    Value cached = resourceCache_->objectForKey(name);
    // Only non-nil results are cached, so a miss is looked up again later, for example after a
    // download.
    if (!cached.isNil()) return cached;
    Value data;
    if (std::optional<std::string> path = bundlePathForResource(name)) {
        // An unreadable bundle file answers nil without trying the archive.
        if (std::optional<Value::Data> bytes = readFile(*path)) data = Value(std::move(*bytes));
    } else if (std::shared_ptr<QZContentPackResourceArchive> archive = remoteResourceArchive()) {
        data = archive->dataForResourceNamed(name);
    }
    if (!data.isNil()) resourceCache_->setObject(data, name);
    return data;
}

std::shared_ptr<QZDownloadOperation> QZContentPackResourceProvider::makeArchiveDownloadOperation(
    const std::string& remoteURL, const std::string& archivePath, QZContentPackResourceProviderType type)
{
    // The local cache is bypassed. The default per-request interval applies alongside the total
    // timeout set below.
    auto request = NSMutableURLRequest::requestWithURL(
        NSURL::URLWithString(remoteURL), NSURLRequestReloadIgnoringLocalCacheData, NSURLRequestDefaultTimeoutInterval);
    request->setTotalTimeoutInterval(kArchiveTotalTimeout);
    auto operation = QZDownloadOperation::make(request, archivePath);
    // Every image the pack will show is decoded now, within the archive's limits: a pack that
    // would show nothing, or take the editor's memory, is refused before it is installed.
    const QZContentPackResourceArchive::ImageCheck images =
        type == QZContentPackResourceProviderTypeThumbnail ? QZContentPackResourceArchive::ImageCheck::ThumbnailImages
                                                           : QZContentPackResourceArchive::ImageCheck::EveryImage;
    operation->setValidationBlock(
        [images](const std::string& path, QZDownloadOperation::ValidationCompletion completion) {
            // Validation decodes images, so it runs on a high-priority global queue, and the
            // operation's completion is called back on the main queue.
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [path, completion, images] {
                std::string reason;
                // A fresh archive object for the downloaded path, separate from the one this
                // provider keeps for lookups.
                const bool valid = QZContentPackResourceArchive::make(path)->validate(images, &reason);
                dispatch_async(dispatch_get_main_queue(),
                               [completion, valid, reason] { completion(valid, valid ? std::string() : reason); });
            });
        });
    operation->setSuccessBlock([archivePath](QZDownloadOperation&) {
        // Backups may still take the file; that is no reason to refuse it.
        QZFileSystemUtils::addSkipBackupAttributeToItemAtURL(archivePath);
    });
    return operation;
}

void QZContentPackResourceProvider::downloadResources()
{
    static const char* method = "-[QZContentPackResourceProvider downloadResources]";
    // Enforces the main-thread precondition.
    DispatchMainQueue::requireMainThread(method);
    const QZContentPackResourceProviderState current = state();
    // Never starts a second download, and never downloads an archive already present.
    if (current == QZContentPackResourceProviderStateDownloading ||
        current == QZContentPackResourceProviderStateDownloaded)
        return;
    if (type_ == QZContentPackResourceProviderTypeThumbnail) {
        std::shared_ptr<QZReachability> reachability = QZReachability::reachabilityForInternetConnection();
        // Thumbnails are not requested without a connection; this returns without changing state
        // or notifying anyone.
        if (!reachability || !reachability->isReachable()) return;
    }
    std::weak_ptr<QZContentPackResourceProvider> weakSelf = self<QZContentPackResourceProvider>();
    std::optional<std::string> path = archivePath();
    std::shared_ptr<QZAssetManager> manager = contentManager_.lock();
    if (!path || !manager) {
        // A name from the network that would leave the content directory, or no content
        // directory at all: nothing is requested, and the screens hear of a failed download.
        NSLog("%s %@", method, NSStringWithFormat("No archive path for pack %@; nothing is downloaded", identifier_));
        // The failure is delivered after this call returns, on the main queue, and only if the
        // provider still exists.
        dispatch_async(dispatch_get_main_queue(), [weakSelf] {
            if (auto provider = weakSelf.lock())
                provider->downloadFailedWithError(NSError::errorWithDescription(
                    NSCocoaErrorDomain, kFileNoSuchFileError,
                    "The pack's identifier forms no file name, or there is no content directory."));
        });
        return;
    }
    auto operation = makeArchiveDownloadOperation(remoteURL_, *path, type_);
    operation->setProgressBlock([weakSelf](QZDownloadOperation&, float fraction) {
        auto provider = weakSelf.lock();
        // Written as !(fraction > 0) so that zero, negative values and NaN are all ignored.
        if (!provider || !(fraction > 0)) return;
        provider->downloadProgress_ = fraction;
        provider->report("downloadProgress");
    });
    // The success block set in makeArchiveDownloadOperation is wrapped, so the skip-backup
    // attribute is set before downloadFinished runs.
    QZDownloadOperation::SuccessBlock installed = operation->successBlock();
    operation->setSuccessBlock([weakSelf, installed](QZDownloadOperation& op) {
        if (installed) installed(op);
        if (auto provider = weakSelf.lock()) provider->downloadFinished();
    });
    operation->setFailureBlock([weakSelf](QZDownloadOperation&, const std::shared_ptr<NSError>& error) {
        if (auto provider = weakSelf.lock()) provider->downloadFailedWithError(error);
    });
    downloading_ = true;
    // Set before the operation starts, so listeners and a repeat call already see Downloading.
    state_ = QZContentPackResourceProviderStateDownloading;
    report("state");
    manager->startDownload(operation);
}

void QZContentPackResourceProvider::downloadFinished()
{
    // The state is recomputed from the disk by the next state() call.
    lastDownloadError_.reset();
    cleanupAfterDownload();
}

void QZContentPackResourceProvider::downloadFailedWithError(const std::shared_ptr<NSError>& error)
{
    // Kept for whoever reports the failure; the notification's userInfo stays as listeners know it.
    lastDownloadError_ = error;
    // The userInfo carries only whether this is the high-resolution set; the error itself stays in
    // lastDownloadError_.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        kQZResourceProviderDidFail, self(),
        Value::dictionary(
            {{kQZResourceProvierHighRes, Value(type_ == QZContentPackResourceProviderTypeHighResolution)}}));
    cleanupAfterDownload();
}

void QZContentPackResourceProvider::cleanupAfterDownload()
{
    downloading_ = false;
    // Unknown forces the next state() to look at the disk again.
    state_ = QZContentPackResourceProviderStateUnknown;
    report("state");
    // -1 marks that no download is in progress.
    downloadProgress_ = -1.0f;
    report("downloadProgress");
}

void QZContentPackResourceProvider::report(const char* keyPath)
{
    // Dropped silently when the manager is gone.
    if (auto manager = contentManager_.lock())
        manager->resourceProviderDidUpdateKeyPath(self<QZContentPackResourceProvider>(), keyPath);
}

void QZContentPackResourceProvider::clearResourceCache()
{
    resourceCache_->removeAllObjects();
}

}  // namespace tessel
