#include "UIKit/sdl/UISDLClickCount.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace tessel {

namespace {

// SDL's own limits, read from the same hints with the same defaults.
std::uint32_t hintOr(const char* name, std::uint32_t fallback)
{
    const char* value = SDL_GetHint(name);
    return value && *value ? std::uint32_t(std::strtoul(value, nullptr, 10)) : fallback;
}

}  // namespace

int UISDLClickCount::press(std::uint32_t serverTime, int x, int y, int sdlCount)
{
    if (serverTime == 0) {
        lastTime_ = 0;
        return sdlCount;
    }
    const std::uint32_t interval = hintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500);
    const int radius = int(hintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 32));
    // The server's clock wraps; the difference of two of its times does not mislead across it.
    const bool again = lastTime_ != 0 && std::uint32_t(serverTime - lastTime_) < interval &&
                       std::abs(x - lastX_) <= radius && std::abs(y - lastY_) <= radius;
    count_ = again ? std::min(count_ + 1, 255) : 1;
    lastTime_ = serverTime, lastX_ = x, lastY_ = y;
    return count_;
}

}  // namespace tessel
