/*
 * Holds the parameters of one fetch, which the context reads in executeFetchRequest. The entity is
 * given by name and resolved against the coordinator's model only at fetch time, so an unknown
 * name fails then, with an error. The predicate is evaluated on in-memory objects, so unsaved
 * changes count.
 */
#pragma once
// What a fetch asks for: the objects of an entity (and its sub-entities unless told otherwise)
// that match a predicate, sorted, at most fetchLimit of them (0: all).

#include "CoreData/NSPredicate.h"
#include "CoreData/NSSortDescriptor.h"
#include "Foundation/NSObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tessel {

class NSFetchRequest : public NSObject {
public:
    using NSObject::NSObject;
    static std::shared_ptr<NSFetchRequest> fetchRequestWithEntityName(std::string entityName)
    {
        // Predicate and sort descriptors start empty: every object, in store row order followed by
        // inserted objects.
        return NSObject::create<NSFetchRequest>([&](NSFetchRequest& r) { r.entityName_ = std::move(entityName); });
    }

    const std::string& entityName() const { return entityName_; }
    const std::shared_ptr<NSPredicate>& predicate() const { return predicate_; }
    void setPredicate(std::shared_ptr<NSPredicate> predicate) { predicate_ = std::move(predicate); }
    const std::vector<std::shared_ptr<NSSortDescriptor>>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<std::shared_ptr<NSSortDescriptor>> descriptors)
    {
        sortDescriptors_ = std::move(descriptors);
    }
    std::size_t fetchLimit() const { return fetchLimit_; }
    void setFetchLimit(std::size_t limit) { fetchLimit_ = limit; }
    bool includesSubentities() const { return includesSubentities_; }
    void setIncludesSubentities(bool includes) { includesSubentities_ = includes; }

private:
    std::string entityName_;
    std::shared_ptr<NSPredicate> predicate_;
    std::vector<std::shared_ptr<NSSortDescriptor>> sortDescriptors_;
    // Zero means no limit. The context trims the sorted, filtered result only when the limit is
    // positive and smaller than that result.
    std::size_t fetchLimit_ = 0;
    // True by default, so a fetch of a parent entity also answers the objects of every descendant
    // entity.
    bool includesSubentities_ = true;
};

}  // namespace tessel
