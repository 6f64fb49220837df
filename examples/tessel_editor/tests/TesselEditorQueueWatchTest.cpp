// The host's watch over the queues it waits on: a queue that completes blocks is never stuck,
// however long its work takes; one stopped for real ends the program with status 1 naming it.
#include "TesselScriptQueueWatch.h"
#include "support/RunProgram.h"

#include "Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;
using tessel_editor::QueueWatch;

namespace {

// Blocks that each wait until the test lets one more through.
class Gate {
public:
    void pass()
    {
        std::lock_guard lock(mutex_);
        ++passes_;
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return passes_ > 0; });
        --passes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int passes_ = 0;
};

}  // namespace

// A queue kept busy longer than the limit, block after block, is not stuck while its blocks
// complete; stopped in one, it is once the limit has gone by; idle again, it is not.
TEST(QueueWatch, AQueueIsStuckOnlyWhileItsWorkCompletesNoBlock)
{
    auto queue = QZDispatchPriorityQueue::make(dispatch_queue_create("test.watched", DISPATCH_QUEUE_SERIAL));
    const int identifier = queue->generateQueueForType(QZQueueTypeHires);
    Gate gate;
    constexpr int kBlocks = 6;
    for (int i = 0; i < kBlocks; ++i) queue->addBlock([&gate] { gate.wait(); }, identifier);
    constexpr double kLimit = 0.05;
    QueueWatch watch("test queue", queue, kLimit);
    for (int i = 0; i + 1 < kBlocks; ++i) {
        const std::uint64_t before = queue->completedBlockCount();
        gate.pass();
        while (queue->completedBlockCount() == before) std::this_thread::yield();
        EXPECT_FALSE(watch.stuck()) << "block " << i << " completed";
        // The whole run outlasts the limit many times over.
        std::this_thread::sleep_for(std::chrono::duration<double>(kLimit / 2));
    }
    // The last block holds the queue: the limit goes by without a completion.
    while (!watch.stuck()) std::this_thread::sleep_for(std::chrono::duration<double>(kLimit / 5));
    gate.pass();
    // Idle, the queue answers the watch's probe.
    while (watch.stuck()) std::this_thread::yield();
}

// Through the host's drain, the GPU queue stopped for real on a FIFO nobody writes.
TEST(QueueWatch, AStuckGPUQueueEndsTheHostNamingIt)
{
    char pattern[] = "/tmp/queue_watch_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path fifo = dir / "never-written";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const example_test::ProgramRun ran = example_test::runProgram(
        STUCK_QUEUE_HOST_PATH, {fifo.string()},
        {{"TESSEL_QUEUE_STALL_SECONDS", "1"}, {"TESSEL_SANDBOX_ROOT", (dir / "root").string()}});
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("the GPU queue has completed no block for 1 s: it is stuck"), std::string::npos)
        << ran.output;
    fs::remove_all(dir);
}

}  // namespace tessel
