// The content store's model and coordinators. One set-up, under one lock, serves both
// coordinators: the main one checks, copies and adds the file (on failure moving it aside with
// its companions, copying the prebuilt store in its place and adding it again once), then adds
// the shipped packs the store lacks; the second only adds the file so prepared and never removes
// it, since the main one may have it open.

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "CoreData/CoreDataErrors.h"
#include "Files/FileFailure.h"
#include "Files/FileContents.h"
#include "Files/FileLeftovers.h"
#include "Files/FilePartial.h"
#include "CoreData/NSPersistentStore.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "CoreData/NSManagedObjectContext.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"
#include "TesselSDK/remote/store/QZContentStoreMerge.h"
#include "TesselSDK/remote/store/QZContentStoreShippedPacks.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/files/QZInterprocessLock.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

namespace tessel {

namespace {

constexpr const char* kCoordinatorMethod = "-[QZTesselContentManager contentPackPersistentStoreCoordinator]";
constexpr const char* kUpdateCoordinatorMethod =
    "-[QZTesselContentManager contentPackUpdatePersistentStoreCoordinator]";
constexpr const char* kMessagingManifestVersionKey = "kQZContentManagerCurrentMessagingManifestVerion";
constexpr const char* kLastUpdateKey = "kQZCDSLastUpdate";
// The platform's codes for a missing file and a file that cannot be written.
constexpr NSInteger kFileReadNoSuchFileError = 260;
constexpr NSInteger kFileWriteUnknownError = 512;

// `checkingIntegrity`: the set-up's opening, the one that may move a damaged store aside.
Value storeOptions(bool checkingIntegrity = false)
{
    return Value::dictionary(
        {{NSMigratePersistentStoresAutomaticallyOption, true},
         {NSInferMappingModelAutomaticallyOption, true},
         {NSSQLitePragmasOption, Value::dictionary({{"synchronous", "NORMAL"}})},
         {NSSQLiteCheckIntegrityOption, checkingIntegrity}});
}

// An empty store that was not copied from the prebuilt one: the committed versions describe
// packs it does not hold, so the next update must fetch everything.
void forgetCommittedVersions()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kQZContentManagerCurrentContentManifestVersion);
    defaults->removeObjectForKey(kMessagingManifestVersionKey);
    defaults->removeObjectForKey(kLastUpdateKey);
    defaults->synchronize();
}

std::optional<std::string> prebuiltStorePath()
{
    std::shared_ptr<NSBundle> bundle = QZSDKResources::resourceBundle();
    return bundle ? bundle->pathForResource(kQZContentStorePrebuiltName, "sqlite") : std::nullopt;
}

// What killed processes left half-written on a root would stay for good: downloads and message
// archives in tmp/, partial files of the store's folder (banners, the store's copy), of the content
// folder and each pack's (an archive placed from a temporary folder on another disk, and the hidden
// copies earlier versions made there) and of the preferences'.
void sweepLeftovers(const std::string& storePath)
{
    FileSweepLeftovers(QZFileSystemUtils::temporaryDirectory(), FileLeftoverFolder::Temporary);
    const std::filesystem::path folder = std::filesystem::path(storePath).parent_path();
    FileSweepLeftovers(folder.string());
    const std::filesystem::path content = folder / kQZContentDirectoryName;
    FileSweepLeftovers(content.string(), FileLeftoverFolder::PackArchives);
    std::error_code failure;
    for (std::filesystem::directory_iterator pack(content / kQZPackArchivesFolderName, failure), end;
         !failure && pack != end; pack.increment(failure)) {
        std::error_code ignored;
        if (pack->is_directory(ignored) && !pack->is_symlink(ignored))
            FileSweepLeftovers(pack->path().string(), FileLeftoverFolder::PackArchives);
    }
    FileSweepLeftovers(std::filesystem::path(NSUserDefaults::standardUserDefaults()->path()).parent_path().string());
}

// The prebuilt store under the store's name whole or not at all (Files/FilePartial.h): a kill
// while it is copied leaves a partial file the next start's sweep takes, never a store cut short.
bool copyPrebuiltStore(const std::string& prebuilt, const std::string& storePath, std::shared_ptr<NSError>* error)
{
    constexpr std::size_t kLargestStore = std::size_t(1) << 30;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    bool taken = false;
    std::unique_ptr<FilePartial> partial;
    if (FileReadContents(prebuilt, kLargestStore, &bytes, &reason) &&
        (partial = FilePartial::inFolder(std::filesystem::path(storePath).parent_path().string(), &reason))) {
        if (!partial->write(bytes.data(), bytes.size()))
            reason = std::strerror(errno);
        else if (partial->placeAsNew(storePath, &taken, &reason))
            return true;
    }
    *error = NSError::errorWithDescription(NSCocoaErrorDomain, kFileWriteUnknownError, storePath + ": " + reason);
    return false;
}

// `othersToMerge`: the root holds stores of other programs, whose packs the committed versions
// describe; they are merged in, so the versions stay.
void copyPrebuiltStoreIfNecessary(const std::string& storePath, bool othersToMerge)
{
    auto fileManager = NSFileManager::defaultManager();
    if (fileManager->fileExistsAtPath(storePath)) return;
    std::shared_ptr<NSError> error;
    std::optional<std::string> prebuilt = prebuiltStorePath();
    if (!prebuilt)
        error = NSError::errorWithDescription(NSCocoaErrorDomain, kFileReadNoSuchFileError,
                                              "The prebuilt content store is not in the resource bundle.");
    else if (copyPrebuiltStore(*prebuilt, storePath, &error)) {
        if (othersToMerge) return;
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(Value("1.0.0"), kQZContentManagerCurrentContentManifestVersion);
        defaults->setObject(Value(0), kMessagingManifestVersionKey);
        defaults->synchronize();
        return;
    }
    // A copy cut short (a full disk) never took the store's name: the next start copies again.
    NSLog("%s %@", kCoordinatorMethod,
          NSStringWithFormat("Error copying precompiled database into place with error: %@",
                             error ? error->localizedDescription() : std::string()));
    if (!othersToMerge) forgetCommittedVersions();
}

// Only a file SQLite finds damaged, or one of another model, is moved aside; a full disk, an I/O
// error or a busy file leaves a whole store that the next start with room opens again.
bool isDamagedStore(const std::shared_ptr<NSError>& error)
{
    return error && (error->code() == NSFileReadCorruptFileError ||
                     error->code() == NSPersistentStoreIncompatibleVersionHashError);
}

// A store that does not open is kept for whoever wants to look at it, beside the new one:
// "TesselContentPackData.damaged-<UTC date and time>.sqlite", its companions renamed with it so
// none is replayed into the new store. Answers false when it could not be moved.
bool moveDamagedStoreAside(const std::string& storePath, const std::shared_ptr<NSError>& cause)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::filesystem::path store(storePath);
    std::string aside;
    for (int attempt = 0;; ++attempt) {
        aside = (store.parent_path() /
                 (store.stem().string() + ".damaged-" + stamp +
                  (attempt ? std::string("-") + std::to_string(attempt) : std::string()) + store.extension().string()))
                    .string();
        if (!std::filesystem::exists(aside)) break;
    }
    std::error_code failure;
    std::filesystem::rename(storePath, aside, failure);
    if (failure) {
        NSLogWarning("%s %@", kCoordinatorMethod,
                     NSStringWithFormat("The content store %@ does not open (%@) and cannot be moved aside: %@",
                                        storePath, cause ? cause->localizedDescription() : std::string(),
                                        failure.message()));
        return false;
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (std::filesystem::exists(storePath + companion, ignored))
            std::filesystem::rename(storePath + companion, aside + companion, ignored);
    }
    NSLogWarning(
        "%s %@", kCoordinatorMethod,
        NSStringWithFormat("The content store %@ does not open (%@); it is kept as %@ and a new store starts from "
                           "the prebuilt one",
                           storePath, cause ? cause->localizedDescription() : std::string(), aside));
    return true;
}

// Why the set-up lock beside the store at `path` cannot be taken: the store's folder when it is
// the folder that refuses a new file (its name is what a person can act on), else the lock's reason.
std::string lockRefusal(const std::string& path, const std::string& lockFailure)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (const int refusal = FileFolderRefusal(folder)) return FileFailureInFolder(refusal, folder);
    return "the store's set-up lock cannot be taken: " + lockFailure;
}

void reportUnresolved(const char* method, const std::shared_ptr<NSError>& error)
{
    NSLog("%s %@", method, NSStringWithFormat("Unresolved error %@, %@", error, error ? error->userInfo() : Value()));
    QZAnalytics::reportEvent("contentPackPersistentStoreCoordinator: Failure",
                             Value::dictionary({{"error Message", error ? error->description() : std::string()}}));
}

}  // namespace

std::string QZTesselContentManager::storePath()
{
    std::optional<std::string> directory = QZFileSystemUtils::applicationSupportDirectory();
    return directory ? (std::filesystem::path(*directory) / kQZContentStoreFileName).string() : std::string();
}

std::shared_ptr<NSManagedObjectModel> QZTesselContentManager::contentPackManagedObjectModel()
{
    std::call_once(modelOnce_, [this] { model_ = QZContentPacksDataModel(); });
    return model_;
}

std::shared_ptr<NSPersistentStoreCoordinator> QZTesselContentManager::contentPackPersistentStoreCoordinator()
{
    std::call_once(mainCoordinatorOnce_, [this] {
        auto coordinator = NSPersistentStoreCoordinator::coordinator(contentPackManagedObjectModel());
        std::shared_ptr<NSError> error;
        const std::string path = storePath();
        if (path.empty()) {
            error = NSError::errorWithDescription(NSCocoaErrorDomain, kFileWriteUnknownError,
                                                  "The application support directory cannot be made.");
            // The one line a person reads: the shipped packs still show, read into memory.
            NSLogWarning("%s %@", kCoordinatorMethod,
                         "Nothing is saved: the folder for the content store cannot be made under " +
                             NSHomeDirectory() + "; the shipped packs are read into memory");
            failureSaid_ = true;
        } else {
            // Processes starting on one new root at once would copy the prebuilt store over each
            // other, or remove the copy another has open; the set-up runs in one of them at a time.
            QZInterprocessLock setUp(path + ".setup-lock");
            std::string lockFailure;
            // Never set up unlocked: without the lock the store is only read, as it is.
            const bool locked = setUp.lock(&lockFailure);
            std::vector<std::string> others;
            if (locked) {
                sweepLeftovers(path);
                others = QZOtherProgramsContentStores(std::filesystem::path(path).parent_path().string());
                copyPrebuiltStoreIfNecessary(path, !others.empty());
            }
            // A disk that takes nothing more is asked before SQLite is: a store whose journal files
            // were left by the last run opens there for writing and fails only at its first save.
            const std::string folder = std::filesystem::path(path).parent_path().string();
            const int diskRefusal = FileDiskRefusal(folder);
            bool added = locked && !diskRefusal &&
                         coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, storeOptions(true),
                                                                 &error) != nullptr;
            const bool damaged = locked && isDamagedStore(error);
            if (!added && !damaged && openReadOnlyOnARefusingDisk(coordinator, path, lockFailure)) {
                NSLogWarning(
                    "%s %@", kCoordinatorMethod,
                    NSStringWithFormat("Nothing is saved: %@; the packs are read from the store as it is", failure_));
                failureSaid_ = true;
            } else if (!added && !damaged) {
                failure_ = !locked       ? lockRefusal(path, lockFailure)
                           : diskRefusal ? FileFailureInFolder(diskRefusal, folder)
                           : error       ? error->localizedDescription()
                                         : std::string("the store does not open");
                NSLogWarning("%s %@", kCoordinatorMethod,
                             NSStringWithFormat("The content store %@ cannot be used now (%@); it is left as it is and "
                                                "the shipped packs are read into memory",
                                                path, failure_));
                failureSaid_ = true;
            } else if (!added) {
                if (!moveDamagedStoreAside(path, error)) {
                    std::shared_ptr<NSError> ignored;
                    coordinator->destroyPersistentStoreAtURL(path, &ignored);
                }
                copyPrebuiltStoreIfNecessary(path, !others.empty());
                // The damaged store held records of packs whose archives are still on disk: the next
                // update asks the service for every pack, and those find their archives installed.
                forgetCommittedVersions();
                error.reset();
                added =
                    coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, storeOptions(), &error) != nullptr;
            }
            if (added) {
                QZFileSystemUtils::addSkipBackupAttributeToItemAtURL(path);
                storeFilePath_ = path;
                const std::string content =
                    (std::filesystem::path(path).parent_path() / kQZContentDirectoryName).string();
                if (!others.empty() && QZFileSystemUtils::findOrCreateDirectoryAtURL(content))
                    for (const std::string& other : others)
                        QZMergeOtherProgramsContentStore(coordinator, other, content);
                // A store made before a pack shipped, or a pack lost some other way, gets it back.
                if (std::optional<std::string> prebuilt = prebuiltStorePath())
                    QZAddShippedPacksMissingFromStore(coordinator, *prebuilt);
            }
        }
        if (storeFilePath_.empty() && !readAsItIs_) {
            reportUnresolved(kCoordinatorMethod, error);
            if (failure_.empty())
                failure_ = error ? error->localizedDescription() : std::string("the store does not open");
            // Degraded: only the shipped packs, nothing written, but every caller gets working contexts.
            std::shared_ptr<NSError> ignored;
            coordinator->addPersistentStoreWithType(NSInMemoryStoreType, "", Value::dictionary(), &ignored);
            if (std::optional<std::string> prebuilt = prebuiltStorePath())
                QZAddShippedPacksMissingFromStore(coordinator, *prebuilt);
        }
        mainCoordinator_ = coordinator;
    });
    return mainCoordinator_;
}

std::string QZTesselContentManager::storeFailure()
{
    contentPackPersistentStoreCoordinator();
    return failure_;
}

bool QZTesselContentManager::storeReadAsItIs()
{
    contentPackPersistentStoreCoordinator();
    return readAsItIs_;
}

bool QZTesselContentManager::openReadOnlyOnARefusingDisk(
    const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator, const std::string& path,
    const std::string& lockFailure)
{
    // Asked of the folder itself: SQLite's own error says "disk I/O error" for either.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int refusal = FileFolderRefusal(folder);
    const bool diskRefuses = FileFailureIsTheDisk(refusal);
    if ((!diskRefuses && lockFailure.empty()) || !std::filesystem::exists(path)) return false;
    std::shared_ptr<NSError> ignored;
    if (!coordinator->addPersistentStoreWithType(
            NSSQLiteStoreType, path, Value::dictionary({{NSReadOnlyPersistentStoreOption, true}}), &ignored))
        return false;
    readAsItIs_ = true;
    failure_ = diskRefuses ? FileFailureInFolder(refusal, folder) : lockRefusal(path, lockFailure);
    return true;
}

bool QZTesselContentManager::storeFailureSaid()
{
    contentPackPersistentStoreCoordinator();
    return failureSaid_;
}

std::shared_ptr<NSPersistentStoreCoordinator> QZTesselContentManager::contentPackUpdatePersistentStoreCoordinator()
{
    std::call_once(updateCoordinatorOnce_, [this] {
        auto main = contentPackPersistentStoreCoordinator();
        if (storeFilePath_.empty()) {
            updateCoordinator_ = main;
            return;
        }
        auto coordinator = NSPersistentStoreCoordinator::coordinator(contentPackManagedObjectModel());
        std::shared_ptr<NSError> error;
        if (coordinator->addPersistentStoreWithType(NSSQLiteStoreType, storeFilePath_, storeOptions(), &error)) {
            updateCoordinator_ = coordinator;
        } else {
            reportUnresolved(kUpdateCoordinatorMethod, error);
            updateCoordinator_ = main;
        }
    });
    return updateCoordinator_;
}

std::shared_ptr<QZManagedObject> QZTesselContentManager::recordMadeOnce(const QZManagedObjectClass& recordClass,
                                                                        const Value& dictionary)
{
    std::shared_ptr<NSManagedObjectContext> context = contentPackManagedObjectContext();
    if (auto found = recordClass.findObjectWithIdentifier(dictionary["identifier"], *context)) return found;
    if (!storeFilePath_.empty()) {
        QZInterprocessLock turn(storeFilePath_ + ".setup-lock");
        std::string reason;
        if (!turn.lock(&reason)) NSLog("%s %@", "-[QZTesselContentManager recordMadeOnce:]", "Unlocked: " + reason);
        auto saving = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
        saving->setPersistentStoreCoordinator(contentPackPersistentStoreCoordinator());
        saving->performBlockAndWait([&] {
            if (recordClass.findObjectWithIdentifier(dictionary["identifier"], *saving)) return;
            recordClass.updateOrCreateWithDictionary(dictionary, *saving);
            std::shared_ptr<NSError> error;
            if (!saving->save(&error))
                NSLog("%s %@", "-[QZTesselContentManager recordMadeOnce:]",
                      NSStringWithFormat("Error saving context: %@", error));
        });
    }
    return recordClass.updateOrCreateWithDictionary(dictionary, *context);
}

}  // namespace tessel
