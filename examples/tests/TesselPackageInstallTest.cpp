// The install as a distribution ships it and as hosts of other languages and standards meet it: the
// customizer's programs run from a prefix moved after a staged install, the project's pages and the
// bundled material's licences under share/doc, a C program built with the imaging library's own
// pkg-config line, and a host compiled as C++17 told in one line what it needs.
#include "TesselPackageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

using example_test::TesselPackage;
namespace fs = std::filesystem;

namespace {

// Installed with DESTDIR for /usr, as a package is staged, then moved elsewhere: the exporter finds
// its resource folder from its own place, with no variable naming it, and exports the editor's
// images into an application's bundle.
TEST_F(TesselPackage, TheCustomizerInstalledAndMovedExportsWithNoVariable)
{
    for (const char* file : {"share/doc/tessel/README.md", "share/doc/tessel/docs/EMBEDDING.md",
                             "share/doc/tessel/Impact.ttf.LICENSE", "bin/tessel-customizer",
                             "bin/tessel-customizer-export", "share/tessel/customizer/CustomizationColors.plist"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    EXPECT_FALSE(fs::exists(prefix_ / "share/tessel/customizer/masks.stamp"));

    const fs::path stage = dir_ / "stage", moved = dir_ / "moved elsewhere";
    ASSERT_EQ(runProgram(TESSEL_CMAKE, {"--install", TESSEL_BUILD_DIR, "--prefix", "/usr", "--component", "Customizer"},
                         {{"DESTDIR", stage.string()}}),
              0)
        << output();
    fs::rename(stage / "usr", moved);
    fs::create_directories(dir_ / "application/TesselSDKResources.bundle");
    std::ofstream(dir_ / "application/TesselSDKResources.bundle/TesselSDKPlugins.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>plugins</key>\n"
           "\t<dict/>\n</dict>\n</plist>\n";
    ASSERT_EQ(runProgram((moved / "bin/tessel-customizer-export").string(),
                         {"--no-compress", "--out", (dir_ / "application").string()},
                         {{"TESSEL_CUSTOMIZER_RESOURCES", ""}}, "/"),
              0)
        << output();
    int images = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / "application"))
        images += entry.path().extension() == ".png";
    EXPECT_GT(images, 100) << output();
}

// A C program takes the imaging library alone: its headers are C, its pkg-config module names the
// C++ runtime it needs and no C++ flag, so the C compiler says nothing.
TEST_F(TesselPackage, ACProgramBuildsWithThePkgConfigLineOfQopLite)
{
    fs::create_directories(dir_ / "c");
    std::ofstream(dir_ / "c/main.c")
        << "#include \"QopLite/QopLite.h\"\n#include <stdio.h>\n"
           "int main(void) {\n"
           "    QopColor_t pixels[2] = {{100, 100, 100, 255}, {0, 0, 0, 255}};\n"
           "    QopBitmap_t bitmap = {pixels, 2, 1, NULL};\n"
           "    const QopColor_t white = {255, 255, 255, 255};\n"
           "    QopBitmapBlendWithColor(&bitmap, &white, QopBlendModeNormal, 0.5f);\n"
           "    printf(\"%d %d\\n\", pixels[0].r > 150 && pixels[0].r < 200, pixels[1].g > 100 && pixels[1].g < 150);\n"
           "    return 0;\n"
           "}\n";
    const std::string pkgConfig =
        "PKG_CONFIG_PATH='" + (prefix_ / "lib/pkgconfig").string() + "' '" TESSEL_PKG_CONFIG "' ";
    ASSERT_EQ(shell("cd '" + (dir_ / "c").string() + "' && '" TESSEL_C_COMPILER "' -std=c11 -Wall -Wextra main.c $(" +
                    pkgConfig + "--cflags --libs qoplite) -o main"),
              0)
        << output();
    EXPECT_EQ(output(), "") << "the C compiler warned";
    ASSERT_EQ(runProgram((dir_ / "c/main").string(), {}), 0) << output();
    EXPECT_EQ(output(), "1 1\n");
}

// Compiled as C++17, a host stops at the first of the SDK's headers it includes, told once that
// C++20 is needed, and is not shown the errors that would follow.
TEST_F(TesselPackage, ACxx17HostIsToldCxx20IsNeeded)
{
    const std::string flags = "$(PKG_CONFIG_PATH='" + (prefix_ / "lib/pkgconfig").string() + "' '" TESSEL_PKG_CONFIG
                              "' --cflags tessel) -std=c++17";
    for (const char* compiler : {TESSEL_GXX, TESSEL_CLANGXX})
        for (const char* header : {"TesselSDK/TesselSDK.h", "Foundation/NSBundle.h", "UIKit/UIImage.h"}) {
            SCOPED_TRACE(std::string(compiler) + ", " + header);
            EXPECT_NE(shell("printf '#include \"%s\"\\nint main() {}\\n' '" + std::string(header) + "' | '" + compiler +
                            "' " + flags + " -x c++ -fsyntax-only -"),
                      0);
            // The compilers' diagnostics, not the source lines they quote: the reason, and the stop.
            std::vector<std::string> errors;
            std::istringstream lines(output());
            for (std::string line; std::getline(lines, line);)
                if (line.find("error: ") != std::string::npos) errors.push_back(line);
            ASSERT_EQ(errors.size(), 2u) << output();
            EXPECT_NE(errors[0].find("Tessel's C++ headers need C++20"), std::string::npos) << output();
            EXPECT_NE(errors[1].find("fatal error: "), std::string::npos) << output();
        }
}

}  // namespace

}  // namespace tessel
