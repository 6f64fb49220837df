/*
 * Folds other programs' content stores into this root's store. QZOtherProgramsContentStores lists
 * the store files found in the sibling folders of this program's support folder.
 * QZMergeOtherProgramsContentStore reads one such store's packs and, in a private-queue context,
 * inserts those this store lacks or holds at a lower version, then saves. Only after a successful
 * save does it move the taken packs' archives across and rename the other store aside, so the same
 * store is not merged a second time.
 */
#include "TesselSDK/remote/store/QZContentStoreMerge.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "CoreData/NSManagedObject.h"
#include "CoreData/NSManagedObjectContext.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "Foundation/NSError.h"
#include "Files/FilePartial.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentStoreRecordCopies.h"
#include "TesselSDK/remote/files/QZSafePathName.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/store/QZVersionComparison.h"

namespace tessel {

namespace fs = std::filesystem;

namespace {

// The prefix of every log line written here.
constexpr const char* kMethod = "-[QZTesselContentManager mergeOtherProgramsContentStore]";

std::string utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The format yields eight digits, a dash and six digits, which fits the 32-byte buffer with
    // room to spare.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return stamp;
}

// The archive of a pack in a content folder, in either layout; none when there is none.
std::optional<fs::path> archiveIn(const fs::path& contentDirectory, const std::string& identifier,
                                  QZContentPackResourceProviderType type)
{
    // Errors are ignored, so a missing folder or file simply yields no archive.
    std::error_code ignored;
    // The current name is tried first; the legacy name is tried only when the provider gives one
    // for this pack and type.
    const fs::path current = contentDirectory / QZContentPackResourceProvider::archiveNameForPack(identifier, type);
    if (fs::is_regular_file(current, ignored)) return current;
    if (auto legacy = QZContentPackResourceProvider::legacyArchiveNameForPack(identifier, type))
        if (fs::is_regular_file(contentDirectory / *legacy, ignored)) return contentDirectory / *legacy;
    return std::nullopt;
}

// Moves the pack's archives from one content folder to the other; with `replacing`, the target's
// own (of an older version) go first, else only archives the target lacks move.
void moveArchives(const fs::path& from, const fs::path& to, const std::string& identifier, bool replacing)
{
    // The high-resolution archive and the thumbnail archive are each handled on their own.
    for (auto type : {QZContentPackResourceProviderTypeHighResolution, QZContentPackResourceProviderTypeThumbnail}) {
        const std::optional<fs::path> source = archiveIn(from, identifier, type);
        std::optional<fs::path> target = archiveIn(to, identifier, type);
        // When not replacing, an archive already in the target wins and the source's copy stays
        // where it is.
        if (target && !replacing) continue;
        if (!source) {
            // When replacing and the other program has no archive of this type, the target's older
            // archive is removed rather than left to serve the newer pack.
            if (target && replacing) {
                std::error_code ignored;
                fs::remove(*target, ignored);
            }
            continue;
        }
        if (target) {
            std::error_code ignored;
            fs::remove(*target, ignored);
        }
        // The destination always uses the current name, even when the source was found under its
        // legacy name.
        const fs::path destination = to / QZContentPackResourceProvider::archiveNameForPack(identifier, type);
        std::error_code ignored;
        fs::create_directories(destination.parent_path(), ignored);
        // Whole or not at all (Files/FilePartial.h): a kill meanwhile leaves a partial file the next
        // start sweeps, never an archive cut short.
        std::string reason;
        // If the copy fails, the source stays in place and the loop goes on with the next type.
        if (!FileCopyWhole(source->string(), destination.string(), &reason)) {
            NSLog("%s %@", kMethod,
                  NSStringWithFormat("The archive %@ could not be moved to %@: %@", source->string(),
                                     destination.string(), reason));
            continue;
        }
        // The source is removed only after a whole copy exists at the destination.
        fs::remove(*source, ignored);
        QZFileSystemUtils::addSkipBackupAttributeToItemAtURL(destination.string());
    }
}

}  // namespace

std::vector<std::string> QZOtherProgramsContentStores(const std::string& supportDirectory)
{
    std::vector<std::string> stores;
    const fs::path own(supportDirectory);
    std::error_code failure;
    // Walks the parent of the support folder. A directory that cannot be read, or an error part
    // way through, ends the walk with what has been found so far.
    for (fs::directory_iterator it(own.parent_path(), failure), end; !failure && it != end; it.increment(failure)) {
        // This program's own folder is skipped by name.
        if (it->path().filename() == own.filename()) continue;
        std::error_code ignored;
        const fs::path store = it->path() / kQZContentStoreFileName;
        if (fs::is_regular_file(store, ignored)) stores.push_back(store.string());
    }
    // Sorting gives callers the same merge order on every run.
    std::sort(stores.begin(), stores.end());
    return stores;
}

bool QZMergeOtherProgramsContentStore(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator,
                                      const std::string& otherStorePath, const std::string& contentDirectory)
{
    const Value options = Value::dictionary();
    // A store that cannot be read now returns false here, before anything is changed.
    std::optional<std::vector<QZStoredPackCopy>> others =
        QZReadStoredPacks(otherStorePath, options, kMethod, "A store of another program cannot be merged now");
    if (!others) return false;

    const fs::path otherContent = fs::path(otherStorePath).parent_path() / kQZContentDirectoryName;
    // After the save, the bool decides whether moveArchives replaces the target's archives.
    std::map<std::string, bool> taken;  // identifier -> replacing a pack the store held
    bool saved = false;
    auto context = NSManagedObjectContext::context(NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    // The block runs to its end before the call returns, so saved and taken are set by the time
    // they are read below.
    context->performBlockAndWait([&] {
        std::map<std::string, std::shared_ptr<NSManagedObject>> held;
        // If two held packs share an identifier, the one fetched later is the one kept in the map.
        for (const auto& pack : QZFetchStoredPacks(*context))
            held[pack->valueForKey("identifier").stringValue()] = pack;
        for (const QZStoredPackCopy& other : *others) {
            const std::string identifier = other.pack.value("identifier").stringValue();
            // Packs with no identifier and packs marked for deletion in the other store are never
            // taken.
            if (identifier.empty() || other.pack.value("shouldDelete").boolValue()) continue;
            auto mine = held.find(identifier);
            if (mine != held.end()) {
                const std::string heldVersion = mine->second->valueForKey("packVersion").stringValue();
                // A positive order replaces the held pack. Zero or below keeps the held pack,
                // though at zero the missing archives are still copied across.
                const int order = QZCompareVersions(other.pack.value("packVersion").stringValue(), heldVersion);
                // The same version: the archives one program downloaded serve the other too.
                if (order == 0 && QZIsSafeResourceIdentifier(identifier))
                    moveArchives(otherContent, contentDirectory, identifier, false);
                if (order <= 0) continue;
                context->deleteObject(mine->second);
            }
            // An insert that fails is left out of taken, so none of its archives are moved.
            if (!QZInsertStoredPack(*context, other)) continue;
            taken[identifier] = mine != held.end();
        }
        std::shared_ptr<NSError> error;
        // A context with no changes counts as saved without calling save.
        saved = !context->hasChanges() || context->save(&error);
        if (!saved)
            NSLog("%s %@", kMethod,
                  NSStringWithFormat("The packs of %@ could not be merged: %@", otherStorePath,
                                     error ? error->localizedDescription() : std::string()));
    });
    // If the save fails, no archives move and the other store keeps its name, so it is tried again
    // on the next merge.
    if (!saved) return false;
    for (const auto& [identifier, replacing] : taken)
        if (QZIsSafeResourceIdentifier(identifier)) moveArchives(otherContent, contentDirectory, identifier, replacing);

    const fs::path store(otherStorePath);
    // For a store whose stem is S, the new name is S.merged- followed by the stamp and .sqlite.
    const fs::path aside = store.parent_path() / (store.stem().string() + ".merged-" + utcStamp() + ".sqlite");
    std::error_code failure;
    // A failed rename is only logged; the function still returns true.
    fs::rename(store, aside, failure);
    // SQLite's side files move along with the database so they stay paired with it under its new
    // name.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (fs::exists(otherStorePath + companion, ignored))
            fs::rename(otherStorePath + companion, aside.string() + companion, ignored);
    }
    // The log reports the number of packs taken against the number read. When the rename failed,
    // it gives the old path and the reason in place of the new name.
    NSLog("%s %@", kMethod,
          NSStringWithFormat(
              "Merged the content store %@ into this root's (%lu of its %lu packs taken); it is kept as %@",
              otherStorePath, static_cast<unsigned long>(taken.size()), static_cast<unsigned long>(others->size()),
              failure ? otherStorePath + " (not renamed: " + failure.message() + ")" : aside.string()));
    return true;
}

}  // namespace tessel
