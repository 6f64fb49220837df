// The editor inside a shared object, as a plugin or a language binding carries it.
#include "HostEdit.h"

extern "C" __attribute__((visibility("default"))) int tessel_plugin_edit(const char* photo, const char* output)
{
    return editUntil("after-done", photo, output, false);
}
