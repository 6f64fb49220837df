/*
 * Runs blocks from numbered sub-queues one at a time on a single serial dispatch queue, with all
 * bookkeeping serialized on a private synchronizing queue. Calls to add, pause, restart, cancel or
 * destroy post their work to that queue. There, a sub-queue joins the submission list when it
 * gains a first pending block while not paused, and executeNextBlockIfPossible takes the oldest
 * block of the head sub-queue, retargets the serial queue's priority and dispatches it. A finished
 * block hops back onto the synchronizing queue to clear isExecuting_ and start the next, so the
 * chain runs until the list empties. Only the sub-queue dictionary and the target queue are
 * lock-guarded, since callers' threads touch them.
 */
#include "TesselSDKImaging/QZDispatchPriorityQueue.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchThreadBoundQueue.h"

#include <algorithm>

namespace tessel {

// The function-local static is initialized once, and thread-safely, by the language rules; every
// caller shares that one queue.
std::shared_ptr<QZDispatchPriorityQueue> QZDispatchPriorityQueue::processingQueue() {
  // GL work runs on one thread of its own: an EGL context is current on one thread at a time, and
  // the GL context stays on the thread that made it current. (So the GPU queue keeps its thread's
  // priority: retargeting, which moves Hires blocks of a pooled queue to background priority, does
  // not apply to it.)
  static auto* queue = DispatchShutdown::freedAtUnload(new std::shared_ptr<QZDispatchPriorityQueue>(
      make(DispatchThreadBoundQueue::make("com.tessel.sdk.GPUImageProcessingQueue"))));
  return *queue;
}

std::shared_ptr<QZDispatchPriorityQueue> QZDispatchPriorityQueue::cpuHiresProcessingQueue() {
    static auto* queue = DispatchShutdown::freedAtUnload(new std::shared_ptr<QZDispatchPriorityQueue>(
        make(dispatch_queue_create("com.tessel.sdk.CPUImageProcessingQueue", DISPATCH_QUEUE_SERIAL))));
    return *queue;
}

void QZDispatchPriorityQueue::initWithDispatchQueue(dispatch_queue_t queue) {
  queue_ = std::move(queue);
  // Each prioritised queue gets its own serial synchronizing queue, so its flag and submission
  // list are only ever touched by one block at a time.
  synchronizingQueue_ = dispatch_queue_create("com.tessel.sdk.QZDispatchPriorityQueue.synchronizingQueue", DISPATCH_QUEUE_SERIAL);
}

dispatch_queue_t QZDispatchPriorityQueue::queue() const {
  std::lock_guard lock(dictionaryMutex_);
  return queue_;
}

void QZDispatchPriorityQueue::setQueue(dispatch_queue_t queue) {
  if (!queue) return;
  std::lock_guard lock(dictionaryMutex_);
  queue_ = std::move(queue);
}

int QZDispatchPriorityQueue::generateQueueForType(QZQueueType type) {
  std::lock_guard lock(dictionaryMutex_);
  // The pre-increment makes the first identifier 1, and the lock gives concurrent callers distinct
  // numbers. The entry is stored before returning, so the caller's next addBlock already finds it
  // valid.
  int identifier = ++queueCounter_;
  queueDict_[identifier] = QZDispatchQueueWrapper::make(type, identifier);
  return identifier;
}

std::shared_ptr<QZDispatchQueueWrapper> QZDispatchPriorityQueue::lookUp(int identifier) const {
  std::lock_guard lock(dictionaryMutex_);
  auto it = queueDict_.find(identifier);
  return it == queueDict_.end() ? nullptr : it->second;
}

bool QZDispatchPriorityQueue::queueWithIdentifierIsValid(int identifier) const { return lookUp(identifier) != nullptr; }

bool QZDispatchPriorityQueue::isIdle() const {
  bool idle = false;  // stays false once the background work has stopped: the block never runs
  dispatch_sync(synchronizingQueue_, [&] { idle = !isExecuting_ && submissionQueue_.empty(); });
  return idle;
}

void QZDispatchPriorityQueue::addBlock(dispatch_block_t block, int identifier, AddCompletion completion) {
  enqueue(std::move(block), identifier, std::move(completion), false);
}

void QZDispatchPriorityQueue::pushBlock(dispatch_block_t block, int identifier, AddCompletion completion) {
  enqueue(std::move(block), identifier, std::move(completion), true);
}

void QZDispatchPriorityQueue::enqueue(dispatch_block_t block, int identifier, AddCompletion completion, bool toFront) {
  // Validity is checked here on the caller's thread and again on the synchronizing queue, because
  // a destroy posted earlier may remove the sub-queue in between.
  if (!block || !queueWithIdentifierIsValid(identifier)) return;
  // Every block sent to our queues holds the prioritised queue strongly, so that releasing the
  // last outside reference while work is pending cannot free it under the running bookkeeping.
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, block = std::move(block), identifier, completion = std::move(completion), toFront] {
    auto wrapper = QZDispatchBlockWrapper::make(block);
    auto subQueue = self->lookUp(identifier);
    if (!subQueue) return;
    bool wasEmpty = subQueue->queue().empty();
    if (toFront) subQueue->queue().push_front(wrapper);
    else subQueue->queue().push_back(wrapper);
    // A sub-queue is listed only on its move from empty to non-empty; one that already had blocks
    // is already listed. A paused one stays out until it is restarted.
    if (wasEmpty && !subQueue->isPaused()) {
      if (toFront) pushQueueWrapperToSubmissionQueue(self->submissionQueue_, subQueue);
      else addQueueWrapperToSubmissionQueue(self->submissionQueue_, subQueue);
    }
    // When nothing is running, this may start the very block just queued, before the completion
    // below is called.
    self->executeNextBlockIfPossible();
    if (completion) completion(wrapper);
  });
}

// Example with (type, id): the list [(1,3),(2,5)] gets (1,4). The entry (1,3) fails because 3 > 4
// is false, and (2,5) matches, so the result is [(1,3),(1,4),(2,5)].
void QZDispatchPriorityQueue::addQueueWrapperToSubmissionQueue(SubmissionList& list, std::shared_ptr<QZDispatchQueueWrapper> wrapper) {
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& listed) {
    return listed->type() >= wrapper->type() && listed->identifier() > wrapper->identifier();
  });
  list.insert(at, std::move(wrapper));
}

void QZDispatchPriorityQueue::pushQueueWrapperToSubmissionQueue(SubmissionList& list, std::shared_ptr<QZDispatchQueueWrapper> wrapper) {
  // Example: the list [(2,5),(1,3)] gets (1,4). The entry (2,5) fails because 2 <= 1 is false, and
  // (1,3) matches, so the result is [(2,5),(1,4),(1,3)]; larger types stay ahead.
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& listed) { return listed->type() <= wrapper->type(); });
  list.insert(at, std::move(wrapper));
}

void QZDispatchPriorityQueue::removeQueueWrapperFromSubmissionQueue(SubmissionList& list,
                                                                    const std::shared_ptr<QZDispatchQueueWrapper>& wrapper) {
  // Erase-remove drops every occurrence and does nothing when the wrapper is absent.
  list.erase(std::remove(list.begin(), list.end(), wrapper), list.end());
}

void QZDispatchPriorityQueue::executeNextBlockIfPossible() {
  if (isExecuting_ || submissionQueue_.empty()) return;
  auto subQueue = submissionQueue_.front();
  // Only one block is in flight at a time, gated by isExecuting_, which is cleared solely by the
  // completion hop below.
  if (subQueue->queue().empty()) return;
  auto serial = queue();
  // The target is set before each dispatch, so the priority follows the type of the sub-queue
  // whose block runs next.
  dispatch_set_target_queue(serial, dispatch_get_global_queue(subQueue->type() == QZQueueTypeHires
                                                                  ? DISPATCH_QUEUE_PRIORITY_BACKGROUND
                                                                  : DISPATCH_QUEUE_PRIORITY_DEFAULT,
                                                              0));
  auto wrapper = subQueue->queue().front();
  subQueue->queue().pop_front();
  // A sub-queue leaves the list as soon as its last pending block is taken. A later add finds it
  // empty again and re-enters it by the add rule.
  if (subQueue->queue().empty()) removeQueueWrapperFromSubmissionQueue(submissionQueue_, subQueue);
  isExecuting_ = true;
  // The run block holds the prioritised queue only while it is in flight; pending wrappers hold
  // just the caller's block, so a released prioritised queue is not kept alive by a cycle
  // through its own pending (for instance paused) blocks.
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(serial, [self, block = wrapper->block()] {
    block();
    // Relaxed ordering suffices because the count is only a progress figure, read with no other
    // data tied to it.
    self->completedBlocks_.fetch_add(1, std::memory_order_relaxed);
    // The hop is synchronous, so the serial queue's block does not end before the next block has
    // been dispatched. Capturing self by reference is fine because the lambda cannot outlive this
    // call.
    dispatch_sync(self->synchronizingQueue_, [&self] {
      self->isExecuting_ = false;
      self->executeNextBlockIfPossible();
    });
  });
}

void QZDispatchPriorityQueue::pauseQueueWithIdentifier(int identifier) {
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, identifier] {
    auto subQueue = self->lookUp(identifier);
    if (!subQueue) return;
    bool wasPaused = subQueue->isPaused();
    subQueue->setPaused(true);
    // The sub-queue is delisted only if it was listed, that is, not already paused and with
    // pending blocks; a block already running goes on.
    if (!wasPaused && !subQueue->queue().empty()) removeQueueWrapperFromSubmissionQueue(self->submissionQueue_, subQueue);
  });
}

void QZDispatchPriorityQueue::restartQueueWithIdentifier(int identifier) {
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, identifier] {
    auto subQueue = self->lookUp(identifier);
    if (!subQueue) return;
    bool wasPaused = subQueue->isPaused();
    subQueue->setPaused(false);
    if (wasPaused && !subQueue->queue().empty()) {
      // Restarting re-enters by the add rule, not the push rule, and then kicks execution, since
      // the queue may have gone idle meanwhile.
      addQueueWrapperToSubmissionQueue(self->submissionQueue_, subQueue);
      self->executeNextBlockIfPossible();
    }
  });
}

void QZDispatchPriorityQueue::cancelOnSynchronizingQueue(int identifier, const std::function<void()>& completion) {
  auto subQueue = lookUp(identifier);
  if (!subQueue) return;
  // The running block, if any, was popped before dispatch, so clearing here reaches pending blocks
  // only.
  subQueue->queue().clear();
  removeQueueWrapperFromSubmissionQueue(submissionQueue_, subQueue);
  if (completion) completion();
}

void QZDispatchPriorityQueue::cancelPendingBlocksOnQueueWithIdentifier(int identifier, std::function<void()> completion) {
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, identifier, completion = std::move(completion)] {
    self->cancelOnSynchronizingQueue(identifier, completion);
  });
}

void QZDispatchPriorityQueue::destroyQueueWithIdentifier(int identifier) {
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, identifier] {
    // The by-reference capture is safe because cancelOnSynchronizingQueue calls the completion
    // before it returns; the erase therefore comes after the clear. It is skipped for an unknown
    // identifier.
    self->cancelOnSynchronizingQueue(identifier, [&] {
      std::lock_guard lock(self->dictionaryMutex_);
      self->queueDict_.erase(identifier);
    });
  });
}

void QZDispatchPriorityQueue::destroyQueueWithIdentifierAfterPendingBlocksComplete(int identifier) {
  auto self = this->self<QZDispatchPriorityQueue>();
  dispatch_async(synchronizingQueue_, [self, identifier] {
    std::lock_guard lock(self->dictionaryMutex_);
    // Only the dictionary entry goes. The submission list's own reference keeps the sub-queue and
    // its blocks alive until they have run, while lookUp now fails, so later adds are dropped.
    self->queueDict_.erase(identifier);
  });
}

}  // namespace tessel
