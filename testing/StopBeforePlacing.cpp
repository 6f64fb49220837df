#include "testing/StopBeforePlacing.h"

#include <cstdlib>
#include <string>

namespace tessel {

extern const char* const kTesselStopBeforePlacingLibrary;

namespace tessel_testing {

std::vector<std::pair<std::string, std::string>> stopBeforePlacingEnvironment()
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options = sanitizer ? std::string(sanitizer) + ":" : std::string();
    // ld.so splits LD_PRELOAD at spaces, and the checkout's path may hold one: the library is
    // preloaded by its file name and found in its folder through LD_LIBRARY_PATH, which splits at
    // colons only.
    const std::string library = kTesselStopBeforePlacingLibrary;
    const std::size_t slash = library.rfind('/');
    std::string folders = library.substr(0, slash);
    if (const char* paths = std::getenv("LD_LIBRARY_PATH"); paths && *paths) {
        folders += ':';  // appended: GCC 12 takes ":" + ... for an overlapping copy
        folders += paths;
    }
    return {{"LD_LIBRARY_PATH", folders},
            {"LD_PRELOAD", library.substr(slash + 1)},
            {"ASAN_OPTIONS", options + "verify_asan_link_order=0"}};
}

}  // namespace tessel_testing

}  // namespace tessel
