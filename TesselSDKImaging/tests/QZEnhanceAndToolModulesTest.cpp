// The enhance modules' names and processors, and the tool module's list.
#include "TesselSDKImaging/Modules/QZAutoEnhanceModule.h"
#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Modules/QZBacklightEnhanceModule.h"
#include "TesselSDKImaging/Modules/QZLabCorrectModule.h"
#include "TesselSDKImaging/Modules/QZLocalContrastEnhanceModule.h"
#include "TesselSDKImaging/Modules/QZNightEnhanceModule.h"
#include "TesselSDKImaging/Modules/QZOrientationModule.h"
#include "TesselSDKImaging/Modules/QZOriginalModule.h"
#include "TesselSDKImaging/Modules/QZToolModule.h"
#include "TesselSDKImaging/Processors/QZAdjustProcessor.h"
#include "TesselSDKImaging/Processors/QZAutoEnhanceProcessor.h"
#include "TesselSDKImaging/Processors/QZBrightnessProcessor.h"
#include "TesselSDKImaging/Processors/QZDrawProcessor.h"
#include "TesselSDKImaging/Processors/QZLabCorrectProcessor.h"
#include "TesselSDKImaging/Processors/QZLocalContrastEnhanceProcessor.h"
#include "TesselSDKImaging/Processors/QZMemeProcessor.h"
#include "TesselSDKImaging/Processors/QZQopEffectProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveBlurProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveRedeyeProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveWhitenProcessor.h"
#include "TesselSDKImaging/Processors/QZSharpnessProcessor.h"
#include "TesselSDKImaging/Processors/QZTextProcessor.h"
#include "TesselSDKImaging/Processors/QZWarmthProcessor.h"
#include "TesselSDKImaging/tests/QZServerRunSupport.h"
#include "TesselSDKImaging/tests/QZToneProcessorRows.h"

#include "QopLite/QopBitmap.h"
#include "QopImageCompare.h"

#include "Foundation/PlatformSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <typeinfo>

namespace tessel {

namespace {

// Before each test, points the main bundle at the parent directory of the SDK resources bundle, so
// the modules' localised names are found there.
class QZEnhanceModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformSettings::setMainBundlePath(
            std::filesystem::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
    }
};

// Each row gives a module's factory and its static name accessor, the expected English and
// Brazilian Portuguese names, and the processor's dynamic type. The three auto-enhance rows also
// give the expected mode.
TEST_F(QZEnhanceModulesTest, EachHasItsLocalisedNameAndMakesItsOneProcessor)
{
    struct Row {
        std::function<std::shared_ptr<QZModule>()> make;
        std::function<std::string()> name;
        const char* english;
        const char* portuguese;
        const std::type_info& processor;
        std::optional<QopAutoEnhanceMode> mode;
    };
    const Row rows[] = {
        {[] { return QZAutoEnhanceModule::make(); }, &QZAutoEnhanceModule::name, "Auto", "Automático",
         typeid(QZAutoEnhanceProcessor), QopAutoEnhanceModeAuto},
        {[] { return QZNightEnhanceModule::make(); }, &QZNightEnhanceModule::name, "Illuminate", "Iluminar",
         typeid(QZAutoEnhanceProcessor), QopAutoEnhanceModeNight},
        {[] { return QZBacklightEnhanceModule::make(); }, &QZBacklightEnhanceModule::name, "Backlit", "Contraluz",
         typeid(QZAutoEnhanceProcessor), QopAutoEnhanceModeBacklight},
        {[] { return QZLocalContrastEnhanceModule::make(); }, &QZLocalContrastEnhanceModule::name, "Hi-Def",
         "Alta definição", typeid(QZLocalContrastEnhanceProcessor), std::nullopt},
        {[] { return QZLabCorrectModule::make(); }, &QZLabCorrectModule::name, "Color Fix", "Corrigir cor",
         typeid(QZLabCorrectProcessor), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.english);
        // The static name is read after each language change and must follow it, so it is looked
        // up on each call.
        PlatformSettings::setPreferredLanguages({"en"});
        EXPECT_EQ(row.name(), row.english);
        PlatformSettings::setPreferredLanguages({"pt-BR"});
        EXPECT_EQ(row.name(), row.portuguese);
        const std::shared_ptr<QZModule> module = row.make();
        // The language is still pt-BR here, so the instance name must equal the Portuguese class
        // name.
        EXPECT_EQ(module->instanceName(), row.portuguese) << "the class's name, read through a module";

        // The scale factor is set before processors() because the processor made must carry it.
        module->setScaleFactor(3);
        const QZProcessorList processors = module->processors();
        ASSERT_EQ(processors.size(), 1u);
        ASSERT_TRUE(processors[0]);
        const QZProcessor& processor = *processors[0];
        // typeid of a reference to a polymorphic object yields its dynamic type, so a subclass of
        // the expected processor would fail.
        EXPECT_EQ(typeid(processor), row.processor);
        EXPECT_EQ(processor.scaleFactor(), 3);
        if (row.mode) {
            // Reached only for auto-enhance rows, whose type was just checked. A dynamic_cast to a
            // reference throws std::bad_cast on a wrong type.
            EXPECT_EQ(dynamic_cast<const QZAutoEnhanceProcessor&>(processor).mode(), *row.mode);
        }
        // A second call must build a new processor rather than return the first one again.
        EXPECT_NE(module->processors()[0], processors[0]) << "a processor was handed out twice";
    }
}

// Without a tool list, addProcessor has no effect and processors() is empty. Once a list is set,
// adds append to it and a null add is skipped, making the size 2. The module's scale factor
// reaches the added warmth processor.
TEST(QZToolModuleTest, YieldsItsListInOrderAndNothingWithoutOne)
{
    auto module = QZToolModule::make();
    module->addProcessor(QZBrightnessProcessor::make());
    EXPECT_TRUE(module->processors().empty());
    EXPECT_FALSE(module->toolProcessors());

    auto brightness = QZBrightnessProcessor::make();
    auto warmth = QZWarmthProcessor::make();
    module->setToolProcessors(std::make_shared<QZProcessorList>(QZProcessorList{brightness}));
    module->addProcessor(nullptr);
    module->addProcessor(warmth);
    module->setScaleFactor(2);
    const QZProcessorList processors = module->processors();
    EXPECT_EQ(processors, (QZProcessorList{brightness, warmth}));
    EXPECT_EQ(warmth->scaleFactor(), 2);
    EXPECT_EQ(module->processors(), processors) << "asking again yields the same list";
    EXPECT_EQ(module->toolProcessors()->size(), 2u);
}

// One pass uses seed 0 with borders and one uses 77 without. Each expects the original effect
// function, intensity 1 and the seed and border flag just set, so setter changes made between
// calls are picked up.
TEST(QZOriginalModuleTest, MakesTheOriginalEffectWithTheModulesSeedAndBorders)
{
    auto module = QZOriginalModule::make();
    for (const auto& [seed, borders] : {std::pair<std::uint32_t, bool>{0, true}, {77, false}}) {
        module->setParameterSeed(seed);
        module->setBordersEnabled(borders);
        const QZProcessorList processors = module->processors();
        ASSERT_EQ(processors.size(), 1u);
        auto effect = std::dynamic_pointer_cast<QZQopEffectProcessor>(processors[0]);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->function(), &QopEffectOriginal);
        EXPECT_EQ(effect->params().seed, seed);
        EXPECT_EQ(effect->params().intensity, 1.0);
        EXPECT_EQ(effect->params().border, borders);
    }
}

// With preprocessing the source is drawn again: an edit left in the buffer is gone, and the
// image is the source's, unchanged.
TEST(QZOriginalModuleTest, RunWithPreprocessingOnACpuServerGivesTheSourceUnchanged)
{
    const qop_test::TestBitmap input = qz_test::makeToneFixture();
    auto server = qz_test::makeDrawnCpuServer(input);
    ASSERT_TRUE(server);
    auto brightness = QZBrightnessProcessor::make();
    brightness->setValue(40);
    server->runProcessor(brightness);
    // Asserting that brightness 40 changed the buffer means the equality at the end can only come
    // from the source being drawn again.
    ASSERT_FALSE(qz_test::readCpuServer(server) == input);
    auto module = QZOriginalModule::make();
    module->setWillRunOnCPU(true);
    server->runModule(module, true, nullptr);
    EXPECT_TRUE(qz_test::readCpuServer(server) == input);
}

// A tool applied at its neutral setting, with nothing chosen, or untouched (upright, no stroke with a
// point, no text but blanks) makes no edit (Cancel and closing then have nothing to ask about): it
// says so, and running it leaves the image as it was but for rounding (a level). Moved off it, it
// says it changes the image, and it does, visibly.
TEST(QZModuleChangesTest, ANeutralToolSaysItChangesNothingAndChangesNothing)
{
    // Wraps one processor in a block module whose block appends it to the list, so a bare
    // processor can be asked about and run as a module.
    auto blockOf = [](std::shared_ptr<QZProcessor> processor) -> std::shared_ptr<QZModule> {
        return QZBlockModule::moduleWithBlock([processor](QZProcessorList& list) { list.push_back(processor); });
    };
    auto adjust = [&](CGFloat brightness, CGFloat saturation) {
        auto processor = QZAdjustProcessor::make();
        processor->setBrightnessValue(brightness);
        processor->setSaturationValue(saturation);
        return blockOf(processor);
    };
    auto sharpness = [&](float value) {
        auto processor = QZSharpnessProcessor::make();
        processor->setInputSharpness(value);
        return blockOf(processor);
    };
    // The tools' own outputs, as each tool makes them: untouched, and once used.
    const qop_test::TestBitmap input = qz_test::makeToneFixture();
    const CGSize size = CGSizeMake(CGFloat(input.width()), CGFloat(input.height()));
    // Every orientation row is given the fixture's size. Up with rotation 0 and scale 1 is the
    // untouched case; any turn, mirror, rotation or scale change is a use.
    auto orientation = [&](UIImageOrientation turn, CGFloat rotation, CGFloat scale) {
        auto module = QZOrientationModule::make();
        module->setOrientation(turn);
        module->setRotation(rotation);
        module->setScale(scale);
        module->setOriginalSize(size);
        return std::shared_ptr<QZModule>(module);
    };
    // A complete stroke of brush size 40. Given no points, it still counts as untouched in the
    // rows below.
    auto stroke = [](std::vector<CGPoint> points) {
        auto made = QZBrushStroke::make();
        made->setPoints(std::move(points));
        made->setBrushSize(40);
        made->setIsComplete(true);
        return made;
    };
    const std::vector<CGPoint> across = {{0.1f, 0.3f}, {0.5f, 0.5f}, {0.9f, 0.7f}};
    // Each selective brush gets hires on and a mask the size of the fixture, so only the presence
    // of stroked points decides the result.
    auto brush = [&](std::shared_ptr<QZSelectiveBrushProcessor> processor, QZBrushStrokeList strokes) {
        processor->setBrushStrokes(std::move(strokes));
        processor->setIsHires(true);
        processor->setMaskSize(size);
        return blockOf(processor);
    };
    auto draw = [&](QZBrushStrokeList strokes) {
        auto processor = QZDrawProcessor::make();
        processor->setStrokes(std::move(strokes));
        return blockOf(processor);
    };
    auto text = [&](const std::string& typed) {
        auto processor = QZTextProcessor::make();
        processor->setText(typed);
        processor->setForegroundColor(UIColor::whiteColor());
        processor->setBackgroundColor(UIColor::whiteColor());
        processor->setRect(CGRectMake(0.1f, 0.2f, 0.8f, 0.6f));
        processor->setScale(1.5f / 240);
        processor->setFontName("ArialMT");
        return blockOf(processor);
    };
    auto meme = [&](const std::string& top, const std::string& bottom) {
        auto processor = QZMemeProcessor::make();
        processor->setTopText(top);
        processor->setBottomText(bottom);
        processor->setTopFontSize(40);
        processor->setBottomFontSize(40);
        processor->setScale(1.0f / 240);
        processor->setTopRect(CGRectMake(0, 0, 1, 1.0f / 3));
        processor->setBottomRect(CGRectMake(0, 2.0f / 3, 1, 1.0f / 3));
        return blockOf(processor);
    };
    // Each row holds a label, the module, and whether changesTheImage must report a change.
    struct Row {
        const char* name;
        std::shared_ptr<QZModule> module;
        bool changes;
    };
    const Row rows[] = {
        {"orientation untouched", orientation(UIImageOrientationUp, 0, 1), false},
        {"orientation turned over", orientation(UIImageOrientationDown, 0, 1), true},
        {"orientation mirrored", orientation(UIImageOrientationUpMirrored, 0, 1), true},
        {"orientation straightened", orientation(UIImageOrientationUp, 0.2f, 1.3f), true},
        {"blemish without strokes", brush(QZSelectiveBlurProcessor::make(), {}), false},
        {"whiten with a stroke of no points", brush(QZSelectiveWhitenProcessor::make(), {stroke({})}), false},
        {"red-eye without strokes", brush(QZSelectiveRedeyeProcessor::make(), {}), false},
        {"blemish stroked", brush(QZSelectiveBlurProcessor::make(), {stroke(across)}), true},
        {"draw without strokes", draw({}), false},
        {"draw with a stroke of no points", draw({stroke({})}), false},
        {"draw stroked", draw({stroke(across)}), true},
        {"text empty", text(""), false},
        {"text of blanks", text("  \n "), false},
        {"text typed", text("Hi"), true},
        {"meme without captions", meme("", ""), false},
        {"meme with a bottom caption", meme("", "LOL"), true},
        {"adjust at 0", adjust(0, 0), false},
        {"adjust brighter", adjust(30, 0), true},
        {"adjust more saturated", adjust(0, 30), true},
        {"sharpness at 0", sharpness(0), false},
        {"sharpness sharper", sharpness(50), true},
        {"no frame", QZBlockModule::moduleWithBlock([](QZProcessorList&) {}), false},
        {"the original effect", QZOriginalModule::make(), false},
        {"a tool module of neutral processors",
         [] {
             // Adjust and sharpness processors made with no settings must be neutral, so a tool
             // module holding only them makes no change.
             auto module = QZToolModule::make();
             module->setToolProcessors(std::make_shared<QZProcessorList>(
                 QZProcessorList{QZAdjustProcessor::make(), QZSharpnessProcessor::make()}));
             return std::shared_ptr<QZModule>(module);
         }(),
         false},
    };
    // For each row the claim is checked first. The row then runs with preprocessing on a fresh CPU
    // server drawn from the fixture, so no row sees another's edit, and the result is compared
    // with the input.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.module->changesTheImage(), row.changes);
        auto server = qz_test::makeDrawnCpuServer(input);
        ASSERT_TRUE(server);
        row.module->setWillRunOnCPU(true);
        server->runModule(row.module, true, nullptr);
        // The diff reports whether the sizes differ and the largest difference found (max), which
        // the two branches test against different limits.
        const qop_test::ImageDiff diff = qop_test::compareImages(*input.get(), *qz_test::readCpuServer(server).get());
        // A changing tool must change the size or exceed 4; a neutral one must keep the size and
        // stay within 1. No row can meet both limits.
        if (row.changes) {
            EXPECT_TRUE(diff.sizesDiffer || diff.max > 4) << qop_test::describe(diff);
        } else {
            EXPECT_FALSE(diff.sizesDiffer);
            EXPECT_LE(diff.max, 1) << qop_test::describe(diff);
        }
    }
}

}  // namespace

}  // namespace tessel
