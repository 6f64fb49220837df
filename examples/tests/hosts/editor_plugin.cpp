// The editor inside a shared object, as a plugin or a language binding carries it: before the call
// returns its SDK work ends (the editor idle, then stopped), so that the loader can unload it.
#include "HostEdit.h"

#include "TesselSDK/TesselSDK.h"

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int tessel_plugin_edit(const char* photo, const char* output)
{
    const int status = editUntil("after-done", photo, output, false);
    tessel::QZPhotoEditorController::waitUntilIdle();
    if (!tessel::QZShutdown::stop()) {
        std::fputs("tessel_plugin_edit: the SDK's work did not end\n", stderr);
        return status == 0 ? 1 : status;
    }
    return status;
}
