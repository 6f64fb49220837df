// A serial queue with a thread of its own: every block on that one thread, in order; the thread
// ends with the queue.
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Dispatch/DispatchThreadBoundQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tessel {

namespace {

// Set when the thread it was first touched on ends.
struct ThreadEndFlag {
    // Points at a flag on the test's stack; only a thread whose block sets it reports its end, so
    // other threads' copies stay silent.
    std::atomic<bool>* ended = nullptr;
    ~ThreadEndFlag()
    {
        if (ended) ended->store(true);
    }
};
// One copy per thread, destroyed when that thread exits, which is what turns the queue thread's
// ending into a visible flag.
thread_local ThreadEndFlag threadEnd;

TEST(DispatchThreadBoundQueueTest, AsyncAndSyncBlocksAllRunOnTheQueuesThreadInOrder)
{
    auto queue = DispatchThreadBoundQueue::make("com.tessel.tests.bound");
    // Retargeting would move a pool queue's blocks; this queue keeps its thread.
    dispatch_set_target_queue(queue, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0));
    std::vector<int> order;  // touched only by the queue's blocks
    std::vector<std::thread::id> threads;
    // Atomic because the queue's blocks write it while the producers run; it is read only after
    // the final sync.
    std::atomic<bool> notCurrent{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < 100; ++i) {
                auto block = [&, p, i] {
                    // Packs producer and index: producer 2's block 37 gives 2037, so v / 1000 is
                    // the producer and v % 1000 the index, which holds while i stays below 1000.
                    order.push_back(p * 1000 + i);
                    threads.push_back(std::this_thread::get_id());
                    if (!queue->isCurrent()) notCurrent = true;
                };
                // Indices 0, 10, …, 90 make ten syncs per producer among ninety asyncs, so both
                // paths share one ordering.
                if (i % 10 == 0) {
                    bool ran = false;
                    dispatch_sync(queue, [&] {
                        block();
                        ran = true;
                    });
                    EXPECT_TRUE(ran) << "the sync returned before its block ran";
                } else {
                    dispatch_async(queue, block);
                }
            }
        });
    // Async blocks may still be queued after the joins; this sync runs after all of them on the
    // serial queue, so the copies see all 400.
    for (auto& t : producers) t.join();
    std::vector<int> seen;
    std::vector<std::thread::id> ranOn;
    dispatch_sync(queue, [&] {
        seen = order;
        ranOn = threads;
    });
    ASSERT_EQ(seen.size(), 400u);
    for (const std::thread::id& id : ranOn) EXPECT_EQ(id, queue->threadId());
    EXPECT_NE(queue->threadId(), std::this_thread::get_id());
    EXPECT_FALSE(notCurrent);
    // Starting at -1 lets each producer's first value, index 0, pass the greater-than check.
    std::vector<int> lastOf(4, -1);
    for (int v : seen) {
        EXPECT_GT(v % 1000, lastOf[v / 1000]) << "blocks of one producer ran out of order";
        lastOf[v / 1000] = v % 1000;
    }
}

TEST(DispatchThreadBoundQueueTest, ReleasingTheQueueRunsWhatIsQueuedThenEndsTheThread)
{
    std::atomic<bool> ended{false};
    std::atomic<int> ran{0};
    auto queue = DispatchThreadBoundQueue::make("com.tessel.tests.bound");
    // Runs on the queue's thread, so only that thread's thread_local flag is armed.
    queue->async([&] { threadEnd.ended = &ended; });
    for (int i = 0; i < 20; ++i)
        queue->async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
    // The checks that follow do not wait, so the reset must not return until the 20 blocks have
    // run and the thread has ended.
    queue.reset();
    EXPECT_EQ(ran.load(), 20);
    EXPECT_TRUE(ended.load());
}

TEST(DispatchThreadBoundQueueTest, ALastReferenceDroppedByItsOwnBlockEndsTheThread)
{
    std::atomic<bool> ended{false};
    auto queue = DispatchThreadBoundQueue::make("com.tessel.tests.bound");
    std::weak_ptr<DispatchThreadBoundQueue> weak = queue;
    queue->async([&] { threadEnd.ended = &ended; });
    // The capture holds the last reference once the reset below runs, so the queue is released
    // from inside its own thread.
    queue->async([keep = queue] {});
    queue.reset();
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return ended.load(); }, 20));
    EXPECT_TRUE(weak.expired());
}

TEST(DispatchThreadBoundQueueTest, SyncFromTheQueuesOwnThreadStopsWithAMessage)
{
    // The threadsafe style re-runs the test binary in the child instead of forking a process that
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto queue = DispatchThreadBoundQueue::make("com.tessel.tests.bound");
            dispatch_sync(queue, [&] { dispatch_sync(queue, [] {}); });
        },
        "already owned by the current thread");
}

}  // namespace

}  // namespace tessel
