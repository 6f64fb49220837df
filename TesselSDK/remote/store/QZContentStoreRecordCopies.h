#pragma once
// Packs read out of one content store file, with their items, to be added to another: the
// shipped packs a store lacks, and the packs of an older per-program store merged into the
// root's. Used by the store's set-up, under its lock.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreData/NSManagedObjectContext.h"
#include "Foundation/Value.h"

namespace tessel {

// One record as read: its entity and attribute values.
struct QZStoredRecordCopy {
    std::string entityName;
    std::map<std::string, Value> attributes;

    // The attribute's value, nil when it has none.
    Value value(const std::string& name) const;
};

struct QZStoredPackCopy {
    QZStoredRecordCopy pack;
    std::vector<QZStoredRecordCopy> items;
};

// Every pack record of the context, unordered.
NSManagedObjectContext::Objects QZFetchStoredPacks(NSManagedObjectContext& context);
// The pack records whose identifier is `identifier`.
NSManagedObjectContext::Objects QZFetchStoredPacksNamed(NSManagedObjectContext& context, const std::string& identifier);

// The packs of the store file at `path` with their items, opened with `options`; nullopt, logged
// under `method` with `what`, when it does not open.
std::optional<std::vector<QZStoredPackCopy>> QZReadStoredPacks(const std::string& path, const Value& options,
                                                               const char* method, const char* what);

// Inserts the pack and its items into the context; null when the entity is unknown.
std::shared_ptr<NSManagedObject> QZInsertStoredPack(NSManagedObjectContext& context, const QZStoredPackCopy& copy);

}  // namespace tessel
