#pragma once
// Waiting for the editor's work: all of it queued so far (waitUntilIdle), or the stop of the SDK's
// background work for good (shutdown, and exit, which runs the same stop once registered:
// Dispatch/DispatchShutdown.h).

namespace tessel {

// Registers the stop at exit (once per process; later calls do nothing). Main thread.
void QZStopBackgroundWorkAtExit();

// Turns the main queue until every block queued so far on the GPU and CPU queues has run and the
// main queue is empty, at most `seconds`; false when work was still under way then, or once the
// background work has stopped.
bool QZWaitForEditorWork(double seconds);

}  // namespace tessel
