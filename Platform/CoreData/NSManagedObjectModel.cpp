/*
 * Holds the entities in the order they were added, linking each back to this model; entityNamed
 * scans linearly and returns the first match or null.
 */
#include "CoreData/NSManagedObjectModel.h"

namespace tessel {

void NSManagedObjectModel::addEntity(const std::shared_ptr<NSEntityDescription>& entity)
{
    entity->model_ = weakSelf<NSManagedObjectModel>();
    entities_.push_back(entity);
}

std::shared_ptr<NSEntityDescription> NSManagedObjectModel::entityNamed(const std::string& name) const
{
    for (const auto& e : entities_)
        if (e->name() == name) return e;
    return nullptr;
}

}  // namespace tessel
