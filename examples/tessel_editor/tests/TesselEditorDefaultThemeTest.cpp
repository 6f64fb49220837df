// The theme customizer's default theme, exported over a copy of the shipped bundle as a designer
// who changed nothing would: every image it writes keeps the pixel size of the one it replaces, and
// the editor's Adjust screen drawn from that bundle is the shipped one.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIOFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

// A PNG file's width and height from its header.
std::optional<std::pair<unsigned, unsigned>> pngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    auto word = [&](int at) {
        return unsigned(header[at]) << 24 | unsigned(header[at + 1]) << 16 | unsigned(header[at + 2]) << 8 |
               unsigned(header[at + 3]);
    };
    return std::pair(word(16), word(20));
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::pair<unsigned, unsigned>> pngSizes(const fs::path& folder)
{
    std::map<std::string, std::pair<unsigned, unsigned>> sizes;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            if (auto size = pngSize(entry.path())) sizes[entry.path().filename().string()] = *size;
    return sizes;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const TestBitmap& a, const TestBitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int largest = 0;
    for (size_t y = 0; y < a.height(); ++y)
        for (size_t x = 0; x < a.width(); ++x) {
            const QopColor_t &p = a.at(x, y), &q = b.at(x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) largest = std::max(largest, std::abs(d));
        }
    return largest;
}

class TesselEditorDefaultTheme : public example_test::ProgramTest {
protected:
    TesselEditorDefaultTheme() : ProgramTest(TESSEL_EDITOR_PATH) {}
};

TEST_F(TesselEditorDefaultTheme, ExportedOverTheShippedBundleItKeepsEveryImageAndTheAdjustScreen)
{
    const fs::path shipped = TESSEL_SDK_RESOURCES_BUNDLE_DIR;
    const fs::path application = dir_ / "application", bundle = application / "TesselSDKResources.bundle";
    fs::create_directories(application);
    fs::copy(shipped, bundle, fs::copy_options::recursive);
    const auto before = pngSizes(bundle);

    // A compressor that leaves each file as it is: the bundle is "Completed", as the shipped one.
    ASSERT_EQ(runProgram(TESSEL_CUSTOMIZER_EXPORT, {"--out", application.string()},
                         {{"TESSEL_CUSTOMIZER_COMPRESSOR", "/bin/true"},
                          {"XDG_DATA_HOME", (dir_ / "data").string()},
                          {"TESSEL_LOG", ""}}),
              0)
        << output();
    EXPECT_EQ(output(), "Completed\n");
    const auto after = pngSizes(bundle);
    // The shipped themed images are what the default theme draws: the export changes no byte of
    // them (the tool icons of the strip included), nor of the colours.
    int replaced = 0;
    for (const auto& [name, size] : after) {
        auto earlier = before.find(name);
        if (earlier == before.end()) continue;
        ++replaced;
        EXPECT_EQ(size, earlier->second) << name;
        EXPECT_TRUE(bytesOf(bundle / name) == bytesOf(shipped / name)) << name << " changed";
    }
    EXPECT_GT(replaced, 400) << "the export replaced too few of the shipped images";
    EXPECT_EQ(bytesOf(bundle / "Colors.plist"), bytesOf(shipped / "Colors.plist"));

    if (EGLDisplayConnection::open(nullptr) == nullptr) GTEST_SKIP() << "no GL context here";
    const TestBitmap photo = [] {
        TestBitmap bitmap(600, 400);
        for (size_t y = 0; y < 400; ++y)
            for (size_t x = 0; x < 600; ++x)
                bitmap.at(x, y) = {std::uint8_t(x * 255 / 600), std::uint8_t(y * 255 / 400), 128, 255};
        return bitmap;
    }();
    const fs::path input = dir_ / "input.png";
    ASSERT_NO_FATAL_FAILURE(writePNG(input, photo));
    // The strip brought round to Adjust, the tool opened and its slider touched.
    const fs::path adjust = script("adjust.txt", "wait 1\ndrag 310,510 10,510 1\nwait 1\ntap Adjust\nwait 0.5\n"
                                                 "drag 160,485 230,485 0.5\nwait 0.5\nscreenshot adjust\n"
                                                 "tap Apply\nwait 0.5\ntap Done\n");
    TestBitmap screens[2];
    const fs::path bundles[2] = {shipped, bundle};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(bundles[i].string());
        const fs::path shots = dir_ / ("shots" + std::to_string(i));
        fs::create_directory(shots);
        ASSERT_EQ(run({"--script", adjust.string(), "--screenshots", shots.string(), "--output",
                       (dir_ / ("out" + std::to_string(i) + ".png")).string(), input.string()},
                      {{"TESSEL_RESOURCES_BUNDLE", bundles[i].string()},
                       {"TESSEL_SANDBOX_ROOT", (dir_ / ("root" + std::to_string(i))).string()}}),
                  0)
            << output();
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile((shots / "adjust.png").string(), &screens[i], &error)) << error;
    }
    EXPECT_LE(largestDifference(screens[0], screens[1]), 3) << "the Adjust screen differs from the shipped one";
    EXPECT_GE(largestDifference(screens[0], screens[1]), 0) << "the screenshots differ in size";
}

}  // namespace

}  // namespace tessel
