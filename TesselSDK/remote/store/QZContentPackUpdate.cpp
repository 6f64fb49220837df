/*
 * Drives a content update from the version document to a recorded result. updateContentPacks, on
 * the main thread, checks the spacing since the last update and sets the manager's updating flag.
 * updateContentPacksRemote then takes the lock shared by every program on the root, checks the
 * date on disk again and fetches version.json. When the version is newer or the service changed,
 * the manifest is fetched, and applyManifestDifferences, in the update context, marks the unlisted
 * packs and queues one fetch per changed pack followed by a completion operation.
 * abortContentPackUpdate, holdBack and contentPackUpdateDidFinish end an update on the main queue.
 */
#include "TesselSDK/remote/store/QZContentPackUpdate.h"
#include "Dispatch/DispatchShutdown.h"
#include "TesselSDK/remote/service/QZServiceTextQuote.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <vector>

#include "CoreData/NSManagedObjectContext.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"
#include "TesselSDK/remote/store/QZContentPackUpdateCompletionOperation.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"
#include "TesselSDK/remote/store/QZContentUpdateRequests.h"
#include "TesselSDK/remote/files/QZInterprocessLock.h"
#include "TesselSDK/remote/service/QZReachability.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"
#include "TesselSDK/remote/store/QZVersionComparison.h"

namespace tessel {

namespace {

// Idle limits; the version document, a few lines, must also come whole within a minute. The
// manifest and the pack documents keep the platform's limit of five minutes for the whole load.
constexpr double kVersionRequestTimeout = 15;
constexpr double kVersionRequestTotalTimeout = 60;
constexpr double kDocumentRequestTimeout = 60;
// The index written to each pack that the manifest no longer lists.
constexpr int kUnlistedPackIndex = 1000;
// The lock file's name inside the application support directory. Without that directory no lock is
// made, and updates run without it.
constexpr const char* kUpdateLockName = "TesselContentUpdate.lock";

// Seconds since the last completed update; none stored, or one in the future, reads as the
// largest float, so nothing holds the update back.
double secondsSinceLastUpdate(double now)
{
    const std::optional<Value::Date> last =
        NSUserDefaults::standardUserDefaults()->objectForKey(kQZCDSLastUpdate).asDate();
    if (!last || last->timeIntervalSince1970 > now) return FLT_MAX;
    // With the last update at 1000 and now at 1600, this gives 600 seconds.
    return now - last->timeIntervalSince1970;
}

// The last completed update's date as the preferences file holds it now: another program on the
// root may have written it since this one read its defaults.
std::optional<double> lastUpdateOnDisk()
{
    // Reads the preferences file itself rather than the cached defaults; an unreadable file, or
    // one that is not a dictionary, gives no date.
    const Value stored = Value::fromPropertyListFile(NSUserDefaults::standardUserDefaults()->path());
    const std::optional<Value::Date> last = stored.isDictionary() ? stored[kQZCDSLastUpdate].asDate() : std::nullopt;
    if (!last) return std::nullopt;
    return last->timeIntervalSince1970;
}

// Whether the store last heard from another service than `root`. A store with no update date
// has heard from none (the prebuilt one's committed version stands).
bool anotherServiceThan(const std::string& root)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->objectForKey(kQZCDSLastUpdate).isNil()) return false;
    const Value last = defaults->objectForKey(kQZCDSLastServiceRoot);
    // A stored root that is not a string counts as another service.
    return !last.isString() || last.stringValue() != root;
}

}  // namespace

std::shared_ptr<QZContentPackUpdate> QZContentPackUpdate::sharedUpdate()
{
    // The mutex guards the check and replacement of the shared update when first calls come at the
    // same time.
    static std::mutex mutex;
    static auto& shared =
        *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZContentPackUpdate>);  // a plugin unloaded frees it
    auto manager = QZTesselContentManager::sharedManager();
    std::lock_guard lock(mutex);
    // A test that starts the manager afresh starts its update afresh too.
    if (!shared || shared->manager_.lock() != manager) {
        shared = make(manager);
        DispatchShutdown::emptiedAtUnload(shared);
    }
    return shared;
}

std::shared_ptr<QZContentPackUpdate> QZContentPackUpdate::make(std::shared_ptr<QZTesselContentManager> manager)
{
    return NSObject::create<QZContentPackUpdate>([&](QZContentPackUpdate& update) {
        update.manager_ = manager;
        const std::optional<std::string> directory = QZFileSystemUtils::applicationSupportDirectory();
        // Without an application support directory rootLock_ stays null, and the later steps skip
        // both the locking and the date check on disk.
        if (directory) update.rootLock_ = std::make_unique<QZInterprocessLock>(*directory + "/" + kUpdateLockName);
    });
}

QZContentPackUpdate::~QZContentPackUpdate() = default;

QZContentUpdateResult QZContentPackUpdate::lastResult() const
{
    // The result is copied under the same mutex that setResult writes under, so a reader never
    // sees half of a result.
    std::lock_guard lock(mutex_);
    return result_;
}

void QZContentPackUpdate::setResult(QZContentUpdateOutcome outcome, std::string reason,
                                    std::vector<std::pair<std::string, std::shared_ptr<NSError>>> fetchErrors,
                                    double lastUpdate, double nextUpdateDue)
{
    std::lock_guard lock(mutex_);
    result_.outcome = outcome;
    result_.reason = std::move(reason);
    result_.fetchErrors = std::move(fetchErrors);
    result_.lastUpdate = lastUpdate;
    result_.nextUpdateDue = nextUpdateDue;
    // sequence rises with every result, so a reader can tell a new result from a repeat with equal
    // fields.
    ++result_.sequence;
}

bool QZContentPackUpdate::upToDateWithManifestVersion(const std::string& version)
{
    const Value committed =
        NSUserDefaults::standardUserDefaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion);
    // A missing or non-string committed version is never up to date, so the manifest gets fetched;
    // otherwise the committed version must compare at or above the offered one.
    if (!committed.isString()) return false;
    return QZCompareVersions(committed.stringValue(), version) >= 0;
}

void QZContentPackUpdate::updateContentPacks()
{
    DispatchMainQueue::requireMainThread("-[QZTesselContentManager updateContentPacks]");
    auto manager = manager_.lock();
    if (!manager) return;
    manager->contentPackManagedObjectContext();
    // While an update is running, this call returns at once.
    if (manager->isUpdatingAssets()) return;
    const bool staging = QZUsesStagingContentService();
    serviceRoot_ = QZContentServiceRoot(staging).value_or(std::string());
    serviceChanged_ = !serviceRoot_.empty() && anotherServiceThan(serviceRoot_);
    // Staging, or a change of service, waives the spacing, so the update runs at once.
    const double spacing = staging || serviceChanged_ ? 0 : kQZContentUpdateSpacing;
    spacing_ = spacing;
    const double now = NSDate::date()->timeIntervalSince1970();
    const double elapsed = secondsSinceLastUpdate(now);
    // Held back while the spacing exceeds the time elapsed. With spacing 3600, the last update at
    // 1000 and now at 1600, the result holds lastUpdate 1000 and the next update due at 4600.
    if (spacing > elapsed) {
        setResult(QZContentUpdateOutcome::HeldBack, {}, {}, now - elapsed, now - elapsed + spacing);
        return;
    }
    // Set before the remote work, so a second call stops at the check above; the abort, hold-back
    // and finish paths clear it.
    manager->setUpdatingAssets(true);
    updateContentPacksRemote();
}

void QZContentPackUpdate::updateContentPacksRemote()
{
    const bool staging = QZUsesStagingContentService();
    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    // The URL check, the lock and the version fetch run off the main thread, on a default-priority
    // global queue.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [update, staging] {
        std::shared_ptr<NSURL> url = QZContentServiceDocumentURL(staging, "version.json");
        if (!url) {
            const char* reason = "No content service root or API key is configured: packs are not updated.";
            NSLog("%s %@", "-[QZTesselContentManager updateContentPacksRemote]", reason);
            update->abortContentPackUpdate(QZContentUpdateOutcome::Failed, reason);
            return;
        }
        std::string lockFailure;
        // A lock that cannot be taken ends the update as Failed with the lock's own reason; with
        // no lock object the update goes ahead.
        if (update->rootLock_ && !update->rootLock_->lock(&lockFailure)) {
            update->abortContentPackUpdate(QZContentUpdateOutcome::Failed,
                                           "the content root's update lock cannot be taken: " + lockFailure);
            return;
        }
        // Read again once the lock is held: a program that held it meanwhile may have just updated.
        const double now = NSDate::date()->timeIntervalSince1970();
        // Applies only when a lock is held: a date on disk that is not in the future and is
        // younger than the spacing holds the update back, and holdBack releases the lock on the
        // main queue.
        if (const std::optional<double> last = lastUpdateOnDisk();
            update->rootLock_ && last && *last <= now && update->spacing_ > now - *last) {
            update->holdBack(*last, *last + update->spacing_);
            return;
        }
        auto request =
            NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData, kVersionRequestTimeout);
        request->setTotalTimeoutInterval(kVersionRequestTotalTimeout);
        QZFetchUpdateDocument(
            request, [update](const Value::Data& data) { update->parseVersionFileWithData(data); },
            [update](const std::shared_ptr<NSError>& error) { update->remoteVersionFileDownloadFailed(error); });
    });
}

void QZContentPackUpdate::parseVersionFileWithData(const Value::Data& data)
{
    std::string reason;
    std::optional<QZVersionDocument> version = QZReadVersionDocument(data, &reason);
    if (!version) {
        NSLog("%s %@", "-[QZTesselContentManager parseVersionFileWithData:]", "Version document refused: " + reason);
        abortContentPackUpdate(QZContentUpdateOutcome::Failed, "version document refused: " + reason);
        return;
    }
    // After a change of service the manifest is fetched whatever the versions say.
    if (!serviceChanged_ && upToDateWithManifestVersion(version->manifestVersion)) {
        abortContentPackUpdate(QZContentUpdateOutcome::UpToDate, {});
        return;
    }
    std::shared_ptr<NSURL> url = NSURL::URLWithString(version->manifestURL);
    if (!url) {
        abortContentPackUpdate(QZContentUpdateOutcome::Failed,
                               "manifest address is no URL: " + QZQuoteServiceText(version->manifestURL));
        return;
    }
    // The manifest version is held on the manager as pending, and it is handed to the completion
    // operation once the packs are queued.
    if (auto manager = manager_.lock()) manager->setPendingContentPackManifestVersion(version->manifestVersion);
    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    QZFetchUpdateDocument(
        NSMutableURLRequest::requestWithURL(url, NSURLRequestUseProtocolCachePolicy, kDocumentRequestTimeout),
        [update](const Value::Data& body) { update->updateWithManifestData(body); },
        [update](const std::shared_ptr<NSError>& error) {
            update->logRequestFailure("manifest", error);
            update->abortContentPackUpdate(QZContentUpdateOutcome::Failed,
                                           "manifest request failed: " + QZDescribeUpdateError(error));
        });
}

void QZContentPackUpdate::updateWithManifestData(const Value::Data& data)
{
    std::string reason;
    std::optional<QZManifest> manifest = QZReadManifest(data, &reason);
    if (!manifest) {
        NSLog("%s %@", "-[QZTesselContentManager updateWithManifestData:]", "Manifest refused: " + reason);
        abortContentPackUpdate(QZContentUpdateOutcome::Failed, "manifest refused: " + reason);
        return;
    }
    // If the manager refuses the manifest's sdkVersion, the update ends as Failed before anything
    // is stored.
    if (!QZTesselContentManager::compatibleWithSDKVersion(manifest->sdkVersion)) {
        abortContentPackUpdate(QZContentUpdateOutcome::Failed,
                               "the manifest needs a newer editor (" + QZQuoteServiceText(manifest->sdkVersion) + ")");
        return;
    }
    // The manifest's own version is checked as well, so a manifest that is no newer than the
    // committed content stops here.
    if (!serviceChanged_ && upToDateWithManifestVersion(manifest->manifestVersion)) {
        abortContentPackUpdate(QZContentUpdateOutcome::UpToDate, {});
        return;
    }
    auto manager = manager_.lock();
    if (!manager) return;
    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    // The differences are applied on the update context's queue, with the manifest moved into the
    // block.
    manager->contentPackUpdateManagedObjectContext()->performBlock(
        [update, manifest = std::move(*manifest)] { update->applyManifestDifferences(manifest); });
}

void QZContentPackUpdate::applyManifestDifferences(const QZManifest& manifest)
{
    auto manager = manager_.lock();
    if (!manager) return;
    NSManagedObjectContext& context = *manager->contentPackUpdateManagedObjectContext();

    // Packs are keyed by identifier in a multimap, so duplicate records are all kept: each entry
    // claims one, and any left over are handled as unlisted.
    std::multimap<std::string, std::shared_ptr<QZContentPack>> working;
    if (auto records = QZManagedObjectClass::classNamed("QZContentPack")->fetchAllInManagedObjectContext(context))
        for (const auto& record : *records)
            if (auto pack = std::dynamic_pointer_cast<QZContentPack>(record)) working.emplace(pack->identifier(), pack);

    std::vector<std::shared_ptr<QZContentPackFetchOperation>> fetches;
    for (const QZManifestEntry& entry : manifest.packs) {
        auto found = working.find(entry.identifier);
        // A pack the store does not hold is fetched without a record, so the fetch creates one.
        if (found == working.end()) {
            fetches.push_back(fetchOperationWithAssetDictionary(entry, nullptr));
            continue;
        }
        std::shared_ptr<QZContentPack> pack = found->second;
        working.erase(found);
        // Listed again: whatever "deletedPacks" said before, the pack stays.
        pack->setValueForKey(false, "shouldDelete");
        // Refetched when the service changed or the stored version is empty or lower; otherwise
        // only the index and the store visibility are refreshed from the entry.
        if (serviceChanged_ || pack->requiresUpdateToVersion(entry.packVersion)) {
            fetches.push_back(fetchOperationWithAssetDictionary(entry, pack));
        } else {
            pack->setValueForKey(entry.index, "index");
            pack->setValueForKey(true, "displayInStore");
        }
    }
    // Refused entries become operations that fail at their start, so each counts as a failed fetch
    // and keeps the version from being committed.
    for (const std::string& refused : manifest.refusedEntries)
        fetches.push_back(QZContentPackFetchOperation::refusedEntry(refused));
    // Left over means unlisted: these packs are hidden and given the unlisted index, and only
    // those the manifest names as deleted are marked for deletion.
    for (const auto& [identifier, pack] : working) {
        if (manifest.deletedPacks.count(identifier)) pack->setValueForKey(true, "shouldDelete");
        pack->setValueForKey(false, "displayInStore");
        pack->setValueForKey(kUnlistedPackIndex, "index");
    }

    // The marks are saved before any fetch is queued; if the save fails, the update ends with
    // nothing fetched.
    if (context.hasChanges()) {
        std::shared_ptr<NSError> error;
        if (!context.save(&error)) {
            NSLog("%s %@", "-[QZTesselContentManager updateWithManifestData:]",
                  NSStringWithFormat("save failed with error %@", error));
            abortContentPackUpdate(QZContentUpdateOutcome::Failed, "the manifest's changes could not be saved");
            return;
        }
    }

    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    auto completion = QZContentPackUpdateCompletionOperation::make(
        manager->pendingContentPackManifestVersion(), fetches, [update, fetches] {
            std::vector<std::pair<std::string, std::shared_ptr<NSError>>> errors;
            for (const auto& fetch : fetches)
                if (auto error = fetch->error()) errors.emplace_back(fetch->identifier(), error);
            dispatch_async(dispatch_get_main_queue(), [update, errors = std::move(errors)]() mutable {
                update->contentPackUpdateDidFinish(std::move(errors));
            });
        });
    const auto& queue = manager->remoteUpdateProcessingQueue();
    // The fetches go on the processing queue before the completion operation, which was given them
    // in its make call.
    for (const auto& fetch : fetches) queue->addOperation(fetch);
    queue->addOperation(completion);
}

std::shared_ptr<QZContentPackFetchOperation>
QZContentPackUpdate::fetchOperationWithAssetDictionary(const QZManifestEntry& entry,
                                                       std::shared_ptr<QZContentPack> existingPack)
{
    std::shared_ptr<NSURL> url = NSURL::URLWithString(entry.manifestURL);
    // A bad pack address becomes a refused entry instead of stopping the other packs.
    if (!url)
        return QZContentPackFetchOperation::refusedEntry("pack document address is no URL: " +
                                                         QZQuoteServiceText(entry.manifestURL));
    return QZContentPackFetchOperation::make(NSURLRequest::requestWithURL(url), entry.index, std::move(existingPack),
                                             entry.identifier, manager_.lock());
}

void QZContentPackUpdate::contentPackUpdateDidFinish(
    std::vector<std::pair<std::string, std::shared_ptr<NSError>>> fetchErrors)
{
    auto manager = manager_.lock();
    // With the manager gone only the lock is released, and no date or result is written.
    if (!manager) {
        if (rootLock_) rootLock_->unlock();
        return;
    }
    manager->setUpdatingAssets(false);
    // The packs this update stored can now be announced.
    manager->notifyForAllPackAvailabilityIfNecessary();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The date is stored even when fetches failed, so the spacing counts from this attempt.
    defaults->setObject(Value::date(NSDate::date()->timeIntervalSince1970()), kQZCDSLastUpdate);
    // After a change of service a failed fetch leaves a pack with the old service's addresses:
    // with no root stored, the next call asks again at once, whichever root it asks.
    if (fetchErrors.empty())
        defaults->setObject(Value(serviceRoot_), kQZCDSLastServiceRoot);
    else if (serviceChanged_)
        defaults->removeObjectForKey(kQZCDSLastServiceRoot);
    defaults->synchronize();
    // Let go only once the date is on disk: a program waiting on the lock reads it next.
    if (rootLock_) rootLock_->unlock();
    // Committed only when no fetch failed; otherwise the reason lists each identifier with its
    // error's description, domain and code.
    if (fetchErrors.empty()) {
        setResult(QZContentUpdateOutcome::Committed, {});
        return;
    }
    std::string reason = "the manifest version is not committed, a pack fetch failed:";
    for (const auto& [identifier, error] : fetchErrors)
        reason += NSStringWithFormat(" %@: %@ (%@ %ld)", identifier.empty() ? std::string("refused entry") : identifier,
                                     error->localizedDescription(), error->domain(), static_cast<long>(error->code()));
    NSLog("%s %@", "-[QZTesselContentManager updateContentPacksRemote]",
          NSStringWithFormat("The content update from %@ failed: %@", serviceRoot_, reason));
    setResult(QZContentUpdateOutcome::Failed, std::move(reason), std::move(fetchErrors));
}

void QZContentPackUpdate::remoteVersionFileDownloadFailed(const std::shared_ptr<NSError>& error)
{
    logRequestFailure("version", error);
    abortContentPackUpdate(QZContentUpdateOutcome::Failed, "version request failed: " + QZDescribeUpdateError(error));
}

void QZContentPackUpdate::logRequestFailure(const char* document, const std::shared_ptr<NSError>& error)
{
    // A wrong key or root answers every request with an error while the store keeps its shipped
    // packs: without this line a host would see nothing at all. An update stops at its first
    // failed request, so this is one line an update.
    NSLog("%s %@", "-[QZTesselContentManager updateContentPacksRemote]",
          NSStringWithFormat("The content update from %@ stopped at its %@ request: %@", serviceRoot_, std::string(document),
                             QZDescribeUpdateError(error)));
}

// Posted to the main queue, so the updating flag, the lock and the result change there even when
// the abort comes from a global queue or the update context.
void QZContentPackUpdate::abortContentPackUpdate(QZContentUpdateOutcome outcome, std::string reason)
{
    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    dispatch_async(dispatch_get_main_queue(), [update, outcome, reason = std::move(reason)]() mutable {
        if (auto manager = update->manager_.lock()) manager->setUpdatingAssets(false);
        if (update->rootLock_) update->rootLock_->unlock();
        update->setResult(outcome, std::move(reason));
    });
}

// The same ending as an abort, with the HeldBack outcome and the two dates behind it.
void QZContentPackUpdate::holdBack(double lastUpdate, double nextUpdateDue)
{
    std::shared_ptr<QZContentPackUpdate> update = self<QZContentPackUpdate>();
    dispatch_async(dispatch_get_main_queue(), [update, lastUpdate, nextUpdateDue] {
        if (auto manager = update->manager_.lock()) manager->setUpdatingAssets(false);
        if (update->rootLock_) update->rootLock_->unlock();
        update->setResult(QZContentUpdateOutcome::HeldBack, {}, {}, lastUpdate, nextUpdateDue);
    });
}

void QZContentPackUpdate::downloadThumbnailsIfNeeded()
{
    DispatchMainQueue::requireMainThread("-[QZTesselContentManager downloadThumbnailsIfNeeded]");
    auto manager = manager_.lock();
    // Nothing starts unless a reachability object reports the network as reachable.
    if (!manager || !manager->reachability() || !manager->reachability()->isReachable()) return;
    // Each pack still lacking usable thumbnails starts their download, on the main thread that
    // this method requires.
    for (const auto& pack : manager->contentPacks())
        if (!pack->assetsAvailableForLowResUse()) pack->thumbnailResourceProvider()->downloadResources();
}

}  // namespace tessel
