/*
 * Builds object IDs and derives their text forms. Permanent IDs carry a store identifier and a
 * positive row; temporary ones carry a process-wide number and keep row zero. Equality and hashing
 * both go through key(), so they always agree.
 */
#include "CoreData/NSManagedObjectID.h"

#include <atomic>

namespace tessel {

std::shared_ptr<NSManagedObjectID> NSManagedObjectID::permanent(std::shared_ptr<NSEntityDescription> entity,
                                                                std::string storeIdentifier, std::int64_t row)
{
    return NSObject::create<NSManagedObjectID>([&](NSManagedObjectID& id) {
        id.entity_ = std::move(entity);
        id.storeIdentifier_ = std::move(storeIdentifier);
        id.row_ = row;
    });
}

std::shared_ptr<NSManagedObjectID> NSManagedObjectID::temporary(std::shared_ptr<NSEntityDescription> entity)
{
    // Shared by every entity and thread. The atomic increment gives each call its own number,
    // starting at 1.
    static std::atomic<std::uint64_t> lastNumber{0};
    return NSObject::create<NSManagedObjectID>([&](NSManagedObjectID& id) {
        id.entity_ = std::move(entity);
        id.temporaryNumber_ = ++lastNumber;
    });
}

std::string NSManagedObjectID::URIRepresentation() const
{
    std::string name = entity_ ? entity_->name() : std::string();
    // A temporary URI has an empty store part, hence the three slashes. An ID with no entity
    // yields an empty entity name.
    if (isTemporaryID()) return "x-coredata:///" + name + "/t" + std::to_string(temporaryNumber_);
    return "x-coredata://" + storeIdentifier_ + "/" + name + "/p" + std::to_string(row_);
}

std::string NSManagedObjectID::key() const
{
    if (isTemporaryID()) {
        std::string key = "t";
        key += std::to_string(temporaryNumber_);
        return key;
    }
    // The root entity's name is used, not the ID's own entity, so row 42 reached through a
    // subentity equals row 42 reached through its root. Permanent keys always contain slashes and
    // temporary keys never do, so the two kinds cannot collide.
    std::string root = entity_ ? entity_->rootEntity()->name() : std::string();
    return storeIdentifier_ + "/" + root + "/" + std::to_string(row_);
}

bool NSManagedObjectID::isEqual(const NSObject& other) const
{
    auto* id = dynamic_cast<const NSManagedObjectID*>(&other);
    return id && id->key() == key();
}

}  // namespace tessel
