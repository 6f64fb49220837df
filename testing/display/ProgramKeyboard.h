#pragma once
// Keys as a person types them into a built program's window, for the display tests: sent to the
// window through the X server the display launcher gives them.

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace tessel {

// Types the text (UTF-8) into the window, a key press and release for each character. Characters
// no key of the keyboard map makes (Chinese on a Latin keyboard) are put on spare keys first, as a
// desktop's input method hands them over; the program reads the new map when it reads the server's
// notice of it, so `afterMapping` (called once they are mapped, before any key is sent) waits
// until it has.
void sendTypedText(Display* display, Window window, const std::string& text, const std::function<void()>& afterMapping);

// One key (an X keysym, XK_Left) pressed and released with the modifiers held (ShiftMask,
// ControlMask, Mod1Mask for Alt).
void sendKeyStroke(Display* display, Window window, KeySym key, unsigned modifiers = 0);
// The same for the key at a place of the keyboard, by its XKB name ("AC01": where a US keyboard has
// A), whatever the layout puts there. False when the keyboard has no key of that name.
bool sendKeyStrokeAt(Display* display, Window window, const char* keyName, unsigned modifiers = 0);

// A key pressed and released while the pointer is over the window, as X reports it: `keysym` is
// the key's symbol (XK_Escape, XK_Return). With `pressed`, only pressed (true) or released
// (false): a modifier held over other events.
void sendKey(Display* display, Window window, KeySym keysym);
void sendKey(Display* display, Window window, KeySym keysym, bool pressed);

// Keys the X server makes as if the keyboard had (XTest), all in one flush: each symbol's key
// pressed (true) or released (false), in turn. They go where the server sends the keyboard: with no
// window manager, the window under the pointer (movePointerThroughTheServer).
struct ServerKey {
    KeySym symbol;
    bool pressed;
};
void sendKeysThroughTheServer(Display* display, const std::vector<ServerKey>& keys);

}  // namespace tessel
