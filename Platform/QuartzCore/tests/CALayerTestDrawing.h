#pragma once
// What the layer tests share: colours made and set, and a tree drawn whole as a snapshot draws it.

#include "QuartzCore/CALayer.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tessel {

inline CGColorRef rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat c[4] = {r, g, b, a};
    CGColorRef color = CGColorCreate(space, c);
    CGColorSpaceRelease(space);
    return color;
}

inline void setColor(CALayer& layer, CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1)
{
    CGColorRef color = rgb(r, g, b, a);
    layer.setBackgroundColor(color);
    CGColorRelease(color);
}

// The tree drawn whole into a fresh image context, as a window's snapshot draws it.
inline std::vector<std::uint8_t> renderedWhole(CALayer& root, CGFloat scale)
{
    const CGRect b = root.bounds();
    const auto w = size_t(std::ceil(b.size.width * scale)), h = size_t(std::ceil(b.size.height * scale));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, 0, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    CGContextTranslateCTM(c, 0, CGFloat(h));
    CGContextScaleCTM(c, scale, -scale);
    CGContextSetShadowBaseSpace(c, scale, true);
    CGContextTranslateCTM(c, -b.origin.x, -b.origin.y);
    root.renderInContext(c);
    const auto* bytes = static_cast<const std::uint8_t*>(CGBitmapContextGetData(c));
    std::vector<std::uint8_t> pixels(bytes, bytes + CGBitmapContextGetBytesPerRow(c) * h);
    CGContextRelease(c);
    return pixels;
}

}  // namespace tessel
