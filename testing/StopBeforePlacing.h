#pragma once
// Stopping a writer once its photo (.png, .jpg, .jpeg) is whole, before it takes its name, so that a test kills it at
// that very point (stop-before-placing/StopBeforePlacing.cpp): a program started with
// stopBeforePlacingEnvironment() stops itself (SIGSTOP) there; a test binary linking the object
// library TesselStopBeforePlacing stops there once stopBeforePlacingFiles(true) is called (in a
// forked child, say).

#include <string>
#include <utility>
#include <vector>

namespace tessel {

namespace tessel_testing {

// LD_PRELOAD naming the stopping library (and, under AddressSanitizer, leave for it to come first).
std::vector<std::pair<std::string, std::string>> stopBeforePlacingEnvironment();

// Only in a binary linking TesselStopBeforePlacing.
void stopBeforePlacingFiles(bool stop);

}  // namespace tessel_testing

}  // namespace tessel
