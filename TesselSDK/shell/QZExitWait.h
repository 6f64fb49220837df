#pragma once
// The editor's work at the process's exit. Blocks still running on the GPU and CPU queues as the
// exit handlers run would use what those handlers tear down (statics of the C++ runtime and of
// ours, the GL driver): the process waits for them first, at most kQZExitWaitSeconds.
//
// Exit handlers run in the reverse order of their registration, and so do the destructors of
// statics made since: the wait is registered again whenever an editor is made or released, so that
// it runs before the destructors of whatever that editor made. Only the registration made last
// waits; the earlier ones, which run after some of those destructors, do nothing.

namespace tessel {

void QZWaitForEditorWorkAtExit();

// Turns the main queue until every block queued so far on the GPU and CPU queues has run and the
// main queue is empty, at most `seconds`; false when work was still under way then.
bool QZWaitForEditorWork(double seconds);

}  // namespace tessel
