#pragma once
// Xlib's errors about one watched window, taken here rather than by the handler that was there
// before (Xlib's default one ends the process): X answers every request still on its way to a
// window another client destroyed with BadWindow or BadDrawable. Every other error goes on to the
// handler found when this one went in. Xlib calls the handler on whichever thread reads the
// answer, on any connection, while the main thread puts it in and takes it out. Xlib only: the
// SDL window (UIKit/sdl/UISDLX11Window.h) builds on it.

#include <X11/Xlib.h>

namespace tessel {

// The handler goes in (taken out first if it was in), keeping the one it replaces.
void UIX11TakeWindowErrors();
// The handler that was there before is back; no window is watched.
void UIX11StopTakingWindowErrors();
// Errors about `window` are taken from now on, and it is not gone.
void UIX11WatchWindow(Window window);
// The watched window, 0 when none.
Window UIX11WatchedWindow();
// X has refused a request on the watched window because it no longer exists.
bool UIX11WatchedWindowIsGone();

}  // namespace tessel
