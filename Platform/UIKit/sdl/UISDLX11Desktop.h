#pragma once
// What the X desktop says before a window is placed on it: the frame its window manager will put
// around a new top-level window, and where the windows already there stand. Asked on a connection
// of its own, on the display SDL opens (DISPLAY). Elsewhere than on X11, no frame and no windows.

#include <SDL.h>

#include <vector>

namespace tessel {

struct UISDLFrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The frame around a new top-level window: none where no window manager manages the screen, what
// the manager answers to _NET_REQUEST_FRAME_EXTENTS, else a margin a title bar and borders fit in.
UISDLFrameExtents UISDLX11ExpectedFrameExtents();

// The mapped top-level windows, frames included, in root coordinates.
std::vector<SDL_Rect> UISDLX11TopLevelWindows();

}  // namespace tessel
