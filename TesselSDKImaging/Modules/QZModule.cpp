/*
 * Builds a module's processor list on demand: the virtual hook fills an empty list, then each
 * non-null entry receives the module's current scale factor.
 */
#include "TesselSDKImaging/Modules/QZModule.h"

namespace tessel {

QZProcessorList QZModule::processors()
{
    QZProcessorList processors;
    createProcessors(processors);
    for (const std::shared_ptr<QZProcessor>& processor : processors)
        if (processor) processor->setScaleFactor(scaleFactor_);
    return processors;
}

void QZModule::createProcessors(QZProcessorList&) {}

void QZModule::preprocess(const std::shared_ptr<QZImageServer>&) {}

}  // namespace tessel
