// Images drawn from a copy scaled to their device size and kept with them
// (CGContextDrawImageFromScaledCopy), as the layers' compositor draws them every frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CGTestCanvas.h"

namespace tessel {

namespace {

struct Drawing {
    const char* name;
    CGRect rect;
    bool upsideDown;  // a UIKit-style space, y down from the top left
    CGFloat alpha;
    bool shadowed;
    int levels;  // how far the copy's pixels may lie from the direct drawing's
};

using Draw = void (*)(CGContextRef, CGRect, CGImageRef);

std::vector<uint8_t> drawn(const Drawing& d, CGImageRef image, Draw draw)
{
    CGTestCanvas canvas(240, 180);
    CGContextRef c = canvas.context;
    CGContextSetRGBFillColor(c, 0.2f, 0.5f, 0.7f, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 240, 180));
    if (d.upsideDown) {
        CGContextTranslateCTM(c, 0, 180);
        CGContextScaleCTM(c, 1, -1);
    }
    CGContextSetAlpha(c, d.alpha);
    if (d.shadowed) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        const CGFloat black[] = {0, 0, 0, 0.8f};
        CGColorRef shadow = CGColorCreate(space, black);
        CGContextSetShadowWithColor(c, CGSizeMake(4, -4), 6, shadow);
        CGColorRelease(shadow);
        CGColorSpaceRelease(space);
    }
    draw(c, d.rect, image);
    return canvas.bytes;
}

int mostLevelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(CGImageScaledCopy, AShrunkImageDrawnFromItsKeptCopyIsTheImageDrawnAndTheSameEachTime)
{
    // Shrunk upright: through the copy (at once onto whole pixels, once drawn again between them),
    // whose sampling may round a few levels apart where the scale is uneven. Anything else is drawn
    // directly.
    const Drawing drawings[] = {
        {"halved, y down as in a window", CGRectMake(10, 20, 200, 150), true, 1, false, 0},
        {"halved in the y-up space", CGRectMake(10, 20, 200, 150), false, 1, false, 0},
        {"shrunk unevenly", CGRectMake(3, 5, 125, 94), true, 1, false, 4},
        {"shrunk one way only", CGRectMake(0, 7, 400, 150), true, 1, false, 4},
        {"half transparent", CGRectMake(3, 5, 125, 94), true, 0.5f, false, 4},
        {"casting a shadow", CGRectMake(3, 5, 125, 94), true, 1, true, 4},
        {"on fractional edges", CGRectMake(3.5f, 5, 125.25f, 94), true, 1, false, 0},
        {"between pixels in the y-up space", CGRectMake(3.25f, 5.5f, 125.5f, 94.75f), false, 1, false, 4},
        {"between pixels, half transparent", CGRectMake(3.25f, 5.5f, 125.5f, 94.75f), true, 0.5f, false, 0},
        {"between pixels, casting a shadow", CGRectMake(3.25f, 5.5f, 125.5f, 94.75f), true, 1, true, 0},
        {"enlarged", CGRectMake(0, 0, 240, 180), true, 1, false, 0},
    };
    const size_t width = 400, height = 300;
    const std::vector<uint8_t> pixels = CGTestNoise(width, height, 11, 5);
    // One image through every drawing, twice over: each finds its own copy or makes it again.
    CGImageRef image = CGImageCreateWithRGBABytes(width, height, width * 4, pixels.data());
    for (int round = 0; round < 2; ++round)
        for (const Drawing& d : drawings) {
            SCOPED_TRACE(std::string(d.name) + (round ? ", again" : ""));
            CGImageRef fresh = CGImageCreateWithRGBABytes(width, height, width * 4, pixels.data());
            const std::vector<uint8_t> direct = drawn(d, fresh, CGContextDrawImage);
            const std::vector<uint8_t> copied = drawn(d, fresh, CGContextDrawImageFromScaledCopy);
            EXPECT_LE(mostLevelsApart(copied, direct), d.levels);
            EXPECT_TRUE(drawn(d, fresh, CGContextDrawImageFromScaledCopy) == copied) << "drawn again";
            EXPECT_TRUE(drawn(d, image, CGContextDrawImageFromScaledCopy) == copied) << "after other drawings";
            CGImageRelease(fresh);
        }
    CGImageRelease(image);
}

}  // namespace

}  // namespace tessel
