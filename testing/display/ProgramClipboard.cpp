#include "testing/display/ProgramClipboard.h"

#include <X11/Xatom.h>

#include <chrono>

namespace tessel {

ClipboardOwner::ClipboardOwner(std::string text) : text_(std::move(text)), display_(XOpenDisplay(nullptr))
{
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard, window_, CurrentTime);
    owns_ = XGetSelectionOwner(display_, clipboard) == window_;
    XSync(display_, False);
    server_ = std::thread([this] { serve(); });
}

ClipboardOwner::~ClipboardOwner()
{
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (display_) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

void ClipboardOwner::serve()
{
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display_, "TARGETS", False);
    const Atom textAtom = XInternAtom(display_, "TEXT", False);
    while (!stop_) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property ? request.property : request.target;
        if (request.target == targets) {
            const Atom offered[] = {targets, utf8, XA_STRING, textAtom};
            XChangeProperty(display_, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
        } else if (request.target == utf8 || request.target == XA_STRING || request.target == textAtom) {
            XChangeProperty(display_, request.requestor, reply.xselection.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
        } else {
            reply.xselection.property = 0;
        }
        XSendEvent(display_, request.requestor, False, 0, &reply);
        XFlush(display_);
    }
}

std::optional<std::string> clipboardText(Display* display, double seconds)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == 0) return std::nullopt;
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "TESSEL_TEST_CLIPBOARD", False);
    XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (event.xselection.property == 0) break;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            format == 8)
            text = std::string(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        break;
    }
    XDestroyWindow(display, requestor);
    return text;
}

}  // namespace tessel
