/*
 * Runs the message update as a chain of callbacks: a version document, then a manifest, then a
 * pass over the messages update context that marks unlisted messages and queues one fetch per new
 * entry, closed by a completion operation that commits the version. Each step holds a shared
 * pointer to the update, so the update outlives the asynchronous hops. Each step reads the manager
 * through a weak pointer and returns early once the manager is gone. The manager's updating flag
 * keeps two updates from overlapping: updateMessages sets it, and messagesUpdateDidFinish clears
 * it on the main queue after storing the result that lastResult reads under the mutex. The
 * start-up clean-up that deletes withdrawn records also lives here.
 */
#include "TesselSDK/remote/messages/QZMessageUpdate.h"
#include "Dispatch/DispatchShutdown.h"
#include "TesselSDK/remote/service/QZServiceTextQuote.h"

#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "CoreData/NSManagedObjectContext.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSMutableURLRequest.h"
#include "Network/NSURL.h"
#include "TesselSDK/remote/store/QZContentUpdateRequests.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/messages/QZMessageConversions.h"
#include "TesselSDK/remote/messages/QZMessageFetchOperation.h"
#include "TesselSDK/remote/messages/QZMessageUpdateCompletionOperation.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/service/QZURLRequestOperation.h"
#include "UIKit/UIScreen.h"

namespace tessel {

namespace {

// Both documents are small: idle for 15 s, or not whole within a minute, they failed.
constexpr double kMessagesRequestTimeout = 15;
constexpr double kMessagesRequestTotalTimeout = 60;

using Errors = std::vector<std::pair<std::string, std::shared_ptr<NSError>>>;

// A messages document, asked of the service itself (never a cache).
void fetchDocument(const std::shared_ptr<NSURL>& url, std::function<void(const Value::Data&)> success,
                   std::function<void(const std::shared_ptr<NSError>&)> failure)
{
    // NSURLRequestReloadIgnoringLocalCacheData makes every update ask the service again. The 15 s
    // idle timeout is passed here, and the 60 s total limit is set on the request next.
    auto request =
        NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData, kMessagesRequestTimeout);
    request->setTotalTimeoutInterval(kMessagesRequestTotalTimeout);
    QZFetchUpdateDocument(request, std::move(success), std::move(failure));
}

// Yields a nil Value and fills reason unless the data parses to a JSON object. An array or a
// number parses without an error, so for those the reason becomes "no JSON object". Callers test
// isNil().
Value parseJSON(const Value::Data& data, std::string* reason)
{
    std::shared_ptr<NSError> error;
    Value document = Value::fromJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &error);
    if (!document.isDictionary()) {
        *reason = error ? error->localizedDescription() : std::string("no JSON object");
        return {};
    }
    return document;
}

// The search resumes past the inserted text, so a replacement is never scanned again:
// "a/{scale}/{scale}.png" with "retina" gives "a/retina/retina.png".
std::string replaceAll(std::string text, std::string_view pattern, std::string_view replacement)
{
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
    return text;
}

}  // namespace

// Forwards to the shared update, so the manager's public call and sharedUpdate use one instance
// and one updating flag.
void QZTesselContentManager::updateMessages()
{
    QZMessageUpdate::sharedUpdate()->updateMessages();
}

std::shared_ptr<QZMessageUpdate> QZMessageUpdate::sharedUpdate()
{
    static std::mutex mutex;
    static auto& shared =
        *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZMessageUpdate>);  // a plugin unloaded frees it
    // The manager is fetched before the lock is taken. The cached update's weak manager_ is
    // compared with it, so a new manager gets a new update, while the old update stays alive
    // through the references its own callbacks hold.
    auto manager = QZTesselContentManager::sharedManager();
    std::lock_guard lock(mutex);
    // A test that starts the manager afresh starts its update afresh too.
    if (!shared || shared->manager_.lock() != manager) {
        shared = make(manager);
        DispatchShutdown::emptiedAtUnload(shared);
    }
    return shared;
}

std::shared_ptr<QZMessageUpdate> QZMessageUpdate::make(std::shared_ptr<QZTesselContentManager> manager)
{
    // manager_ is set inside the creation callback, before the instance is returned to anyone.
    return NSObject::create<QZMessageUpdate>([&](QZMessageUpdate& update) { update.manager_ = manager; });
}

QZMessageUpdateResult QZMessageUpdate::lastResult() const
{
    std::lock_guard lock(mutex_);
    // Returned by copy under the lock, because messagesUpdateDidFinish writes result_ on the main
    // queue while callers may read from any thread.
    return result_;
}

bool QZMessageUpdate::isIdle() const
{
    auto manager = manager_.lock();
    // A manager that no longer exists counts as idle, so a waiter does not hang after the manager
    // is released.
    return !manager || !manager->isUpdatingMessages();
}

bool QZMessageUpdate::currentWithMessagesManifestVersion(long long version)
{
    const Value stored =
        NSUserDefaults::standardUserDefaults()->objectForKey(kQZContentManagerCurrentMessagingManifestVersion);
    // A missing default reads as 0, so any positive version is newer. Stored 7 against 7 gives
    // true (UpToDate); against 8 it gives false.
    return stored.longLongValue() >= version;
}

void QZMessageUpdate::updateMessages()
{
    // The flag is read and set here without a lock and cleared on the main queue, so both happen
    // on one thread.
    DispatchMainQueue::requireMainThread("-[QZTesselContentManager updateMessages]");
    auto manager = manager_.lock();
    if (!manager) return;
    manager->contentPackManagedObjectContext();
    // The flag is set before any request leaves, so a second call returns here. Only
    // messagesUpdateDidFinish clears it.
    if (manager->isUpdatingMessages()) return;
    manager->setUpdatingMessages(true);
    downloadMessagesVersionFile();
}

void QZMessageUpdate::downloadMessagesVersionFile()
{
    // Read on the calling thread before the hop; the rest runs on a global queue.
    const bool staging = QZUsesStagingContentService();
    // The block owns a strong reference, which keeps the update alive until the request's
    // callbacks have run, even if sharedUpdate replaces it meanwhile.
    std::shared_ptr<QZMessageUpdate> update = self<QZMessageUpdate>();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [update, staging] {
        std::shared_ptr<NSURL> url = QZContentServiceDocumentURL(staging, "messages/messageVersion.json");
        // No URL means no root or no key is configured. The update ends as Aborted without
        // contacting anything.
        if (!url) {
            const char* reason = "No content service root or API key is configured: messages are not updated.";
            NSLog("%s %@", "-[QZTesselContentManager downloadMessagesVersionFile]", reason);
            update->abortMessagesUpdateWithError(reason);
            return;
        }
        fetchDocument(
            url, [update](const Value::Data& data) { update->parseMessagesVersionFileWithData(data); },
            [update](const std::shared_ptr<NSError>& error) {
                update->abortMessagesUpdateWithError("version request failed: " + QZDescribeUpdateError(error));
            });
    });
}

void QZMessageUpdate::parseMessagesVersionFileWithData(const Value::Data& data)
{
    std::string reason;
    const Value version = parseJSON(data, &reason);
    if (version.isNil()) {
        NSLog("%s %@", "-[QZTesselContentManager parseMessagesVersionFileWithData:]",
              "Version document refused: " + reason);
        abortMessagesUpdateWithError("version document refused: " + reason);
        return;
    }
    // Compared before the manifest is requested, so an unchanged version costs one small request
    // and ends as UpToDate.
    if (currentWithMessagesManifestVersion(version["messagesVersion"].longLongValue())) {
        messagesUpdateDidFinish(QZMessageUpdateOutcome::UpToDate, {});
        return;
    }
    // The manifest address comes from the version document. A string that does not form a URL ends
    // the update as Aborted, with the string quoted in the reason.
    std::shared_ptr<NSURL> url = NSURL::URLWithString(version["messagesURL"].stringValue());
    if (!url) {
        abortMessagesUpdateWithError("manifest address is no URL: " +
                                     QZQuoteServiceText(version["messagesURL"].stringValue()));
        return;
    }
    std::shared_ptr<QZMessageUpdate> update = self<QZMessageUpdate>();
    fetchDocument(
        url, [update](const Value::Data& body) { update->updateMessagesWithManifestData(body); },
        [update](const std::shared_ptr<NSError>& error) {
            update->abortMessagesUpdateWithError("manifest request failed: " + QZDescribeUpdateError(error));
        });
}

void QZMessageUpdate::updateMessagesWithManifestData(const Value::Data& data)
{
    std::string reason;
    Value manifest = parseJSON(data, &reason);
    if (manifest.isNil()) {
        NSLog("%s %@", "-[QZTesselContentManager updateMessagesWithManifestData:]", "Manifest refused: " + reason);
        abortMessagesUpdateWithError("manifest refused: " + reason);
        return;
    }
    // Checked again against the manifest's own version, which is the one that gets committed. The
    // version document's number only decides whether the manifest is downloaded.
    const long long version = manifest["messagesVersion"].longLongValue();
    if (currentWithMessagesManifestVersion(version)) {
        messagesUpdateDidFinish(QZMessageUpdateOutcome::UpToDate, {});
        return;
    }
    auto manager = manager_.lock();
    if (!manager) return;
    std::shared_ptr<QZMessageUpdate> update = self<QZMessageUpdate>();
    // The store work is handed to the messages update context's own queue, and the manifest is
    // moved into the block.
    manager->messagesUpdateManagedObjectContext()->performBlock(
        [update, manifest = std::move(manifest), version] { update->applyManifest(manifest, version); });
}

void QZMessageUpdate::applyManifest(const Value& manifest, long long version)
{
    auto manager = manager_.lock();
    if (!manager) return;
    NSManagedObjectContext& context = *manager->messagesUpdateManagedObjectContext();

    // Every stored message, keyed by identifier. A multimap is used so that stored duplicates of
    // one identifier are all held.
    std::multimap<std::string, std::shared_ptr<QZMessage>> working;
    if (auto records = QZManagedObjectClass::classNamed("QZMessage")->fetchAllInManagedObjectContext(context))
        for (const auto& record : *records)
            if (auto message = std::dynamic_pointer_cast<QZMessage>(record))
                working.emplace(message->identifier(), message);

    std::vector<std::shared_ptr<QZMessageFetchOperation>> fetches;
    std::set<std::string> listed;
    // Example: with A and B stored and a manifest listing B, C, C, B is erased from working and
    // not fetched, C gets one fetch, the second C is skipped, and A stays in working to be
    // withdrawn.
    const Value entries = manifest["messages"];
    for (std::size_t i = 0; i < entries.count(); ++i) {
        const Value entry = entries[i];
        const std::string identifier = entry["identifier"].stringValue();
        if (identifier.empty()) {
            NSLog("%s %@", "-[QZTesselContentManager updateMessagesWithManifestData:]",
                  "An entry without an identifier is skipped");
            continue;
        }
        // Listed twice: the first entry stands, so the message is fetched once.
        if (!listed.insert(identifier).second) continue;
        // A stored record means the message is already present, so it is not fetched again. Only
        // one record under the identifier is erased from working.
        if (auto found = working.find(identifier); found != working.end()) {
            working.erase(found);
            continue;
        }
        // A null operation (an unreadable or past end date, or an incompatible SDK version) means
        // no fetch and no error for this entry.
        if (auto fetch = createFetchOperationWithDictionary(entry)) fetches.push_back(fetch);
    }
    // Records listed under one identifier twice are both kept; only unlisted ones are withdrawn.
    for (const auto& [identifier, message] : working) {
        if (listed.count(identifier)) continue;
        // Withdrawn messages are only flagged here. removeMessagesMarkedForDeletionInContext later
        // deletes the records whose shouldDelete is true.
        message->setValueForKey(true, "hasBeenShown");
        message->setValueForKey(true, "shouldDelete");
    }

    // The marks are saved before any fetch is queued. On failure the context is reset, dropping
    // the unsaved marks, and no fetch starts.
    if (context.hasChanges()) {
        std::shared_ptr<NSError> error;
        if (!context.save(&error)) {
            NSLog("%s %@", "-[QZTesselContentManager updateMessagesWithManifestData:]",
                  NSStringWithFormat("save failed with error: %@", error));
            context.reset();
            abortMessagesUpdateWithError("the manifest's changes could not be saved");
            return;
        }
    }

    std::shared_ptr<QZMessageUpdate> update = self<QZMessageUpdate>();
    // With no fetches, the completion has no dependencies and runs at once, committing the version
    // unless it is 0.
    auto completion = QZMessageUpdateCompletionOperation::make(
        version, fetches, manager, [update, fetches](QZMessageUpdateCompletionOperation& ended) {
            // Runs on the processing queue at the end of the completion's main and lists failed
            // fetches by identifier. A failed save takes precedence over fetch errors, but the
            // fetch errors are still passed along.
            Errors errors;
            for (const auto& fetch : fetches)
                if (auto error = fetch->error()) errors.emplace_back(fetch->identifier(), error);
            if (ended.error()) {
                update->messagesUpdateDidFinish(QZMessageUpdateOutcome::Failed,
                                                "the messages could not be saved: the version is not committed",
                                                std::move(errors));
            } else if (!errors.empty()) {
                // For each failed fetch, the reason gets one group appended: the identifier, then
                // the error's domain and code in parentheses.
                std::string reason = "the messages version is not committed, a message fetch failed:";
                for (const auto& [identifier, error] : errors)
                    reason += NSStringWithFormat(" %@ (%@ %ld)", identifier, error->domain(),
                                                 static_cast<long>(error->code()));
                update->messagesUpdateDidFinish(QZMessageUpdateOutcome::Failed, std::move(reason), std::move(errors));
            } else {
                update->messagesUpdateDidFinish(QZMessageUpdateOutcome::Committed, {});
            }
        });
    const auto& queue = manager->remoteUpdateProcessingQueue();
    // Fetches are added before the completion. The dependencies set in the completion's make keep
    // it from running until every fetch has finished.
    for (const auto& fetch : fetches) queue->addOperation(fetch);
    queue->addOperation(completion);
}

std::shared_ptr<QZMessageFetchOperation> QZMessageUpdate::createFetchOperationWithDictionary(const Value& entry)
{
    // Read to the second: a float would move a date near today by up to a minute.
    double endDate = std::numeric_limits<double>::infinity();
    // With no endDate, the default of infinity keeps the entry.
    const Value end = entry["endDate"];
    if (!end.isNil()) {
        // A value that is present but not readable as seconds skips the entry rather than treating
        // it as never ending.
        std::optional<double> seconds = QZSecondsFromNumberOrString(end);
        if (!seconds) {
            NSLog("%s %@", "-[QZTesselContentManager createFetchOperationWithDictionary:]",
                  NSStringWithFormat("Unreadable endDate %@: the entry is skipped", end));
            return nullptr;
        }
        endDate = *seconds;
    }
    if (!QZTesselContentManager::compatibleWithSDKVersion(entry["sdkVersion"].stringValue())) return nullptr;
    // Written as a negated less-than, so an end date of NaN also skips the entry, and an end date
    // equal to now already counts as past.
    if (!(NSDate::date()->timeIntervalSince1970() < endDate)) return nullptr;
    // The {scale} placeholder picks an asset set by screen scale: scale 2 gives "retina", scale 1
    // gives "nonRetina".
    const std::string address = replaceAll(entry["messagesURL"].stringValue(), "{scale}",
                                           UIScreen::mainScreen()->scale() > 1.0 ? "retina" : "nonRetina");
    return QZMessageFetchOperation::make(NSURL::URLWithString(address), entry["identifier"].stringValue(),
                                         manager_.lock());
}

void QZMessageUpdate::messagesUpdateDidFinish(QZMessageUpdateOutcome outcome, std::string reason, Errors fetchErrors)
{
    std::shared_ptr<QZMessageUpdate> update = self<QZMessageUpdate>();
    // Posted to the main queue whichever thread ends the update, so the flag is cleared on the
    // thread where updateMessages sets it.
    dispatch_async(dispatch_get_main_queue(),
                   [update, outcome, reason = std::move(reason), fetchErrors = std::move(fetchErrors)]() mutable {
                       {
                           std::lock_guard lock(update->mutex_);
                           update->result_.outcome = outcome;
                           update->result_.reason = std::move(reason);
                           update->result_.fetchErrors = std::move(fetchErrors);
                           // sequence grows by one per ended update. A waiter that saved the old
                           // number can then tell a fresh result from the previous one, even when
                           // both have the same outcome.
                           ++update->result_.sequence;
                       }
                       // Cleared after the result is stored, so whoever sees the manager idle
                       // finds this update's result in lastResult.
                       if (auto manager = update->manager_.lock()) manager->setUpdatingMessages(false);
                   });
}

void QZMessageUpdate::abortMessagesUpdateWithError(std::string reason)
{
    // Aborted carries no fetch errors; every call to this method comes before any fetch is queued.
    messagesUpdateDidFinish(QZMessageUpdateOutcome::Aborted, std::move(reason));
}

void QZMessageUpdate::removeMessagesMarkedForDeletionInContext(NSManagedObjectContext& context)
{
    constexpr const char* method = "-[QZTesselContentManager removeMessagesMarkedForDeletionInContext:]";
    auto messageClass = QZManagedObjectClass::classNamed("QZMessage");
    if (!messageClass) return;
    // A message counts as expired when its endDate is before this moment.
    const Value now = Value::date(NSDate::date()->timeIntervalSince1970());
    // fetchAllMatching logs a failed fetch itself.
    auto expired = messageClass->fetchAllMatching(
        NSPredicate::compare("endDate", NSPredicateOperatorType::LessThan, now), context);
    if (!expired) NSLog("%s %@", method, "message request failed with error");
    // A failed query yields no records, and the clean-up goes on with the next query. Expired
    // messages lose their assets but keep their record, so an entry still listed matches a stored
    // one and is not fetched again.
    for (const auto& record : expired.value_or(QZManagedObjectClass::Records{}))
        if (auto message = std::dynamic_pointer_cast<QZMessage>(record)) message->cleanupAssetsWithSave(false);
    auto withdrawn = messageClass->fetchAllMatching(NSPredicate::equal("shouldDelete", true), context);
    if (!withdrawn) NSLog("%s %@", method, "message request failed with error");
    for (const auto& record : withdrawn.value_or(QZManagedObjectClass::Records{}))
        if (auto message = std::dynamic_pointer_cast<QZMessage>(record)) {
            // Assets are cleaned before the record is deleted. The single save at the end covers
            // every change made by both loops.
            message->cleanupAssetsWithSave(false);
            context.deleteObject(message);
        }
    std::shared_ptr<NSError> error;
    // One save for both loops, made only when something changed. A failure is logged, and the
    // context is not reset.
    if (context.hasChanges() && !context.save(&error))
        NSLog("%s %@", method, NSStringWithFormat("clean up save failed with error %@", error));
}

}  // namespace tessel
