/*
 * Lets the SDL host treat its X11 window's destruction by another client as a close, and read from
 * SDL_SYSWMEVENT events what SDL's own events leave out: the server time of left presses and
 * pointer moves, and whether Ctrl or Alt went with a key press. The error handling and the watched
 * window live in the UIX11 layer. Each reader answers only for raw X events on the window
 * UISDLWatchX11Window registered. Built without X11, every call does nothing or answers nothing.
 */
#include "UIKit/sdl/UISDLX11Window.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(UISDL_HAS_X11)

#include "UIKit/x11/UIX11WindowErrors.h"

namespace tessel {

void UISDLTakeX11Errors()
{
    // SDL keeps the handler it finds as its video starts, chains to it, and puts it back as its
    // video quits, before it closes its connections.
    UIX11TakeWindowErrors();
}

void UISDLWatchX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fills the structure only when the version it is handed is set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    UIX11WatchWindow(info.info.x11.window);
    // Raw X events reach the queue as SDL_SYSWMEVENT only from here on and only for an X11 window;
    // elsewhere the readers below never see one.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void UISDLStopTakingX11Errors()
{
    UIX11StopTakingWindowErrors();
}

bool UISDLIsX11WindowDestroyed(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const Window window = UIX11WatchedWindow();
    // Zero means no window is watched, so nothing counts as its destruction.
    return window != 0 && x.type == DestroyNotify && x.xdestroywindow.window == window;
}

std::optional<unsigned long> UISDLX11LeftPressTime(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const Window window = UIX11WatchedWindow();
    // Button1 only: other buttons, and presses on other windows, answer nothing.
    if (window == 0 || x.type != ButtonPress || x.xbutton.window != window || x.xbutton.button != Button1)
        return std::nullopt;
    return x.xbutton.time;
}

std::optional<unsigned long> UISDLX11MoveTime(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const Window window = UIX11WatchedWindow();
    if (window == 0 || x.type != MotionNotify || x.xmotion.window != window) return std::nullopt;
    return x.xmotion.time;
}

std::optional<bool> UISDLX11KeyPressWithCtrlOrAlt(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const Window window = UIX11WatchedWindow();
    if (window == 0 || x.type != KeyPress || x.xkey.window != window) return std::nullopt;
    return (x.xkey.state & (ControlMask | Mod1Mask)) != 0;
}

bool UISDLX11WindowIsGone()
{
    return UIX11WatchedWindowIsGone();
}

}  // namespace tessel

#else

namespace tessel {

void UISDLTakeX11Errors() {}
void UISDLWatchX11Window(SDL_Window*) {}
void UISDLStopTakingX11Errors() {}
bool UISDLIsX11WindowDestroyed(const SDL_Event&)
{
    return false;
}
std::optional<unsigned long> UISDLX11LeftPressTime(const SDL_Event&)
{
    return std::nullopt;
}
std::optional<unsigned long> UISDLX11MoveTime(const SDL_Event&)
{
    return std::nullopt;
}
std::optional<bool> UISDLX11KeyPressWithCtrlOrAlt(const SDL_Event&)
{
    return std::nullopt;
}
bool UISDLX11WindowIsGone()
{
    return false;
}

}  // namespace tessel

#endif
