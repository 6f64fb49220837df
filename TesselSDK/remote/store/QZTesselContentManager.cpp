/*
 * Owns the editor's content store. A lazily created shared instance holds one main-queue context
 * and two private-queue contexts: the update context on its own coordinator, and the messages
 * context on the main coordinator. Saves from either private context are merged into the main
 * context on the main queue, restricted to the classes listed for that context. Building the main
 * context first purges packs marked for deletion, then runs any registered message purge. Update
 * progress flags sit behind stateMutex_. The testing helpers drain queues and contexts before
 * tearing the shared instance down.
 */
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include <cstdio>
#include <filesystem>

#include "CoreData/NSPredicate.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Dispatch/DispatchShutdown.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentStoreShippedPacks.h"
#include "TesselSDK/remote/store/QZContentPackUpdate.h"
#include "TesselSDK/remote/service/QZReachability.h"
#include "TesselSDK/remote/store/QZVersionComparison.h"

namespace tessel {

namespace {

// Compared against the caller's version in compatibleWithSDKVersion.
constexpr const char* kEditorVersion = "3.3.11";

std::mutex sharedMutex;
// The slot is heap-allocated and handed to DispatchShutdown, so its lifetime follows the unload.
std::shared_ptr<QZTesselContentManager>& sharedInstance =
    *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZTesselContentManager>);  // a plugin unloaded frees it

std::mutex messagesHandlerMutex;
// The handler is read only once, while the main context is being built, so it has to be set before
// the first call to contentPackManagedObjectContext to run at all.
std::function<void(NSManagedObjectContext&)>& removeMessagesMarkedForDeletion =
    *DispatchShutdown::freedAtUnload(new std::function<void(NSManagedObjectContext&)>);  // a plugin unloaded frees it

// The record classes reach the process through the host's registration call; nothing is left
// for the linker to drop, so forcing a load is empty.
void forceLinkerLoad_() {}

std::shared_ptr<const QZManagedObjectClass> packClassObject()
{
    // Null when the pack class isn't registered; every pack query then returns empty, null or
    // false.
    return QZManagedObjectClass::classNamed("QZContentPack");
}

std::vector<std::shared_ptr<const NSClass>> classesNamed(const std::vector<std::string>& names)
{
    std::vector<std::shared_ptr<const NSClass>> classes;
    // Names with no registered class are skipped, so the merge covers only the classes that exist.
    for (const auto& name : names)
        if (auto cls = NSClassFromString(name)) classes.push_back(cls);
    return classes;
}

}  // namespace

QZTesselContentManager::~QZTesselContentManager()
{
    auto center = NSNotificationCenter::defaultCenter();
    // Observers cleared by resetSharedManagerForTesting are null here and get skipped.
    if (contentPackSaveObserver_) center->removeObserver(contentPackSaveObserver_);
    if (messagesSaveObserver_) center->removeObserver(messagesSaveObserver_);
}

std::shared_ptr<QZTesselContentManager> QZTesselContentManager::sharedManager()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedInstance) {
        forceLinkerLoad_();
        sharedInstance = NSObject::create<QZTesselContentManager>(
            [](QZTesselContentManager& m) { m.reachability_ = QZReachability::reachabilityForInternetConnection(); });
        DispatchShutdown::emptiedAtUnload(sharedInstance);
    }
    return sharedInstance;
}

bool QZTesselContentManager::compatibleWithSDKVersion(const std::string& version)
{
    // True when the editor's version compares equal to or above the given one.
    return QZCompareVersions(kEditorVersion, version) >= 0;
}

std::shared_ptr<NSManagedObjectContext> QZTesselContentManager::contentPackManagedObjectContext()
{
    // Concurrent callers block until the purges below finish and mainContext_ is set, so no caller
    // sees a half-built context.
    std::call_once(mainContextOnce_, [this] {
        auto context = NSManagedObjectContext::context(NSMainQueueConcurrencyType);
        // Store-trump here, object-trump on the private contexts: on conflict, values saved to the
        // store win over unsaved edits in the main context.
        context->setMergePolicy(NSMergeByPropertyStoreTrumpMergePolicy);
        context->setPersistentStoreCoordinator(contentPackPersistentStoreCoordinator());
        context->setName("contentPackManagedObjectContext");
        removeContentPacksMarkedForDeletionInContext(*context);
        std::function<void(NSManagedObjectContext&)> removeMessages;
        {
            std::lock_guard lock(messagesHandlerMutex);
            // The handler is copied under the lock and called outside it, so a handler that resets
            // the handler cannot deadlock.
            removeMessages = removeMessagesMarkedForDeletion;
        }
        if (removeMessages) context->performBlockAndWait([&] { removeMessages(*context); });
        mainContext_ = context;
    });
    return mainContext_;
}

std::shared_ptr<NSManagedObjectContext> QZTesselContentManager::contentPackUpdateManagedObjectContext()
{
    std::call_once(updateContextOnce_, [this] {
        updateContext_ =
            makePrivateContext(contentPackUpdatePersistentStoreCoordinator(), "contentPackUpdateManagedObjectContext",
                               {"QZEffectContentPack", "QZEffectContentPackItem", "QZFrameContentPack",
                                "QZFrameContentPackItem", "QZStickerContentPack", "QZStickerContentPackItem"},
                               &contentPackSaveObserver_);
    });
    return updateContext_;
}

std::shared_ptr<NSManagedObjectContext> QZTesselContentManager::messagesUpdateManagedObjectContext()
{
    // The messages context's work is meant for background threads; a main-thread call is logged
    // but still served.
    if (DispatchMainQueue::isMainThread())
        NSLog("%s %@", "-[QZTesselContentManager messagesUpdateManagedObjectContext]",
              "Should not be calling update context from main thread");
    // Messages share the main coordinator, unlike content-pack updates, which have their own.
    std::call_once(messagesContextOnce_, [this] {
        messagesContext_ =
            makePrivateContext(contentPackPersistentStoreCoordinator(), "messagesUpdateManagedObjectContext",
                               {"QZMessage", "QZMessageText"}, &messagesSaveObserver_);
    });
    return messagesContext_;
}

std::shared_ptr<NSManagedObjectContext>
QZTesselContentManager::makePrivateContext(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator,
                                           const char* name, std::vector<std::string> mergedClassNames,
                                           std::shared_ptr<NSObject>* observer)
{
    auto context = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
    context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
    context->setPersistentStoreCoordinator(coordinator);
    context->setName(name);
    *observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSManagedObjectContextDidSaveNotification, context, dispatch_get_main_queue(),
        [weak = weakSelf<QZTesselContentManager>(), names = std::move(mergedClassNames)](const auto& notification) {
            if (auto manager = weak.lock())
                mergeFromNotification(notification, manager->contentPackManagedObjectContext(), classesNamed(names));
        });
    return context;
}

std::string QZTesselContentManager::pendingContentPackManifestVersion() const
{
    // All four progress fields share stateMutex_, and each accessor holds it for a single read or
    // write only.
    std::lock_guard lock(stateMutex_);
    return pendingContentPackManifestVersion_;
}

void QZTesselContentManager::setPendingContentPackManifestVersion(std::string version)
{
    std::lock_guard lock(stateMutex_);
    pendingContentPackManifestVersion_ = std::move(version);
}

bool QZTesselContentManager::isUpdatingAssets() const
{
    std::lock_guard lock(stateMutex_);
    return updatingAssets_;
}

void QZTesselContentManager::setUpdatingAssets(bool updating)
{
    std::lock_guard lock(stateMutex_);
    updatingAssets_ = updating;
}

std::string QZTesselContentManager::pendingMessagesManifestVersion() const
{
    std::lock_guard lock(stateMutex_);
    return pendingMessagesManifestVersion_;
}

void QZTesselContentManager::setPendingMessagesManifestVersion(std::string version)
{
    std::lock_guard lock(stateMutex_);
    pendingMessagesManifestVersion_ = std::move(version);
}

bool QZTesselContentManager::isUpdatingMessages() const
{
    std::lock_guard lock(stateMutex_);
    return updatingMessages_;
}

void QZTesselContentManager::setUpdatingMessages(bool updating)
{
    std::lock_guard lock(stateMutex_);
    updatingMessages_ = updating;
}

std::vector<std::shared_ptr<QZContentPack>> QZTesselContentManager::contentPacks()
{
    std::vector<std::shared_ptr<QZContentPack>> packs;
    auto packClass = packClassObject();
    if (!packClass) return packs;
    // A failed fetch returns the same empty list as a store with no packs.
    if (auto records = packClass->fetchAllInManagedObjectContext(*contentPackManagedObjectContext()))
        for (const auto& record : *records)
            if (auto pack = std::dynamic_pointer_cast<QZContentPack>(record)) packs.push_back(pack);
    return packs;
}

std::shared_ptr<QZContentPack> QZTesselContentManager::packWithIdentifier(const std::string& identifier)
{
    auto packClass = packClassObject();
    if (!packClass) return nullptr;
    // A record that isn't a QZContentPack comes back as null.
    return std::dynamic_pointer_cast<QZContentPack>(
        packClass->findObjectWithIdentifier(Value(identifier), *contentPackManagedObjectContext()));
}

bool QZTesselContentManager::storeStillOffersPack(const std::string& identifier)
{
    auto packClass = packClassObject();
    if (!packClass) return false;
    // A fresh context reads what is saved in the store, unaffected by unsaved changes in the main
    // context.
    auto reading = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
    reading->setPersistentStoreCoordinator(contentPackPersistentStoreCoordinator());
    bool offered = false;
    reading->performBlockAndWait([&] {
        auto pack = packClass->findObjectWithIdentifier(Value(identifier), *reading);
        // A pack marked shouldDelete counts as no longer offered.
        offered = pack && !pack->valueForKey("shouldDelete").boolValue();
    });
    return offered;
}

void QZTesselContentManager::synchronize()
{
    auto context = contentPackManagedObjectContext();
    // Nothing is written when the context has no changes.
    if (!context->hasChanges()) return;
    std::shared_ptr<NSError> error;
    if (!context->save(&error))
        NSLog("%s %@", "-[QZTesselContentManager synchronize]", NSStringWithFormat("Error saving context: %@", error));
}

void QZTesselContentManager::updateContentPacks()
{
    QZContentPackUpdate::sharedUpdate()->updateContentPacks();
}

void QZTesselContentManager::downloadThumbnailsIfNeeded()
{
    QZContentPackUpdate::sharedUpdate()->downloadThumbnailsIfNeeded();
}

bool QZTesselContentManager::upToDateWithManifestVersion(const std::string& version)
{
    return QZContentPackUpdate::upToDateWithManifestVersion(version);
}

void QZTesselContentManager::notifyForPackAvailabilityIfNecessary(const std::shared_ptr<QZContentPack>& pack)
{
    if (!pack || !pack->shouldNotifyForAvailability()) return;
    // The cast strips const so the class object can be wrapped in a Value for the notification's
    // user info.
    auto classObject = std::const_pointer_cast<QZManagedObjectClass>(pack->classObject());
    NSNotificationCenter::defaultCenter()->postNotificationName(
        QZPhotoEditorControllerContentPackAvailabilityNotification, nullptr,
        Value::dictionary({{kQZPhotoEditorControllerContentPackAvailabiltyIdenfiter, Value(pack->identifier())},
                           {kQZPhotoEditorControllerContentPackAvailabiltyClass, Value(classObject)}}));
}

void QZTesselContentManager::notifyForAllPackAvailabilityIfNecessary()
{
    for (const auto& pack : contentPacks()) notifyForPackAvailabilityIfNecessary(pack);
}

void QZTesselContentManager::removeContentPacksMarkedForDeletionInContext(NSManagedObjectContext& context)
{
    auto packClass = packClassObject();
    if (!packClass) return;
    context.performBlockAndWait([&] {
        // Runs on the given context's queue and waits for it, so callers get the purge finished.
        auto marked = packClass->fetchAllMatching(NSPredicate::equal("shouldDelete", Value(true)), context);
        if (!marked) return;
        std::vector<std::string> identifiers;
        for (const auto& pack : *marked) {
            // Identifiers are read before deleteObject, while the records can still be read.
            if (auto contentPack = std::dynamic_pointer_cast<QZContentPack>(pack))
                identifiers.push_back(contentPack->identifier());
            context.deleteObject(pack);
        }
        // If nothing matched, there is nothing to save and no archive is touched.
        if (!context.hasChanges()) return;
        std::shared_ptr<NSError> error;
        if (!context.save(&error)) {
            NSLog("%s %@", "-[QZTesselContentManager removeContentPacksMarkedForDeletionInContext:]",
                  NSStringWithFormat("delete failed with error %@",
                                     error ? error->localizedDescription() : std::string()));
            // A failed save leaves both the withdrawn list and the archives as they were.
            return;
        }
        // Withdrawn by the service: a shipped one is not added back from the prebuilt store.
        QZRememberContentPacksWithdrawnByService(identifiers);
        // The archives go with their records, at the same moment: no screen of this run has
        // opened them yet, and a pack listed again later downloads them afresh.
        for (const std::string& identifier : identifiers)
            for (auto type :
                 {QZContentPackResourceProviderTypeHighResolution, QZContentPackResourceProviderTypeThumbnail})
                while (std::optional<std::string> path =
                           QZContentPackResourceProvider::archivePathForPack(identifier, type)) {
                    // The pack's own folder first, then an archive of earlier versions.
                    if (std::remove(path->c_str()) != 0) break;
                    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
                    std::error_code ignored;
                    // The folder is removed only when it is empty and sits directly inside the
                    // pack-archives folder.
                    if (folder.parent_path().filename() == kQZPackArchivesFolderName &&
                        std::filesystem::is_empty(folder, ignored))
                        std::filesystem::remove(folder, ignored);
                }
    });
}

void QZTesselContentManager::setRemoveMessagesMarkedForDeletionHandler(
    std::function<void(NSManagedObjectContext&)> handler)
{
    std::lock_guard lock(messagesHandlerMutex);
    removeMessagesMarkedForDeletion = std::move(handler);
}

std::shared_ptr<QZContentPack> QZTesselContentManager::insertPackForTesting(const Value& packDocument)
{
    auto packClass = packClassObject();
    if (!packClass) return nullptr;
    auto context = contentPackManagedObjectContext();
    auto pack =
        std::dynamic_pointer_cast<QZContentPack>(packClass->updateOrCreateWithDictionary(packDocument, *context));
    // The pack is saved right away, so fresh contexts and storeStillOffersPack can see it.
    synchronize();
    return pack;
}

void QZTesselContentManager::waitUntilIdle()
{
    // An update's operations wait for blocks queued to the main thread (a transfer's end, a save's
    // merge): there the run loop turns until they have finished, or the thread would wait on itself.
    if (DispatchMainQueue::isMainThread())
        while (!DispatchShutdown::isStopping() &&
               !DispatchRunLoop::runUntil([this] { return remoteUpdateProcessingQueue_->operationCount() == 0; }, 1)) {
        }
    // On the main thread this returns at once once the loop above has emptied the queue; elsewhere
    // it blocks.
    remoteUpdateProcessingQueue_->waitUntilAllOperationsAreFinished();
    for (const auto& context : {updateContext_, messagesContext_})
        if (context) context->performBlockAndWait([] {});
    // Saves of the private contexts hand their merges to the main queue.
    if (DispatchMainQueue::isMainThread()) DispatchRunLoop::drain();
}

void QZTesselContentManager::resetSharedManagerForTesting()
{
    std::shared_ptr<QZTesselContentManager> manager;
    {
        std::lock_guard lock(sharedMutex);
        manager = sharedInstance;
    }
    if (!manager) return;
    // Blocks still queued for the main thread ask for the shared manager: they must meet this one,
    // not make a new one after it is gone.
    manager->waitUntilIdle();
    {
        std::lock_guard lock(sharedMutex);
        sharedInstance.reset();
    }
    auto center = NSNotificationCenter::defaultCenter();
    if (manager->contentPackSaveObserver_) center->removeObserver(manager->contentPackSaveObserver_);
    if (manager->messagesSaveObserver_) center->removeObserver(manager->messagesSaveObserver_);
    // Cleared after removal so the destructor doesn't remove them a second time.
    manager->contentPackSaveObserver_.reset();
    manager->messagesSaveObserver_.reset();
    for (auto* context : {&manager->mainContext_, &manager->updateContext_, &manager->messagesContext_})
        if (*context) {
            (*context)->performBlockAndWait([&] { (*context)->reset(); });
            context->reset();
        }
    // The coordinators are released last, after no context refers to them.
    manager->mainCoordinator_.reset();
    manager->updateCoordinator_.reset();
}

}  // namespace tessel
