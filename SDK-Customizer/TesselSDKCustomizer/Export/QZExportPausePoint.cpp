/*
 * Blocks forever at the step named by the environment variable after announcing it on stderr, so
 * only a signal that ends the process stops it.
 */
#include "Export/QZExportPausePoint.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace customizer {

void QZExportPausePoint(const char* step)
{
    const char* wanted = std::getenv("TESSEL_CUSTOMIZER_EXPORT_PAUSE");
    if (!wanted || std::strcmp(wanted, step) != 0) return;
    std::fprintf(stderr, "paused at %s\n", step);
    std::fflush(stderr);
    for (;;) ::pause();
}

}  // namespace customizer
