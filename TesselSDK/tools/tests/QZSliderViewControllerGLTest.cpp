// The slider screens' previews on a real GL context, driven by drags of the knob with the GL queue
// held: at most one render in flight, later values collapsing into the newest, and an Apply that
// waits for the render that shows what it records.
#include "QZToolScreenTestSupport.h"

#include "TesselSDK/tools/QZAdjustViewController.h"
#include "TesselSDK/tools/QZSliderViewController.h"

#include "TesselSDKImaging/Processors/QZSharpnessProcessor.h"

#include <memory>
#include <mutex>

namespace tessel {

namespace {

// A sharpness processor that notes the value of every block it hands out, that is of every render.
class RecordingProcessor : public QZSharpnessProcessor {
public:
    using QZSharpnessProcessor::QZSharpnessProcessor;
    // Built through NSObject::create with init, so the recorder is set up the way the base class
    // is.
    static std::shared_ptr<RecordingProcessor> make()
    {
        return NSObject::create<RecordingProcessor>(&RecordingProcessor::init);
    }
    // Called once for each render, so pushing inputSharpness before handing on the base block
    // keeps `rendered` in render order, one entry per render.
    QZQopBitmapBlock qopBitmapBlock() const override
    {
        rendered->push_back(inputSharpness());
        return QZSharpnessProcessor::qopBitmapBlock();
    }
    // Shared, so the test can hold the list itself and keep reading it through the shared pointer
    // it took.
    std::shared_ptr<std::vector<float>> rendered = std::make_shared<std::vector<float>>();
};

// A slider screen whose processor is a RecordingProcessor and whose knob value goes straight into
// that processor's sharpness.
class RecordingSliderTool : public QZSliderViewController {
public:
    using QZSliderViewController::QZSliderViewController;
    ProcessorFactory processorClass() const override
    {
        return []() -> std::shared_ptr<QZProcessor> { return RecordingProcessor::make(); };
    }
    void adjustProcessorWithValue(float value) override { recorder().setInputSharpness(value); }
    // The static_cast holds only because processorClass makes every processor of this tool a
    // RecordingProcessor.
    RecordingProcessor& recorder() { return static_cast<RecordingProcessor&>(*processor()); }
};

class QZSliderViewControllerGLTest : public QZToolScreenTest {
protected:
    // The whole test is skipped when the 64 by 48 textured photo cannot be loaded, which is taken
    // as having no GL context.
    void SetUp() override
    {
        QZToolScreenTest::SetUp();
        if (!loadPhoto(qz_test::texturedPhoto(64, 48))) GTEST_SKIP() << "no GL context";
    }
    // The row of each screen's knob, passed to dragKnob.
    static constexpr CGFloat kSharpnessKnobY = 50;
    static constexpr CGFloat kAdjustKnobY = 30;
};

TEST_F(QZSliderViewControllerGLTest, ValuesDuringARenderCollapseIntoOneMoreRenderOfTheNewest)
{
    struct Case {
        const char* name;
        bool applyDuringFirstRender;
    };
    // The same held drag runs twice, the second time also tapping Apply while the first render is
    // still held; each case presents a new tool and clears the statuses first.
    for (const Case c : {Case{"drag only", false}, Case{"Apply during the first render", true}}) {
        SCOPED_TRACE(c.name);
        statuses_->statuses.clear();
        auto tool = present<RecordingSliderTool>("test", "Test");
        const auto rendered = tool->recorder().rendered;

        // With the queue held, the first render stays in flight, so the later values of the drag
        // must wait instead of starting renders.
        gl_->pauseRendering();
        dragKnob(kSharpnessKnobY, 110);  // twelve moves, the last past the track's end
        const float last = tool->slider()->value();
        EXPECT_FLOAT_EQ(last, 100);
        // Only the drag's first move started a render, and its value is below the final 100.
        ASSERT_EQ(rendered->size(), 1u);
        EXPECT_LT(rendered->front(), last);
        EXPECT_TRUE(tool->requiresFurtherRender());
        EXPECT_FALSE(tool->isReadyToApply());
        if (c.applyDuringFirstRender) {
            tapApply(*tool);
            EXPECT_TRUE(tool->progressHUDView()->isVisible());
            EXPECT_EQ(tool->progressHUDView()->superview(), tool->staticOverlayView());
        }
        // After settling, still one render and no status: even a tapped Apply must not finish
        // before the held render does.
        qz_test::Deliveries::settle();
        EXPECT_EQ(rendered->size(), 1u) << "a render ran while the GL queue was held";
        EXPECT_TRUE(statuses_->statuses.empty());

        gl_->resumeRendering();
        ASSERT_TRUE(pumpUntil([&] { return tool->isReadyToApply(); }));
        qz_test::Deliveries::settle();
        // Exactly two renders, the first and one of the newest value; every value in between was
        // dropped.
        EXPECT_EQ(*rendered, (std::vector<float>{rendered->front(), last}));
        EXPECT_FALSE(tool->isCurrentlyProcessing());

        if (c.applyDuringFirstRender) {
            // Apply reports Applied only once the render showing `last` has finished.
            EXPECT_EQ(statuses_->statuses, std::vector<QZToolViewControllerStatus>{QZToolViewControllerStatusApplied});
            driver_.advance(0.5);
            EXPECT_FALSE(tool->progressHUDView()->isVisible());
            // A drag after Apply renders nothing and changes nothing.
            dragKnob(kSharpnessKnobY, -50);
            qz_test::Deliveries::settle();
            // The drag after Apply leaves the count at two, and the recorded output still holds
            // `last`.
            EXPECT_EQ(rendered->size(), 2u);
            QZProcessorList processors;
            tool->outputModule()->createProcessors(processors);
            ASSERT_EQ(processors.size(), 1u);
            auto sharpness = std::dynamic_pointer_cast<QZSharpnessProcessor>(processors[0]);
            ASSERT_NE(sharpness, nullptr);
            EXPECT_FLOAT_EQ(sharpness->inputSharpness(), last);
        }
        // The tool's views, the canvas and the bar are taken down before the next case presents
        // its own tool.
        tool->view()->removeFromSuperview();
        tool->staticOverlayView()->removeFromSuperview();
        tool->scrollableOverlayView()->removeFromSuperview();
        canvas_->removeFromSuperview();
        bar_->removeFromSuperview();
    }
}

TEST_F(QZSliderViewControllerGLTest, AdjustKeepsTheNewestValueOfTheSubToolLeftDuringARender)
{
    auto tool = present<QZAdjustViewController>("adjustments", "Adjust");
    auto processor = std::dynamic_pointer_cast<QZAdjustProcessor>(tool->processor());
    ASSERT_NE(processor, nullptr);

    gl_->pauseRendering();
    dragKnob(kAdjustKnobY, 60);
    const float brightness = tool->slider()->value();
    EXPECT_NEAR(brightness, 60, 1);
    // Switching to contrast while brightness's render is held; the slider then shows contrast's 0.
    driver_.tap(toolPoint(1.5f * kWidth / 4, 79.5f));  // contrast
    driver_.advance(0.3);
    ASSERT_EQ(tool->selectedTool(), tool->toolWrappers()[1]);
    gl_->resumeRendering();
    ASSERT_TRUE(pumpUntil([&] { return tool->isReadyToApply(); }));
    qz_test::Deliveries::settle();

    // Brightness keeps its dragged value in the processor and in its wrapper after the switch.
    EXPECT_FLOAT_EQ(processor->brightnessValue(), brightness);
    EXPECT_FLOAT_EQ(processor->contrastValue(), 0);
    EXPECT_FLOAT_EQ(tool->slider()->value(), 0);
    EXPECT_FLOAT_EQ(tool->toolWrappers()[0]->value(), brightness);
    EXPECT_FLOAT_EQ(tool->toolWrappers()[1]->value(), 0);

    // The same through an Apply tapped while the render is held.
    gl_->pauseRendering();
    // The second round drags contrast, then selects warmth and taps Apply, all with the render
    // held.
    dragKnob(kAdjustKnobY, -40);
    const float contrast = tool->slider()->value();
    driver_.tap(toolPoint(2.5f * kWidth / 4, 79.5f));  // warmth
    driver_.advance(0.3);
    tapApply(*tool);
    gl_->resumeRendering();
    // Waits for Apply's status rather than for isReadyToApply, since Apply was already tapped.
    ASSERT_TRUE(pumpUntil([&] { return !statuses_->statuses.empty(); }));
    QZProcessorList processors;
    tool->outputModule()->createProcessors(processors);
    ASSERT_EQ(processors.size(), 1u);
    auto recorded = std::dynamic_pointer_cast<QZAdjustProcessor>(processors[0]);
    ASSERT_NE(recorded, nullptr);
    // The recorded processor carries brightness from the first round and contrast from the second;
    // warmth was selected but never dragged, so it stays 0.
    EXPECT_FLOAT_EQ(recorded->brightnessValue(), brightness);
    EXPECT_FLOAT_EQ(recorded->contrastValue(), contrast);
    EXPECT_FLOAT_EQ(recorded->warmthValue(), 0);
    EXPECT_FLOAT_EQ(recorded->saturationValue(), 0);
    const Value* applied = event("adjustments: applied");
    ASSERT_NE(applied, nullptr);
    // The applied event marks brightness and contrast as changed and warmth as not.
    EXPECT_EQ((*applied)["brightness"], Value(true));
    EXPECT_EQ((*applied)["contrast"], Value(true));
    EXPECT_EQ((*applied)["warmth"], Value(false));
}

}  // namespace

}  // namespace tessel
