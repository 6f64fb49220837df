#pragma once

namespace tessel {
// Mesa's drivers keep some compiler state for the life of the process and let it go only by being
// unloaded at exit, which LeakSanitizer then reports as leaked from an unknown module. Keeping the
// loaded drivers resident leaves that state reachable, so a sanitizer run reports only our leaks.
// The GL dispatch libraries (libEGL, libGLdispatch, libGLESv2) stay too: each load of them takes a
// thread-specific key it never gives back, so a plugin loading them anew at each load would use
// the process's keys up after some hundred loads. Harmless elsewhere: what was loaded stays loaded.

// Marks every GL driver and dispatch library loaded so far as never to be unloaded. The display connection calls it
// once a display has initialised (which is when the driver loads).
void EGLKeepDriversResident();

}  // namespace tessel
