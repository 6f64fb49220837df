/*
 * Describes a relationship by names and resolves its destination and inverse lazily through the
 * declaring entity's model. Both lookups give null until the relationship belongs to an entity
 * that belongs to a model.
 */
#include "CoreData/NSRelationshipDescription.h"

#include "CoreData/NSEntityDescription.h"
#include "CoreData/NSManagedObjectModel.h"

namespace tessel {

std::shared_ptr<NSRelationshipDescription> NSRelationshipDescription::relationship(std::string name,
                                                                                   std::string destinationEntityName,
                                                                                   bool toMany, std::string inverseName,
                                                                                   NSDeleteRule deleteRule)
{
    return NSObject::create<NSRelationshipDescription>([&](NSRelationshipDescription& r) {
        r.name_ = std::move(name);
        r.destinationName_ = std::move(destinationEntityName);
        r.toMany_ = toMany;
        r.inverseName_ = std::move(inverseName);
        r.deleteRule_ = deleteRule;
    });
}

std::shared_ptr<NSEntityDescription> NSRelationshipDescription::destinationEntity() const
{
    auto source = entity();
    // The declaring entity is held weakly, so a relationship that has not been added to an entity,
    // or whose entity is gone, resolves to null.
    auto model = source ? source->managedObjectModel() : nullptr;
    return model ? model->entityNamed(destinationName_) : nullptr;
}

std::shared_ptr<NSRelationshipDescription> NSRelationshipDescription::inverseRelationship() const
{
    auto destination = destinationEntity();
    // An empty inverse name means no inverse, and no lookup is made.
    return destination && !inverseName_.empty() ? destination->relationshipNamed(inverseName_) : nullptr;
}

}  // namespace tessel
