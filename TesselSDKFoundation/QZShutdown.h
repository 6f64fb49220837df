#pragma once
// The host's door to the one stop of the SDK's background work (the GPU queue, the dispatch queues,
// content updates and downloads, analytics uploads, reachability), which Dispatch/DispatchShutdown.h
// defines: kept in main, a QZShutdown's end runs it once main's other objects are gone;
// QZShutdown::stop runs it at any point; QZPhotoEditorController::shutdown is the same call under
// the editor's name; exit, from any thread, runs it too. kQZExitWaitSeconds bounds its wait at
// every door. QZPhotoEditorController::waitUntilIdle (TesselSDK/shell/QZExitWait.h) is the wait for
// the work queued so far that a host makes before it, when it wants that work's results.

#include "Dispatch/DispatchShutdown.h"

namespace tessel {

// How long the stop waits for the blocks under way to end, at exit too.
inline constexpr double kQZExitWaitSeconds = DispatchShutdown::kStopAtExitSeconds;

class QZShutdown {
public:
    // Registers the stop at exit as well (main thread).
    QZShutdown();
    ~QZShutdown();
    QZShutdown(const QZShutdown&) = delete;
    QZShutdown& operator=(const QZShutdown&) = delete;

    // On the main thread: no queued block runs any more (the main queue's neither), transfers
    // under way are dropped, and the call waits at most `seconds` for the blocks under way to end,
    // then joins the SDK's threads. After it no SDK thread runs and no SDK block is queued; true
    // when everything ended in time. The SDK does nothing more in this process afterwards.
    static bool stop(double seconds = kQZExitWaitSeconds);
};

}  // namespace tessel
