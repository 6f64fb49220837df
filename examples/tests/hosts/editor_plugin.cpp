// The editor inside a shared object, as a plugin or a language binding carries it. tessel_plugin_edit
// ends its SDK work before it returns (the editor idle, then stopped), so that the loader can
// unload it. tessel_plugin_open leaves the editor open, as an application quitting with a photo
// open does: the plugin's statics hold the editor, its window and delegate, with Done pressed and
// the full-size replay under way.
#include "HostEdit.h"

#include "TesselSDK/TesselSDK.h"

#include <cstdio>

namespace {

EditObjects held;

}  // namespace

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

extern "C" __attribute__((visibility("default"))) int tessel_plugin_open(const char* photo)
{
    return editUntil("after-done", photo, "", false, false, [](const EditObjects& made) { held = made; });
}
