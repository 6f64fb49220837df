#pragma once
// Holding an export at a named step so that a test can kill it there: for the scope of the object,
// every program the test starts (the exporter, the window) has the test-only pause library
// (tests/export-pause) preloaded and told the step, and says "paused at <step>" on stderr once it
// stands there. Only in test binaries built with TESSEL_CUSTOMIZER_EXPORT_PAUSE_LIBRARY.

#include <string>

#include "support/QZTestFolders.h"

namespace customizer::testing {

class QZExportPauseEnvironment {
public:
    // "images-written", "bundle-staged" or "bundle-swapped".
    explicit QZExportPauseEnvironment(const std::string& step);

private:
    QZScopedEnvironment libraryPath_;
    QZScopedEnvironment preload_;
    QZScopedEnvironment sanitizer_;
    QZScopedEnvironment step_;
};

}  // namespace customizer::testing
