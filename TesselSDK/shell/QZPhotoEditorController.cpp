#include "TesselSDK/shell/QZPhotoEditorController.h"

#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDK/remote/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/QZTesselContentManager.h"

#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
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

// The exit handlers that run after this one (the C++ runtime's, the GL driver's) tear down what
// a block still running on the GPU queue uses: the process waits for the editor's work first.
void waitAtExit()
{
    waitForQueues(kQZExitWaitSeconds, DispatchMainQueue::isMainThread());
}

void waitAtExitOnce()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Made before the handler is registered, so that they outlive it.
        QZDispatchPriorityQueue::processingQueue();
        QZDispatchPriorityQueue::cpuHiresProcessingQueue();
        std::atexit(waitAtExit);
    });
}

template <class Init>
std::shared_ptr<QZSDKViewController> makeRootScreen(const std::shared_ptr<UIImage>& image, Init init)
{
    if (!image) return nullptr;
    waitAtExitOnce();
    return NSObject::create<QZSDKViewController>(std::move(init));
}

}  // namespace

std::shared_ptr<QZSDKViewController> QZPhotoEditorController::initWithImage(const std::shared_ptr<UIImage>& image)
{
    return makeRootScreen(image, [&](QZSDKViewController& editor) { return editor.initWithImage(image); });
}

std::shared_ptr<QZSDKViewController> QZPhotoEditorController::initWithImage(const std::shared_ptr<UIImage>& image,
                                                                            const Value& options)
{
    return makeRootScreen(image, [&](QZSDKViewController& editor) { return editor.initWithImage(image, options); });
}

std::shared_ptr<QZSDKViewController>
QZPhotoEditorController::initWithImageQuickLaunchTool(const std::shared_ptr<UIImage>& image, const std::string& toolKey)
{
    return makeRootScreen(
        image, [&](QZSDKViewController& editor) { return editor.initWithImageQuickLaunchTool(image, toolKey); });
}

std::shared_ptr<QZSDKViewController>
QZPhotoEditorController::initWithImageQuickLaunchContentIdentifier(const std::shared_ptr<UIImage>& image,
                                                                   const std::string& identifier)
{
    return makeRootScreen(image, [&](QZSDKViewController& editor) {
        return editor.initWithImageQuickLaunchContentIdentifier(image, identifier);
    });
}

std::string QZPhotoEditorController::versionString()
{
    return "3.3.11";
}

void QZPhotoEditorController::fetchContent()
{
    // Hosts may fetch before any editor exists: the records' classes first.
    TesselSDKRemoteRegisterClasses();
    dispatch_async(dispatch_get_main_queue(), [] {
        auto manager = QZTesselContentManager::sharedManager();
        manager->contentPackManagedObjectContext();
        manager->updateContentPacks();
        manager->updateMessages();
    });
}

bool QZPhotoEditorController::waitUntilIdle(double seconds)
{
    return waitForQueues(seconds, true);
}

}  // namespace tessel
