/*
 * Two helpers for the brush tools. The first runs one stroke through the live processor at the GL
 * image's size, marks the screen not ready, queues a present after the run and then posts the
 * callback to the main queue. With no server it posts the callback straight away, so the caller's
 * completion runs in every case. The second builds a module that makes a fresh full-size processor
 * from the factory each time it is replayed.
 */
#include "TesselSDK/tools/brush/QZBrushPreviewRender.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"

#include "Dispatch/Dispatch.h"

namespace tessel {

void QZBrushPreviewRender(QZToolViewController& screen, QZSelectiveBrushProcessor& processor,
                          const std::shared_ptr<QZBrushStroke>& stroke, std::function<void()> rendered)
{
    screen.setShouldWaitForGLCommit(false);
    const std::shared_ptr<QZOpenGLInstance> gl = screen.glInstance();
    // A null stroke becomes an empty list rather than a list holding null.
    processor.setBrushStrokes(stroke ? QZBrushStrokeList{stroke} : QZBrushStrokeList{});
    processor.setIsHires(false);
    processor.setGlInstance(gl);
    // With no GL instance the mask size is zero.
    processor.setMaskSize(gl ? gl->currentImageSize() : CGSizeZero);
    screen.setReadyToApply(false);
    screen.setRenderStartDate();

    const std::shared_ptr<QZImageServer>& server = screen.highResolutionServer();
    if (!server) {
        // Nothing to render on: the screen is ready again all the same.
        dispatch_async(dispatch_get_main_queue(), std::move(rendered));
        return;
    }
    server->runProcessor(processor.self<QZProcessor>());
    std::weak_ptr<QZOpenGLInstance> weakGL = gl;
    server->runBlock([weakGL, rendered = std::move(rendered)] {
        if (auto instance = weakGL.lock()) instance->presentRenderbufferFromGLQueue();
        dispatch_async(dispatch_get_main_queue(), rendered);
    });
}

std::shared_ptr<QZModule>
QZBrushReplayModule(std::function<std::shared_ptr<QZSelectiveBrushProcessor>()> processorClass,
                    QZBrushStrokeList strokes, CGSize maskSize)
{
    return QZBlockModule::moduleWithBlock(
        [processorClass = std::move(processorClass), strokes = std::move(strokes), maskSize](QZProcessorList& list) {
            // A missing factory, or one that returns null, adds nothing, and the replay goes on
            // without this tool's effect.
            std::shared_ptr<QZSelectiveBrushProcessor> processor = processorClass ? processorClass() : nullptr;
            if (!processor) return;
            processor->setBrushStrokes(strokes);
            processor->setIsHires(true);
            processor->setMaskSize(maskSize);
            list.push_back(std::move(processor));
        });
}

}  // namespace tessel
