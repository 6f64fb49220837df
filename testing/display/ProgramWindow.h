#pragma once
// For tests that start a built program with a window, as a person would, and talk to it through
// the X server the display launcher (testing/run-with-display.sh) gives them.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

// The first window below `parent`, depth first, whose name is `title`.
std::optional<Window> findWindowNamed(Display* display, Window parent, const std::string& title);

// The first window below `parent`, depth first, that the process `pid` says is its own
// (_NET_WM_PID), whatever it is called: a test's own program among others of the same name.
std::optional<Window> findWindowOfProcess(Display* display, Window parent, pid_t pid);

// The process the window says is its own (_NET_WM_PID); nullopt when it says none.
std::optional<pid_t> processOfWindow(Display* display, Window window);

// The window's title as the desktop shows it (_NET_WM_NAME, UTF-8); empty when it has none.
std::string windowTitle(Display* display, Window window);

// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
void requestWindowClose(Display* display, Window window);

// The exit status of the child (128 + the signal that ended it), or nullopt while it runs after
// `seconds` (0: look once). A reaped child's pid must not be waited for again.
std::optional<int> waitForProgramExit(pid_t child, double seconds);

// What X shows of a window now, as RGB rows from the top.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
// The window's pixels as the X server has them (not the program's idea of them); nullopt while the
// window is not viewable or not wholly on the screen, where X has no pixels for it.
std::optional<WindowPixels> grabWindowPixels(Display* display, Window window);

// The pointer as a person uses it, as events sent to the window at a point of it (in pixels):
// moved there with no button, the left button pressed there, moved there with the left button
// held, or the left button released there. `time` is the X server's time the event carries, in
// milliseconds: a person's double-click is two presses stamped close together, however late the
// program reads them. CurrentTime (0) carries none.
enum class PointerEvent { Move, Press, Drag, Release };
void sendPointerEvent(Display* display, Window window, PointerEvent event, int x, int y, Time time = CurrentTime);
// A click the X server makes as if the mouse had (XTest): the pointer moved to the point of the
// window (in pixels) and the left button pressed and released there, seen by the window manager
// first, as a person's click is (which focuses the window under it).
void clickThroughTheServer(Display* display, Window window, int x, int y);
// The pointer moved there the same way, no button held.
void movePointerThroughTheServer(Display* display, Window window, int x, int y);
// The left button pressed (true) or released (false) the same way, where the pointer is.
void pressButtonThroughTheServer(Display* display, bool pressed);
// One notch of the mouse wheel at a point of the window (in pixels), as X reports it: a press and
// release of button 4 (up) or 5 (down).
enum class WheelNotch { Up, Down };
void sendWheelNotch(Display* display, Window window, WheelNotch notch, int x, int y);
}  // namespace tessel
