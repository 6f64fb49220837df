#include "TesselSDKImaging/QZCropRatio.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

struct Sides {
    CGFloat width, height;
};

// The sides from the width (fromWidth) or the height, the other derived, both inside the image.
Sides derivedSides(CGFloat width, CGFloat height, CGFloat across, CGSize size, bool fromWidth)
{
    Sides sides{0, 0};
    if (fromWidth) {
        sides.width = std::clamp(std::round(width), CGFloat(1), size.width);
        sides.height = std::round(sides.width / across);
    } else {
        sides.height = std::clamp(std::round(height), CGFloat(1), size.height);
        sides.width = std::round(sides.height * across);
    }
    // Past the image the limiting side is the image's, the other derived again.
    if (sides.height > size.height) sides = {std::round(size.height * across), size.height};
    if (sides.width > size.width) sides = {size.width, std::round(size.width / across)};
    sides.width = std::clamp(sides.width, CGFloat(1), size.width);
    sides.height = std::clamp(sides.height, CGFloat(1), size.height);
    return sides;
}

// Whether the crop spans the image's whole width or height: the box at its largest, which the
// editing size only approximates (a 1:1 box of 682 rows over 1024 x 682 is 1198.8 columns of an
// 1800 x 1200 photo). Half a pixel short still counts, for float noise in the scaled rectangle.
bool coversASide(CGSize size, CGRect nominal)
{
    return nominal.size.width >= size.width - 0.5f || nominal.size.height >= size.height - 0.5f;
}

}  // namespace

CGRect QZCropRatioPixelRect(CGSize size, CGRect nominal, QZCropRatio held)
{
    const CGSize ratio = held.imageRatio ? size : held.ratio;
    if (!(size.width >= 1 && size.height >= 1 && ratio.width > 0 && ratio.height > 0)) return CGRectNull;
    const CGFloat across = ratio.width / ratio.height;
    Sides sides{0, 0};
    if (coversASide(size, nominal)) {
        // The ratio's largest box: the side the ratio reaches first is the image's whole side.
        sides = derivedSides(size.width, size.height, across, size, across >= size.width / size.height);
    } else {
        const bool widthIsLonger = across >= 1;
        const Sides fromLonger = derivedSides(nominal.size.width, nominal.size.height, across, size, widthIsLonger);
        const Sides fromShorter = derivedSides(nominal.size.width, nominal.size.height, across, size, !widthIsLonger);
        auto error = [across](Sides s) { return std::fabs(s.width / s.height - across); };
        sides = error(fromShorter) < error(fromLonger) ? fromShorter : fromLonger;
    }
    const CGFloat x = std::round(CGRectGetMidX(nominal) - sides.width / 2);
    const CGFloat y = std::round(CGRectGetMidY(nominal) - sides.height / 2);
    return CGRectMake(std::clamp(x, CGFloat(0), size.width - sides.width),
                      std::clamp(y, CGFloat(0), size.height - sides.height), sides.width, sides.height);
}

}  // namespace tessel
