/*
 * Gives each coordinator at most one SQLite-backed store and serialises use of it with the
 * coordinator's mutex. It turns object URIs back into IDs and removes store files. Every
 * coordinator that adds a store is recorded in a process-wide list. A single releaser registered
 * with DispatchShutdown closes all stores still alive at the stop. Locks are always taken global
 * list first, then coordinator, never the reverse.
 */
#include "CoreData/NSPersistentStoreCoordinator.h"

#include "CoreData/CoreDataErrors.h"
#include "CoreData/SQLiteStore.h"

#include "Dispatch/DispatchShutdown.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace tessel {

namespace {

// The coordinators that opened a store, whose stores the stop closes. Never destroyed.
struct OpenedStores {
    std::mutex mutex;
    std::vector<std::weak_ptr<NSPersistentStoreCoordinator>> coordinators;
    bool closedAtStop = false;  // the releaser is added
};
OpenedStores& openedStores()
{
    static auto* opened = DispatchShutdown::freedAtUnload(new OpenedStores);
    return *opened;
}

}  // namespace

NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

void NSPersistentStoreCoordinator::closeStoresAtStop(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator)
{
    OpenedStores& opened = openedStores();
    {
        std::lock_guard lock(opened.mutex);
        // Prunes coordinators that are already gone, so the list only grows with live ones.
        std::erase_if(opened.coordinators, [](const auto& weak) { return weak.expired(); });
        opened.coordinators.push_back(coordinator);
        // Only the first registration since the last stop adds the releaser; later ones just join
        // the list it will read.
        if (std::exchange(opened.closedAtStop, true)) return;
    }
    // The releaser copies out the live coordinators under the global lock and clears the list. It
    // then closes each store outside that lock, keeping the lock order. Resetting under a
    // coordinator's mutex waits for any withStore call in progress, and withStore returns false
    // afterwards.
    DispatchShutdown::addReleaser([] {
        std::vector<std::shared_ptr<NSPersistentStoreCoordinator>> live;
        {
            std::lock_guard lock(openedStores().mutex);
            for (const auto& weak : openedStores().coordinators)
                if (auto open = weak.lock()) live.push_back(std::move(open));
            openedStores().coordinators.clear();
            openedStores().closedAtStop = false;  // a store opened later is closed at once
        }
        for (const auto& open : live) {
            std::lock_guard storeLock(open->mutex_);
            open->store_.reset();
        }
    });
}

std::shared_ptr<NSPersistentStoreCoordinator>
NSPersistentStoreCoordinator::coordinator(std::shared_ptr<NSManagedObjectModel> model)
{
    return NSObject::create<NSPersistentStoreCoordinator>(
        [&](NSPersistentStoreCoordinator& c) { c.model_ = std::move(model); });
}

std::shared_ptr<NSPersistentStore>
NSPersistentStoreCoordinator::addPersistentStoreWithType(const std::string& type, const std::string& path,
                                                         const Value& options, std::shared_ptr<NSError>* error)
{
    std::unique_lock lock(mutex_);
    // A second add fails, even with the same type and path.
    if (store_) {
        NSError::assign(error, NSCoreDataError(NSPersistentStoreInvalidTypeError, "the coordinator has a store"));
        return nullptr;
    }
    std::string file;
    if (type == NSSQLiteStoreType) {
        file = path;
    } else if (type == NSInMemoryStoreType) {
        file = ":memory:";
    } else {
        NSError::assign(error, NSCoreDataError(NSPersistentStoreInvalidTypeError, "unknown store type " + type));
        return nullptr;
    }
    // On failure, open fills `error` and store_ stays null, so the coordinator can try again.
    store_ = SQLiteStore::open(file, model_, options, error);
    if (!store_) return nullptr;
    // The recorded path is the one given, even for an in-memory store whose file is ":memory:".
    persistentStore_ = NSPersistentStore::make(type, path, store_->identifier());
    std::shared_ptr<NSPersistentStore> added = persistentStore_;
    // The coordinator mutex is released first because closeStoresAtStop takes the global lock, and
    // the releaser takes that lock before coordinator mutexes; holding both in the other order
    // could deadlock.
    lock.unlock();
    closeStoresAtStop(self<NSPersistentStoreCoordinator>());
    return added;
}

std::shared_ptr<NSPersistentStore> NSPersistentStoreCoordinator::persistentStore() const
{
    std::lock_guard lock(mutex_);
    return persistentStore_;
}

bool NSPersistentStoreCoordinator::destroyPersistentStoreAtURL(const std::string& path, std::shared_ptr<NSError>* error)
{
    std::lock_guard lock(mutex_);
    // The store is closed only when its path matches exactly; otherwise the files are removed
    // while this coordinator's store stays open.
    if (store_ && store_->path() == path) {
        store_.reset();
        persistentStore_.reset();
    }
    // A missing file does not set the error code, so absent companions are fine. The first real
    // failure stops the loop, leaving later suffixes in place.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code failure;
        std::filesystem::remove(path + suffix, failure);
        if (failure) {
            NSError::assign(error,
                            NSError::errorWithDescription(NSCocoaErrorDomain, 512,
                                                          "cannot remove " + path + suffix + ": " + failure.message()));
            return false;
        }
    }
    return true;
}

std::shared_ptr<NSManagedObjectID>
NSPersistentStoreCoordinator::managedObjectIDForURIRepresentation(const std::string& uri) const
{
    const std::string scheme = "x-coredata://";
    std::string identifier;
    {
        std::lock_guard lock(mutex_);
        if (!store_) return nullptr;
        identifier = store_->identifier();
    }
    if (!uri.starts_with(scheme + identifier + "/")) return nullptr;
    std::string rest = uri.substr(scheme.size() + identifier.size() + 1);
    auto slash = rest.find('/');
    if (slash == std::string::npos || slash + 2 > rest.size() || rest[slash + 1] != 'p') return nullptr;
    auto entity = model_->entityNamed(rest.substr(0, slash));
    std::string digits = rest.substr(slash + 2);
    // At most 18 digits keeps stoll within int64 range. Signs, spaces and anything else after the
    // 'p' are rejected.
    if (!entity || digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    std::int64_t row = std::stoll(digits);
    // Row zero would make a temporary-looking ID, so it is refused.
    return row > 0 ? NSManagedObjectID::permanent(entity, identifier, row) : nullptr;
}

void NSPersistentStoreCoordinator::setMaximumPageCountForTesting(int pages)
{
    withStore([&](SQLiteStore& store) { store.setMaximumPageCount(pages); });
}

bool NSPersistentStoreCoordinator::withStore(const std::function<void(SQLiteStore&)>& work) const
{
    std::lock_guard lock(mutex_);
    if (!store_) return false;
    work(*store_);
    return true;
}

}  // namespace tessel
