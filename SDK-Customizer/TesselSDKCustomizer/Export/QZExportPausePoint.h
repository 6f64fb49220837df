#pragma once
// Lets a test stop an export at a named step and kill it there: when
// TESSEL_CUSTOMIZER_EXPORT_PAUSE names the step, the export writes "paused at <step>" to stderr
// and waits until a signal ends the process. Without the variable it does nothing.

namespace customizer {

void QZExportPausePoint(const char* step);

}  // namespace customizer
