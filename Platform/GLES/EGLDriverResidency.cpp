/*
 * Walks every loaded module and reopens each whose path names a GL driver or dispatch library with
 * RTLD_NODELETE, so that it stays loaded for the rest of the process.
 */
#include "GLES/EGLDriverResidency.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace tessel {

void EGLKeepDriversResident()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "/libEGL") || std::strstr(name, "/libGLdispatch") ||
                         std::strstr(name, "/libGLESv2")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace tessel
