#pragma once
// Faults provoked for real. A full disk: the part of a test that meets it runs in a fresh process
// started through tessel_file_size_limit, which limits the size of the files it may write
// (RLIMIT_FSIZE, SIGXFSZ ignored, so writes past the limit fail with EFBIG) and runs the program
// given. Mostly that program is the test program itself on the one case, told its role through
// the environment: it enters the parent's sandbox and answers by its exit status and the files it
// leaves. Nothing runs in a forked copy of a process whose threads may hold locks.

#include "testing/ProgramSpawn.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

namespace tessel_testing {

// Runs the program with its files limited to `bytes` and waits for it; answers its exit status
// (128 + the signal's number when a signal ended it, -1 when it could not be started).
int runWithFileSizeLimit(std::uint64_t bytes, const ProgramSpawn& program);

// Runs this test program again on the one case `testName` (as --gtest_filter names it), its files
// limited to `bytes`, with `role`, this process's sandbox root and main bundle and `environment`
// in its environment. Its output goes to a temporary file, copied to stderr when it fails.
// Answers its exit status.
int runCaseWithFileSizeLimit(std::uint64_t bytes, const std::string& testName, const std::string& role,
                             const std::vector<std::pair<std::string, std::string>>& environment = {});

// In a case run so: its role; empty in the test itself.
std::string faultInjectionRole();
// In a case run so: a value its parent put in the environment ("" when there is none).
std::string faultInjectionValue(const char* name);
// In a case run so: the parent's sandbox root and main bundle become this process's, its defaults
// read afresh from the parent's files. A sandbox the case made stays its own to remove.
void enterParentSandbox();

}  // namespace tessel_testing

}  // namespace tessel
