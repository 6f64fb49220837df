// QopRedEyeSamples.h: colours the red-eye brush meets under a stroke across the eyes (flash pupils
// and the skin around them, common portrait skin, a scale of skin tones from light to dark, lips,
// clothes), each with the red the kernel gives it (green, blue and alpha stay). Shared by the CPU
// table and the GPU agreement fixture.
#pragma once

#include "QopLite/QopTypes.h"

#include <cstdint>

namespace qop_test {

struct RedEyeSample {
    const char* what;
    QopColor_t in;
    uint8_t red;
};

// Red to pink and saturated: each loses (nearly) all its redness.
inline constexpr RedEyeSample kFlashPupilSamples[] = {
    {"pupil highlight", {246, 142, 167, 255}, 155}, {"pupil highlight, less blue", {218, 113, 118, 255}, 116},
    {"pupil body", {191, 87, 112, 255}, 100},       {"pupil body", {165, 65, 93, 255}, 79},
    {"pupil body", {131, 69, 84, 255}, 77},         {"pupil body", {143, 86, 92, 255}, 89},
    {"pupil ring", {159, 67, 70, 255}, 69},         {"pupil ring, pale", {144, 90, 103, 255}, 97},
    {"deep red pupil", {200, 25, 30, 255}, 28},     {"deep red pupil", {206, 3, 7, 255}, 5},
    {"deep red pupil", {172, 26, 27, 255}, 27},     {"pink halo at the rim", {225, 125, 115, 255}, 121},
    {"pupil in shadow", {60, 28, 32, 128}, 30},     {"red pupil", {200, 40, 30, 255}, 35},
};

// Orange from 12 degrees of hue on, or pink but pale: every one keeps its red.
inline constexpr RedEyeSample kSkinSamples[] = {
    // Common portrait skin, light to very dark.
    {"very light skin", {246, 237, 228, 255}, 246},
    {"light skin", {224, 172, 105, 255}, 224},
    {"beige skin", {214, 168, 140, 255}, 214},
    {"medium skin", {201, 141, 123, 255}, 201},
    {"medium skin", {198, 134, 66, 255}, 198},
    {"medium-dark skin", {173, 100, 82, 255}, 173},
    {"medium-dark skin", {165, 105, 79, 255}, 165},
    {"dark skin, red above green and blue together", {141, 85, 36, 255}, 141},
    {"dark skin", {130, 92, 67, 255}, 130},
    {"dark skin", {125, 75, 58, 255}, 125},
    {"reddish-brown skin", {104, 70, 60, 255}, 104},
    {"reddish-brown skin", {100, 60, 50, 255}, 100},
    {"dark skin", {96, 65, 52, 255}, 96},
    {"very dark skin", {58, 49, 42, 255}, 58},
    // Light skin lit pink by the flash around the eye.
    {"flash-lit skin", {235, 188, 194, 255}, 235},
    {"flash-lit skin", {217, 175, 179, 255}, 217},
    {"flash-lit skin", {213, 169, 175, 255}, 213},
    {"flash-lit skin", {211, 166, 173, 255}, 211},
    {"flash-lit skin", {212, 175, 181, 255}, 212},
    // A scale of thirteen tones, lightest to darkest.
    {"tone 1", {255, 236, 222, 255}, 255},
    {"tone 2", {247, 219, 196, 255}, 247},
    {"tone 3", {241, 194, 167, 255}, 241},
    {"tone 4", {229, 184, 143, 255}, 229},
    {"tone 5", {219, 160, 128, 255}, 219},
    {"tone 6", {198, 145, 110, 255}, 198},
    {"tone 7", {177, 120, 87, 255}, 177},
    {"tone 8", {150, 100, 72, 255}, 150},
    {"tone 9", {128, 84, 62, 255}, 128},
    {"tone 10", {105, 68, 52, 255}, 105},
    {"tone 11", {84, 54, 44, 255}, 84},
    {"tone 12", {60, 40, 34, 255}, 60},
    {"tone 13", {45, 32, 28, 255}, 45},
};

// Neither pupil nor skin: red lips and clothes may darken, the rest keeps its red.
inline constexpr RedEyeSample kOtherSamples[] = {
    {"red lip", {180, 60, 75, 255}, 68},
    {"red shirt", {190, 20, 30, 255}, 25},
    {"pure red", {255, 0, 0, 255}, 0},
    {"between red and orange: partly", {200, 95, 80, 255}, 120},
    {"between pale and pink: partly", {160, 110, 118, 255}, 139},
    {"between pink and magenta: partly", {200, 80, 150, 255}, 178},
    {"orange", {230, 80, 20, 255}, 230},
    {"magenta", {150, 60, 150, 255}, 150},
    {"brown iris", {112, 84, 56, 255}, 112},
    {"yellow", {255, 255, 0, 7}, 255},
    {"black", {0, 0, 0, 255}, 0},
    {"white", {255, 255, 255, 255}, 255},
};

}  // namespace qop_test
