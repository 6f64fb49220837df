// A run of left presses counted by the X server's times on them: what a person did, whenever the
// program reads it.
#include "UIKit/sdl/UISDLClickCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tessel {

namespace {

struct Press {
    std::uint32_t time;  // the server's, in ms; 0 unknown
    int x, y;
    int sdlCount;  // SDL's own count, by when it read the press
    int counted;
};

TEST(UISDLClickCountTest, CountsByTheServersTimesWithinSDLsIntervalAndRadius)
{
    struct Case {
        const char* name;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        // SDL read the second press late (its own count 1): still a double-click.
        {"read late", {{100'000, 10, 10, 1, 1}, {100'130, 10, 10, 1, 2}, {100'260, 11, 9, 1, 3}}},
        {"at the interval", {{100'000, 10, 10, 1, 1}, {100'500, 10, 10, 2, 1}}},
        {"beyond the radius", {{100'000, 10, 10, 1, 1}, {100'100, 43, 10, 2, 1}, {100'200, 43, 42, 2, 2}}},
        // A press with no time keeps SDL's count, and the next timed press starts a run of its own.
        {"untimed", {{100'000, 10, 10, 1, 1}, {0, 10, 10, 2, 2}, {100'100, 10, 10, 3, 1}}},
        {"across the clock's wrap", {{0xFFFF'FFF0u, 10, 10, 1, 1}, {0x40, 10, 10, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISDLClickCount count;
        for (const Press& p : c.presses) EXPECT_EQ(count.press(p.time, p.x, p.y, p.sdlCount), p.counted);
    }
}

}  // namespace

}  // namespace tessel
