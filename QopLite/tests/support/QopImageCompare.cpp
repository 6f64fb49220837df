/*
 * Measures per-channel differences between two bitmaps and turns them into GoogleTest assertions.
 * compareImages builds a histogram of absolute channel differences and derives the maximum, the
 * 99.9 % level and the absolute and signed means. describe formats those figures as text.
 * imagesAgree tests them against a Tolerance, in which a negative p999 or meanAbs disables that
 * check. On failure it writes expected, actual and amplified-difference PNGs to the directory
 * named by TESSEL_TEST_DUMP_DIR, or to test-dumps.
 */
#include "QopImageCompare.h"

#include "ImageIO/ImageIOCodec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace tessel;

namespace qop_test {

ImageDiff compareImages(const QopBitmap_t &a, const QopBitmap_t &b, bool includeAlpha)
{
    ImageDiff diff;
    // A size mismatch returns with the other fields left at their defaults, and imagesAgree then
    // fails whatever the tolerance.
    if (a.width != b.width || a.height != b.height) {
        diff.sizesDiffer = true;
        return diff;
    }
    std::array<uint64_t, 256> histogram{};
    int64_t signedSum = 0;
    uint64_t absSum = 0, count = 0;
    const size_t pixels = a.width * a.height;
    const int channels = includeAlpha ? 4 : 3;
    for (size_t i = 0; i < pixels; ++i) {
        // The r member is treated as the first of consecutive channel bytes. With three channels
        // alpha, the fourth, is skipped.
        const uint8_t *pa = &a.data[i].r, *pb = &b.data[i].r;
        for (int c = 0; c < channels; ++c) {
            // The sign is second minus first: a = 10 and b = 7 give d = -3 and ad = 3, so a
            // negative meanSigned means the second image is darker.
            int d = int(pb[c]) - int(pa[c]);
            int ad = d < 0 ? -d : d;
            ++histogram[ad];
            signedSum += d;
            absSum += ad;
            ++count;
        }
    }
    // Only zero-pixel images reach here, leaving every statistic at its default.
    if (count == 0)
        return diff;
    for (int v = 255; v >= 0; --v)
        if (histogram[v]) {
            diff.max = v;
            break;
        }
    // Smallest level at or below which 99.9 % of the differences lie.
    const uint64_t wanted = count - count / 1000;
    uint64_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[v];
        if (seen >= wanted) {
            diff.p999 = v;
            break;
        }
    }
    diff.meanAbs = double(absSum) / double(count);
    diff.meanSigned = double(signedSum) / double(count);
    return diff;
}

std::string describe(const ImageDiff &diff)
{
    if (diff.sizesDiffer)
        return "sizes differ";
    std::ostringstream out;
    out << "max " << diff.max << ", p99.9 " << diff.p999 << ", mean abs " << diff.meanAbs << ", mean signed "
        << diff.meanSigned;
    return out.str();
}

namespace {

std::string dumpDirectory()
{
    const char *dir = std::getenv("TESSEL_TEST_DUMP_DIR");
    // An empty variable counts as unset.
    return dir && *dir ? dir : "test-dumps";
}

std::string dumpImages(const QopBitmap_t &expected, const QopBitmap_t &actual, const std::string &name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload keeps a creation failure from throwing.
    fs::create_directories(dumpDirectory(), ec);
    // The test name becomes the file stem, made absolute so the failure message shows full paths.
    const std::string base = fs::absolute(dumpDirectory() + "/" + name).string();
    std::string paths = base + "-expected.png, " + base + "-actual.png";
    ImageIOWritePNGFile(base + "-expected.png", expected.data, expected.width, expected.height);
    ImageIOWritePNGFile(base + "-actual.png", actual.data, actual.width, actual.height);
    // The difference image needs matching sizes and pixel data in both images.
    if (expected.width == actual.width && expected.height == actual.height && expected.data && actual.data) {
        TestBitmap diff(expected.width, expected.height);
        for (size_t i = 0; i < diff.pixelCount(); ++i) {
            // Equal values give mid-grey 128, and actual 5 above expected gives 168. Differences
            // of 16 or more saturate: 128 + 8 * 16 = 256 clamps to 255, and 128 - 128 = 0. Alpha
            // is forced opaque.
            auto amplify = [](int a, int b) { return uint8_t(std::clamp(128 + 8 * (b - a), 0, 255)); };
            diff.data()[i] = QopColor_t{amplify(expected.data[i].r, actual.data[i].r), amplify(expected.data[i].g, actual.data[i].g),
                                        amplify(expected.data[i].b, actual.data[i].b), 255};
        }
        ImageIOWritePNGFile(base + "-diff.png", diff.data(), diff.width(), diff.height());
        paths += ", " + base + "-diff.png";
    }
    return paths;
}

} // namespace

::testing::AssertionResult imagesAgree(const QopBitmap_t &expected, const QopBitmap_t &actual, Tolerance tolerance,
                                       const std::string &name, bool includeAlpha)
{
    const ImageDiff diff = compareImages(expected, actual, includeAlpha);
    // max is always enforced. A tolerance with p999 = -1 and meanAbs = -1 limits only the maximum
    // difference.
    const bool ok = !diff.sizesDiffer && diff.max <= tolerance.max &&
                    (tolerance.p999 < 0 || diff.p999 <= tolerance.p999) &&
                    (tolerance.meanAbs < 0 || diff.meanAbs <= tolerance.meanAbs);
    if (ok)
        return ::testing::AssertionSuccess() << name << ": " << describe(diff);
    // Images are written only when the comparison fails, and the message lists their paths.
    return ::testing::AssertionFailure() << name << ": " << describe(diff) << " (allowed max " << tolerance.max
                                         << ", p99.9 " << tolerance.p999 << ", mean abs " << tolerance.meanAbs
                                         << "); images in " << dumpImages(expected, actual, name);
}

} // namespace qop_test
