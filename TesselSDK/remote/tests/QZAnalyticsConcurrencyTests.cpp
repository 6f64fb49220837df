/*
 * Reports events from eight threads while the main thread toggles the quick-launch attribute. The
 * test checks that all 1600 events reach the test session and each carries the standard
 * attributes. It also checks that isQuickLaunch is seen only as absent or true.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDKFoundation/tests/QZTestMetricsSession.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

TEST(QZAnalyticsConcurrencyTest, EventsFromManyThreadsMeetTheQuickLaunchAttributeSafely)
{
    // The sandbox gives the standard attributes and the store a private home for this test.
    TestSandbox sandbox;
    TesselSDKRemoteRegisterClasses();  // the first report builds the attributes with the A/B summary
    auto session = NSObject::create<QZTestMetricsSession>();
    QZTestMetricsSession::registerClass(session);
    constexpr int kThreads = 8;
    constexpr int kEvents = 200;
    std::vector<std::thread> reporters;
    for (int t = 0; t < kThreads; ++t)
        reporters.emplace_back([] {
            for (int e = 0; e < kEvents; ++e) QZAnalytics::reportEvent("event", Value::dictionary({{"n", e}}));
        });
    // Alternates true and false while the reporters run, so each event may meet either state; the
    // last pass, i = 1999, sets false.
    for (int i = 0; i < 2000; ++i) QZAnalytics::setQuickLaunch(i % 2 == 0);
    for (auto& reporter : reporters) reporter.join();
    QZTestMetricsSession::unregisterClass();

    // 8 threads × 200 events = 1600, none lost under contention.
    ASSERT_EQ(session->events.size(), static_cast<std::size_t>(kThreads * kEvents));
    for (const auto& [name, attributes] : session->events) {
        EXPECT_EQ(attributes["pushNotificationEligible"], Value(0));
        EXPECT_EQ(attributes["sdkVersion"], Value("3.3.11"));
        const Value quickLaunch = attributes["isQuickLaunch"];
        // Setting false removes the key rather than storing false, so nil and true are the only
        // states an event can see.
        EXPECT_TRUE(quickLaunch.isNil() || quickLaunch == Value(true));
    }
    EXPECT_TRUE(QZAnalytics::standardAttributes()["isQuickLaunch"].isNil());  // the last set was NO
}

}  // namespace

}  // namespace tessel
