/*
 * Checks the CGColor behind each UIColor. White, black and clear colours are monochrome with two
 * components (grey and alpha), and RGB colours have four. colorWithAlphaComponent keeps the
 * colour's space. A pattern colour keeps its pattern, cannot be read as RGB, and tiles its image
 * when used as a fill.
 */
#include <gtest/gtest.h>

#include "UIKitTestSupport.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

TEST(UIColor, KeepsItsColourSpace)
{
    struct Case {
        std::shared_ptr<UIColor> color;
        CGColorSpaceModel model;
        size_t components;
    } cases[] = {
        {UIColor::whiteColor(), kCGColorSpaceModelMonochrome, 2},
        {UIColor::blackColor(), kCGColorSpaceModelMonochrome, 2},
        {UIColor::clearColor(), kCGColorSpaceModelMonochrome, 2},
        {UIColor::redColor(), kCGColorSpaceModelRGB, 4},
        {UIColor::colorWithWhite(0.5f, 0.25f)->colorWithAlphaComponent(1), kCGColorSpaceModelMonochrome, 2},
        {UIColor::colorWithRed(0.1f, 0.2f, 0.3f, 1)->colorWithAlphaComponent(0.5f), kCGColorSpaceModelRGB, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGColorSpaceGetModel(CGColorGetColorSpace(c.color->CGColor())), c.model) << c.color->description();
        EXPECT_EQ(CGColorGetNumberOfComponents(c.color->CGColor()), c.components) << c.color->description();
        EXPECT_EQ(CGColorGetPattern(c.color->CGColor()), nullptr);
    }
    CGFloat r, g, b, a;
    // getRed on a grey colour gives its white value to all three channels: grey 0.5 at alpha 0.25
    // reads r = g = b = 0.5 and a = 0.25.
    ASSERT_TRUE(UIColor::colorWithWhite(0.5f, 0.25f)->getRed(&r, &g, &b, &a));
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(CGColorGetAlpha(UIColor::redColor()->colorWithAlphaComponent(0.5f)->CGColor()), 0.5f);
    EXPECT_TRUE(UIColor::colorWithWhite(1, 1)->isEqual(*UIColor::whiteColor()));
    // An RGB white does not equal the monochrome white, though both show the same colour.
    EXPECT_FALSE(UIColor::colorWithRed(1, 1, 1, 1)->isEqual(*UIColor::whiteColor()));
}

TEST(UIColor, PatternColoursTileTheirImageWhenFilled)
{
    // A 2×1 tile: red, then blue.
    CGImageRef tile = makeImage({{{255, 0, 0, 255}, {0, 0, 255, 255}}});
    auto pattern = UIColor::colorWithPatternImage(UIImage::imageWithCGImage(tile));
    CGImageRelease(tile);
    ASSERT_NE(pattern, nullptr);
    EXPECT_NE(CGColorGetPattern(pattern->CGColor()), nullptr);
    // A pattern colour has no RGB components, so getRed answers false.
    EXPECT_FALSE(pattern->getRed(nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(CGColorGetPattern(pattern->colorWithAlphaComponent(0.5f)->CGColor()), nullptr);

    // The context is 5×1 at scale 1, so pixels equal points. The 2-pixel tile repeats as red,
    // blue, red, blue, red, so even x is red and odd x is blue.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(5, 1), false, 1);
    pattern->setFill();
    UIRectFill(CGRectMake(0, 0, 5, 1));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    for (size_t x = 0; x < 5; ++x)
        EXPECT_EQ(pixelOf(image->CGImage(), x, 0), (x % 2 ? RGBA{0, 0, 255, 255} : RGBA{255, 0, 0, 255})) << x;
}

}  // namespace

}  // namespace tessel
