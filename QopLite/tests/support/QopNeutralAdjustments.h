// Every adjustment tool at its neutral value, for the suites that hold each to giving its input
// back byte for byte (CPU and GPU).
#pragma once

#include "QopLite/QopTools.h"

#include <vector>

namespace qop_test {

struct NeutralAdjustment {
    const char* name;
    void (*run)(QopBitmap_t* bitmap);
};

inline const std::vector<NeutralAdjustment>& neutralAdjustments()
{
    static const std::vector<NeutralAdjustment> table = {
        {"brightness 0", [](QopBitmap_t* b) { QopToolBrightness(b, 0); }},
        {"contrast 0", [](QopBitmap_t* b) { QopToolContrast(b, 0); }},
        {"saturation 0", [](QopBitmap_t* b) { QopToolSaturation(b, 0); }},
        {"warmth 0", [](QopBitmap_t* b) { QopToolWarmth(b, 0); }},
        {"sharpness 0", [](QopBitmap_t* b) { QopToolSharpness(b, 0); }},
        {"combined 0 0 0 0", [](QopBitmap_t* b) { QopToolAdjustBrightnessContrastWarmthSaturation(b, 0, 0, 0, 0); }},
        {"combined -0 -0 -0 -0",
         [](QopBitmap_t* b) { QopToolAdjustBrightnessContrastWarmthSaturation(b, -0.0, -0.0, -0.0, -0.0); }},
    };
    return table;
}

}  // namespace qop_test
