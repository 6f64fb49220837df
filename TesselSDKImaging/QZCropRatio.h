#pragma once
// The ratio a crop keeps in whole pixels at any size it is made at: a ratio preset's, or the
// image's own (the Original preset, whose ratio the editing size only approximates).

#include "CoreGraphics/CGGeometry.h"

namespace tessel {

struct QZCropRatio {
    CGSize ratio{0, 0};       // width : height, when both are above 0
    bool imageRatio = false;  // the ratio of the image being cropped, at its own size

    bool holds() const { return imageRatio || (ratio.width > 0 && ratio.height > 0); }
};

// The whole-pixel rectangle of an image of `size` nearest the crop `nominal` (in that image's
// pixels) whose sides hold the ratio: one side rounded and the other derived from it (from
// whichever side gives the closer ratio, the longer on a tie), each at least a pixel and at most
// the image's, placed about the nominal centre inside the image. A crop spanning the image's whole
// width or height is the ratio's largest box, one side the image's whole side. Rounding each edge
// outward would add a pixel to a side whenever an edge falls between pixels: a 1:1 crop written
// 241 x 242.
CGRect QZCropRatioPixelRect(CGSize size, CGRect nominal, QZCropRatio held);

}  // namespace tessel
