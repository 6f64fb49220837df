#pragma once
// Which click of a run of clicks a left press is, counted as SDL counts it (within the double-click
// time and radius of the last press) but by the time the X server stamped on each press, when the
// person pressed, rather than by when the program read it: a double-click that a program busy with
// what the first click started reads late is still a double-click. A press with no server time (a
// client's sent event may carry none) keeps SDL's own count and starts the run afresh.

#include <cstdint>

namespace tessel {

class UISDLClickCount {
public:
    // The count for a left press at window pixel (x, y); `serverTime` in the X server's
    // milliseconds, 0 when unknown; `sdlCount` SDL's count for it.
    int press(std::uint32_t serverTime, int x, int y, int sdlCount);

private:
    std::uint32_t lastTime_ = 0;  // 0: no timed press to count from
    int lastX_ = 0, lastY_ = 0;
    int count_ = 0;
};

}  // namespace tessel
