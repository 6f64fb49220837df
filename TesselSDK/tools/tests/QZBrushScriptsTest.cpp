// The brush tools' scripts (examples/scripts/splash.txt, blemish.txt, whiten.txt) on the coffee
// photo, whose colours leave almost no pixel grey: one stroke across the canvas's middle reaches
// the photo the host gets, through the built program and in-process, where the session's module,
// its processor and the tool's analytics are checked and the result equals replays of the closed
// session. redeye.txt and redeye-dark.txt stroke both flash-red eyes of the drawn faces redeye.png
// (light skin) and redeye-dark.png (dark skin).
#include "QZToolScriptsSupport.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Processors/QZColorSplashProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveBlurProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveRedeyeProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveWhitenProcessor.h"

namespace tessel {

namespace tool_scripts {
namespace {

bool isGrey(const std::array<std::uint8_t, 4>& p)
{
    return std::abs(int(p[0]) - int(p[1])) <= 3 && std::abs(int(p[1]) - int(p[2])) <= 3 &&
           std::abs(int(p[0]) - int(p[2])) <= 3;
}

// The largest channel difference of one pixel.
int pixelDifference(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b)
{
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[std::size_t(c)]) - int(b[std::size_t(c)])));
    return most;
}

double greyShare(const Pixels& image)
{
    std::size_t grey = 0;
    for (const auto& p : image.rgba) grey += isGrey(p);
    return double(grey) / double(image.rgba.size());
}

// The share of pixels whose difference from the input is above (or, with `atMost`, at most) the
// given levels.
double shareDiffering(const Pixels& input, const Pixels& output, int levels, bool atMost = false)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        const int difference = pixelDifference(input.rgba[i], output.rgba[i]);
        count += atMost ? difference <= levels : difference > levels;
    }
    return double(count) / double(input.rgba.size());
}

// Mostly grey, but a band keeps the photo's own colours.
void expectSplashed(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, input));
    ASSERT_LT(greyShare(input), 0.05) << "the photo must be colourful for the check to mean anything";
    EXPECT_GE(greyShare(output), 0.60);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < input.rgba.size(); ++i)
        kept += !isGrey(input.rgba[i]) && pixelDifference(input.rgba[i], output.rgba[i]) <= 8;
    EXPECT_GE(double(kept) / double(input.rgba.size()), 0.005) << "no pixel keeps its colour";
}

// The stroke's band changed, the rest of the photo not.
void expectBrushedBand(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, input));
    EXPECT_GE(shareDiffering(input, output, 2), 0.001) << "the stroke changed nothing";
    EXPECT_GE(shareDiffering(input, output, 1, true), 0.90) << "more than the stroke's band changed";
}

// The drawn face's eyes: pupils of radius 9 with a pink halo to radius 11, on row 190.
constexpr std::size_t kEyeRow = 190;
constexpr std::size_t kEyeColumns[] = {210, 390};
constexpr double kHaloRadius = 11.0;

double distanceToEye(std::size_t x, std::size_t y, std::size_t eye)
{
    return std::hypot(double(x) - double(kEyeColumns[eye]), double(y) - double(kEyeRow));
}

// How much red stands above green and blue in one pixel.
double redness(const std::array<std::uint8_t, 4>& p)
{
    return std::max(0.0, double(p[0]) - (double(p[1]) + double(p[2])) / 2.0);
}

// The skin around the eyes that the stroke crosses: the rows of its band, outside the whites.
bool crossedSkin(std::size_t x, std::size_t y)
{
    if (y + 14 < kEyeRow || y > kEyeRow + 14 || x < 130 || x > 470) return false;
    for (std::size_t eye = 0; eye < 2; ++eye) {
        const double dx = (double(x) - double(kEyeColumns[eye])) / 36.0, dy = (double(y) - double(kEyeRow)) / 20.0;
        if (dx * dx + dy * dy <= 1.0) return false;
    }
    return true;
}

// Each pupil (with its halo) keeps at most a third of its redness; every other pixel (the whites,
// the irises, the skin the stroke crosses and the rest of the face) stays within 3 levels.
void expectPupilsCorrected(const Pixels& input, const Pixels& output)
{
    ASSERT_TRUE(sameSize(output, input));
    ASSERT_EQ(input.width, 600u);
    double before[2] = {0, 0}, after[2] = {0, 0};
    std::size_t pupil[2] = {0, 0}, changedElsewhere = 0, skin = 0;
    int mostElsewhere = 0, mostOnSkin = 0;
    for (std::size_t y = 0; y < input.height; ++y)
        for (std::size_t x = 0; x < input.width; ++x) {
            const auto& was = input.at(x, y);
            const auto& is = output.at(x, y);
            bool inPupil = false;
            for (std::size_t eye = 0; eye < 2; ++eye)
                if (distanceToEye(x, y, eye) <= kHaloRadius) {
                    inPupil = true;
                    ++pupil[eye];
                    before[eye] += redness(was);
                    after[eye] += redness(is);
                    EXPECT_LE(luma(is), luma(was) + 1) << "a corrected pixel grew lighter at " << x << ", " << y;
                }
            if (inPupil) continue;
            const int difference = pixelDifference(was, is);
            mostElsewhere = std::max(mostElsewhere, difference);
            changedElsewhere += difference > 3;
            if (crossedSkin(x, y)) {
                ++skin;
                mostOnSkin = std::max(mostOnSkin, difference);
            }
        }
    for (std::size_t eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left pupil" : "right pupil");
        ASSERT_GT(pupil[eye], 300u);
        const double wasRed = before[eye] / double(pupil[eye]), isRed = after[eye] / double(pupil[eye]);
        ASSERT_GE(wasRed, 40.0) << "the photo's pupil is not red (run scripts/fetch-photos.sh)";
        EXPECT_LE(isRed, wasRed / 3.0) << "mean redness " << wasRed << " -> " << isRed;
    }
    ASSERT_GT(skin, 5000u);
    EXPECT_LE(mostOnSkin, 3) << "the skin the stroke crosses changed";
    EXPECT_EQ(changedElsewhere, 0u) << "pixels outside the pupils changed by up to " << mostElsewhere << " levels";
}

const ToolScript kRows[] = {
    {"splash", "coffee.png", expectSplashed},
    {"blemish", "coffee.png", expectBrushedBand},
    {"whiten", "coffee.png", expectBrushedBand},
    {"redeye", "redeye.png", expectPupilsCorrected},
    {"redeye-dark", "redeye-dark.png", expectPupilsCorrected},
};

INSTANTIATE_TEST_SUITE_P(Brush, QZToolScriptsProgramTest, ::testing::ValuesIn(kRows), scriptTestName);

// ---- In-process ----

// The phone's canvas shows the 600-point-wide photo across its 320 points.
constexpr float kPhoneZoom = 320.0f / 600.0f;

class QZBrushScriptsInProcessTest : public QZToolScriptsInProcessTest {
protected:
    void SetUp() override
    {
        QZToolScriptsInProcessTest::SetUp();
        if (IsSkipped()) return;
        const auto coffee = readPNG(photoPath("coffee.png"));
        if (!coffee) GTEST_SKIP() << photoPath("coffee.png") << " is missing (run scripts/fetch-photos.sh)";
        coffee_ = *coffee;
    }

    // The script played on the photo and checked, its one module's processor and what the
    // analytics heard.
    template <class Processor>
    std::shared_ptr<Processor> playAndCheck(const ToolScript& script, const Pixels& photo)
    {
        if (!play(script, photo)) return nullptr;
        script.check(photo, played_.result);
        const auto& modules = played_.host->editor()->session()->modules();
        EXPECT_EQ(modules.size(), 1u);
        if (modules.size() != 1) return nullptr;
        EXPECT_NE(std::dynamic_pointer_cast<QZBlockModule>(modules[0]), nullptr);
        // Made anew at every ask: one processor shared by two replays would carry the first's
        // effect texture into the second.
        QZProcessorList first, second;
        modules[0]->createProcessors(first);
        modules[0]->createProcessors(second);
        EXPECT_EQ(first.size(), 1u);
        EXPECT_EQ(second.size(), 1u);
        if (first.size() != 1 || second.size() != 1) return nullptr;
        EXPECT_NE(first[0], second[0]);
        auto processor = std::dynamic_pointer_cast<Processor>(first[0]);
        EXPECT_NE(processor, nullptr) << "the module's processor is of another class";
        if (!processor) return nullptr;
        EXPECT_TRUE(processor->isHires());
        EXPECT_EQ(processor->glInstance(), nullptr);
        EXPECT_EQ(processor->maskSize().width, 600);
        EXPECT_EQ(processor->maskSize().height, 400);
        EXPECT_EQ(processor->brushStrokes().size(), 1u);
        if (processor->brushStrokes().size() != 1) return nullptr;
        const auto& stroke = processor->brushStrokes()[0];
        EXPECT_TRUE(stroke->isComplete());
        EXPECT_GE(stroke->pointCount(), 10u);
        return processor;
    }

    void expectEvents(const std::string& key, const std::vector<std::string>& screens)
    {
        std::vector<std::string> toolEvents;
        for (const auto& [name, attributes] : analytics_->events)
            if (name.rfind(key + ": ", 0) == 0) toolEvents.push_back(name);
        EXPECT_EQ(toolEvents, (std::vector<std::string>{key + ": opened", key + ": applied"}));
        std::vector<std::string> toolScreens;
        for (const std::string& call : analytics_->calls)
            if (call.rfind("tagScreen: ", 0) == 0 && call != "tagScreen: SDK Home") toolScreens.push_back(call);
        EXPECT_EQ(toolScreens, screens);
    }

    // The strip's Large brush across both eyes of a drawn face: the pupils are corrected and the skin
    // is not, in the photo the host gets and in what the person saw, which equals the session's
    // replays.
    void expectRedeyeOnFace(const ToolScript& script)
    {
        const auto face = readPNG(photoPath(script.photo));
        if (!face) GTEST_SKIP() << photoPath(script.photo) << " is missing (run scripts/fetch-photos.sh)";
        auto redeye = playAndCheck<QZSelectiveRedeyeProcessor>(script, *face);
        ASSERT_NE(redeye, nullptr);
        EXPECT_NEAR(redeye->brushStrokes()[0]->brushSize(), 15 / kPhoneZoom, 0.01);
        expectEvents("redeye", {"tagScreen: Redeye"});
        expectReplaysAgree();
        SCOPED_TRACE("what the person saw at Done");
        script.check(*face, played_.seen);
    }

    Pixels coffee_;
};

TEST_F(QZBrushScriptsInProcessTest, SplashRecordsAFreeStrokeOfThirtyScreenPointsAndReplaysItInEveryContext)
{
    auto splash = playAndCheck<QZColorSplashProcessor>(kRows[0], coffee_);
    ASSERT_NE(splash, nullptr);
    const auto& stroke = splash->brushStrokes()[0];
    EXPECT_NEAR(stroke->brushSize(), 30 / kPhoneZoom, 0.01);
    EXPECT_EQ(stroke->colorSplashMode(), QZColorSplashModeFree);
    EXPECT_EQ(stroke->color(), nullptr);
    expectEvents("splash", {});
    expectReplaysAgree();
}

// Applied before any stroke: the grey first preview is not what the session holds, so neither
// the home screen nor Done may show it.
TEST_F(QZBrushScriptsInProcessTest, SplashAppliedWithoutAStrokeHandsOverThePhoto)
{
    std::vector<std::string> lines;
    for (const std::string& line : tessel_editor::splitLines(scriptText("splash")))
        if (line.rfind("drag 1,259.5", 0) != 0) lines.push_back(line);
    ASSERT_TRUE(play("splash-no-stroke", lines, coffee_));
    EXPECT_TRUE(played_.host->editor()->session()->modules().empty());
    ASSERT_TRUE(sameSize(played_.result, coffee_));
    EXPECT_LE(qz_test::maxDifference(played_.result, coffee_), 1);
    ASSERT_TRUE(sameSize(played_.seen, coffee_));
    EXPECT_LE(qz_test::maxDifference(played_.seen, coffee_), 1) << "the person saw the grey preview at Done";
    expectEvents("splash", {});
}

// Larger than the editing size: the replays at full size, at the editing size and at full size
// again each paint with a processor of their own.
TEST_F(QZBrushScriptsInProcessTest, SplashOnALargerPhotoAgreesInThreeContextsInTurn)
{
    ASSERT_TRUE(play(kRows[0], texturedFixture()));
    EXPECT_EQ(played_.host->editor()->session()->editingSize().width, 1024);
    expectReplaysAgree();
    const auto again = replay(std::nullopt);
    ASSERT_TRUE(again);
    ASSERT_TRUE(sameSize(played_.result, *again));
    EXPECT_LE(qz_test::maxDifference(played_.result, *again), 1);
}

TEST_F(QZBrushScriptsInProcessTest, BlemishRecordsItsStrokeAtTheStripsMediumSize)
{
    auto blemish = playAndCheck<QZSelectiveBlurProcessor>(kRows[1], coffee_);
    ASSERT_NE(blemish, nullptr);
    EXPECT_NEAR(blemish->brushStrokes()[0]->brushSize(), 10 / kPhoneZoom, 0.01);
    expectEvents("blemish", {"tagScreen: Blemish"});
    expectReplaysAgree();
}

TEST_F(QZBrushScriptsInProcessTest, WhitenRecordsItsStrokeAtTheStripsMediumSize)
{
    auto whiten = playAndCheck<QZSelectiveWhitenProcessor>(kRows[2], coffee_);
    ASSERT_NE(whiten, nullptr);
    EXPECT_NEAR(whiten->brushStrokes()[0]->brushSize(), 10 / kPhoneZoom, 0.01);
    expectEvents("whiten", {"tagScreen: Whiten"});
    expectReplaysAgree();
}

TEST_F(QZBrushScriptsInProcessTest, RedeyeRecordsItsStrokeAtTheStripsLargeSize)
{
    expectRedeyeOnFace(kRows[3]);
}

TEST_F(QZBrushScriptsInProcessTest, RedeyeOnDarkSkinCorrectsThePupilsAndLeavesTheSkin)
{
    expectRedeyeOnFace(kRows[4]);
}

}  // namespace
}  // namespace tool_scripts

}  // namespace tessel
