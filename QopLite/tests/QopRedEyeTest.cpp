// The red-eye kernel: what flash pupils, skin from light to dark and other colours under the brush
// become, and how it behaves over every colour (never lighter, no sharp step, skin hues untouched).
#include "QopRedEyeSamples.h"
#include "QopTestBitmap.h"

#include "QopLite/QopTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

using namespace qop_test;

namespace {

// How much red stands above green and blue.
double redness(int r, int g, int b)
{
    return std::max(0.0, r - (g + b) / 2.0);
}

// Pupils keep at most a third of their redness, skin is left within 3 levels.
enum class Kind { Pupil, Skin, Other };

struct Table {
    const char* name;
    Kind kind;
    std::span<const RedEyeSample> samples;
};

}  // namespace

TEST(RedEye, CorrectsFlashPupilsAndLeavesEverySkin)
{
    const Table tables[] = {{"flash pupils", Kind::Pupil, kFlashPupilSamples},
                            {"skin", Kind::Skin, kSkinSamples},
                            {"other colours", Kind::Other, kOtherSamples}};
    size_t count = 0;
    for (const Table& table : tables) count += table.samples.size();
    TestBitmap image(count, 1);
    size_t i = 0;
    for (const Table& table : tables)
        for (const RedEyeSample& sample : table.samples) image.at(i++, 0) = sample.in;
    TestBitmap out = image;
    QopRedEye(out.get(), image.get());
    i = 0;
    for (const Table& table : tables)
        for (const RedEyeSample& sample : table.samples) {
            SCOPED_TRACE(std::string(table.name) + ": " + sample.what);
            const QopColor_t in = sample.in, got = out.at(i++, 0);
            EXPECT_EQ(int(got.r), int(sample.red))
                << "from (" << int(in.r) << ", " << int(in.g) << ", " << int(in.b) << ")";
            EXPECT_EQ(got.g, in.g);
            EXPECT_EQ(got.b, in.b);
            EXPECT_EQ(got.a, in.a);
            if (table.kind == Kind::Pupil) {
                EXPECT_LE(redness(got.r, got.g, got.b), redness(in.r, in.g, in.b) / 3.0);
            } else if (table.kind == Kind::Skin) {
                EXPECT_LE(std::abs(got.r - in.r), 3);
            }
        }

    TestBitmap other(count - 1, 1);
    QopRedEye(other.get(), image.get());
    EXPECT_TRUE(other == TestBitmap(count - 1, 1)) << "sizes differ";
}

// Every green and blue, one level apart, against reds from dark to light: no pixel's red rises;
// where red (or a pink short of magenta) outweighs green and blue together, it ends at most at
// their mean; orange hues from skin's 12 degrees on and pale colours keep their red; and one level
// more green or blue moves the result by a few levels, where a threshold would drop up to half the
// red at once (127 levels) and leave a ring around a pupil whose rim fades into the skin.
TEST(RedEye, NeverLighterNeverOnSkinHuesAndWithoutASharpStep)
{
    constexpr int kReds = 29;
    TestBitmap image(256 * 256, kReds);
    for (int row = 0; row < kReds; ++row)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                image.at(size_t(g * 256 + b), size_t(row)) =
                    QopColor_t{uint8_t(row * 9 + 3), uint8_t(g), uint8_t(b), 255};
    TestBitmap out = image;
    QopRedEye(out.get(), image.get());
    size_t outweighing = 0, corrected = 0;
    int steepest = 0;
    for (int row = 0; row < kReds; ++row)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const QopColor_t in = image.at(size_t(g * 256 + b), size_t(row));
                const int r = in.r, got = out.at(size_t(g * 256 + b), size_t(row)).r;
                ASSERT_LE(got, r) << r << " " << g << " " << b;
                corrected += got < r;
                if (g > 0)
                    steepest = std::max(steepest, std::abs(got - out.at(size_t((g - 1) * 256 + b), size_t(row)).r));
                if (b > 0)
                    steepest = std::max(steepest, std::abs(got - out.at(size_t(g * 256 + b - 1), size_t(row)).r));
                const int lowest = std::min(g, b), chroma = r - lowest;
                if (r <= std::max(g, b)) continue;
                const double hue = 60.0 * (g - b) / chroma, saturation = double(chroma) / r;
                if (hue >= 12.0 || saturation <= 0.26) {
                    ASSERT_EQ(got, r) << r << " " << g << " " << b;
                }
                if (r >= g + b && hue > -25.0 && hue <= 5.0) {
                    ++outweighing;
                    ASSERT_LE(got, (g + b + 1) / 2) << r << " " << g << " " << b;
                }
            }
    EXPECT_GT(outweighing, 20000u);
    EXPECT_GT(corrected, 100000u);
    EXPECT_LE(steepest, 16) << "one level of green or blue changes the red by " << steepest;
}
