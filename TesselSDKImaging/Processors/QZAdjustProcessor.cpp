/*
 * Implements the four-slider adjust processor: keyed setting routes a number to one of four
 * fields, the block snapshots all four for the library's combined tool, and the change test checks
 * each slider against 0.
 */
#include "TesselSDKImaging/Processors/QZAdjustProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "Foundation/NSLog.h"
#include "QopLite/QopTools.h"

namespace tessel {

void QZAdjustProcessor::setValue(const Value& value, const std::string& key)
{
    // The key chain picks a pointer to member, so one checked assignment serves all four sliders;
    // an unmatched key leaves the pointer null.
    CGFloat QZAdjustProcessor::*const field = key == "brightnessValue"   ? &QZAdjustProcessor::brightnessValue_
                                              : key == "contrastValue"   ? &QZAdjustProcessor::contrastValue_
                                              : key == "warmthValue"     ? &QZAdjustProcessor::warmthValue_
                                              : key == "saturationValue" ? &QZAdjustProcessor::saturationValue_
                                                                         : nullptr;
    if (!field) {
        NSLog("%s %@", "-[QZAdjustProcessor setValue:forKey:]", "Unknown key: " + key);
        return;
    }
    // The key is checked first, so an unknown key is logged as unknown even when its value is not
    // a number either.
    if (!value.isNumber()) {
        NSLog("%s %@", "-[QZAdjustProcessor setValue:forKey:]", "Expected a number for " + key);
        return;
    }
    this->*field = value.floatValue();
}

bool QZAdjustProcessor::changesTheImage() const
{
    return brightnessValue_ != 0 || contrastValue_ != 0 || warmthValue_ != 0 || saturationValue_ != 0;
}

QZQopBitmapBlock QZAdjustProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([brightness = brightnessValue_, contrast = contrastValue_, warmth = warmthValue_,
                           saturation = saturationValue_](QopBitmap_t* bitmap) {
        QopToolAdjustBrightnessContrastWarmthSaturation(bitmap, double(brightness), double(contrast), double(warmth),
                                                        double(saturation));
    });
}

}  // namespace tessel
