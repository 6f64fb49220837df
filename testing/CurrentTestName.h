#pragma once
// The GoogleTest case running now, as --gtest_filter names it: for a case that runs part of
// itself again in a fresh process (FaultInjection.h). Header only, for test programs.

#include <gtest/gtest.h>

#include <string>

namespace tessel {

namespace tessel_testing {

inline std::string currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace tessel_testing

}  // namespace tessel
