#pragma once
// For a program that ends itself when a signal asks it to (Ctrl+C in its terminal: SIGINT; the
// session ending it: SIGTERM; its terminal gone: SIGHUP), rather than be cut off where it stands or
// have the signal taken for a plain quit (SDL's own handlers make one of it). The signal is only
// noted; the program's loop asks for it, ends its work without leaving a file half-written, says
// so, and exits with 128 + the signal, as a shell shows a program a signal ended.

namespace tessel {

// From now on SIGINT, SIGTERM and SIGHUP are noted rather than acted on, and calls they interrupt
// (a write) go on. Any thread; again changes nothing. Before or after SDL starts: SDL leaves a
// handler it did not install in place, and one installed over its own is kept when SDL stops.
void catchInterruptSignals();

// The first of those signals that came since catchInterruptSignals, 0 while none has. Any thread.
int interruptSignal();

}  // namespace tessel
