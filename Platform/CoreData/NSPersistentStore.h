#pragma once
// A store added to a coordinator: its type, its file and its identifier.

#include "Foundation/NSObject.h"

#include <string>

namespace tessel {

inline constexpr const char* NSSQLiteStoreType = "SQLite";
inline constexpr const char* NSInMemoryStoreType = "InMemory";

inline constexpr const char* NSMigratePersistentStoresAutomaticallyOption =
    "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";
inline constexpr const char* NSSQLitePragmasOption = "NSSQLitePragmasOption";
// true: the whole file is checked as it opens (SQLite's integrity check), damage failing the open
// as a corrupt file does; for the one opening of a store in a process that may repair it.
inline constexpr const char* NSSQLiteCheckIntegrityOption = "NSSQLiteCheckIntegrityOption";
// true: the file is only read, as it is (a store shipped in a bundle, or in a folder that cannot
// be written): nothing is made, changed or set aside beside it, and a store that would need a
// change to match the model does not open.
inline constexpr const char* NSReadOnlyPersistentStoreOption = "NSReadOnlyPersistentStoreOption";
// A string of hex digits and dashes: the identifier a store made by this opening takes, rather
// than a new UUID (a store built from given contents, the same at every build). A store that
// exists keeps its own; anything else fails the opening.
inline constexpr const char* NSStoreUUIDKey = "NSStoreUUID";

class NSPersistentStore : public NSObject {
public:
    using NSObject::NSObject;
    static std::shared_ptr<NSPersistentStore> make(std::string type, std::string path, std::string identifier)
    {
        return NSObject::create<NSPersistentStore>([&](NSPersistentStore& s) {
            s.type_ = std::move(type);
            s.path_ = std::move(path);
            s.identifier_ = std::move(identifier);
        });
    }
    const std::string& type() const { return type_; }
    const std::string& path() const { return path_; }
    const std::string& identifier() const { return identifier_; }

private:
    std::string type_;
    std::string path_;
    std::string identifier_;
};

}  // namespace tessel
