/*
 * Creates reference-counted colour spaces that carry only a model, and reports how many colour
 * components each model has.
 */
#include "CoreGraphics/CGColorSpace.h"

#include "CGInternal.h"

namespace tessel {

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace(kCGColorSpaceModelRGB); }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return new CGColorSpace(kCGColorSpaceModelMonochrome); }
// The base space is not kept, so every pattern space has the same plain pattern model.
CGColorSpaceRef CGColorSpaceCreatePattern(CGColorSpaceRef) { return new CGColorSpace(kCGColorSpaceModelPattern); }

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    if (space) space->retain();
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space) space->release();
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space)
{
    if (!space) return 0;
    // Alpha is not counted here. Pattern and unknown models give 0, which CGColorCreate rejects.
    switch (space->model) {
    case kCGColorSpaceModelMonochrome: return 1;
    case kCGColorSpaceModelRGB: return 3;
    default: return 0;
    }
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) { return space ? space->model : kCGColorSpaceModelUnknown; }

}  // namespace tessel
