/*
 * Tests NSOperationQueue width limits, dependencies, cancellation and suspension with two kinds of
 * operation. BlockOperation runs a stored function in main and counts those calls.
 * ConcurrentOperation manages its own executing and finished flags and finishes either inside
 * start or on a detached thread after a delay. The cases check that the queue starts an operation
 * only once its dependencies are finished, starts nothing while suspended and never exceeds
 * maxConcurrentOperationCount, and that waitUntilAllOperationsAreFinished returns with
 * operationCount at zero.
 */
#include "Foundation/NSOperationQueue.h"

#include "Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {

namespace {

class BlockOperation : public NSOperation {
public:
    using NSOperation::NSOperation;
    static std::shared_ptr<BlockOperation> with(std::function<void()> body)
    {
        // The lambda captures body by reference and moves it in. This works because create runs
        // the lambda before with returns.
        return NSObject::create<BlockOperation>([&](BlockOperation& o) { o.body = std::move(body); });
    }
    void main() override
    {
        // mains tells an operation that ran apart from a cancelled one that finished without main.
        ++mains;
        if (body) body();
    }
    std::function<void()> body;
    std::atomic<int> mains{0};
};

// Finishes on another thread some time after its start, or inside its start when told to.
class ConcurrentOperation : public NSOperation {
public:
    using NSOperation::NSOperation;
    bool isConcurrent() const override { return true; }
    void start() override
    {
        // A second start on an executing or finished operation is ignored, so starts stays at 1.
        if (isExecuting() || isFinished()) return;
        ++starts;
        setExecuting(true);
        if (finishInsideStart) return finish();
        // The detached thread holds a strong self reference, so the operation outlives the sleep
        // even if every other owner lets go.
        std::thread([this, self = self<ConcurrentOperation>()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finish();
        }).detach();
    }
    void finish()
    {
        // Executing is cleared before finished is set, so the operation is never seen as both at
        // once.
        setExecuting(false);
        setFinished(true);
    }
    bool finishInsideStart = false;
    std::atomic<int> starts{0};
};

TEST(NSOperationQueueTest, AWidthOfThreeNeverRunsAFourth)
{
    auto queue = NSOperationQueue::queue();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), NSOperationQueueDefaultMaxConcurrentOperationCount);
    queue->setMaxConcurrentOperationCount(3);
    std::atomic<int> running{0}, most{0};
    for (int i = 0; i < 12; ++i) {
        queue->addOperation(BlockOperation::with([&] {
            int now = ++running;
            // Raises most to now unless it is already at least as large. A failed exchange reloads
            // seen, and the loop checks again.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            --running;
        }));
    }
    queue->waitUntilAllOperationsAreFinished();
    // Twelve operations that each sleep 10 ms at a width of 3 reach a peak of exactly 3: enough
    // overlap to hit the limit and never more.
    EXPECT_EQ(most, 3);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(NSOperationQueueTest, ACompletionOperationWaitsForConcurrentOperationsFinishingElsewhere)
{
    auto queue = NSOperationQueue::queue();
    std::vector<std::shared_ptr<ConcurrentOperation>> fetches;
    std::atomic<int> finishedWhenCompleted{-1};
    auto completion = BlockOperation::with([&] {
        int finished = 0;
        for (const auto& f : fetches) finished += f->isFinished();
        finishedWhenCompleted = finished;
    });
    for (int i = 0; i < 5; ++i) {
        fetches.push_back(NSObject::create<ConcurrentOperation>());
        completion->addDependency(fetches.back());
    }
    // One fetch finishes synchronously inside start, so it is already finished when start returns.
    fetches[2]->finishInsideStart = true;
    for (const auto& f : fetches) queue->addOperation(f);
    queue->addOperation(completion);
    queue->waitUntilAllOperationsAreFinished();
    // The completion ran only after all five fetches had finished, including those that finished
    // on detached threads.
    EXPECT_EQ(finishedWhenCompleted, 5);
    for (const auto& f : fetches) EXPECT_EQ(f->starts, 1);
}

TEST(NSOperationQueueTest, CancelledOperationsFinishWithoutMainAndDependenciesHold)
{
    auto queue = NSOperationQueue::queue();
    auto cancelled = BlockOperation::with(nullptr);
    // Cancelled before being queued, this operation is finished without main. afterCancelled still
    // runs, since a cancelled dependency counts as finished.
    cancelled->cancel();
    auto afterCancelled = BlockOperation::with(nullptr);
    afterCancelled->addDependency(cancelled);
    auto finished = BlockOperation::with(nullptr);
    // Started directly, outside any queue: main runs once and the second start does nothing.
    finished->start();
    finished->start();  // never twice
    auto afterFinished = BlockOperation::with(nullptr);
    afterFinished->addDependency(finished);
    auto neverStarted = BlockOperation::with(nullptr);
    auto blocked = BlockOperation::with(nullptr);
    blocked->addDependency(neverStarted);

    for (const auto& op : {cancelled, afterCancelled, afterFinished, blocked}) queue->addOperation(op);
    // Polls for up to about a second (200 × 5 ms) until only the blocked operation is left.
    for (int i = 0; i < 200 && queue->operationCount() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(finished->mains, 1);
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(cancelled->mains, 0);
    EXPECT_EQ(afterCancelled->mains, 1);
    EXPECT_EQ(afterFinished->mains, 1);
    EXPECT_FALSE(blocked->isReady());
    EXPECT_EQ(queue->operationCount(), 1u);  // waits on an operation nobody started

    queue->addOperation(neverStarted);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(blocked->mains, 1);

    // cancelAllOperations: queued ones finish without main.
    auto later = BlockOperation::with(nullptr);
    // A width of 1 makes later wait behind holding, so later is still queued when
    // cancelAllOperations runs.
    queue->setMaxConcurrentOperationCount(1);
    std::atomic<bool> release{false};
    auto holding = BlockOperation::with([&] {
        while (!release) std::this_thread::yield();
    });
    queue->addOperation(holding);
    queue->addOperation(later);
    // later has not started, so it is finished without main once holding completes.
    queue->cancelAllOperations();
    release = true;
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(later->mains, 0);
    EXPECT_TRUE(later->isFinished());
}

// A suspended serial queue starts nothing, lets the running block finish, and on resuming runs
// the rest in the order added; an operation may suspend its own queue.
TEST(NSOperationQueueTest, SuspensionHoldsNewWorkAndResumingRunsItInOrder)
{
    auto queue = NSOperationQueue::queue();
    queue->setMaxConcurrentOperationCount(1);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> entered{false}, release{false};
    queue->addOperationWithBlock([&] {
        entered = true;
        while (!release) std::this_thread::yield();
        std::lock_guard lock(mutex);
        order.push_back(0);
    });
    while (!entered) std::this_thread::yield();
    // The queue is suspended while the first block is still spinning; that running block is not
    // stopped.
    queue->setSuspended(true);
    EXPECT_TRUE(queue->isSuspended());
    for (int i = 1; i <= 5; ++i)
        queue->addOperationWithBlock([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    // A null block adds no operation: after the first block finishes, the five numbered blocks
    // give the count of 5.
    queue->addOperationWithBlock(nullptr);
    release = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order, std::vector<int>{0});  // the running one finished, nothing new started
    }
    EXPECT_EQ(queue->operationCount(), 5u);

    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // From inside an operation: the queue suspends itself and the next one waits.
    queue->addOperationWithBlock([&] { queue->setSuspended(true); });
    std::atomic<bool> ranAfter{false};
    queue->addOperationWithBlock([&] { ranAfter = true; });
    while (queue->operationCount() > 1) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ranAfter);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ranAfter);
}

}  // namespace

}  // namespace tessel
