#include "Dispatch/DispatchClock.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tessel {

namespace {

constexpr double kFrame = 1.0 / DispatchClock::framesPerSecond;

// runUntil answers for what happens within its timeout of virtual time and no later, however
// long it then waits in real time for other threads.
TEST(UITestDriverRunUntilTest, AnswersOnlyForWhatHappensWithinTheTimeout)
{
    struct Case {
        const char* name;
        double trueFrom;  // virtual seconds after the start
        bool expected;
    } cases[] = {
        {"before the timeout", 1.0, true},
        {"at the timeout", 5.0, true},
        {"a second after the timeout", 6.0, false},
        {"long after the timeout", 250.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UITestDriver driver;
        driver.setRealPatience(std::chrono::milliseconds(100));  // no other thread has work
        const double start = DispatchClock::nowSeconds();
        EXPECT_EQ(driver.runUntil([&] { return DispatchClock::nowSeconds() - start >= c.trueFrom - 1e-9; }, 5),
                  c.expected);
        EXPECT_LE(DispatchClock::nowSeconds() - start, 5 + kFrame + 1e-9);
    }
}

TEST(UITestDriverRunUntilTest, WaitsInRealTimeForWorkOnAnotherThreadWithTheClockStill)
{
    UITestDriver driver;
    const double start = DispatchClock::nowSeconds();
    std::atomic<bool> done{false};
    // Work that takes real time while the virtual timeout passes in a few turns.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done = true;
    });
    EXPECT_TRUE(driver.runUntil([&] { return done.load(); }, 0.05));
    worker.join();
    EXPECT_LE(DispatchClock::nowSeconds() - start, 0.05 + kFrame + 1e-9);
}

}  // namespace

}  // namespace tessel
