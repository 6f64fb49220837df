// The procedural generators: bars, canvas and the drawn meme field, and the slider fill's
// gradient band.

#include <gtest/gtest.h>

#include "Generators/QZThemedImages.h"
#include "Render/QZColorHelpers.h"
#include "support/QZProbeMasks.h"
#include "support/QZTestImages.h"

namespace customizer::testing {
namespace {

NSColorPtr ns(CGColor c) { return NSColor::colorWithCalibratedRed(c.red, c.green, c.blue, c.alpha); }
// The expected gradient ends come from the same brightness helper and are read back as a CGColor,
// so the tests compare against that helper's output rather than hand-worked numbers.
CGColor shifted(CGColor c, double delta) { return QZNSColorByShiftingBrightness(ns(c), delta)->CGColor(); }
// Interpolates each channel, alpha included, straight from `from` (t 0) to `to` (t 1); mix(kBlue,
// kRed, 0.5) is an even half of each.
CGColor mix(CGColor from, CGColor to, double t)
{
    auto m = [&](double a, double b) { return a + (b - a) * t; };
    return {m(from.red, to.red), m(from.green, to.green), m(from.blue, to.blue), m(from.alpha, to.alpha)};
}

// A middle grey leaves room to brighten and darken by 0.06 without either end clipping.
const CGColor kMid{0.5, 0.5, 0.5, 1};

// Noise of plain white, so any pixel it reaches changes.
class QZProceduralImages : public ::testing::Test {
protected:
    // Shared with the provider, so SetUp and each test can still register mask images or sizes
    // after the fixture is built.
    std::shared_ptr<QZProbeMasks> masks = std::make_shared<QZProbeMasks>();
    ScopedImageProvider provider{masks};
    void SetUp() override
    {
        // A 250 x 250 white noise image, so any pixel the noise reaches differs from the plain
        // drawing.
        masks->setImage("uniform_noise_strong250x250.png", makeImage(250, 250, [](int, int) { return kWhite; }));
    }
};

TEST_F(QZProceduralImages, ToolBarIsAVerticalGradientUnderTwoLinesInItsTopRows)
{
    for (int s : {1, 2}) {
        NSImagePtr bar = stretchableToolBarWithMidColorAndSize(ns(kMid), ns(kRed), ns(kGreen), false, s);
        // The bar is 4 x 100 points, so scale 2 gives 8 x 200 pixels.
        int w = 4 * s, h = 100 * s;
        ASSERT_EQ(bar->size(), CGSizeMake(w, h));
        const CGColor top = shifted(kMid, 0.06), bottom = shifted(kMid, -0.06);
        for (int row = 0; row < h; ++row) {
            // Rows count from the top: the first s rows are the red line, the next s the green
            // one, the rest the gradient sampled at pixel centres from the bottom; with s 1, row
            // 50 gives t = (100 - 50 - 0.5) / 100 = 0.495.
            CGColor expected = row < s ? kRed : row < 2 * s ? kGreen : mix(bottom, top, (h - row - 0.5) / h);
            // Left edge, middle and right edge all match, so the gradient does not vary across the
            // width.
            for (int x : {0, w / 2, w - 1})
                ASSERT_TRUE(colorNear(pixelAt(bar, x, row), expected)) << "s " << s << " row " << row << " x " << x;
        }
    }
    // At scale 1 and size 104 the camera bar is 104 pixels square, and row 1 falls on the green
    // line.
    NSImagePtr camera = stretchableCameraBarWithMidColorAndSize(ns(kMid), ns(kRed), ns(kGreen), false, 1, 104);
    EXPECT_EQ(camera->size(), CGSizeMake(104, 104));
    EXPECT_TRUE(colorNear(pixelAt(camera, 50, 1), kGreen));
}

TEST_F(QZProceduralImages, HomeBarLinesSitAtTheTopAndAtTheDivider)
{
    NSImagePtr bar = stretchableHomeBottomBarWithMidColorStrokesSizeAndScale(ns(kMid), ns(kRed), ns(kGreen), false, 2);
    ASSERT_EQ(bar->size(), CGSizeMake(16, 226));
    const CGColor flat = shifted(kMid, -0.06), top = shifted(kMid, 0.06);
    // The body is flat below a fifth of the height and brightens above it.
    auto body = [&](int row) {
        // The pixel centre's height as a fraction from the bottom; row 204 gives (226 - 204.5) /
        // 226 ≈ 0.095, inside the flat part.
        double f = (226 - row - 0.5) / 226;
        // Above 0.2 the remaining 0.2..1 is stretched to 0..1 of the brightening.
        return f <= 0.2 ? flat : mix(flat, top, (f - 0.2) / 0.8);
    };
    // Rows from the top of a 226-row image: the divider 0.25 (226 - 46) + 40 = 85 from the bottom
    // is the line over rows 140 and 141, its half-alpha inner line (y 83) over rows 142 and 143.
    struct Probe {
        int row;
        CGColor expected;
    } probes[] = {
        {0, kRed}, {1, kRed}, {2, kGreen}, {3, kGreen},
        {140, kRed}, {141, kRed}, {142, mix(body(142), kGreen, 0.5)}, {143, mix(body(143), kGreen, 0.5)},
        {204, flat}, {225, flat},
    };
    // Column 8 is the middle of the 16-pixel width.
    for (const Probe& p : probes) EXPECT_TRUE(colorNear(pixelAt(bar, 8, p.row), p.expected)) << "row " << p.row;
    // Above the divider the body brightens towards the top.
    EXPECT_GT(pixelAt(bar, 8, 10).red, pixelAt(bar, 8, 130).red);
}

TEST_F(QZProceduralImages, NavigationBarShowsItsInnerStrokeLineAtTheTop)
{
    for (int s : {1, 2}) {
        NSImagePtr bar = stretchableNavigationBarImageWithColorAndScale(ns(kMid), ns(kRed), ns(kGreen), false, s);
        int h = 44 * s;
        ASSERT_EQ(bar->size(), CGSizeMake(320 * s, h));
        EXPECT_TRUE(colorNear(pixelAt(bar, 10, 0), kGreen)) << s;
        EXPECT_TRUE(colorNear(pixelAt(bar, 10, s - 1), kGreen)) << s;
        EXPECT_TRUE(colorNear(pixelAt(bar, 10, h - 1), kRed)) << s;
        EXPECT_TRUE(colorNear(pixelAt(bar, 10, s), kMid, 0.01)) << s;
        EXPECT_TRUE(colorNear(pixelAt(bar, 10, h - s - 1), shifted(kMid, -0.01), 0.01)) << s;
    }
}

TEST_F(QZProceduralImages, NoiseChangesOnlyTheSquareAtTheOrigin)
{
    NSImagePtr plainCanvas = tileableCanvasImageWithColor(ns(kMid), false, 2);
    NSImagePtr noisyCanvas = tileableCanvasImageWithColor(ns(kMid), true, 2);
    ASSERT_EQ(noisyCanvas->size(), CGSizeMake(16, 16));
    // The 16-pixel tile lies wholly inside the 250-pixel noise, so both corners and the centre
    // change by more than 2/255.
    for (auto [x, y] : {std::pair{0, 0}, {15, 15}, {8, 8}})
        EXPECT_FALSE(colorNear(pixelAt(noisyCanvas, x, y), pixelAt(plainCanvas, x, y), 2.0 / 255)) << x << "," << y;
    // Without noise the canvas is exactly the mid colour.
    EXPECT_TRUE(colorNear(pixelAt(plainCanvas, 7, 7), kMid));

    // A 400-point bar: the square is its bottom-left 250 x 250, lines at the top untouched.
    NSImagePtr plain = stretchableCameraBarWithMidColorAndSize(ns(kMid), ns(kRed), ns(kGreen), false, 2, 200);
    // Size 200 at scale 2 gives 400 x 400 pixels.
    NSImagePtr noisy = stretchableCameraBarWithMidColorAndSize(ns(kMid), ns(kRed), ns(kGreen), true, 2, 200);
    ASSERT_EQ(noisy->size(), CGSizeMake(400, 400));
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 400; x += 3) {
            // Pixel rows count from the top, so the bottom-left 250 square is x below 250 and y
            // from 150 to 399; every third pixel is sampled.
            bool inside = x < 250 && y >= 150;
            // A tolerance of half a step counts any changed pixel as noise.
            EXPECT_EQ(!colorNear(pixelAt(noisy, x, y), pixelAt(plain, x, y), 0.5 / 255), inside) << x << "," << y;
        }
}

TEST_F(QZProceduralImages, DrawnMemeFieldHasItsShadowOneScaleBelowItsBody)
{
    const CGColor fill{0.6, 0.6, 0.6, 1}, shadow{0, 0, 1, 1};
    NSImagePtr field = memeFieldStretchableImageWithColorsAndScale(ns(fill), ns(kRed), ns(shadow), 2);
    ASSERT_EQ(field->size(), CGSizeMake(82, 72));
    // The body spans y 2..70 (from the bottom), the shadow y 0..68.
    EXPECT_TRUE(colorNear(pixelAt(field, 41, 71), shadow));
    EXPECT_TRUE(colorNear(pixelAt(field, 41, 36), shifted(fill, -0.06)));
    // Row 0 is y 71 from the bottom, above both body and shadow.
    EXPECT_TRUE(colorNear(pixelAt(field, 41, 0), kClear));
    EXPECT_TRUE(colorNear(pixelAt(field, 0, 36), kClear));
}

TEST_F(QZProceduralImages, GradientImageRunsFromTopColourToBottomColour)
{
    NSImagePtr gradient = stretchableGradientWithColorsAndSize(ns(kRed), ns(kBlue), 30, 50);
    ASSERT_EQ(gradient->size(), CGSizeMake(30, 50));
    // The top pixel's centre is 49.5 of 50 rows up from the blue bottom.
    EXPECT_TRUE(colorNear(pixelAt(gradient, 15, 0), mix(kBlue, kRed, 49.5 / 50)));
    EXPECT_TRUE(colorNear(pixelAt(gradient, 15, 49), mix(kBlue, kRed, 0.5 / 50)));
}

TEST_F(QZProceduralImages, SliderFillGradientChangesOnlyBetweenFortyPointsFromEachEnd)
{
    // The glow mask sets a 96 x 120 image; the core's stripe shows the gradient.
    masks->setSize("goo_glow_l.png", 96, 120);
    NSImagePtr fill = sliderLeftActiveCoreWithColorsAndState(ns(kRed), ns(kBlue), ns(kGreen), false);
    ASSERT_EQ(fill->size(), CGSizeMake(96, 120));
    // The probe column is the centre of the core mask's stripe, where the fill shows.
    int x = QZProbeMasks::stripeCentre(masks->stripeOf("goo_core_l.png"));
    EXPECT_TRUE(colorNear(pixelAt(fill, x, 0), kRed));
    // Rows 0 to 39 stay red and 80 to 119 blue; only the middle 40 rows blend, so row 60 is
    // halfway, checked with a looser tolerance.
    EXPECT_TRUE(colorNear(pixelAt(fill, x, 39), kRed));
    EXPECT_TRUE(colorNear(pixelAt(fill, x, 60), mix(kBlue, kRed, 0.5), 0.03));
    EXPECT_TRUE(colorNear(pixelAt(fill, x, 80), kBlue));
    EXPECT_TRUE(colorNear(pixelAt(fill, x, 119), kBlue));
    // At the glow stripe's centre the fill leaves the pixel clear.
    EXPECT_TRUE(colorNear(pixelAt(fill, QZProbeMasks::stripeCentre(masks->stripeOf("goo_glow_l.png")), 60), kClear));
}

}  // namespace
}  // namespace customizer::testing
