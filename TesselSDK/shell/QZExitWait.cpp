#include "TesselSDK/shell/QZExitWait.h"

#include "TesselSDK/shell/QZPhotoEditorController.h"

#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tessel {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

double secondsUntil(Deadline deadline)
{
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

// True once every block queued on `queue` so far has run (a block on a new sub-queue of the last
// type runs after all of them), false at the deadline. On the main thread the main queue turns
// meanwhile, since GL blocks may hand the context to it and wait.
bool drainQueue(const std::shared_ptr<QZDispatchPriorityQueue>& queue, Deadline deadline, bool onMainThread)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    const int marker = queue->generateQueueForType(QZQueueTypeDestroy);
    queue->addBlock([done] { done->store(true); }, marker);
    queue->destroyQueueWithIdentifierAfterPendingBlocksComplete(marker);
    for (;;) {
        if (done->load()) return true;
        const double left = secondsUntil(deadline);
        if (left <= 0) return false;
        if (onMainThread)
            DispatchRunLoop::runUntil([&] { return done->load(); }, std::min(left, 0.05));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool waitForQueues(double seconds, bool onMainThread)
{
    const Deadline deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // A block may queue more work on another queue: a few rounds until a round finds nothing.
    for (int round = 0; round < 100; ++round) {
        if (!drainQueue(QZDispatchPriorityQueue::processingQueue(), deadline, onMainThread)) return false;
        if (!drainQueue(QZDispatchPriorityQueue::cpuHiresProcessingQueue(), deadline, onMainThread)) return false;
        if (!onMainThread || DispatchRunLoop::drain() == 0) return true;
    }
    return true;
}

// Set by the first wait at exit, the one registered last.
std::atomic<bool> waitedAtExit{false};

// On the main thread the main queue turns meanwhile, as GL blocks may hand the context to it and
// wait; what its blocks reach per thread outlives the thread_local objects exit destroys first
// (Dispatch/DispatchKeptPerThread.h). Exit runs every registration, the last first: an earlier one
// runs after the destructors of statics the editor made since, so it must not turn the main queue
// again, where work the editor left (a content update) has queued blocks that reach them.
void waitAtExit()
{
    if (waitedAtExit.exchange(true)) return;
    waitForQueues(kQZExitWaitSeconds, DispatchMainQueue::isMainThread());
}

}  // namespace

bool QZWaitForEditorWork(double seconds)
{
    return waitForQueues(seconds, true);
}

void QZWaitForEditorWorkAtExit()
{
    // Made before the handler is registered, so that they outlive it.
    QZDispatchPriorityQueue::processingQueue();
    QZDispatchPriorityQueue::cpuHiresProcessingQueue();
    std::atexit(waitAtExit);
}

}  // namespace tessel
