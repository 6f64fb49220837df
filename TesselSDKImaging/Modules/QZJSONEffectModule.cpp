/*
 * Turns the stored recipe into the module's single effect processor, reading the seed and border
 * setting at build time, so later changes take effect only on the next build.
 */
#include "TesselSDKImaging/Modules/QZJSONEffectModule.h"

#include "TesselSDKImaging/Processors/QZQopJSONEffectProcessor.h"

namespace tessel {

void QZJSONEffectModule::createProcessors(QZProcessorList& processors)
{
    QopEffectParams_t params{};
    params.seed = parameterSeed();
    params.intensity = 1.0;
    params.border = bordersEnabled();
    params.scale = 1.0;
    processors.push_back(QZQopJSONEffectProcessor::make(jsonString_, params));
}

}  // namespace tessel
