/*
 * Tracks each added operation in two lists: operations_, holding every unfinished one in the order
 * added, and waiting_, holding those not yet started. Maps from pointer to list position make each
 * removal constant time, and started_ counts those handed to workers. Every event funnels into
 * operationStateChanged: an addition, a setting change, cancellation, or an operation or
 * dependency finishing. Under the lock it lets go of a finished operation, then walks waiting_
 * from the front and picks the ready ones up to the limit, and only after unlocking does it
 * dispatch them. Each worker block calls start and then reports back through a weak queue
 * reference. waitUntilAllOperationsAreFinished sleeps on drained_, which is signalled whenever a
 * pass leaves operations_ empty.
 */
#include "Foundation/NSOperationQueue.h"

#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/Dispatch.h"

#include <algorithm>

namespace tessel {

namespace {

// Only addOperationWithBlock creates this type, and it never stores an empty block, so main always
// has a function to call.
class NSBlockRunningOperation : public NSOperation {
public:
    using NSOperation::NSOperation;
    std::function<void()> block;
    void main() override { block(); }
};

} // namespace

void NSOperationQueue::addOperation(const std::shared_ptr<NSOperation>& operation)
{
    if (!operation) return;
    auto self = this->self<NSOperationQueue>();
    // The queue is registered on the operation and on each current dependency, so that either one
    // finishing calls operationStateChanged; a dependency added later is registered by
    // addDependency through the operation's watchers.
    operation->addWatcher(self);
    for (const auto& dependency : operation->dependencies()) dependency->addWatcher(self);
    {
        std::lock_guard lock(mutex_);
        // Adding an operation a second time is ignored here, under the lock, so each operation has
        // one entry in each list.
        if (positions_.count(operation.get())) return;
        // The stored iterators stay valid because std::list never moves its nodes when other
        // elements are inserted or erased.
        positions_[operation.get()] = operations_.insert(operations_.end(), operation);
        waitingPositions_[operation.get()] = waiting_.insert(waiting_.end(), operation);
    }
    // This is called outside the lock because it takes mutex_ itself; the new operation may start
    // during this call.
    operationStateChanged();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    // Calling an empty std::function would throw, so an empty block is dropped here.
    if (!block) return;
    auto operation = NSObject::create<NSBlockRunningOperation>();
    operation->block = std::move(block);
    addOperation(operation);
}

bool NSOperationQueue::isSuspended() const
{
    std::lock_guard lock(mutex_);
    return suspended_;
}

void NSOperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    // The pass runs again so that, on resuming, waiting operations start without needing another
    // event.
    operationStateChanged();
}

long NSOperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(mutex_);
    return maxConcurrent_;
}

void NSOperationQueue::setMaxConcurrentOperationCount(long count)
{
    {
        std::lock_guard lock(mutex_);
        maxConcurrent_ = count;
    }
    // Raising the limit starts more operations at once; lowering it only stops new starts, and
    // running operations go on.
    operationStateChanged();
}

std::size_t NSOperationQueue::operationCount() const
{
    std::lock_guard lock(mutex_);
    return operations_.size();
}

std::vector<std::shared_ptr<NSOperation>> NSOperationQueue::operations() const
{
    std::lock_guard lock(mutex_);
    return {operations_.begin(), operations_.end()};
}

void NSOperationQueue::cancelAllOperations()
{
    // The loop cancels over a snapshot, so cancel() runs without the queue lock. A cancelled
    // operation reports ready, and the pass below hands it to a worker, where the base start
    // finishes it without calling main.
    for (const auto& operation : operations()) operation->cancel();
    operationStateChanged();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(mutex_);
    // Once the background work has stopped, operations left never finish.
    drained_.wait(lock, [&] { return operations_.empty() || DispatchShutdown::isStopping(); });
}

void NSOperationQueue::operationStateChanged(const NSOperation* changed)
{
    std::vector<std::shared_ptr<NSOperation>> toStart;
    std::vector<std::shared_ptr<NSOperation>> released;  // dropped once the lock is given back
    // The empty flag is read under the lock, so that the notify can happen after the lock is
    // released.
    bool empty;
    {
        std::lock_guard lock(mutex_);
        // letGo removes an operation from every structure. Each lookup tolerates a missing entry,
        // so a second call, or a call for an operation that never started, changes nothing.
        auto letGo = [&](const NSOperation* operation) {
            auto waiting = waitingPositions_.find(operation);
            if (waiting != waitingPositions_.end()) {
                waiting_.erase(waiting->second);
                waitingPositions_.erase(waiting);
            }
            auto position = positions_.find(operation);
            if (position != positions_.end()) {
                released.push_back(std::move(*position->second));
                operations_.erase(position->second);
                positions_.erase(position);
            }
            started_.erase(operation);
        };
        // Every operation tells its queues itself when it finishes.
        if (changed && positions_.count(changed) && changed->isFinished()) letGo(changed);
        // running counts operations handed to workers and not yet let go. With a limit of 2 and
        // one running, the walk below starts at most one more.
        long running = static_cast<long>(started_.size());
        // Suspension ends the walk before its first step. Operations that are not ready stay where
        // they are, so ready ones start in the order they were added.
        for (auto it = waiting_.begin(); it != waiting_.end() && !suspended_;) {
            // A negative maximum, such as the default -1, means no limit; a maximum of 0 starts
            // nothing.
            if (maxConcurrent_ >= 0 && running >= maxConcurrent_) break;
            std::shared_ptr<NSOperation> operation = *it;
            // The iterator is advanced first, because letGo may erase the node it points at.
            ++it;
            if (operation->isFinished()) {
                letGo(operation.get());  // finished before it was ours to start
                continue;
            }
            // isReady takes the operation's own mutex while mutex_ is held. NSOperation releases
            // its lock before it calls into a queue, so the two locks are never taken in the
            // opposite order.
            if (!operation->isReady()) continue;
            // The operation moves from waiting_ into started_, so it is neither picked again nor
            // counted twice.
            waiting_.erase(waitingPositions_.at(operation.get()));
            waitingPositions_.erase(operation.get());
            started_.insert(operation.get());
            ++running;
            toStart.push_back(std::move(operation));
        }
        empty = operations_.empty();
    }
    // Waiters are woken after the lock is released, so they can take mutex_ at once.
    if (empty) drained_.notify_all();
    // Workers hold only a weak reference to the queue: a queue destroyed meanwhile is not kept
    // alive, and the operation still runs.
    auto weak = weakSelf<NSOperationQueue>();
    for (auto& operation : toStart) {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [operation, weak] {
            operation->start();
            // A plain operation is let go here. A concurrent one whose start returned early stays
            // until its own setFinished reports it, because letGo needs isFinished.
            if (auto queue = weak.lock()) queue->operationStateChanged(operation.get());
        });
    }
}

}  // namespace tessel
