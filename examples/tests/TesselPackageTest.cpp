// The installed package as a developer outside the tree uses it: the build installed into a fresh
// prefix, examples/embed copied elsewhere and built there against the CMake package alone, its
// host editing a mid-grey photo through a script (beside its copied bundle, then from the prefix's
// bin/ with no bundle beside it, then pointed at a bundle that is nowhere), the version check, and
// a host built with nothing but the pkg-config line.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "ImageIO/ImageIOCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double meanLevel(const TestBitmap& bitmap)
{
    double sum = 0;
    for (size_t y = 0; y < bitmap.height(); ++y)
        for (size_t x = 0; x < bitmap.width(); ++x) {
            const auto& pixel = bitmap.at(x, y);
            sum += pixel.r + pixel.g + pixel.b;
        }
    return sum / (3.0 * bitmap.width() * bitmap.height());
}

class TesselPackage : public example_test::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        prefix_ = dir_ / "prefix";
        ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--install", TESSEL_BUILD_DIR, "--prefix", prefix_.string()}), 0)
            << output();
    }
    int shell(const std::string& command) { return runProgram("/bin/sh", {"-c", command}); }

    // Files of the tree that hold `text` as text (files with a NUL byte count as binary, as grep -I).
    static std::vector<std::string> textFilesHolding(const fs::path& tree, const std::string& text)
    {
        std::vector<std::string> holding;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
            if (!entry.is_regular_file()) continue;
            const std::string contents = readFile(entry.path());
            if (contents.find('\0') == std::string::npos && contents.find(text) != std::string::npos)
                holding.push_back(entry.path().string());
        }
        return holding;
    }

    fs::path prefix_;
};

TEST_F(TesselPackage, AHostBuiltOutsideTheTreeAgainstTheCMakePackageEdits)
{
    for (const char* file :
         {"lib/cmake/Tessel/TesselConfig.cmake", "lib/cmake/Tessel/TesselConfigVersion.cmake",
          "lib/pkgconfig/tessel.pc", "lib/libTesselSDK.a", "lib/libQopLite.a", "lib/libTesselScript.a",
          "include/tessel/TesselSDK/TesselSDK.h", "share/tessel/TesselSDKResources.bundle/TesselSDKPlugins.plist",
          "share/tessel/TesselSDKResources.bundle/Impact.ttf", "share/doc/tessel/Impact.ttf.LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (const char* folder : {"include/Foundation", "include/UIKit", "include/Dispatch", "include/tessel/tests"})
        EXPECT_FALSE(fs::exists(prefix_ / folder)) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    EXPECT_EQ(textFilesHolding(prefix_, TESSEL_SOURCE_DIR), std::vector<std::string>{});

    // The example, copied out of the tree, configured with nothing but the prefix.
    const fs::path source = dir_ / "src", build = dir_ / "b";
    fs::copy(fs::path(TESSEL_SOURCE_DIR) / "examples/embed", source, fs::copy_options::recursive);
    ASSERT_EQ(
        runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", build.string(), "-G", TESSEL_CMAKE_GENERATOR,
                                  "-DCMAKE_C_COMPILER=" TESSEL_C_COMPILER, "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
                                  "-DCMAKE_PREFIX_PATH=" + prefix_.string()}),
        0)
        << output();
    ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--build", build.string()}), 0) << output();
    EXPECT_EQ(readFile(build / "compile_commands.json").find(TESSEL_SOURCE_DIR), std::string::npos);

    // A mid-grey photo, brightened by the README's adjust script without its screenshots.
    TestBitmap grey(300, 200);
    for (size_t y = 0; y < grey.height(); ++y)
        for (size_t x = 0; x < grey.width(); ++x) grey.at(x, y) = {128, 128, 128, 255};
    const fs::path photo = dir_ / "photo.png";
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(photo.string(), grey.data(), grey.width(), grey.height(), &error)) << error;
    std::ifstream adjust(fs::path(TESSEL_SOURCE_DIR) / "examples/scripts/adjust.txt");
    std::ofstream script(dir_ / "adjust.txt");
    for (std::string line; std::getline(adjust, line);)
        if (line.rfind("screenshot", 0) != 0) script << line << '\n';
    script.close();

    // Beside its copied bundle, then from the prefix's bin/ with no bundle beside it.
    fs::create_directories(prefix_ / "bin");
    fs::copy_file(build / "embed_host", prefix_ / "bin/embed_host");
    for (const fs::path& host : {build / "embed_host", prefix_ / "bin/embed_host"}) {
        SCOPED_TRACE(host.string());
        const fs::path out = dir_ / "out.png";
        fs::remove(out);
        ASSERT_EQ(runProgram(host.string(), {"--script", (dir_ / "adjust.txt").string(), photo.string(), out.string()},
                             {{"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()}}),
                  0)
            << output();
        TestBitmap edited;
        ASSERT_TRUE(qop_test::readImageFile(out.string(), &edited, &error)) << error;
        EXPECT_EQ(edited.width(), grey.width());
        EXPECT_EQ(edited.height(), grey.height());
        EXPECT_GE(meanLevel(edited), meanLevel(grey) + 20);
    }

    // A bundle named where there is none: the host is told where it was looked for.
    const std::string nowhere = (dir_ / "nowhere").string();
    EXPECT_EQ(runProgram((prefix_ / "bin/embed_host").string(),
                         {"--script", (dir_ / "adjust.txt").string(), photo.string(), (dir_ / "none.png").string()},
                         {{"TESSEL_RESOURCES_BUNDLE", nowhere}, {"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()}}),
              1)
        << output();
    EXPECT_NE(output().find("embed_host: TesselSDKResources.bundle not found; looked in: " + nowhere),
              std::string::npos)
        << output();
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

TEST_F(TesselPackage, TheVersionIsCheckedAsSameMajorVersion)
{
    for (const auto& [version, status] : {std::pair{"3.3", 0}, std::pair{"3.3.11", 0}, std::pair{"4", 1}}) {
        SCOPED_TRACE(version);
        const fs::path source = dir_ / version;
        fs::create_directories(source);
        std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES C CXX)\n"
                                                 << "find_package(Tessel " << version << " REQUIRED)\n";
        EXPECT_EQ(runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", (source / "b").string(), "-G",
                                            TESSEL_CMAKE_GENERATOR, "-DCMAKE_PREFIX_PATH=" + prefix_.string()}),
                  status)
            << output();
    }
}

TEST_F(TesselPackage, AHostBuildsWithThePkgConfigLineAlone)
{
    std::ofstream(dir_ / "host.cpp") << "#include \"TesselSDK/TesselSDK.h\"\n#include <cstdio>\n"
                                        "int main() { std::puts(tessel::QZPhotoEditorController::versionString().c_str()); }\n";
    const std::string pkgConfig =
        "PKG_CONFIG_PATH='" + (prefix_ / "lib/pkgconfig").string() + "' '" TESSEL_PKG_CONFIG "' ";
    ASSERT_EQ(shell(pkgConfig + "--cflags --libs tessel tessel-script"), 0) << output();
    ASSERT_EQ(shell("cd '" + dir_.string() + "' && '" TESSEL_CXX_COMPILER "' -std=c++20 host.cpp $(" + pkgConfig +
                    "--cflags --libs tessel) -o host"),
              0)
        << output();
    ASSERT_EQ(runProgram((dir_ / "host").string(), {}), 0) << output();
    EXPECT_EQ(output(), "3.3.11\n");
    ASSERT_EQ(shell(pkgConfig + "--variable=resourcesbundle tessel"), 0);
    EXPECT_TRUE(fs::is_directory(output().substr(0, output().find('\n')))) << output();
}

}  // namespace

}  // namespace tessel
