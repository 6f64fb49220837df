/*
 * Blends a drawing over the preview and then presents it, both on the image server's queue. The
 * block that presents the renderbuffer and returns to the main thread is queued after the blend
 * processor, so the present comes after the blend.
 */
#include "TesselSDK/tools/QZDrawingBlend.h"

#include "GLES/EAGLContext.h"
#include "TesselSDKImaging/Processors/QZImageBlendProcessor.h"
#include "TesselSDKImaging/QZImageServer.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"

namespace tessel {

void QZBlendDrawingAndPresent(const std::shared_ptr<QZImageServer>& server, const std::uint8_t* bytes, CGSize size,
                              std::weak_ptr<QZOpenGLInstance> gl, std::function<void()> presented)
{
    if (bytes) {
        auto blend = QZImageBlendProcessor::make();
        blend->setImageData(bytes);
        blend->setImageSize(size);
        server->runProcessor(blend);
    }
    // The GL instance is held weakly: if it is gone when the block runs, the present is skipped
    // but `presented` still runs.
    server->runBlock([gl = std::move(gl), presented = std::move(presented)] {
        if (auto instance = gl.lock()) instance->presentRenderbufferFromGLQueue();
        EAGLContext::dispatchSyncToMainHandingOverCurrentContext(presented);
    });
}

}  // namespace tessel
