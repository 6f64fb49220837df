#pragma once
// Shows a UIWindow in a desktop window through SDL2, for people: the real clock, the main run loop
// turned from SDL's event loop (woken when work is posted to the main queue), the window's tree
// composited at most once a frame. The desktop window opens at the UIWindow's size in points times
// the screen's scale in pixels, one pixel per pixel of the composited tree; resized or maximised, it
// shows that frame as large as fits with its proportions kept, centred on black, and the pointer is
// read through it. It is drawn without any GL context on the main thread, which stays free to take
// the GL thread's context in a hand-over.
// The left mouse button is one touch (with Shift held as it goes down, a second touch mirrored
// through the window's centre: pinch and rotate with a mouse). Minimising sends the application to
// the background and restoring brings it back; closing ends the loop (unless the application,
// asked, keeps the window: setCloseRequestHandler), as does a quit signal or another X client
// destroying the window (UISDLX11Window.h), and brings a minimised application back, so that what
// it still has to do runs. A click on the window while another has the focus acts as on a focused
// one. While a key input is first responder, typed text (as pressed; nothing while Ctrl or Alt is
// held, AltGr typing as the layout has it), Return, Backspace, the arrows, Home, End and Delete
// (Shift extending) reach it through the keyboard, and a text view takes the clipboard keys
// (UISDLClipboardKeys.h).

#include "UIKit/UIWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessel {

class UISDLHost {
public:
    // The pixels of the usable area (without panels and docks) of the display the window will open
    // on, for a host that picks the screen's scale before it opens a window; nullopt, with the
    // reason, when SDL's video cannot start. SDL's video stays started for the window open makes.
    static std::optional<CGSize> usableDisplaySize(std::string* error = nullptr);

    // Null, with the reason, when SDL's video cannot start or the window cannot be made. A driver
    // that shows nothing (offscreen, dummy) is taken only when SDL_VIDEODRIVER names it; without a
    // display the reason is "no display: cannot open DISPLAY ...".
    static std::unique_ptr<UISDLHost> open(std::shared_ptr<UIWindow> window, const std::string& title,
                                           std::string* error);
    ~UISDLHost();
    UISDLHost(const UISDLHost&) = delete;
    UISDLHost& operator=(const UISDLHost&) = delete;

    // Runs until the window is closed or, when positive, `seconds` have passed; answers the
    // number of frames composited. Returns at once once the window has been closed.
    int run(double seconds = 0);
    // The window was closed (by the person, the window manager or a quit request): a turn that
    // ends then may have run its full time, so a host loop asks this rather than timing it.
    bool isClosed() const;
    // Asked when the person (or the window manager) asks to close the window: true closes it, false
    // leaves it open (the application asks first and ends itself). Without one, it closes. A
    // window destroyed from outside and a quit signal close it without asking.
    void setCloseRequestHandler(std::function<bool()> handler);
    // Asked before the window says it is at rest (UISDLRestSignal.h): false while work under way
    // on other threads will still change what it shows, as the application knows and the window
    // cannot. Asked again at every turn, and a few times a second while nothing happens.
    void setSettledCheck(std::function<bool()> settled);

private:
    struct Impl;
    explicit UISDLHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessel
