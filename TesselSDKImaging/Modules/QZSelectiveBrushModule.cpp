/*
 * Turns the stored strokes into brush processors made by the factory, one per stroke for CPU
 * replays and one holding them all otherwise.
 */
#include "TesselSDKImaging/Modules/QZSelectiveBrushModule.h"

#include "Foundation/NSLog.h"

namespace tessel {

void QZSelectiveBrushModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    const auto add = [&](QZBrushStrokeList strokes) {
        std::shared_ptr<QZSelectiveBrushProcessor> processor = processorClass_ ? processorClass_() : nullptr;
        if (!processor) {
            NSLog("%s %@", "-[QZSelectiveBrushModule createProcessors:]", "Expected non-nil processor.");
            return;
        }
        processor->setBrushStrokes(std::move(strokes));
        processors.push_back(std::move(processor));
    };
    // Example: three strokes give three one-stroke processors on the CPU and one three-stroke
    // processor otherwise; no strokes give none on the CPU but one empty processor otherwise.
    if (willRunOnCPU()) {
        for (const auto& stroke : brushStrokes_) add({stroke});
    } else {
        add(brushStrokes_);
    }
}

}  // namespace tessel
