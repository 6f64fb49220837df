/*
 * Runs timers on a virtual clock that the tests advance by hand, so firings land on exact times,
 * and checks repeat periods, firing by hand, invalidation and the release of a timer's target. A
 * Ticker records each firing into vectors the test owns, so the records outlive the Ticker. The
 * last test uses the real clock and a run loop, and shows that a timer made on another thread
 * fires on the main thread.
 */
#include "Foundation/NSTimer.h"

#include "Dispatch/DispatchClock.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tessel {

namespace {

constexpr double kStart = 1'000'000;  // the wall clock at the start of each test

class NSTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Virtual time starts at kStart, so elapsed() reads 0 until the test advances it.
        DispatchClock::useVirtualTime(true);
        DispatchClock::setSecondsSince1970(kStart);
    }
    // Restored so that later tests, such as the real-clock one, see real time.
    void TearDown() override { DispatchClock::useVirtualTime(false); }

    static double elapsed() { return DispatchClock::secondsSince1970() - kStart; }
};

// Records into the test's vectors, so that what it saw outlives it.
class Ticker : public NSObject {
public:
    using NSObject::NSObject;
    void tick(const std::shared_ptr<NSTimer>& timer)
    {
        ticks->push_back(DispatchClock::secondsSince1970() - kStart);
        const std::string* text = timer->userInfo().asString();
        userInfos->push_back(text ? *text : "?");
        // After the push the count is at least 1, so an invalidateAfter of 0 never matches.
        if (static_cast<int>(ticks->size()) == invalidateAfter) timer->invalidate();
    }
    std::vector<double>* ticks = nullptr;
    std::vector<std::string>* userInfos = nullptr;
    int invalidateAfter = 0;  // 0: never from the callback
};

TEST_F(NSTimerTest, RepeatingTimerFiresAtEachPeriodUntilInvalidatedThenLetsItsTargetGo)
{
    struct Case {
        const char* name;
        int invalidateInCallbackAfter;  // 0: invalidated from outside after 1.1 s
        std::vector<double> ticks;      // seconds after scheduling
    };
    // A 0.25 s period over 1.1 s fires at 0.25, 0.5, 0.75 and 1.0; invalidated from its second
    // callback, the timer stops after 0.5.
    for (const Case& c : {Case{"from outside", 0, {0.25, 0.5, 0.75, 1.0}}, Case{"from its callback", 2, {0.25, 0.5}}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> ticks;
        std::vector<std::string> userInfos;
        auto ticker = NSObject::create<Ticker>();
        ticker->ticks = &ticks;
        ticker->userInfos = &userInfos;
        ticker->invalidateAfter = c.invalidateInCallbackAfter;
        std::weak_ptr<Ticker> target = ticker;
        double scheduledAt = elapsed();
        auto timer = NSTimer::scheduledTimerWithTimeInterval(0.25, ticker, &Ticker::tick, Value("payload"), true);
        // Drops the test's own reference, so only the timer can keep the Ticker alive.
        ticker.reset();
        EXPECT_FALSE(target.expired()) << "a scheduled timer holds its target";

        DispatchClock::advance(1.1);
        EXPECT_EQ(timer->isValid(), c.invalidateInCallbackAfter == 0);
        timer->invalidate();
        EXPECT_FALSE(timer->isValid());
        EXPECT_TRUE(target.expired()) << "an invalidated timer lets its target go";
        // Further time must add no ticks once the timer is invalidated.
        DispatchClock::advance(1.0);

        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - scheduledAt, c.ticks[i], 1e-6) << "tick " << i;
        EXPECT_EQ(userInfos, std::vector<std::string>(c.ticks.size(), "payload"));
    }
}

TEST_F(NSTimerTest, BlockTimersAndFiringByHand)
{
    std::vector<std::string> seen;
    auto note = [&](std::string name) {
        return [&seen, name](const std::shared_ptr<NSTimer>&) {
            // Rounded to whole milliseconds, so 0.1 s of floating-point time reads as 100.
            seen.push_back(name + "@" + std::to_string(static_cast<int>(elapsed() * 1000 + 0.5)));
        };
    };
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(0.1, true, note("repeating"));
    auto once = NSTimer::scheduledTimerWithTimeInterval(0.15, false, note("once"));
    auto firedEarly = NSTimer::scheduledTimerWithTimeInterval(0.05, false, note("fired early"));

    DispatchClock::advance(0.02);
    // By hand: a repeating timer keeps its schedule; one that does not repeat is spent.
    repeating->fire();
    firedEarly->fire();
    EXPECT_TRUE(repeating->isValid());
    EXPECT_FALSE(firedEarly->isValid());

    DispatchClock::advance(0.2);
    EXPECT_FALSE(once->isValid());
    repeating->invalidate();
    repeating->fire();  // does nothing once invalidated
    DispatchClock::advance(0.5);
    // Firing by hand at 20 ms does not move the repeating schedule, which still fires at 100 and
    // 200. The one-shot fired early never fires at 50, and nothing follows the invalidation at 220
    // ms.
    EXPECT_EQ(seen, (std::vector<std::string>{"repeating@20", "fired early@20", "repeating@100", "once@150",
                                              "repeating@200"}));
}

TEST(NSTimerRealClockTest, FiresOnTheMainThreadFromATimerMadeElsewhere)
{
    std::vector<bool> onMain;  // touched only on the main thread
    std::shared_ptr<NSTimer> timer;
    // The timer is made on a thread that has ended before the run loop turns, yet its callback
    // must still run on the main thread.
    std::thread([&] {
        timer = NSTimer::scheduledTimerWithTimeInterval(
            0.005, true, [&](const std::shared_ptr<NSTimer>&) { onMain.push_back(DispatchMainQueue::isMainThread()); });
    }).join();
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return onMain.size() >= 3; }, 20));
    // Invalidated before onMain, which the callback captures by reference, goes out of scope.
    timer->invalidate();
    EXPECT_EQ(onMain, std::vector<bool>(onMain.size(), true));
}

}  // namespace

}  // namespace tessel
