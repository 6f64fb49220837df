/*
 * Keeps the single theme record the window edits in step with an SQLite store file under the data
 * home. openStore makes the folder, sweeps away what killed operations left, and puts back a store
 * that a killed load moved aside. It then opens the store, or moves an unreadable one aside and
 * makes a new one from the defaults. Each whole file is written to a uniquely named temporary
 * beside its target, synced, then renamed over the target. Failures the program cannot go on from
 * go through endApplication. Saving and loading theme files instead return an error for the window
 * to show.
 */
#include "Model/QZCustomizationDataManager.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "Model/QZCustomizationConstants.h"
#include "Model/QZFileOperations.h"
#include "Model/QZLeftovers.h"
#include "Model/QZThemeDatabase.h"
#include "Render/QZDataHome.h"
#include "Render/NSLog.h"

namespace customizer {
namespace {

namespace fs = std::filesystem;

std::mutex& hooksMutex()
{
    static std::mutex m;
    return m;
}
QZCustomizationDataManager::TerminationHandler& terminationHandler()  // guarded by hooksMutex()
{
    static QZCustomizationDataManager::TerminationHandler handler;
    return handler;
}
QZCustomizationDataManager::FaultInjector& faultInjector()  // guarded by hooksMutex()
{
    static QZCustomizationDataManager::FaultInjector injector;
    return injector;
}

// The handler is copied out under the lock and called after the lock is released, so a handler
// that installs another one cannot deadlock. With no handler, the reason is logged and the process
// exits with status 1. A handler that returns makes endApplication return too, so every caller
// returns a failure right after calling it.
void endApplication(const std::string& reason)
{
    QZCustomizationDataManager::TerminationHandler handler;
    {
        std::lock_guard lock(hooksMutex());
        handler = terminationHandler();
    }
    if (handler) {
        handler(reason);
        return;
    }
    NSLogWarning("%s", reason.c_str());
    std::exit(1);
}

// True only when a test has installed an injector and that injector asks to fail the named step.
// With none installed, every step runs.
bool injectedFault(std::string_view step)
{
    QZCustomizationDataManager::FaultInjector injector;
    {
        std::lock_guard lock(hooksMutex());
        injector = faultInjector();
    }
    return injector && injector(step);
}

// Local time as year, month and day, a dash, then hour, minute and second, all in digits. Two
// calls within the same second give the same text.
std::string timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Falls back to the path as given when fs::absolute fails, since on error it yields an empty path.
std::string absolute(const std::string& path)
{
    std::error_code ignored;
    fs::path made = fs::absolute(path, ignored);
    return made.empty() ? path : made.string();
}

// Errors are ignored because this only cleans up temporaries whose failure is already being
// reported.
void removeQuietly(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// A failure met on the temporary beside a theme file, told about the file the person chose: its
// name is theirs, the reason (after the last ": ") is kept. The temporary is gone by the time the
// alert shows.
std::string namingTheChosenFile(const std::string& error, const std::string& path, const std::string& hiddenPrefix)
{
    // Only errors that name the temporary are rewritten. An error naming the hidden file and
    // ending in ": disk full" becomes "<path>: disk full".
    if (error.find(hiddenPrefix) == std::string::npos) return error;
    const size_t colon = error.rfind(": ");
    return path + ": " + (colon == std::string::npos ? error : error.substr(colon + 2));
}

// Empty where there is no home to keep it in.
std::string storeFolder()
{
    const std::optional<std::string> home = QZDataHome();
    return home ? (fs::path(*home) / kQZThemeStoreFolderName).string() : std::string();
}

// Prefixes of the store's temporaries: .new- for a store being made from the defaults, .incoming-
// for a copy of a chosen file, and .previous- for the store moved aside during a load.
const std::string kNewStorePrefix = std::string(kQZThemeStoreFileName) + ".new-";
const std::string kIncomingStorePrefix = std::string(kQZThemeStoreFileName) + ".incoming-";
const std::string kPreviousStorePrefix = std::string(kQZThemeStoreFileName) + ".previous-";

}  // namespace

// The paths are fixed here. With no data home, folder_ and storePath_ are both empty, and the
// first call to tesselApplicationSupportURL ends the application.
QZCustomizationDataManager::QZCustomizationDataManager(std::string resourcesFolder)
    : resourcesFolder_(std::move(resourcesFolder)), folder_(storeFolder()),
      storePath_(folder_.empty() ? std::string() : (fs::path(folder_) / kQZThemeStoreFileName).string())
{
}

QZCustomizationDataManager::~QZCustomizationDataManager() = default;

// One manager per process, constructed with no arguments on the first call.
QZCustomizationDataManager& QZCustomizationDataManager::sharedManager()
{
    static QZCustomizationDataManager manager;
    return manager;
}

QZCustomizationDataManager::TerminationHandler
QZCustomizationDataManager::setTerminationHandler(TerminationHandler handler)
{
    std::lock_guard lock(hooksMutex());
    return std::exchange(terminationHandler(), std::move(handler));
}

void QZCustomizationDataManager::setFaultInjectorForTesting(FaultInjector injector)
{
    std::lock_guard lock(hooksMutex());
    faultInjector() = std::move(injector);
}

// The folder is made at most once: folderMade_ records the success, and later calls skip
// create_directories. If creation fails and the handler returns, folderMade_ stays false and
// openStore stops there.
const std::string& QZCustomizationDataManager::tesselApplicationSupportURL()
{
    if (folder_.empty()) {
        endApplication(std::string("No folder for the customizer's data: ") + kQZNoHomeReason +
                       "; name one with XDG_DATA_HOME");
        return folder_;
    }
    if (!folderMade_) {
        std::error_code error;
        fs::create_directories(folder_, error);
        if (error) {
            endApplication("Error creating application support directory: " + folder_ + ": " + error.message());
            return folder_;
        }
        folderMade_ = true;
    }
    return folder_;
}

// Read from the resources folder on every call. A defaults file that cannot be read is logged and
// gives nullopt, which callers replace with a default-constructed appearance.
std::optional<QZCustomizationDefaults> QZCustomizationDataManager::readDefaults() const
{
    std::string error;
    std::optional<QZCustomizationDefaults> defaults = QZCustomizationDefaults::readFromFile(
        QZApplicationResourcePath(resourcesFolder_, kQZCustomizationDefaultsFileName), &error);
    if (!defaults) NSLog("The theme's defaults cannot be read: %s", error.c_str());
    return defaults;
}

// record_ and database_ change only after every step succeeds, so any failure leaves the manager
// as it was. Journal mode DELETE keeps no write-ahead log beside the file between transactions.
bool QZCustomizationDataManager::openExistingStore(std::string* error)
{
    std::unique_ptr<QZSQLiteDatabase> database =
        QZSQLiteDatabase::open(storePath_, QZSQLiteDatabase::Mode::ReadWrite, error);
    if (!database) return false;
    if (std::optional<std::string> refusal = QZCheckThemeDatabase(*database)) {
        *error = *refusal;
        return false;
    }
    if (!database->execute("PRAGMA journal_mode = DELETE", error)) return false;
    std::optional<OverallAppearance> record = QZReadThemeRecord(*database, error);
    if (!record) return false;
    record_ = *record;
    database_ = std::move(database);
    return true;
}

// The record is written as the changes from an empty appearance to the defaults. It is renamed
// over the store path only after a sync, so a crash leaves either no store or a whole one.
bool QZCustomizationDataManager::createStoreFromDefaults(std::string* error)
{
    std::optional<std::string> partial = QZMakeUniqueFile(folder_, kNewStorePrefix, error);
    if (!partial) return false;
    bool made = [&] {
        std::unique_ptr<QZSQLiteDatabase> database =
            QZSQLiteDatabase::open(*partial, QZSQLiteDatabase::Mode::Create, error);
        if (!database || !QZCreateThemeSchema(*database, error)) return false;
        std::optional<QZCustomizationDefaults> defaults = readDefaults();
        OverallAppearance initial = defaults ? defaults->appearance() : OverallAppearance();
        return QZWriteThemeChanges(*database, OverallAppearance(), initial, error);
    }();
    // Any failure removes the partial file, so a later start finds no half-made store.
    if (!made || !QZSyncFile(*partial, error) || !QZRenameFile(*partial, storePath_, error)) {
        removeQuietly(*partial);
        return false;
    }
    // In place whole: a folder that cannot be synced after the rename fails nothing.
    QZSyncFolder(folder_, nullptr);
    return true;
}

void QZCustomizationDataManager::sweepLeftovers()
{
    std::error_code ignored;
    // symlink_status counts even a dangling link as a store. Only when nothing is there is an
    // earlier store put back.
    const bool putBack = fs::exists(fs::symlink_status(storePath_, ignored)) || putBackEarlierStore();
    // An earlier store that could not go back stays where it is, for the next start or a person.
    if (putBack)
        QZSweepLeftoverFiles(folder_, {kNewStorePrefix, kIncomingStorePrefix, kPreviousStorePrefix});
    else
        QZSweepLeftoverFiles(folder_, {kNewStorePrefix, kIncomingStorePrefix});
}

bool QZCustomizationDataManager::putBackEarlierStore()
{
    // The latest sound store an opening that ended moved aside (a placeholder it had not yet
    // filled, or a damaged file, is no theme and stays to be swept).
    std::optional<fs::path> earlier;
    fs::file_time_type earlierTime;
    std::error_code failed;
    // Errors end the loop; an unreadable folder therefore finds nothing and counts as nothing to
    // restore.
    for (fs::directory_iterator entry(folder_, failed), end; !failed && entry != end; entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        std::error_code statusError;
        // Only regular, non-link files whose name starts with the .previous- prefix, and whose
        // suffix QZIsLeftover accepts, are candidates.
        if (name.rfind(kPreviousStorePrefix, 0) != 0 || entry->is_symlink(statusError) ||
            !entry->is_regular_file(statusError) ||
            !QZIsLeftover(entry->path(), std::string_view(name).substr(kPreviousStorePrefix.size())))
            continue;
        std::string refusal;
        const fs::file_time_type changed = fs::last_write_time(entry->path(), statusError);
        // The newest valid theme file wins. On equal times, the one met later in directory order
        // replaces the earlier one.
        if (statusError || !QZValidateThemeFile(entry->path().string(), &refusal) || (earlier && changed < earlierTime))
            continue;
        earlier = entry->path();
        earlierTime = changed;
    }
    // Nothing to put back counts as success, so the .previous- files get swept too.
    if (!earlier) return true;
    std::string error;
    if (!QZRenameFile(earlier->string(), storePath_, &error)) {
        NSLogWarning("The theme store left aside as %s cannot be put back: %s", earlier->c_str(), error.c_str());
        return false;
    }
    QZSyncFolder(folder_, nullptr);
    NSLog("Put back the theme store %s, left aside by an opening of a theme file that did not end", storePath_.c_str());
    return true;
}

bool QZCustomizationDataManager::moveUnreadableStoreAside(const std::string& why)
{
    // Each try takes a fresh timestamp. A name already taken gets -2, -3 and so on until a free
    // one is found.
    std::string aside = storePath_ + ".unreadable-" + timestamp();
    std::error_code ignored;
    for (int n = 2; fs::exists(aside, ignored); ++n)
        aside = storePath_ + ".unreadable-" + timestamp() + "-" + std::to_string(n);
    std::string error;
    if (!QZRenameFile(storePath_, aside, &error)) {
        NSLogWarning("The theme store cannot be moved aside: %s", error.c_str());
        return false;
    }
    // A journal left beside it belongs to it, not to the store made next.
    if (fs::exists(storePath_ + "-journal", ignored))
        QZRenameFile(storePath_ + "-journal", aside + "-journal", nullptr);
    NSLogWarning(
        "The theme store %s could not be opened (%s); it was moved to %s and the theme starts again from the defaults",
        storePath_.c_str(), why.c_str(), aside.c_str());
    return true;
}

// Returns at once once database_ is set. The sweep runs before the open, so a store put back by
// putBackEarlierStore is the one opened.
bool QZCustomizationDataManager::openStore()
{
    if (database_) return true;
    tesselApplicationSupportURL();
    if (!folderMade_) return false;
    sweepLeftovers();
    std::string error;
    std::error_code ignored;
    // An existing store that will not open is moved aside and replaced from the defaults. If it
    // cannot even be moved, the application ends rather than write over it.
    if (fs::exists(storePath_, ignored)) {
        if (openExistingStore(&error)) return true;
        if (!moveUnreadableStoreAside(error)) {
            endApplication("Unresolved Core Data Error: " + error + ", " + storePath_);
            return false;
        }
    }
    // Reached with no store file, or after one was moved aside. The new store is opened through
    // the same checks as any existing one.
    if (createStoreFromDefaults(&error) && openExistingStore(&error)) return true;
    endApplication("Unresolved Core Data Error: " + error + ", " + storePath_);
    return false;
}

OverallAppearance& QZCustomizationDataManager::overallAppearance()
{
    openStore();
    return record_;
}

// save() writes record_, so callers pass record_ itself, as resetAllKeys does through
// overallAppearance().
void QZCustomizationDataManager::configureAndSaveAppearanceWithDefaults(OverallAppearance& record)
{
    std::optional<QZCustomizationDefaults> defaults = readDefaults();
    record = defaults ? defaults->appearance() : OverallAppearance();
    save();
}

void QZCustomizationDataManager::resetAllKeys()
{
    configureAndSaveAppearanceWithDefaults(overallAppearance());
}

void QZCustomizationDataManager::resetKeys(const std::vector<std::string>& keys)
{
    // Unknown names are logged and skipped. The rest get their default, or an empty value when the
    // defaults cannot be read, and are written in one save.
    OverallAppearance& record = overallAppearance();
    std::optional<QZCustomizationDefaults> defaults = readDefaults();
    for (const std::string& key : keys) {
        std::optional<QZAttribute> attribute = QZAttributeNamed(key);
        if (!attribute) {
            NSLog("resetKeys: \"%s\" is no attribute of the theme", key.c_str());
            continue;
        }
        record.setValue(*attribute, defaults ? defaults->defaultFor(*attribute) : QZAttributeValue());
    }
    save();
}

void QZCustomizationDataManager::save()
{
    // Every path where openStore returns false has already gone through endApplication.
    if (!openStore()) return;
    std::string error;
    // Against what the file holds now, not what this manager wrote last: whatever else wrote it,
    // the store holds the theme the window shows.
    if (QZWriteThemeRecord(*database_, record_, &error)) return;
    endApplication("The theme could not be saved: " + error);
}

void QZCustomizationDataManager::resetOverallAppearance()
{
    // Drops unsaved edits by reading the record back from the store file.
    if (!openStore()) return;
    std::string error;
    std::optional<OverallAppearance> record = QZReadThemeRecord(*database_, &error);
    if (!record) {
        endApplication("Unresolved Core Data Error: " + error + ", " + storePath_);
        return;
    }
    record_ = *record;
}

std::optional<QZCustomizationError> QZCustomizationDataManager::saveDatabaseFileToPath(const std::string& path)
{
    // Saves the store first, then sweeps what earlier saves of this file left, then writes a fresh
    // database from record_ to a hidden temporary in the target's folder.
    if (!openStore()) return QZCustomizationError{kQZAlertFileNotSaved, storePath_ + ": the theme store is not open"};
    save();
    std::string folder = QZParentFolder(absolute(path));
    std::string error;
    const std::string hiddenPrefix = QZHiddenPrefixFor(path);
    // What a save of this file killed before its end left beside it (nothing else of the folder's).
    QZSweepLeftoverFiles(folder, {hiddenPrefix});
    std::optional<std::string> partial = QZMakeUniqueFile(folder, hiddenPrefix, &error);
    if (!partial) return QZCustomizationError{kQZAlertFileNotSaved, namingTheChosenFile(error, path, hiddenPrefix)};
    // Written from the record the window shows, never copied from the store's file, which
    // something else may have changed since this manager read it.
    bool copied = [&] {
        {
            // The database closes at the end of this block, before the sync and rename below.
            std::unique_ptr<QZSQLiteDatabase> file = QZSQLiteDatabase::open(*partial, QZSQLiteDatabase::Mode::Create, &error);
            if (!file || !QZCreateThemeSchema(*file, &error) ||
                !QZWriteThemeChanges(*file, OverallAppearance(), record_, &error)) {
                // Errors that do not name the temporary are prefixed with the chosen path, so the
                // alert names that file.
                if (error.find(hiddenPrefix) == std::string::npos) error = path + ": " + error;
                return false;
            }
        }
        return QZSyncFile(*partial, &error) && QZRenameFile(*partial, path, &error);
    }();
    if (!copied) {
        removeQuietly(*partial);
        return QZCustomizationError{kQZAlertFileNotSaved, namingTheChosenFile(error, path, hiddenPrefix)};
    }
    // A folder that cannot be synced is ignored, since the file is already in place.
    QZSyncFolder(folder, nullptr);
    return std::nullopt;
}

bool QZCustomizationDataManager::validateDatabaseFileAtPath(const std::string& path, std::string* error) const
{
    return QZValidateThemeFile(path, error);
}

std::optional<QZCustomizationError> QZCustomizationDataManager::loadDatabaseFileFromPath(const std::string& path)
{
    // An error naming one of the store's .incoming- or .previous- temporaries is restated against
    // the store path, keeping the reason after the last ": ".
    std::optional<QZCustomizationError> failed = installDatabaseFile(path);
    // Said of the store, never of the copies made beside it, which are gone when the alert shows.
    if (failed)
        for (const std::string& prefix : {kIncomingStorePrefix, kPreviousStorePrefix}) {
            if (failed->reason.find((fs::path(folder_) / prefix).string()) == std::string::npos) continue;
            const size_t colon = failed->reason.rfind(": ");
            failed->reason = storePath_ + ": " + (colon == std::string::npos ? failed->reason : failed->reason.substr(colon + 2));
        }
    return failed;
}

std::optional<QZCustomizationError> QZCustomizationDataManager::installDatabaseFile(const std::string& path)
{
    std::string error;
    // The original is checked first, so a bad choice is refused before the store is touched.
    if (!validateDatabaseFileAtPath(path, &error)) return QZCustomizationError{kQZAlertFileRefused, error};
    if (!openStore()) return QZCustomizationError{kQZAlertFileNotLoaded, storePath_ + ": the theme store is not open"};

    // The chosen file is copied beside the store and checked again there: what gets installed is
    // the copy, whatever happens to the original meanwhile.
    std::optional<std::string> copy = QZMakeUniqueFile(folder_, kIncomingStorePrefix, &error);
    if (!copy) return QZCustomizationError{kQZAlertFileNotInstalled, error};
    // Each injectedFault call names a step that tests can make fail at exactly this point.
    if (injectedFault("copy chosen file") || !QZCopyFileContents(path, *copy, &error)) {
        removeQuietly(*copy);
        // An injected fault leaves error empty, so a message is made up for it.
        if (error.empty()) error = *copy + ": the chosen file could not be copied";
        NSLog("%s", error.c_str());
        return QZCustomizationError{kQZAlertFileNotInstalled, error};
    }
    if (!QZValidateThemeFile(*copy, &error)) {
        removeQuietly(*copy);
        return QZCustomizationError{kQZAlertFileRefused, error};
    }
    std::optional<std::string> aside = QZMakeUniqueFile(folder_, kPreviousStorePrefix, &error);
    if (!aside) {
        removeQuietly(*copy);
        return QZCustomizationError{kQZAlertFileNotInstalled, error};
    }

    // The store is closed before its file is renamed. From here on, every exit either reopens a
    // store or ends the application.
    database_.reset();
    // Renames the aside copy back over the store and reopens it. If the rename fails, the old
    // theme stays in the .previous- file for putBackEarlierStore on the next start.
    auto putBack = [&](const std::string& why) {
        std::string restoreError;
        if (!QZRenameFile(*aside, storePath_, &restoreError)) {
            endApplication("Unresolved Core Data Error: " + restoreError + ", the previous theme is in " + *aside);
            return QZCustomizationError{kQZAlertFileNotLoaded, why};
        }
        removeQuietly(*copy);
        if (!openExistingStore(&restoreError))
            endApplication("Unresolved Core Data Error: " + restoreError + ", " + storePath_);
        NSLog("%s", why.c_str());
        return QZCustomizationError{kQZAlertFileNotLoaded, why};
    };
    // The store is untouched when it cannot be moved aside: both temporaries are removed and the
    // store reopened as it was.
    if (injectedFault("move store aside") || !QZRenameFile(storePath_, *aside, &error)) {
        removeQuietly(*copy);
        removeQuietly(*aside);
        std::string reopenError;
        if (!openExistingStore(&reopenError))
            endApplication("Unresolved Core Data Error: " + reopenError + ", " + storePath_);
        NSLog("%s", error.c_str());
        return QZCustomizationError{kQZAlertFileNotLoaded,
                                    error.empty() ? "the store could not be moved aside" : error};
    }
    if (injectedFault("move copy in") || !QZRenameFile(*copy, storePath_, &error))
        return putBack(error.empty() ? "the chosen file could not be moved in" : error);
    // The new store goes through the same checks as at start; if it fails them, the previous store
    // is put back.
    if (injectedFault("open new store") || !openExistingStore(&error)) {
        database_.reset();
        return putBack(error.empty() ? "the chosen file could not be opened as the store" : error);
    }
    // The aside copy is removed only after the new store has opened. Listeners are then told the
    // configuration changed.
    QZSyncFolder(folder_, nullptr);
    removeQuietly(*aside);
    CUSTOMIZATION_CONFIGURATION_CHANGED.emit();
    return std::nullopt;
}

}  // namespace customizer
