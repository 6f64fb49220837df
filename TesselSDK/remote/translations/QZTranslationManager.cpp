/*
 * Keeps one shared translation manager that owns a SQLite store of translations sent by the
 * service, and answers lookups from it. Creating the manager builds the model, opens the store and
 * makes the main-queue context; the private update context and its save observer are made on the
 * first update. Updates run on a serial queue inside the update context, and each save there is
 * merged into the main context on the main queue, where translationForKey reads. The model,
 * coordinator and both contexts are each built under their own once flag, so a failure is not
 * retried for the manager's lifetime.
 */
#include "TesselSDK/remote/translations/QZTranslationManager.h"
#include "Dispatch/DispatchShutdown.h"

#include <filesystem>
#include <vector>

#include "CoreData/NSFetchRequest.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPredicate.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "TesselSDK/remote/translations/QZTranslationsDataModel.h"

namespace tessel {

namespace {

// Label of the serial queue that applies updateWithDictionary calls one at a time, in the order
// they were made.
constexpr const char* kTranslationQueueLabel = "com.tessel.translations_update_queue";
// The platform's code for a file that cannot be written.
constexpr NSInteger kFileWriteUnknownError = 512;

// Guards creating and swapping out sharedInstance in sharedManager and
// resetSharedManagerForTesting.
std::mutex sharedMutex;
std::shared_ptr<QZTranslationManager>& sharedInstance =
    *DispatchShutdown::freedAtUnload(new std::shared_ptr<QZTranslationManager>);  // a plugin unloaded frees it

// Lets the store migrate itself and infer the mapping when the code-built model no longer matches
// the file.
Value storeOptions()
{
    return Value::dictionary(
        {{NSMigratePersistentStoresAutomaticallyOption, true}, {NSInferMappingModelAutomaticallyOption, true}});
}

// "fr-CA" -> "fr"
std::string primaryLanguage(const std::string& language)
{
    // When there is no subtag, find_first_of gives npos and substr(0, npos) keeps the whole text,
    // so "fr" -> "fr".
    return language.substr(0, language.find_first_of("-_"));
}

}  // namespace

QZTranslationManager::~QZTranslationManager()
{
    if (saveObserver_) NSNotificationCenter::defaultCenter()->removeObserver(saveObserver_);
}

std::shared_ptr<QZTranslationManager> QZTranslationManager::sharedManager()
{
    // The lock is held across creation, so two first callers cannot build two managers that open
    // the store twice.
    std::lock_guard lock(sharedMutex);
    if (!sharedInstance) {
        sharedInstance = NSObject::create<QZTranslationManager>(&QZTranslationManager::init);
        DispatchShutdown::emptiedAtUnload(sharedInstance);
    }
    return sharedInstance;
}

void QZTranslationManager::init()
{
    translationUpdateQueue_ = dispatch_queue_create(kTranslationQueueLabel, DISPATCH_QUEUE_SERIAL);
    // Called only for its side effect: it builds the model, the coordinator and the main context
    // now, while sharedManager still holds its lock.
    managedObjectContext();
}

std::string QZTranslationManager::storeURL()
{
    std::optional<std::string> directory = QZFileSystemUtils::applicationSupportDirectory();
    // Empty when there is no Application Support path; persistentStoreCoordinator turns that into
    // a logged error.
    return directory ? (std::filesystem::path(*directory) / kQZTranslationStoreFileName).string() : std::string();
}

std::shared_ptr<NSManagedObjectModel> QZTranslationManager::managedObjectModel()
{
    std::call_once(modelOnce_, [this] { model_ = QZTranslationsDataModel(); });
    return model_;
}

std::shared_ptr<NSPersistentStoreCoordinator> QZTranslationManager::persistentStoreCoordinator()
{
    std::call_once(coordinatorOnce_, [this] {
        auto coordinator = NSPersistentStoreCoordinator::coordinator(managedObjectModel());
        std::shared_ptr<NSError> error;
        const std::string path = storeURL();
        bool added = false;
        // With no directory, nothing is opened and only an error is recorded for the log below.
        if (path.empty()) {
            error = NSError::errorWithDescription(NSCocoaErrorDomain, kFileWriteUnknownError,
                                                  "The application support directory cannot be made.");
        } else {
            added = coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, storeOptions(), &error) != nullptr;
            if (!added) {
                // Translations are a cache of service data: start afresh, companions included, so
                // a stale write-ahead log cannot reach the new file.
                std::shared_ptr<NSError> ignored;
                coordinator->destroyPersistentStoreAtURL(path, &ignored);
                // The first attempt's error is dropped, so the log shows only the retry's.
                error.reset();
                added =
                    coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, storeOptions(), &error) != nullptr;
            }
        }
        // Only a coordinator with an open store is kept; otherwise coordinator_ stays null, and
        // since the once flag is spent, every later call returns null.
        if (added)
            coordinator_ = coordinator;
        else
            NSLog("%s %@", "-[QZTranslationManager persistentStoreCoordinator]",
                  NSStringWithFormat("Unresolved error %@, %@", error, error ? error->userInfo() : Value()));
    });
    return coordinator_;
}

std::shared_ptr<NSManagedObjectContext> QZTranslationManager::managedObjectContext()
{
    std::call_once(contextOnce_, [this] {
        auto coordinator = persistentStoreCoordinator();
        // With no store, context_ stays null; storedTranslation then answers nothing stored.
        if (!coordinator) return;
        auto context = NSManagedObjectContext::context(NSMainQueueConcurrencyType);
        // Store trumps: on a conflict, the main context takes the values already saved to the
        // store.
        context->setMergePolicy(NSMergeByPropertyStoreTrumpMergePolicy);
        context->setPersistentStoreCoordinator(coordinator);
        context->setName("translations");
        context_ = context;
    });
    return context_;
}

std::shared_ptr<NSManagedObjectContext> QZTranslationManager::updateManagedObjectContext()
{
    std::call_once(updateContextOnce_, [this] {
        auto coordinator = persistentStoreCoordinator();
        if (!coordinator) return;
        auto context = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
        // Object trumps: when this context saves, its pending values win over what the store
        // holds.
        context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
        context->setPersistentStoreCoordinator(coordinator);
        context->setName("translationsUpdate");
        // Observes saves of this context only, delivered on the main queue where the main context
        // lives.
        saveObserver_ = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSManagedObjectContextDidSaveNotification, context, dispatch_get_main_queue(),
            [weak = weakSelf<QZTranslationManager>()](const auto& notification) {
                auto manager = weak.lock();
                auto main = manager ? manager->managedObjectContext() : nullptr;
                if (main) main->mergeChangesFromContextDidSaveNotification(notification);
            });
        updateContext_ = context;
    });
    return updateContext_;
}

std::string QZTranslationManager::translationForKey(const std::string& key)
{
    std::vector<std::string> languages = NSLocale::preferredLanguages();
    if (languages.empty()) return key;
    const std::string language = NSLocale::canonicalLanguageIdentifierFromString(languages.front());
    const std::string primary = primaryLanguage(language);
    // English, or a preferred language that canonicalizes to empty, needs no translation: the key
    // is already the English text.
    if (language.empty() || primary == "en") return key;
    // The editor's own tables answer first; getting the key back unchanged means they had no
    // entry.
    std::string localized = QZLocalizedString(key);
    if (localized != key) return localized;
    std::string stored = storedTranslation(key, language);
    // Example: "fr-CA" with no fr-CA row then tries "fr"; for plain "fr" the primary equals the
    // language, so only one fetch runs.
    if (stored.empty() && primary != language) stored = storedTranslation(key, primary);
    return stored.empty() ? key : stored;
}

std::string QZTranslationManager::storedTranslation(const std::string& key, const std::string& language)
{
    auto context = managedObjectContext();
    if (!context) return {};
    auto request = NSFetchRequest::fetchRequestWithEntityName("TranslationValue");
    // Matches the language exactly and follows the key relationship to the English text; a fetch
    // error or an empty stored text both count as not found.
    request->setPredicate(NSPredicate::andPredicate(
        {NSPredicate::equal("language", Value(language)), NSPredicate::equal("key.value", Value(key))}));
    request->setFetchLimit(1);
    std::shared_ptr<NSError> error;
    auto found = context->executeFetchRequest(*request, &error);
    if (!found || found->empty()) return {};
    return found->front()->valueForKey("value").stringValue();
}

void QZTranslationManager::updateWithDictionary(const Value& dictionary)
{
    // The manager is captured strongly, so it lives until the block has run; the dictionary is
    // captured by value.
    dispatch_async(translationUpdateQueue_, [manager = self<QZTranslationManager>(), dictionary] {
        auto context = manager->updateManagedObjectContext();
        if (!context) return;  // no store: the next pack document brings the texts again
        // Work on the private context runs inside its own perform block; waiting keeps the serial
        // queue from starting the next update before this save ends.
        context->performBlockAndWait([&] {
            auto keyClass = QZManagedObjectClass::classNamed("QZTranslationKey");
            auto record = keyClass ? keyClass->updateOrCreateWithDictionary(dictionary, *context) : nullptr;
            if (!record) NSLog("%s %@", "-[QZTranslationManager updateWithDictionary:]", "Expected non-nil value.");
            // When nothing changed there is no save, so no merge notification reaches the main
            // context.
            if (!context->hasChanges()) return;
            std::shared_ptr<NSError> error;
            if (!context->save(&error))
                NSLog("%s %@", "-[QZTranslationManager updateWithDictionary:]",
                      NSStringWithFormat("Error saving asset update context: %@", error ? error->description() : ""));
        });
    });
}

void QZTranslationManager::resetSharedManagerForTesting()
{
    // Swapped out under the lock, so a later sharedManager call builds a new manager while this
    // one is wound down outside the lock.
    std::shared_ptr<QZTranslationManager> manager;
    {
        std::lock_guard lock(sharedMutex);
        manager.swap(sharedInstance);
    }
    if (!manager) return;
    // An empty sync block returns only after every update queued before it has run.
    manager->translationUpdateQueue_->sync([] {});
    if (manager->updateContext_) manager->updateContext_->performBlockAndWait([] {});
    // Saves post their merges to the main queue; draining the run loop on the main thread lets
    // those merges run before the observer is removed.
    if (DispatchMainQueue::isMainThread()) DispatchRunLoop::drain();
    if (manager->saveObserver_) NSNotificationCenter::defaultCenter()->removeObserver(manager->saveObserver_);
    manager->saveObserver_.reset();
    // Each context drops its objects inside its own perform block before the pointer is released;
    // coordinator_ is released last.
    for (auto* context : {&manager->context_, &manager->updateContext_})
        if (*context) {
            (*context)->performBlockAndWait([&] { (*context)->reset(); });
            context->reset();
        }
    manager->coordinator_.reset();
}

}  // namespace tessel
