#include "UIKit/x11/UIX11WindowErrors.h"

#include <atomic>

namespace tessel {

namespace {

// Xlib's error handler takes no context of its own: the watched window lives here.
struct Watched {
    std::atomic<Window> window{0};
    std::atomic<bool> gone{false};
    // Read by the handler on any thread while the main thread puts the handler in or takes it out.
    std::atomic<XErrorHandler> previous{nullptr};
    std::atomic<bool> installed{false};
};
Watched watched;

int takeErrorsOfTheWatchedWindow(Display* display, XErrorEvent* error)
{
    // A window's id names it on every connection to its server.
    const Window window = watched.window.load();
    const bool aboutTheWindow = window != 0 && error->resourceid == window &&
                                (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (aboutTheWindow) {
        watched.gone = true;
        return 0;
    }
    const XErrorHandler previous = watched.previous.load();
    return previous ? previous(display, error) : 0;
}

}  // namespace

void UIX11TakeWindowErrors()
{
    UIX11StopTakingWindowErrors();
    watched.previous = XSetErrorHandler(takeErrorsOfTheWatchedWindow);
    watched.installed = true;
}

void UIX11StopTakingWindowErrors()
{
    if (!watched.installed.exchange(false)) return;
    XSetErrorHandler(watched.previous.load());
    watched.previous = nullptr;
    watched.window = 0;
    watched.gone = false;
}

void UIX11WatchWindow(Window window)
{
    watched.gone = false;
    watched.window = window;
}

Window UIX11WatchedWindow()
{
    return watched.window.load();
}

bool UIX11WatchedWindowIsGone()
{
    return watched.gone;
}

}  // namespace tessel
