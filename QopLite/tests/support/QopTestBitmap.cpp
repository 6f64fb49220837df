/*
 * Wraps a QopBitmap_t built by QopBitmapBuild and released by QopBitmapFree, giving it deep copies
 * and moves that leave the source empty, then builds the test fixtures on it. The fixtures are a
 * colour ramp, an HSL hue wheel, a checkerboard, seeded noise and a photo-like scene, each fixed
 * by its size and seed alone. Photos are read from a directory through ImageIODecodeFile, which
 * decodes into a bitmap that the allocate callback builds at the decoded size.
 */
#include "QopTestBitmap.h"

#include "ImageIO/ImageIOCodec.h"
#include "QopLite/QopAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace tessel;

namespace qop_test {

TestBitmap::TestBitmap(size_t width, size_t height)
{
    // A failed build only throws for a nonzero area, so a 0 x N bitmap is allowed and holds no
    // pixels.
    if (!QopBitmapBuild(&bitmap_, width, height) && width * height != 0)
        throw std::runtime_error("TestBitmap: QopBitmapBuild refused the size");
}

TestBitmap::TestBitmap(const TestBitmap &other) : TestBitmap(other.width(), other.height())
{
    // Either side may hold no pixels (an empty source), and then there is nothing to copy.
    if (other.data() && bitmap_.data)
        std::memcpy(bitmap_.data, other.data(), other.pixelCount() * sizeof(QopColor_t));
}

TestBitmap &TestBitmap::operator=(const TestBitmap &other)
{
    if (this != &other) {
        // The copy is made before anything of *this is touched, so a throwing build leaves *this
        // as it was.
        TestBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TestBitmap::TestBitmap(TestBitmap &&other) noexcept : bitmap_(other.bitmap_)
{
    // The moved-from object keeps no pointer to the pixels, so only one of the two ever frees
    // them.
    other.bitmap_ = QopBitmap_t{nullptr, 0, 0, nullptr};
}

TestBitmap &TestBitmap::operator=(TestBitmap &&other) noexcept
{
    if (this != &other) {
        // The old pixels are released before the other's are taken over, so they are not leaked.
        QopBitmapFree(&bitmap_);
        bitmap_ = other.bitmap_;
        other.bitmap_ = QopBitmap_t{nullptr, 0, 0, nullptr};
    }
    return *this;
}

TestBitmap::~TestBitmap() { QopBitmapFree(&bitmap_); }

void TestBitmap::fill(QopColor_t color) { std::fill(bitmap_.data, bitmap_.data + pixelCount(), color); }

bool TestBitmap::operator==(const TestBitmap &other) const
{
    // Empty bitmaps compare equal by size alone, without memcmp on data that may be null.
    return width() == other.width() && height() == other.height() &&
           (pixelCount() == 0 || std::memcmp(data(), other.data(), pixelCount() * sizeof(QopColor_t)) == 0);
}

namespace {

// Clamps to 0..255 and rounds half up: 254.6 becomes 255.1 and then 255, while -3 becomes 0.5 and
// then 0.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v) + 0.5)); }

// A tiny generator of our own, so fixtures do not depend on the library under test.
struct FixtureRandom {
    uint64_t state;
    // The +1 turns seed 0 into state 1, since a zero state would make the xorshift return zeros
    // forever.
    explicit FixtureRandom(uint32_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Returns bits 16 to 47 of the 64-bit state.
        return static_cast<uint32_t>(state >> 16);
    }
    // The low 24 bits over 2^24 give a value in [0, 1).
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

} // namespace

TestBitmap makeRamp(size_t width, size_t height)
{
    TestBitmap b(width, height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            // A one-pixel-wide ramp takes fx = 0 rather than dividing by zero; at width 5, x = 4
            // gives fx = 1, so red is 255 and blue is 0.
            double fx = width > 1 ? double(x) / double(width - 1) : 0.0;
            double fy = height > 1 ? double(y) / double(height - 1) : 0.0;
            b.at(x, y) = QopColor_t{toByte(255 * fx), toByte(255 * fy), toByte(255 * (1 - fx)), 255};
        }
    return b;
}

TestBitmap makeHueWheel(size_t width, size_t height)
{
    TestBitmap b(width, height);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double maxR = std::max(1.0, std::hypot(cx, cy));
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            // atan2 in [-pi, pi] maps to a hue in [0, 6], one unit per sector; exactly 6 is
            // possible, hence the min with 5 below.
            double hue = (std::atan2(y - cy, x - cx) / (2 * M_PI) + 0.5) * 6.0;
            double sat = std::hypot(x - cx, y - cy) / maxR;
            double light = height > 1 ? 0.15 + 0.7 * double(y) / double(height - 1) : 0.5;
            double chroma = (1 - std::fabs(2 * light - 1)) * sat;
            double q = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
            double rgb[3] = {0, 0, 0};
            int sector = std::min(5, static_cast<int>(hue));
            const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
            rgb[order[sector][0]] = chroma; // largest channel of the sector
            rgb[order[sector][1]] = q;
            // m lifts every channel so the colour reaches the row's lightness, which runs from
            // 0.15 at the top to 0.85 at the bottom.
            double m = light - chroma / 2;
            b.at(x, y) = QopColor_t{toByte(255 * (rgb[0] + m)), toByte(255 * (rgb[1] + m)), toByte(255 * (rgb[2] + m)), 255};
        }
    return b;
}

TestBitmap makeCheckerboard(size_t width, size_t height, size_t cell, QopColor_t a, QopColor_t b)
{
    TestBitmap out(width, height);
    // A cell of 0 counts as 1, which avoids dividing by zero.
    cell = std::max<size_t>(cell, 1);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            out.at(x, y) = ((x / cell + y / cell) % 2 == 0) ? a : b;
    return out;
}

TestBitmap makeSeededNoise(size_t width, size_t height, uint32_t seed, bool opaque)
{
    TestBitmap out(width, height);
    FixtureRandom rng(seed);
    for (size_t i = 0; i < out.pixelCount(); ++i) {
        uint32_t v = rng.next();
        // Each pixel takes one 32-bit draw, with r, g, b and a as its bytes from low to high.
        out.data()[i] = QopColor_t{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), opaque ? uint8_t(255) : uint8_t(v >> 24)};
    }
    return out;
}

TestBitmap makePhotoLike(size_t width, size_t height, uint32_t seed)
{
    TestBitmap out(width, height);
    FixtureRandom rng(seed);
    // Clamping to 1 keeps fx and fy finite for an empty dimension.
    const double w = std::max<size_t>(width, 1), h = std::max<size_t>(height, 1);
    // A sky-like vertical gradient, a sunlit disc, a dark diagonal band with hard edges, grain.
    const double discX = (0.3 + 0.4 * rng.unit()) * w, discY = (0.2 + 0.3 * rng.unit()) * h;
    const double discR = 0.18 * std::min(w, h);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            double fy = y / h, fx = x / w;
            double r = 60 + 120 * fy + 30 * std::sin(6.0 * fx);
            double g = 90 + 90 * fy + 25 * std::cos(4.0 * fx + 1.0);
            double bl = 200 - 110 * fy;
            // The disc replaces the gradient, and the diagonal band below then darkens the disc
            // too where they overlap.
            if (std::hypot(x - discX, y - discY) < discR) {
                r = 245, g = 210, bl = 120;
            }
            double band = fx + fy;
            if (band > 1.1 && band < 1.35) {
                r *= 0.3, g *= 0.35, bl *= 0.4;
            }
            // One draw per pixel in row order gives grain of up to plus or minus 3, the same for
            // the same seed and size.
            double grain = (rng.unit() - 0.5) * 6.0;
            out.at(x, y) = QopColor_t{toByte(r + grain), toByte(g + grain), toByte(bl + grain), 255};
        }
    return out;
}

std::string photoDirectory()
{
    // A nonempty TESSEL_PHOTO_DIR wins over the cache in the source tree.
    if (const char *dir = std::getenv("TESSEL_PHOTO_DIR"); dir && *dir)
        return dir;
    return std::string(TESSEL_SOURCE_DIR) + "/.cache/photos";
}

bool readImageFile(const std::string &path, TestBitmap *out, std::string *error)
{
    TestBitmap image;
    auto allocate = [&image](size_t width, size_t height) -> void * {
        // The decoder writes into whatever this returns, and nullptr tells it the build failed.
        return QopBitmapBuild(image.get(), width, height) ? image.data() : nullptr;
    };
    // On failure *out is left untouched.
    if (!ImageIODecodeFile(path, allocate, error))
        return false;
    *out = std::move(image);
    return true;
}

bool loadPhoto(const std::string &name, TestBitmap *out) { return readImageFile(photoDirectory() + "/" + name, out); }

} // namespace qop_test
