/*
 * Tests QZABTestManager::testValueForKey with no network. The fixture replaces the random source
 * with fixed values and counts each draw. Each case seeds the store under one key, clears the
 * manager's cache, asks, and checks the answer, the stored dictionary and the cached result.
 * Further tests cover stickiness across reloads and agreement between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSUserDefaults.h"
#include "TesselSDK/remote/analytics/QZABTestManager.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

Value choice(const Value& value, bool permanent)
{
    return Value::dictionary({{kQZABTestValue, value}, {kQZABTestPermanance, permanent}});
}

class QZABTestManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first function returns random32 for a plain draw, and the second returns uniform for
        // a bounded draw, which must be asked with a bound of 100. The comma makes each count a
        // draw and still return the fixed value.
        manager->setRandomSourceForTesting([this] { return ++draws, random32; },
                                           [this](std::uint32_t bound) {
                                               ++draws;
                                               EXPECT_EQ(bound, 100u);
                                               return uniform;
                                           });
    }
    static std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

    TestSandbox sandbox;
    std::shared_ptr<QZABTestManager> manager = QZABTestManager::make();
    std::uint32_t random32 = 0;
    std::uint32_t uniform = 0;
    int draws = 0;
};

TEST_F(QZABTestManagerTest, ChoicesComeFromTheCacheTheStoreOrANewDraw)
{
    struct Case {
        const char* name;
        Value stored;  // under "key" before the request (nil: absent)
        bool randomizes;
        std::function<int(QZABTestManager&)> ask;
        int expected;
        Value storedAfter;
    };
    // Worked numbers: a stored 5 with n = 2 gives 5 % 2 = 1, and a stored -3 gives C++'s signed
    // remainder -1. A bare 3 is returned unreduced and rewritten as a non-permanent choice. A draw
    // of 7 with n = 3 gives 1. An n of 0 or less returns the default and leaves an existing store
    // as it was.
    const std::vector<Case> cases = {
        {"absent, not randomised: the default", Value(), false, [](auto& m) { return m.testValueForKey("key", 2, 1); },
         1, choice(1, false)},
        {"stored dictionary modulo n", choice(5, true), false, [](auto& m) { return m.testValueForKey("key", 2, 0); },
         1, choice(5, true)},
        {"stored dictionary through the distribution", choice(5, true), false,
         [](auto& m) {
             // A stored choice under a distribution is returned as it stands (5), not mapped into
             // the distribution's range.
             return m.testValueForKey("key", std::vector<int>{95, 100}, 0);
         },
         5, choice(5, true)},
        {"negative stored value: signed remainder", choice(-3, false), false,
         [](auto& m) { return m.testValueForKey("key", 2, 0); }, -1, choice(-3, false)},
        {"bare number rewritten, no modulo", Value(3), false, [](auto& m) { return m.testValueForKey("key", 2, 0); }, 3,
         choice(3, false)},
        {"random draw modulo n", Value(), true, [](auto& m) { return m.testValueForKey("key", 3, 0); }, 7 % 3,
         choice(7 % 3, false)},
        {"n = 0, absent: the default", Value(), true, [](auto& m) { return m.testValueForKey("key", 0, 4); }, 4,
         choice(4, false)},
        {"n = 0, stored: the default, the store unchanged", choice(5, false), true,
         [](auto& m) { return m.testValueForKey("key", 0, 4); }, 4, choice(5, false)},
        {"n < 0: the default", Value(), true, [](auto& m) { return m.testValueForKey("key", -2, 1); }, 1,
         choice(1, false)},
        {"distribution, draw 95", Value(), true,
         [](auto& m) {
             // With thresholds {95, 100}, a uniform draw of 95 falls in the first slot and gives
             // 0.
             return m.testValueForKey("key", std::vector<int>{95, 100}, 0);
         },
         0, choice(0, false)},
    };
    random32 = 7;
    uniform = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the cache first, so the answer comes from the store this case seeds rather than
        // from the previous case.
        manager->reloadValues();
        defaults()->setObject(c.stored, "key");
        manager->setRandomizesChoices(c.randomizes);
        EXPECT_EQ(c.ask(*manager), c.expected);
        EXPECT_EQ(defaults()->objectForKey("key"), c.storedAfter);
        EXPECT_EQ(manager->cachedResults()["key"], Value(c.expected));
    }

    manager->reloadValues();
    defaults()->removeObjectForKey("key");
    uniform = 96;
    // A draw of 96 passes the first threshold of 95 and gives 1.
    EXPECT_EQ(manager->testValueForKey("key", std::vector<int>{95, 100}, 0), 1);
}

TEST_F(QZABTestManagerTest, AChoiceIsStickyAcrossReloadsAndIsNeverDrawnAgain)
{
    EXPECT_EQ(manager->testValueForKey("sticky", 2, 1), 1);
    manager->setRandomizesChoices(true);
    // A fresh draw would give 0 % 2 = 0, so an answer of 1 shows the stored choice was used.
    random32 = 0;
    EXPECT_EQ(manager->testValueForKey("sticky", 2, 0), 1);
    manager->reloadValues();
    EXPECT_EQ(manager->testValueForKey("sticky", 2, 0), 1);
    EXPECT_EQ(draws, 0);
    // The store survives the process.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults()->objectForKey("sticky"), choice(1, false));
}

TEST_F(QZABTestManagerTest, ThreadsAskingANewKeyAtOnceAgreeOnOneValue)
{
    std::atomic<std::uint32_t> next{0};
    // Each plain draw returns a new counter value, so a second draw would show up both in next and
    // in differing answers; the bounded source is not needed here.
    manager->setRandomSourceForTesting([&] { return next++; }, nullptr);
    manager->setRandomizesChoices(true);
    std::vector<int> answers(8, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { answers[t] = manager->testValueForKey("shared", 1000, 0); });
    for (auto& thread : threads) thread.join();
    for (int answer : answers) EXPECT_EQ(answer, answers[0]);
    // A count of exactly one means only one thread drew, and the others received its stored
    // choice.
    EXPECT_EQ(next.load(), 1u);
    EXPECT_EQ(defaults()->objectForKey("shared"), choice(answers[0], false));
}

}  // namespace

}  // namespace tessel
