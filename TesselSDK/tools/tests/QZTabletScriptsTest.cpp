// The tablet's scripts of examples/scripts/tablet played through the built tessel_editor with
// --device tablet: each edits its photo as its phone twin does. The phone's own scripts are
// checked in each tool's file.
#include "QZToolScriptsSupport.h"

namespace tessel {

namespace tool_scripts {
namespace {

void expectBrightened(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(input, output));
    EXPECT_GE(meanLuma(output), meanLuma(input) + 5);
}

void expectSharpened(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(input, output));
    EXPECT_GE(meanGradient(output), 1.10 * meanGradient(input));
}

// A stroke, a word or a turn: some part of the photo plainly changed (an unedited one differs by 1
// at most).
void expectEdited(const Pixels& input, const Pixels& output)
{
    if (!sameSize(input, output)) return;
    EXPECT_GE(qz_test::maxDifference(output, input), 30);
}

// The Original box dragged in from its corner: a smaller photo of the same aspect.
void expectSmallerWithTheSameAspect(const Pixels& input, const Pixels& output)
{
    EXPECT_LT(output.width, input.width);
    EXPECT_NEAR(double(output.width) / double(output.height), double(input.width) / double(input.height), 0.01);
}

const ToolScript kTabletScripts[] = {
    {"tablet/adjust", "astronaut.png", expectBrightened}, {"tablet/sharpness", "astronaut.png", expectSharpened},
    {"tablet/enhance", "astronaut.png", expectEdited},    {"tablet/straighten", "astronaut.png", expectEdited},
    {"tablet/splash", "coffee.png", expectEdited},        {"tablet/blemish", "coffee.png", expectEdited},
    {"tablet/whiten", "coffee.png", expectEdited},        {"tablet/draw", "coffee.png", expectEdited},
    {"tablet/redeye", "redeye.png", expectEdited},        {"tablet/text", "astronaut.png", expectEdited},
    {"tablet/meme", "astronaut.png", expectEdited},
    {"tablet/crop-original", "astronaut.png", expectSmallerWithTheSameAspect},
    {"tablet/redeye-dark", "redeye-dark.png", expectEdited},
    {"tablet/text-rtl", "astronaut.png", expectEdited},
    {"tablet/text-after-adjust", "astronaut.png", expectEdited},
    {"tablet/stickers-drag", "astronaut.png", expectEdited},
};

std::string tabletTestName(const ::testing::TestParamInfo<ToolScript>& script)
{
    std::string name = scriptTestName(script);
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

class QZTabletScriptsTest : public QZToolScriptsProgramTest {};

TEST_P(QZTabletScriptsTest, EditsThePhotoOnTheTablet)
{
    const ToolScript& script = GetParam();
    const auto input = readPNG(photoPath(script.photo));
    if (!input) GTEST_SKIP() << photoPath(script.photo) << " is missing (run scripts/fetch-photos.sh)";
    const fs::path output = dir_ / "edited.png";
    const example_test::ProgramRun run = example_test::runProgram(
        TESSEL_EDITOR_PATH,
        {"--headless", "--device", "tablet", "--script", scriptPath(script.name).string(), "--output", output.string(),
         "--screenshots", (dir_ / "shots").string(), photoPath(script.photo)});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto written = readPNG(output);
    ASSERT_TRUE(written) << "no " << output;
    script.check(*input, *written);
}

INSTANTIATE_TEST_SUITE_P(Tablet, QZTabletScriptsTest, ::testing::ValuesIn(kTabletScripts), tabletTestName);

}  // namespace
}  // namespace tool_scripts

}  // namespace tessel
