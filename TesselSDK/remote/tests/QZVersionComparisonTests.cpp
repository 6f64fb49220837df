/*
 * Checks QZCompareVersions on pairs in both orders. Only the sign of each result is compared, and
 * the swapped call must give the opposite sign.
 */
#include <gtest/gtest.h>

#include <string>

#include "TesselSDK/remote/store/QZVersionComparison.h"

namespace tessel {

namespace {

TEST(QZVersionComparisonTest, OrdersVersionsByNumericRunsAndFoldedLetters)
{
    struct Case {
        std::string stored;
        std::string offered;
        int order;  // sign of the comparison
    };
    // A run of 40 digits is longer than a 64-bit integer can hold.
    const std::string forty(40, '9');
    // Digit runs compare as numbers ("1.9" < "1.10", "01.2" = "1.2"), and letters compare without
    // case. An empty version is below "1.0", and an extra component makes a version greater.
    const Case cases[] = {
        {"", "1.0", -1},
        {"1.2", "1.10", -1},
        {"1.2", "1.2", 0},
        {"1.9", "1.10", -1},
        {"2.0", "2.0", 0},
        {"1.0a", "1.0A", 0},
        {"01.2", "1.2", 0},
        {"1.0", "1.0.0", -1},
        {"1.0b", "1.0a", 1},
        {"1." + forty, "1." + forty + "0", -1},  // a 40-digit run against a 41-digit one, no overflow
        {"1." + forty, "1." + forty, 0},
        {"1.0-beta", "1.0.beta", -1},  // other characters by code: '-' < '.'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + " vs " + c.offered);
        const int forward = QZCompareVersions(c.stored, c.offered);
        const int backward = QZCompareVersions(c.offered, c.stored);
        // (x > 0) - (x < 0) maps any result to -1, 0 or 1.
        EXPECT_EQ((forward > 0) - (forward < 0), c.order);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.order);
    }
}

}  // namespace

}  // namespace tessel
