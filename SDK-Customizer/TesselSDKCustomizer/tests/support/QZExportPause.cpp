#include "support/QZExportPause.h"

#include <cstdlib>

namespace customizer::testing {
namespace {

// A preloaded library comes before the sanitizer's runtime, which it would otherwise refuse.
std::string sanitizerOptions()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return (options ? std::string(options) + ":" : std::string()) + "verify_asan_link_order=0";
}

// ld.so splits LD_PRELOAD at spaces, and the checkout's path may hold one: the library is preloaded
// by its file name and found in its folder through LD_LIBRARY_PATH, which splits at colons only.
const std::string kLibrary = TESSEL_CUSTOMIZER_EXPORT_PAUSE_LIBRARY;

std::string libraryPath()
{
    std::string folders = kLibrary.substr(0, kLibrary.rfind('/'));
    if (const char* paths = std::getenv("LD_LIBRARY_PATH"); paths && *paths) {
        folders += ':';  // appended: GCC 12 takes ":" + ... for an overlapping copy
        folders += paths;
    }
    return folders;
}

}  // namespace

QZExportPauseEnvironment::QZExportPauseEnvironment(const std::string& step)
    : libraryPath_("LD_LIBRARY_PATH", libraryPath()),
      preload_("LD_PRELOAD", kLibrary.substr(kLibrary.rfind('/') + 1)),
      sanitizer_("ASAN_OPTIONS", sanitizerOptions()), step_("QZ_TEST_EXPORT_PAUSE_STEP", step)
{
}

}  // namespace customizer::testing
