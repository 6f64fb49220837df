#include "testing/StopBeforePlacing.h"

#include <cstdlib>

namespace tessel {

extern const char* const kTesselStopBeforePlacingLibrary;

namespace tessel_testing {

std::vector<std::pair<std::string, std::string>> stopBeforePlacingEnvironment()
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options = sanitizer ? std::string(sanitizer) + ":" : std::string();
    return {{"LD_PRELOAD", kTesselStopBeforePlacingLibrary}, {"ASAN_OPTIONS", options + "verify_asan_link_order=0"}};
}

}  // namespace tessel_testing

}  // namespace tessel
