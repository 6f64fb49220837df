#include "TesselScriptPlayer.h"
#include "TesselScriptQueueWatch.h"

#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchClock.h"
#include "Dispatch/DispatchRunLoop.h"
#include "UIKit/testing/UITestReach.h"
#include "UIKit/UIKeyboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>

namespace tessel {

namespace tessel_editor {

namespace {

constexpr const char* kNetworkUnfinished = "network work did not finish";

// Real seconds between looks at a draining queue. No limit bounds the drain while the queue
// completes blocks (1000 stickers on a 12 MP photo take minutes on a software GPU); one that
// completes none for queueStallLimit() is stuck.
constexpr double kQueueLook = 1;
// Rounds of draining: a block may queue more work on the other side.
constexpr int kMaxSettleRounds = 100;
// Real seconds the content service's work is given (updates, downloads) before a line fails.
constexpr double kNetworkTimeout = 90;

// Returns once every block queued on the priority queue so far has run: a block on a new sub-queue
// of the last type runs after all of them. Ends the program when the queue is stuck.
void drainQueue(const std::shared_ptr<QZDispatchPriorityQueue>& queue, const char* name)
{
    QueueWatch watch(name, queue, queueStallLimit());
    auto done = std::make_shared<std::atomic<bool>>(false);
    const int marker = queue->generateQueueForType(QZQueueTypeDestroy);
    // Told through the main queue, which wakes the run loop at once rather than at its next poll: a
    // wait settles after each of its frames, and polls would make a virtual second cost a real one.
    queue->addBlock([done] { dispatch_async(dispatch_get_main_queue(), [done] { done->store(true); }); }, marker);
    queue->destroyQueueWithIdentifierAfterPendingBlocksComplete(marker);
    while (!DispatchRunLoop::runUntil([&] { return done->load(); }, kQueueLook))
        if (watch.stuck()) exitStuck(watch);
}

// Drains the GPU, CPU and main queues until nothing is left (or the rounds run out).
void drainQueues()
{
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        drainQueue(QZDispatchPriorityQueue::processingQueue(), kGPUQueueName);
        drainQueue(QZDispatchPriorityQueue::cpuHiresProcessingQueue(), kCPUQueueName);
        if (DispatchRunLoop::drain() == 0) return;
    }
}

// Work the script started: the archive of a pack it asked for (a tap on Download, an offer taken).
bool scriptWorkIdle()
{
    return !QZAssetManager::sharedManager()->isDownloading(QZContentPackResourceProviderTypeHighResolution);
}

// The content and message updates the editor starts as it opens, and every download (thumbnails
// the update fetches among them), have ended.
bool updateIdle()
{
    auto manager = QZTesselContentManager::sharedManager();
    return !manager->isUpdatingAssets() && !manager->isUpdatingMessages() &&
           !QZAssetManager::sharedManager()->isDownloading();
}

// Drains the queues until `idle` holds, in real time and at most kNetworkTimeout: false past it.
bool drainUntil(bool (*idle)())
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNetworkTimeout);
    for (;;) {
        drainQueues();
        if (idle()) return true;
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // Responses and downloads arrive on the main queue, in real time.
        DispatchRunLoop::runUntil(idle, std::min(left, 1.0));
    }
}

std::string coveredMessage(const std::string& label)
{
    return label + " is covered (its middle reaches another view)";
}

}  // namespace

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool ScriptPlayer::settle()
{
    return drainUntil(scriptWorkIdle);
}

bool ScriptPlayer::waitForUpdate()
{
    return drainUntil(updateIdle);
}

void ScriptPlayer::useVirtualClock()
{
    DispatchClock::useVirtualTime(true);
}

ScriptPlayer::ScriptPlayer(std::shared_ptr<UIWindow> window, std::function<EditState()> editState,
                           std::optional<std::string> screenshotDirectory)
    : window_(std::move(window)), editState_(std::move(editState)), screenshotDirectory_(std::move(screenshotDirectory))
{
}

ScriptResult ScriptPlayer::run(const std::vector<std::string>& lines)
{
    // What the editor started on opening (its entrance, the photo's first draw) belongs to the
    // first line; the content update it starts runs behind the script (`wait update` waits for it).
    bool settled = settle();
    ScriptResult result;
    comparesGestures_ = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return parseScriptLine(line).kind == ScriptLine::Kind::ExpectChanged;
    });
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const ScriptLine line = parseScriptLine(lines[index]);
        if (line.kind == ScriptLine::Kind::Skip && line.error.empty()) continue;
        line_ = int(index + 1);
        const std::string failure = !settled ? kNetworkUnfinished : !line.error.empty() ? line.error : runLine(line);
        settled = true;
        if (!failure.empty()) {
            result.status = ScriptResult::Status::Failed;
            result.line = int(index + 1);
            result.message = failure;
            return result;
        }
        if (editState_() == EditState::Finished) {
            result.status = ScriptResult::Status::Finished;
            return result;
        }
        if (editState_() == EditState::Cancelled) {
            result.status = ScriptResult::Status::Cancelled;
            return result;
        }
    }
    return result;
}

void ScriptPlayer::noteGesture()
{
    gestureLine_ = line_;
    // Only a script that compares pays for the picture.
    if (comparesGestures_) beforeGesture_ = captureCanvasFrame(*window_);
}

std::string ScriptPlayer::expectChanged()
{
    if (gestureLine_ == 0) return "expect changed: no tap, drag or press before it";
    if (!settle()) return kNetworkUnfinished;
    const CanvasFrame after = captureCanvasFrame(*window_);
    if (!beforeGesture_.window || !after.window) return "expect changed: the photo is not on the screen";
    const CanvasChange change = compareCanvasFrames(beforeGesture_, after);
    const std::string gesture = "the gesture on line " + std::to_string(gestureLine_);
    if (change.compared == 0) return "expect changed: the photo's view is still moving after " + gesture;
    if (change.changed < kCanvasChangeLeast)
        return "expect changed: the photo's view is as it was before " + gesture + " (it missed)";
    return "";
}

std::string ScriptPlayer::runLine(const ScriptLine& line)
{
    using Kind = ScriptLine::Kind;
    if (line.kind == Kind::TapPoint || line.kind == Kind::TapLabel || line.kind == Kind::Drag ||
        line.kind == Kind::Press)
        noteGesture();
    switch (line.kind) {
    case Kind::Wait: {
        constexpr double frame = 1.0 / DispatchClock::framesPerSecond;
        for (double waited = 0; waited + 1e-9 < line.seconds; waited += frame) {
            driver_.advance(std::min(frame, line.seconds - waited));
            if (!settle()) return kNetworkUnfinished;
        }
        return "";
    }
    case Kind::WaitForUpdate:
        if (!waitForUpdate()) return kNetworkUnfinished;
        break;
    case Kind::TapPoint: driver_.tap(line.from); break;
    case Kind::TapLabel: {
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(line.text);
        if (!view) return "no visible view labelled \"" + line.text + "\"";
        if (!UITestIsReachable(*view)) return coveredMessage(line.text);
        driver_.tap(UITestReachablePoint(*view));
        break;
    }
    case Kind::Drag: driver_.drag({line.from, line.to}, line.seconds); break;
    case Kind::Press: driver_.press(line.from, line.seconds); break;
    case Kind::Screenshot: {
        if (!screenshotDirectory_) {
            if (!screenshotSkipTold_ && screenshotSkipped_) screenshotSkipped_();
            screenshotSkipTold_ = true;
            break;
        }
        if (!settle()) return kNetworkUnfinished;
        // The folder is made on first use, as a person naming it on the command line expects.
        std::error_code folderError;
        std::filesystem::create_directories(*screenshotDirectory_, folderError);
        const std::string path = (std::filesystem::path(*screenshotDirectory_) / (line.text + ".png")).string();
        // The write's own reason (a DIR that is a file, a loop of links) beats the folder's.
        std::string reason;
        if (!UIImageWritePNGToFile(UITestDriver::snapshot(*window_), path, &reason)) return "cannot write " + reason;
        break;
    }
    case Kind::Expect: {
        if (!settle()) return kNetworkUnfinished;
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(line.text);
        if (!view) return "expected a visible view labelled \"" + line.text + "\"";
        if (!UITestIsReachable(*view)) return coveredMessage(line.text);
        break;
    }
    case Kind::ExpectChanged: {
        const std::string failure = expectChanged();
        if (!failure.empty()) return failure;
        break;
    }
    case Kind::Type:
        if (!UIKeyboard::sharedKeyboard()->keyResponder())
            return "type: nothing takes typing (no key input is focused)";
        if (!driver_.typeText(line.text)) return "type: the focused key input went away while typing";
        break;
    case Kind::Key:
        if (!(line.text == "return" ? driver_.pressReturn() : driver_.pressBackspace()))
            return "key: nothing takes typing (no key input is focused)";
        break;
    case Kind::Skip: return "";
    }
    if (!settle()) return kNetworkUnfinished;
    return "";
}

}  // namespace tessel_editor

}  // namespace tessel
