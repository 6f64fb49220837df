/*
 * Keeps one fetch's result in step with its context. The first performFetch subscribes to that
 * context's did-save and objects-did-change notifications, and each notification fetches again.
 * The observers hold the controller weakly, so they never keep it alive, and the destructor
 * removes them from the default center.
 */
#include "CoreData/NSFetchedResultsController.h"

#include "Foundation/NSNotificationCenter.h"

namespace tessel {

NSFetchedResultsController::~NSFetchedResultsController()
{
    for (const auto& observer : observers_) NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

std::shared_ptr<NSFetchedResultsController>
NSFetchedResultsController::make(std::shared_ptr<NSFetchRequest> request,
                                 std::shared_ptr<NSManagedObjectContext> context)
{
    if (!request || !context) return nullptr;
    auto controller = NSObject::create<NSFetchedResultsController>();
    controller->request_ = std::move(request);
    controller->context_ = std::move(context);
    return controller;
}

bool NSFetchedResultsController::performFetch(std::shared_ptr<NSError>* error)
{
    context_->assertOnQueue("-[NSFetchedResultsController performFetch:]");
    std::optional<Objects> objects = context_->executeFetchRequest(*request_, error);
    // The observers are added only once, even when this first fetch fails. Later calls only fetch
    // again.
    if (observers_.empty()) {
        std::weak_ptr<NSFetchedResultsController> weakSelf = self<NSFetchedResultsController>();
        // Keyed to this context as the sender, so saves of other contexts reach the controller
        // only after they are merged here.
        auto follow = [weakSelf](const std::shared_ptr<NSNotification>&) {
            if (auto controller = weakSelf.lock()) controller->contextChanged();
        };
        auto center = NSNotificationCenter::defaultCenter();
        observers_.push_back(center->addObserverForName(NSManagedObjectContextDidSaveNotification, context_, follow));
        observers_.push_back(
            center->addObserverForName(NSManagedObjectContextObjectsDidChangeNotification, context_, follow));
    }
    if (!objects) return false;
    fetchedObjects_ = std::move(*objects);
    return true;
}

void NSFetchedResultsController::contextChanged()
{
    auto delegate = delegate_.lock();
    if (delegate) delegate->controllerWillChangeContent(this);
    std::shared_ptr<NSError> ignored;
    // A failed refetch keeps the previous objects and drops its error, yet the delegate still
    // hears both calls.
    if (std::optional<Objects> objects = context_->executeFetchRequest(*request_, &ignored))
        fetchedObjects_ = std::move(*objects);
    if (delegate) delegate->controllerDidChangeContent(this);
}

}  // namespace tessel
