// The stop of the background work, explicit and at exit. Each case runs in a process of its own
// (exits in a child of it): the stop is for good.
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Dispatch/DispatchShutdown.h"
#include "Dispatch/DispatchThreadBoundQueue.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tessel {

namespace {

using Clock = std::chrono::steady_clock;

// The threads of this process, a sanitizer's own among them: compare with threadsBeforeOurs().
int threadsOfThisProcess()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// The threads of this process once it has `expected` (or two seconds later): a joined thread is
// gone from /proc a moment after the join returns, later on a busy machine.
int threadsOnceSettledAt(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = threadsOfThisProcess();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        count = threadsOfThisProcess();
    }
    return count;
}

// The count before any thread of ours, once a sanitizer has started its own (on the first thread made).
int threadsBeforeOurs()
{
    std::thread([] {}).join();
    return threadsOfThisProcess();
}

void waitFor(const std::atomic<bool>& flag)
{
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::atomic<bool> blockStarted{false};
std::atomic<bool> blockFinished{false};
std::atomic<bool> madeLaterDestroyed{false};

// A static made after the stop was registered: exit destroys it before it runs handlers
// registered before it.
struct MadeLater {
    ~MadeLater() { madeLaterDestroyed = true; }
};

enum class Ending { Exit, QuickExit };

// A block under way on each kind of our threads as the process ends: each ends before any static
// is destroyed, and nothing queued behind them, nor on the main queue, runs.
[[noreturn]] void endWithBlocksUnderWay(const dispatch_queue_t& queue, Ending ending)
{
    dispatch_async(queue, [] {
        blockStarted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (madeLaterDestroyed) std::_Exit(3);
        blockFinished = true;
    });
    dispatch_async(queue, [] { std::_Exit(4); });
    dispatch_async(dispatch_get_main_queue(), [] { std::_Exit(5); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 250 * NSEC_PER_MSEC),
                   dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [] { std::_Exit(6); });
    waitFor(blockStarted);
    static MadeLater made;
    (void)made;
    if (ending == Ending::QuickExit) {
        std::quick_exit(0);
    }
    std::atexit([] {
        if (!blockFinished) std::_Exit(7);
    });
    std::exit(0);
}

TEST(DispatchShutdownTest, ExitWaitsForTheBlocksUnderWayAndRunsNothingQueued)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<dispatch_queue_t()> queue;
    };
    const Case cases[] = {
        {"serial queue", [] { return dispatch_queue_create("com.tessel.tests.exit", DISPATCH_QUEUE_SERIAL); }},
        {"thread-bound queue", [] { return dispatch_queue_t(DispatchThreadBoundQueue::make("com.tessel.tests.bound")); }},
    };
    for (const Case& c : cases)
        for (Ending ending : {Ending::Exit, Ending::QuickExit}) {
            SCOPED_TRACE(std::string(c.name) + (ending == Ending::Exit ? ", exit" : ", quick_exit"));
            EXPECT_EXIT(endWithBlocksUnderWay(c.queue(), ending), ::testing::ExitedWithCode(0), "");
        }
}

// A block waiting for the main queue, or for another queue's turn, is at a safe point: the stop
// does not wait for it, and it goes no further.
TEST(DispatchShutdownTest, BlocksWaitingForAnotherQueueDoNotHoldTheStopUp)
{
    const int threadsBefore = threadsBeforeOurs();
    std::atomic<int> waiting{0};
    std::atomic<bool> wentOn{false};
    auto waitForTheMainQueue = [&] {
        ++waiting;
        dispatch_sync(dispatch_get_main_queue(), [] {});
        wentOn = true;
    };
    // The serial queue's turn is held by a block waiting for the main queue.
    dispatch_queue_t held = dispatch_queue_create("com.tessel.tests.held", DISPATCH_QUEUE_SERIAL);
    dispatch_async(held, waitForTheMainQueue);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), waitForTheMainQueue);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        ++waiting;
        dispatch_sync(held, [] {});
        wentOn = true;
    });
    while (waiting < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(DispatchShutdown::stop(20));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(wentOn);
    // The three waiters stay, parked; every other thread of ours has been joined.
    EXPECT_EQ(threadsOnceSettledAt(threadsBefore + 3), threadsBefore + 3);
}

TEST(DispatchShutdownTest, AfterTheStopNoBlockRunsAndNoThreadOfOursIsLeft)
{
    const int threadsBefore = threadsBeforeOurs();
    std::atomic<int> ran{0};
    dispatch_queue_t serial = dispatch_queue_create("com.tessel.tests.after", DISPATCH_QUEUE_SERIAL);
    auto bound = DispatchThreadBoundQueue::make("com.tessel.tests.after-bound");
    for (int i = 0; i < 8; ++i) dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0), [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ran;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(DispatchShutdown::stop(20));
    EXPECT_EQ(threadsOnceSettledAt(threadsBefore), threadsBefore);
    const int ranByTheStop = ran;

    dispatch_async(serial, [&] { ++ran; });
    bound->async([&] { ++ran; });
    dispatch_async(dispatch_get_main_queue(), [&] { ++ran; });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0), dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [&] { ++ran; });
    dispatch_sync(serial, [&] { ++ran; });  // the main thread goes on without it
    DispatchRunLoop::runUntil([] { return false; }, 0.05);
    EXPECT_EQ(ran, ranByTheStop);
    EXPECT_EQ(threadsOnceSettledAt(threadsBefore), threadsBefore);
    EXPECT_TRUE(DispatchShutdown::stop(1));  // again: nothing left
}

// A thread of ours made from the main thread registers the stop at exit, once however many are
// made and ended.
TEST(DispatchShutdownTest, ThreadsMadeAndEndedManyTimesRegisterOneExitHandler)
{
    const int threadsBefore = threadsBeforeOurs();
    for (int i = 0; i < 1000; ++i) {
        auto bound = DispatchThreadBoundQueue::make("com.tessel.tests.many");
        bound->sync([] {});
    }
    EXPECT_EQ(DispatchShutdown::exitRegistrations(), 1);
    EXPECT_LE(threadsOfThisProcess(), threadsBefore + 3);  // the ended threads were joined
}

// What a piece opened for the process is released only once no block of ours runs: not by a stop
// whose wait ended with a block under way, but by the next one once it has ended; once, and at
// once for a releaser added after that.
TEST(DispatchShutdownTest, ReleasersRunOnceNoBlockOfOursRuns)
{
    std::atomic<int> released{0};
    std::atomic<bool> started{false}, finish{false};
    DispatchShutdown::addReleaser([&] { ++released; });
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        started = true;
        waitFor(finish);
    });
    waitFor(started);
    EXPECT_FALSE(DispatchShutdown::stop(0.05));
    EXPECT_EQ(released, 0) << "released under a block still running";
    finish = true;
    EXPECT_TRUE(DispatchShutdown::stop(20));
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(DispatchShutdown::stop(1));
    EXPECT_EQ(released, 1);
    DispatchShutdown::addReleaser([&] { ++released; });
    EXPECT_EQ(released, 2);
}

// A block of ours calling the stop (as exit does inside a block) is set aside: the stop does not
// wait its 20 s for it, and the block goes on once the stop has answered.
TEST(DispatchShutdownTest, AStopCalledFromInsideABlockDoesNotWaitForThatBlock)
{
    std::atomic<bool> answered{false};
    std::atomic<double> seconds{-1};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        const auto start = Clock::now();
        const bool stopped = DispatchShutdown::stop(20);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_TRUE(stopped);
        answered = true;
    });
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!answered && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(answered);
    EXPECT_LT(seconds, 5);
}

}  // namespace

}  // namespace tessel
