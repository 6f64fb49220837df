#include "TesselSDK/shell/QZExitWait.h"

#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Dispatch/DispatchShutdown.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tessel {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

double secondsUntil(Deadline deadline)
{
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

// True once every block queued on `queue` so far has run (a block on a new sub-queue of the last
// type runs after all of them) and the queue has finished its own step after it, false at the
// deadline or once the background work has stopped. The main queue turns meanwhile, since GL
// blocks may hand the context to it and wait.
bool drainQueue(const std::shared_ptr<QZDispatchPriorityQueue>& queue, Deadline deadline)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    const int marker = queue->generateQueueForType(QZQueueTypeDestroy);
    queue->addBlock([done] { done->store(true); }, marker);
    queue->destroyQueueWithIdentifierAfterPendingBlocksComplete(marker);
    for (;;) {
        if (done->load() && queue->isIdle()) return true;
        const double left = secondsUntil(deadline);
        if (left <= 0 || DispatchShutdown::isStopping()) return false;
        if (done->load())
            DispatchRunLoop::runUntil([] { return false; }, std::min(left, 0.002));
        else
            DispatchRunLoop::runUntil([&] { return done->load(); }, std::min(left, 0.05));
    }
}

bool waitForQueues(double seconds)
{
    const Deadline deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // A block may queue more work on another queue: a few rounds until a round finds nothing.
    for (int round = 0; round < 100; ++round) {
        if (DispatchShutdown::isStopping()) return false;
        if (!drainQueue(QZDispatchPriorityQueue::processingQueue(), deadline)) return false;
        if (!drainQueue(QZDispatchPriorityQueue::cpuHiresProcessingQueue(), deadline)) return false;
        if (DispatchRunLoop::drain() == 0) return true;
    }
    return true;
}

}  // namespace

void QZStopBackgroundWorkAtExit()
{
    DispatchShutdown::registerAtExit();
}

bool QZWaitForEditorWork(double seconds)
{
    DispatchMainQueue::requireMainThread("QZPhotoEditorController::waitUntilIdle");
    const bool idle = waitForQueues(seconds);
    // The answer must not reach a main thread that exit on another thread is ending.
    if (DispatchShutdown::isStopping()) DispatchShutdown::holdMainWhileExitingElsewhere();
    return idle;
}

}  // namespace tessel
