// The red-eye kernel: what flash pupils, skin from light to dark and other colours under the brush
// become, that only a pupil loses its red (a drawn face's pink eye corners and lid rims, lips and
// other wide red areas keep theirs), and how it behaves over every colour in a pupil (never
// lighter, no sharp step, skin hues untouched).
#include "QopRedEyeFace.h"
#include "QopRedEyeSamples.h"
#include "QopTestBitmap.h"

#include "QopLite/QopTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

using namespace qop_test;

namespace {

// How much red stands above green and blue.
double redness(int r, int g, int b)
{
    return std::max(0.0, r - (g + b) / 2.0);
}

enum class Kind { Pupil, PupilEdge, Skin, Other };

struct Table {
    const char* name;
    Kind kind;
    std::span<const RedEyeSample> samples;
};

}  // namespace

// In a pupil, pupil colours take the table's red and keep at most a third of their redness, and
// skin next to it keeps its colour; as a wide area every colour keeps its red, lips and the
// pupils' own reds included.
TEST(RedEye, CorrectsFlashPupilsAndLeavesEverySkinAndWideArea)
{
    const std::span<const RedEyeSample> inPupils[] = {kFlashPupilSamples, kPupilEdgeSamples, kSkinSamples};
    const std::span<const RedEyeSample> asWideAreas[] = {kFlashPupilSamples, kSkinSamples, kOtherSamples};
    const SampleSheet sheet = drawSampleSheet(inPupils, asWideAreas);
    TestBitmap out = sheet.image;
    QopRedEye(out.get(), const_cast<QopBitmap_t*>(sheet.image.get()));
    const auto kindOf = [](const RedEyeSample* sample) {
        const Table tables[] = {{"flash pupils", Kind::Pupil, kFlashPupilSamples},
                                {"pupil edges", Kind::PupilEdge, kPupilEdgeSamples},
                                {"skin", Kind::Skin, kSkinSamples},
                                {"other colours", Kind::Other, kOtherSamples}};
        for (const Table& table : tables)
            if (sample >= table.samples.data() && sample < table.samples.data() + table.samples.size())
                return std::pair(table.name, table.kind);
        return std::pair("?", Kind::Other);
    };
    for (const PlacedSample& placed : sheet.placed) {
        const auto [tableName, kind] = kindOf(placed.sample);
        const bool inPupil = placed.place == SamplePlace::Pupil;
        SCOPED_TRACE(std::string(tableName) + ": " + placed.sample->what +
                     (inPupil ? " in a pupil" : " as a wide area"));
        const QopColor_t in = placed.sample->in;
        const bool corrected = inPupil && (kind == Kind::Pupil || kind == Kind::PupilEdge);
        const int expected = corrected ? placed.sample->red : in.r;
        for (size_t y = placed.y; y < placed.y + placed.height; ++y)
            for (size_t x = placed.x; x < placed.x + placed.width; ++x) {
                const QopColor_t got = out.at(x, y);
                ASSERT_EQ(int(got.r), expected)
                    << "from (" << int(in.r) << ", " << int(in.g) << ", " << int(in.b) << ") at " << x << ", " << y;
                ASSERT_EQ(got.g, in.g);
                ASSERT_EQ(got.b, in.b);
                ASSERT_EQ(got.a, in.a);
            }
        if (kind == Kind::Pupil && inPupil) {
            const QopColor_t got = out.at(placed.x, placed.y);
            EXPECT_LE(redness(got.r, got.g, got.b), redness(in.r, in.g, in.b) / 3.0);
        }
    }

    TestBitmap inPlace = sheet.image;
    QopRedEye(inPlace.get(), inPlace.get());
    EXPECT_TRUE(inPlace == out) << "correcting in place differs";

    TestBitmap other(sheet.image.width() - 1, sheet.image.height());
    QopRedEye(other.get(), const_cast<QopBitmap_t*>(sheet.image.get()));
    EXPECT_TRUE(other == TestBitmap(sheet.image.width() - 1, sheet.image.height())) << "sizes differ";
}

// Across both drawn faces: the flash pupils lose at least 90 % of their redness, while the pale
// pink inner eye corners and lid rims, the whites, the irises and the skin stay within 3 levels;
// also on a photo of the faces five times bigger (3000 x 2000), whose pupils are 115 pixels wide.
TEST(RedEye, ClearsTheDrawnFacesPupilsAndKeepsTheirPinkCornersAndRims)
{
    const std::pair<bool, int> faces[] = {{true, 1}, {false, 1}, {true, 5}, {false, 5}};
    for (const auto& [light, scale] : faces) {
        SCOPED_TRACE(std::string(light ? "light face" : "dark face") + " x" + std::to_string(scale));
        const TestBitmap face = drawFace(light, scale);
        TestBitmap out = face;
        QopRedEye(out.get(), const_cast<QopBitmap_t*>(face.get()));
        const FaceOutcome outcome = measureFace(face, out, light);
        for (const double left : outcome.pupilRednessLeft) EXPECT_LE(left, 0.1);
        ASSERT_GT(outcome.cornerAndRimPixels, 200u * size_t(scale * scale));
        EXPECT_LE(outcome.mostOnCornersAndRims, 3);
        EXPECT_LE(outcome.mostElsewhere, 3);
    }
}

// Every green and blue, one level apart, against reds from dark to light, each as a pixel of a tiny
// pupil (beside one deep-red pixel, on grey): no pixel's red rises; where red (or a pink short of
// magenta) outweighs green and blue together and the pixel is at least half as red as the deep red
// (so of the pupil, not of its rim), it ends at most at their mean; orange hues from skin's 12
// degrees on and pale colours keep their red; and one level more green or blue moves the result by
// a few levels, where a threshold would drop up to half the red at once (127 levels) and leave a
// ring around a pupil whose rim fades into the skin.
TEST(RedEye, NeverLighterNeverOnSkinHuesAndWithoutASharpStep)
{
    constexpr int kReds = 29;
    // Cells of 3 x 2: the colour, the deep red, then grey; a grey row below.
    const auto place = [](int row, int g, int b) { return std::pair(size_t(g * 256 + b) * 3, size_t(row) * 2); };
    TestBitmap image(256 * 256 * 3, kReds * 2);
    image.fill(QopColor_t{128, 128, 128, 255});
    for (int row = 0; row < kReds; ++row)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const auto [x, y] = place(row, g, b);
                image.at(x, y) = QopColor_t{uint8_t(row * 9 + 3), uint8_t(g), uint8_t(b), 255};
                image.at(x + 1, y) = QopColor_t{200, 25, 30, 255};
            }
    TestBitmap out = image;
    QopRedEye(out.get(), image.get());
    const auto redOf = [&](const TestBitmap& bitmap, int row, int g, int b) {
        const auto [x, y] = place(row, g, b);
        return int(bitmap.at(x, y).r);
    };
    size_t outweighing = 0, corrected = 0;
    int steepest = 0;
    for (int row = 0; row < kReds; ++row)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const int r = redOf(image, row, g, b), got = redOf(out, row, g, b);
                ASSERT_LE(got, r) << r << " " << g << " " << b;
                corrected += got < r;
                if (g > 0) steepest = std::max(steepest, std::abs(got - redOf(out, row, g - 1, b)));
                if (b > 0) steepest = std::max(steepest, std::abs(got - redOf(out, row, g, b - 1)));
                const int lowest = std::min(g, b), chroma = r - lowest;
                if (r <= std::max(g, b)) continue;
                const double hue = 60.0 * (g - b) / chroma, saturation = double(chroma) / r;
                if (hue >= 12.0 || saturation <= 0.26) {
                    ASSERT_EQ(got, r) << r << " " << g << " " << b;
                }
                if (r >= g + b && hue > -25.0 && hue <= 5.0 && r - std::max(g, b) >= (200 - 30 + 1) / 2) {
                    ++outweighing;
                    ASSERT_LE(got, (g + b + 1) / 2) << r << " " << g << " " << b;
                }
            }
    EXPECT_GT(outweighing, 20000u);
    EXPECT_GT(corrected, 100000u);
    EXPECT_LE(steepest, 16) << "one level of green or blue changes the red by " << steepest;
}

// Each red area is judged whole, at any size: on a 300 x 300 photo a deep-red disc loses its red
// where an iris, lashes or a white ring it, also as wide as in a close-up of one eye, red only at its
// rim, or touching pink lids above and below (which keep theirs beyond the pupil's rim); it keeps
// its red drawn out into a strip, as a dull lash shadow with no strong red, and a shaded patch of
// skin (an ear's fold) keeps its own, being only a little redder than the skin around it.
TEST(RedEye, JudgesEachRedAreaWholeByItsShapeCoreAndSurroundings)
{
    using Shape = bool (*)(double dx, double dy);
    struct Case {
        const char* what;
        Shape area;
        QopColor_t red;
        double surround; // radius of the ring drawn around the area, 0 for none
        QopColor_t ring;
        bool corrected;
        bool lids = false; // pink lids over the ring above and below, touching the area
    };
    constexpr QopColor_t kDeepRed{200, 25, 30, 255}, kDarkIris{60, 45, 35, 255}, kBlueIris{70, 100, 130, 255},
        kWhite{225, 225, 220, 255}, kLashes{30, 25, 25, 255}, kSkin{224, 172, 140, 255}, kShadow{63, 40, 50, 255},
        kShadedSkin{162, 99, 95, 255}, kLid{204, 140, 138, 255};
    const Shape disc = [](double dx, double dy) { return dx * dx + dy * dy <= 64.0; };
    const Shape wide = [](double dx, double dy) { return dx * dx + dy * dy <= 3600.0; };
    const Shape patch = [](double dx, double dy) { return dx * dx + dy * dy <= 400.0; };
    const Shape strip = [](double dx, double dy) { return dx * dx / 144.0 + dy * dy / 16.0 <= 1.0; };
    const Shape ring = [](double dx, double dy) {
        const double d2 = dx * dx + dy * dy;
        return d2 <= 100.0 && d2 > 64.0;
    };
    const Case cases[] = {
        {"a pupil in a dark iris", disc, kDeepRed, 16, kDarkIris, true},
        {"a pupil in a blue iris", disc, kDeepRed, 14, kBlueIris, true},
        {"a pupil ringed by a white", disc, kDeepRed, 16, kWhite, true},
        {"a pupil among lashes", disc, kDeepRed, 16, kLashes, true},
        {"a pupil 40 % of the photo across", wide, kDeepRed, 90, kDarkIris, true},
        {"a pupil red only at its rim", ring, kDeepRed, 16, kDarkIris, true},
        {"a pupil touching pink lids", disc, kDeepRed, 16, kDarkIris, true, true},
        {"a strip three times as long as wide", strip, kDeepRed, 20, kDarkIris, false},
        {"a dull shadow among lashes", disc, kShadow, 16, kLashes, false},
        {"a shaded patch of skin", patch, kShadedSkin, 0, kSkin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap image(300, 300);
        image.fill(kSkin);
        for (size_t y = 0; y < 300; ++y)
            for (size_t x = 0; x < 300; ++x) {
                const double dx = double(x) - 150.0, dy = double(y) - 150.0;
                if (c.area(dx, dy))
                    image.at(x, y) = c.red;
                else if (c.lids && std::abs(dy) >= 7.0 && std::abs(dy) <= 20.0 && std::abs(dx) <= 24.0)
                    image.at(x, y) = kLid;
                else if (dx * dx + dy * dy <= c.surround * c.surround)
                    image.at(x, y) = c.ring;
            }
        TestBitmap out = image;
        QopRedEye(out.get(), image.get());
        // A pupil's rim, 2 pixels beyond it, may lose red as far as it is redder than the ring.
        const auto nearArea = [&](size_t x, size_t y) {
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox)
                    if (c.area(double(x) + ox - 150.0, double(y) + oy - 150.0)) return c.corrected;
            return false;
        };
        double was = 0, is = 0;
        int mostElsewhere = 0;
        for (size_t y = 0; y < 300; ++y)
            for (size_t x = 0; x < 300; ++x) {
                const QopColor_t a = image.at(x, y), b = out.at(x, y);
                if (c.area(double(x) - 150.0, double(y) - 150.0)) {
                    was += redness(a.r, a.g, a.b);
                    is += redness(b.r, b.g, b.b);
                } else if (!nearArea(x, y)) {
                    mostElsewhere = std::max(mostElsewhere, std::abs(int(a.r) - int(b.r)));
                }
            }
        ASSERT_GT(was, 0.0);
        if (c.corrected)
            EXPECT_LE(is, 0.1 * was) << "the area kept " << is / was << " of its redness";
        else
            EXPECT_EQ(is, was) << "the area lost " << 1.0 - is / was << " of its redness";
        EXPECT_EQ(mostElsewhere, 0);
    }
}

// A lone pixel is corrected by the plain rule: red that outweighs green and blue together becomes
// their mean, (200, 40, 30) turning into (35, 40, 30), while (100, 60, 50) stays; alone in a photo,
// and on grey under a brush that covers only it.
TEST(RedEye, ALonePixelFollowsThePlainRule)
{
    struct Case {
        QopColor_t in;
        uint8_t red;
    };
    for (const Case& c : {Case{{200, 40, 30, 255}, 35}, Case{{100, 60, 50, 255}, 100}}) {
        SCOPED_TRACE(std::to_string(c.in.r) + ", " + std::to_string(c.in.g) + ", " + std::to_string(c.in.b));
        TestBitmap alone(1, 1);
        alone.fill(c.in);
        QopRedEye(alone.get(), alone.get());
        EXPECT_EQ(int(alone.at(0, 0).r), int(c.red));
        EXPECT_EQ(alone.at(0, 0).g, c.in.g);
        EXPECT_EQ(alone.at(0, 0).b, c.in.b);

        TestBitmap grey(9, 9), mask(9, 9);
        grey.fill(QopColor_t{128, 128, 128, 255});
        grey.at(4, 4) = c.in;
        mask.at(4, 4) = QopColor_t{255, 255, 255, 255};
        TestBitmap out = grey;
        QopRedEyeUnderMask(out.get(), grey.get(), mask.get());
        EXPECT_EQ(int(out.at(4, 4).r), int(c.red));
    }
}

// The brush says where the eye is: a round deep-red area in an iris loses its red when the brush
// covers it, whatever the mask's size, and keeps it when the stroke only crosses it (lips, a top
// or a cheek run on beyond a stroke); with no mask nothing changes.
TEST(RedEye, UnderAMaskOnlyWhatTheBrushCoversIsJudged)
{
    TestBitmap image(200, 200);
    image.fill(QopColor_t{224, 172, 140, 255});
    for (size_t y = 0; y < 200; ++y)
        for (size_t x = 0; x < 200; ++x) {
            const double d2 = std::pow(double(x) - 100, 2) + std::pow(double(y) - 100, 2);
            if (d2 <= 30.0 * 30.0)
                image.at(x, y) = QopColor_t{200, 25, 30, 255};
            else if (d2 <= 45.0 * 45.0)
                image.at(x, y) = QopColor_t{60, 45, 35, 255};
        }
    struct Case {
        const char* what;
        size_t maskSide;
        double brushTop, brushBottom; // rows brushed, in image pixels
        bool corrected;
    };
    const Case cases[] = {
        {"covered", 200, 60, 140, true},
        {"covered, half-size mask", 100, 60, 140, true},
        {"crossed by a band", 200, 92, 108, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap mask(c.maskSide, c.maskSide);
        const double scale = double(c.maskSide) / 200.0;
        for (size_t y = 0; y < c.maskSide; ++y)
            for (size_t x = 0; x < c.maskSide; ++x)
                if (double(y) >= c.brushTop * scale && double(y) < c.brushBottom * scale)
                    mask.at(x, y) = QopColor_t{255, 255, 255, 255};
        TestBitmap out = image;
        QopRedEyeUnderMask(out.get(), image.get(), mask.get());
        EXPECT_EQ(int(out.at(100, 100).r), c.corrected ? 28 : 200);
        EXPECT_EQ(int(out.at(100, 100).g), 25);
    }
    TestBitmap out = image;
    QopRedEyeUnderMask(out.get(), image.get(), nullptr);
    EXPECT_TRUE(out == image);
}
