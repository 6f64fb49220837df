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

}  // namespace

QZExportPauseEnvironment::QZExportPauseEnvironment(const std::string& step)
    : preload_("LD_PRELOAD", std::string(TESSEL_CUSTOMIZER_EXPORT_PAUSE_LIBRARY)),
      sanitizer_("ASAN_OPTIONS", sanitizerOptions()), step_("QZ_TEST_EXPORT_PAUSE_STEP", step)
{
}

}  // namespace customizer::testing
