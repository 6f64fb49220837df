/*
 * Asks the X desktop, on a connection of its own and only under SDL's x11 driver, two things. The
 * first is what frame its manager would put around a new window, learnt by sending
 * _NET_REQUEST_FRAME_EXTENTS for an unmapped probe and polling for the probe's _NET_FRAME_EXTENTS.
 * The second is where the viewable top-level windows stand, read from the root's children.
 * DesktopQuestions holds that connection and, while it is open, the Xlib error handler. Built
 * without X11, both answer empty.
 */
#include "UIKit/sdl/UISDLX11Desktop.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(UISDL_HAS_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace tessel {

namespace {

// Where the manager does not say: room for a title bar and thin borders.
constexpr UISDLFrameExtents kUnknownFrame{8, 8, 40, 8};
// How long the manager has to answer a frame request.
constexpr auto kFrameAnswerWait = std::chrono::milliseconds(500);

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// A connection of its own for a few questions, with X's errors about windows that went meanwhile
// ignored (the handler in place would end the process for them).
class DesktopQuestions {
public:
    // XSetErrorHandler is process-wide, so errors on any connection come here until the
    // destructor; with no display nothing is swapped and the destructor does nothing.
    DesktopQuestions() : display_(XOpenDisplay(nullptr))
    {
        if (display_) previous_ = XSetErrorHandler(ignoreErrors);
    }
    ~DesktopQuestions()
    {
        if (!display_) return;
        // The sync makes errors for requests already sent, the probe's destruction among them,
        // reach ignoreErrors before the previous handler is put back.
        XSync(display_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(display_);
    }
    DesktopQuestions(const DesktopQuestions&) = delete;
    DesktopQuestions& operator=(const DesktopQuestions&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // A manager that follows EWMH sets _NET_SUPPORTING_WM_CHECK on the root; without it the screen
    // counts as unmanaged and the expected frame as zero.
    bool windowManaged() const { return !cardinals(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }

    // At most 16 values; empty when the property is missing or of another type or format.
    // Format-32 data reach Xlib clients as longs, hence the long pointer.
    std::vector<long> cardinals(Window window, const char* property, Atom type) const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 16, False, type,
                               &actualType, &format, &count, &after, &data) == Success &&
            data && format == 32 && actualType == type)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return values;
    }

private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

UISDLFrameExtents UISDLX11ExpectedFrameExtents()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return {};
    DesktopQuestions x;
    if (!x.display() || !x.windowManaged()) return {};
    // An unmapped window of our own, the manager asked what frame it would give it.
    XSetWindowAttributes attributes{};
    // The manager answers by changing the probe's own property, which this mask turns into a
    // PropertyNotify the loop below waits for.
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(x.display(), x.root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &attributes);
    const Atom extents = XInternAtom(x.display(), "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(x.display(), "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x.display(), x.root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(x.display());
    UISDLFrameExtents frame = kUnknownFrame;
    const auto until = std::chrono::steady_clock::now() + kFrameAnswerWait;
    for (bool answered = false; !answered && std::chrono::steady_clock::now() < until;) {
        XEvent event;
        // Polls every 5 ms without blocking, so a manager that never answers costs about half a
        // second and leaves the fallback frame.
        if (!XCheckTypedWindowEvent(x.display(), probe, PropertyNotify, &event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (event.xproperty.atom != extents) continue;
        const std::vector<long> sides = x.cardinals(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // Left, right, top, bottom, the order the property holds them in; an answer of another
        // length keeps the fallback but still ends the wait.
        if (sides.size() == 4) frame = {int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
        answered = true;
    }
    XDestroyWindow(x.display(), probe);
    return frame;
}

std::vector<SDL_Rect> UISDLX11TopLevelWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return {};
    DesktopQuestions x;
    std::vector<SDL_Rect> rects;
    if (!x.display()) return rects;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The root's children come bottom first in stacking order; under a manager that reparents,
    // these are its frames, which is how decorations get counted.
    if (!XQueryTree(x.display(), x.root(), &root, &parent, &children, &count)) return rects;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        // Menus, tooltips and other override-redirect windows are left out; the border counts on
        // both sides, a 100-wide window with a 1-pixel border giving 102.
        if (XGetWindowAttributes(x.display(), children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
            rects.push_back({a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width});
    }
    if (children) XFree(children);
    return rects;
}

}  // namespace tessel

#else

namespace tessel {

UISDLFrameExtents UISDLX11ExpectedFrameExtents()
{
    return {};
}

std::vector<SDL_Rect> UISDLX11TopLevelWindows()
{
    return {};
}

}  // namespace tessel

#endif
