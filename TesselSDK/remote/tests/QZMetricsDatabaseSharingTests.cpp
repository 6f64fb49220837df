// Programs on one root adding analytics events at the same moment: each waits for the others'
// writes (one busy timeout, the store in WAL) and every event is kept.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "testing/FaultInjection.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

constexpr int kEventsPerProgram = 60;
constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 40;

// Run again as "writer" by the test: adds its events, plain and marked, into the parent's store.
int addEvents()
{
    tessel_testing::enterParentSandbox();
    QZMetricsDatabase store;
    for (int i = 0; i < kEventsPerProgram; ++i) {
        const std::string blob = "event " + std::to_string(i) + "\n";
        const bool added = i % 3 == 0 ? store.addFlowEventWithBlobString(blob) : store.addEventWithBlobString(blob);
        if (!added) return 1;
    }
    return 0;
}

TEST(QZMetricsDatabaseSharing, EventsAddedByProgramsAtOnceAreAllKept)
{
    if (tessel_testing::faultInjectionRole() == "writer") {
        const int status = addEvents();
        EXPECT_EQ(status, 0) << "an event was refused";
        return;
    }
    TestSandbox sandbox;
    int expected = 0;
    {
        QZMetricsDatabase store;
        ASSERT_EQ(store.eventCount(), 0);
    }
    for (const int programs : {2, 8}) {
        SCOPED_TRACE(std::to_string(programs) + " programs");
        std::vector<int> statuses(std::size_t(programs), -1);
        std::vector<std::thread> runs;
        for (int i = 0; i < programs; ++i)
            runs.emplace_back([&statuses, i] {
                statuses[std::size_t(i)] = tessel_testing::runCaseWithFileSizeLimit(
                    kNoLimit, "QZMetricsDatabaseSharing.EventsAddedByProgramsAtOnceAreAllKept", "writer");
            });
        for (std::thread& run : runs) run.join();
        for (const int status : statuses) EXPECT_EQ(status, 0);
        expected += programs * kEventsPerProgram;
        QZMetricsDatabase store;
        EXPECT_EQ(store.eventCount(), expected);
    }
}

}  // namespace

}  // namespace tessel
