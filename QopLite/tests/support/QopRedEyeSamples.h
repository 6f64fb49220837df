// QopRedEyeSamples.h: colours the red-eye brush meets under a stroke across the eyes (flash pupils
// and the skin around them, common portrait skin, a scale of skin tones from light to dark, lips,
// clothes), each with the red the kernel gives it (green, blue and alpha stay), and a sheet that
// draws them where they belong: pupil colours inside a small red pupil in an iris, everything else
// as a wide area. Shared by the CPU table and the GPU agreement fixture.
#pragma once

#include "QopTestBitmap.h"

#include "QopLite/QopTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qop_test {

struct RedEyeSample {
    const char* what;
    QopColor_t in;
    uint8_t red;
};

// Red to pink and saturated, inside a pupil: each loses (nearly) all its redness.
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

// Inside a pupil, at the edges of what counts as its red: each loses part of its redness.
inline constexpr RedEyeSample kPupilEdgeSamples[] = {
    {"between red and orange: partly", {200, 95, 80, 255}, 120},
    {"between pale and pink: partly", {160, 110, 118, 255}, 139},
    {"between pink and magenta: partly", {200, 80, 150, 255}, 178},
};

// Neither pupil nor skin, each a wide area: red lips and clothes keep their red like the rest.
inline constexpr RedEyeSample kOtherSamples[] = {
    {"red lip", {180, 60, 75, 255}, 180},
    {"red shirt", {190, 20, 30, 255}, 190},
    {"pure red", {255, 0, 0, 255}, 255},
    {"orange", {230, 80, 20, 255}, 230},
    {"magenta", {150, 60, 150, 255}, 150},
    {"brown iris", {112, 84, 56, 255}, 112},
    {"yellow", {255, 255, 0, 7}, 255},
    {"black", {0, 0, 0, 255}, 0},
    {"white", {255, 255, 255, 255}, 255},
};

// Where a sample lies on the sheet: inside a pupil, or as a wide area.
enum class SamplePlace { Pupil, WideArea };

struct PlacedSample {
    const RedEyeSample* sample;
    SamplePlace place;
    size_t x, y, width, height;
};

using SampleTables = std::span<const std::span<const RedEyeSample>>;

// Samples in pupils (cells of 24 x 24 on grey: a brown iris of radius 11, a deep-red pupil of
// radius 7 and the sample as the pupil's middle 4 x 4) in the top rows, then samples as wide areas
// (160 x 40, wider than any pupil, like lips; parted by grey).
struct SampleSheet {
    TestBitmap image;
    std::vector<PlacedSample> placed;
};

inline SampleSheet drawSampleSheet(SampleTables inPupils, SampleTables asWideAreas)
{
    constexpr size_t kWidth = 640, kCell = 24, kAreaWidth = 160, kAreaHeight = 40, kGap = 8;
    const auto flatten = [](SampleTables tables) {
        std::vector<const RedEyeSample*> samples;
        for (std::span<const RedEyeSample> table : tables)
            for (const RedEyeSample& sample : table) samples.push_back(&sample);
        return samples;
    };
    const std::vector<const RedEyeSample*> pupils = flatten(inPupils), areas = flatten(asWideAreas);
    const size_t cellsPerRow = kWidth / kCell, areasPerRow = kWidth / (kAreaWidth + kGap);
    const size_t cellRows = (pupils.size() + cellsPerRow - 1) / cellsPerRow;
    const size_t areaRows = (areas.size() + areasPerRow - 1) / areasPerRow;
    SampleSheet sheet{TestBitmap(kWidth, cellRows * kCell + kGap + areaRows * (kAreaHeight + kGap)), {}};
    sheet.image.fill(QopColor_t{128, 128, 128, 255});
    for (size_t i = 0; i < pupils.size(); ++i) {
        const size_t left = i % cellsPerRow * kCell, top = i / cellsPerRow * kCell;
        for (size_t y = 0; y < kCell; ++y)
            for (size_t x = 0; x < kCell; ++x) {
                const double dx = double(x) - 11.5, dy = double(y) - 11.5, d2 = dx * dx + dy * dy;
                if (d2 <= 49.0)
                    sheet.image.at(left + x, top + y) = QopColor_t{200, 25, 30, 255};
                else if (d2 <= 121.0)
                    sheet.image.at(left + x, top + y) = QopColor_t{112, 84, 56, 255};
            }
        for (size_t y = 10; y < 14; ++y)
            for (size_t x = 10; x < 14; ++x) sheet.image.at(left + x, top + y) = pupils[i]->in;
        sheet.placed.push_back({pupils[i], SamplePlace::Pupil, left + 10, top + 10, 4, 4});
    }
    const size_t areasTop = cellRows * kCell + kGap;
    for (size_t i = 0; i < areas.size(); ++i) {
        const size_t left = i % areasPerRow * (kAreaWidth + kGap),
                     top = areasTop + i / areasPerRow * (kAreaHeight + kGap);
        for (size_t y = 0; y < kAreaHeight; ++y)
            for (size_t x = 0; x < kAreaWidth; ++x) sheet.image.at(left + x, top + y) = areas[i]->in;
        sheet.placed.push_back({areas[i], SamplePlace::WideArea, left, top, kAreaWidth, kAreaHeight});
    }
    return sheet;
}

}  // namespace qop_test
