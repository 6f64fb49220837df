#pragma once
// The editor's side of the end of its work (TesselSDKFoundation/QZShutdown.h names every door to the
// stop): waiting for all of the work queued so far (waitUntilIdle), which a host does before the
// stop when it wants the results, and the registration of the stop at exit as the first editor is
// made.

namespace tessel {

// Registers the stop at exit (DispatchShutdown::registerAtExit: once per process; later calls do
// nothing). Main thread.
void QZStopBackgroundWorkAtExit();

// Turns the main queue until every block queued so far on the GPU and CPU queues has run (with the
// queues' own step after it, which a stop right after would leave waiting for good) and the main
// queue is empty, at most `seconds`; false when work was still under way then, or once the
// background work has stopped.
bool QZWaitForEditorWork(double seconds);

}  // namespace tessel
