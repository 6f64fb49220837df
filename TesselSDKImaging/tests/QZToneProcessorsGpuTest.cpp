// The tone processors, the effect brackets and the image blend processor on the GPU: run by a GPU
// server over a full-size (OverwriteOriginal) GL instance and read back, against the library's own
// calls on a GPU bitmap.
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"
#include "TesselSDKImaging/tests/QZServerRunSupport.h"
#include "TesselSDKImaging/tests/QZToneProcessorRows.h"

#include "TesselSDKImaging/Modules/QZOriginalModule.h"
#include "TesselSDKImaging/Processors/QZBeginQopEffectProcessor.h"
#include "TesselSDKImaging/Processors/QZEndQopEffectProcessor.h"
#include "TesselSDKImaging/Processors/QZImageBlendProcessor.h"

#include "QopGpuComparison.h"
#include "QopLite/QopBitmap.h"

#include <limits>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
using qz_test::makeToneFixture;

namespace {

// Records the GPU record's effect depth each time its block runs.
class EffectDepthProbe : public QZProcessor {
public:
    using QZProcessor::QZProcessor;
    // The probe is created through the same NSObject init path as the other processors.
    static std::shared_ptr<EffectDepthProbe> make()
    {
        return NSObject::create<EffectDepthProbe>(&EffectDepthProbe::init);
    }
    // The block captures the shared vector, not the probe, so every block made from one probe
    // appends to the same vector, even after the probe is gone. A bitmap without GL data records
    // -1.
    QZQopBitmapBlock qopBitmapBlock() const override
    {
        return [depths = depths_](QopBitmap_t* bitmap, const std::atomic<bool>*) {
            depths->push_back(bitmap->glData ? bitmap->glData->effectDepth : -1);
        };
    }
    // Shared so that the blocks and the test read and write one vector; each run of a probe's
    // block appends exactly one entry.
    std::shared_ptr<std::vector<int>> depths_ = std::make_shared<std::vector<int>>();
};

class QZToneProcessorsGpuTest : public GLBlocksTest {
protected:
    // The processors queued in order on a GPU server over an instance holding the input; with
    // `cancel`, all are queued before a cancelProcessing and only then let run.
    TestBitmap runOnGpuServer(const QZProcessorList& processors, const TestBitmap& input, bool cancel = false)
    {
        // If the instance cannot be loaded, an empty bitmap is returned, and the caller's
        // comparison receives it.
        auto instance = load(input);
        if (!instance) return {};
        auto server = QZBitmapImageServer::makeWithGLInstance(instance);
        {
            // The gate's block is queued first and holds the server until the gate is destroyed at
            // the closing brace. Every processor, and the cancel, is therefore queued before any
            // of them runs.
            qz_test::Gate gate;
            server->runBlock(gate.block());
            for (const std::shared_ptr<QZProcessor>& processor : processors) server->runProcessor(processor);
            if (cancel) server->cancelProcessing();
        }
        // Waits for the server to finish its queue before the instance is read back; a failed
        // drain is recorded but the read still happens.
        EXPECT_TRUE(qz_test::drainServer(server));
        return output(instance);
    }
    // The library's call on a GPU bitmap, in an effect of its own, read back.
    TestBitmap onGpuBitmap(const qop_test::BitmapOperation& operation, const TestBitmap& input)
    {
        // The operation runs both on the CPU and on a GPU bitmap, and only the GPU result is kept.
        // If the GPU run could not happen, the failure carries the skip reason.
        const qop_test::GpuComparison comparison = qop_test::compareCpuAndGpu(input, operation);
        EXPECT_TRUE(comparison.ran) << comparison.skipReason;
        return comparison.gpu;
    }
};

TEST_F(QZToneProcessorsGpuTest, EachProcessorGivesTheBytesOfItsLibraryCall)
{
    const TestBitmap input = makeToneFixture();
    for (const qz_test::ToneRow& row : qz_test::toneRows()) {
        SCOPED_TRACE(row.name);
        // The neutrality check tests the table itself: a changing row that matched the input could
        // not tell a working processor from one that does nothing.
        const TestBitmap expected = onGpuBitmap(row.direct, input);
        EXPECT_EQ(expected == input, row.neutral)
            << (row.neutral ? "a neutral value changed the image" : "the row does not tell processors apart");
        EXPECT_TRUE(runOnGpuServer({row.make()}, input) == expected);
    }
}

TEST_F(QZToneProcessorsGpuTest, BlocksQueuedBeforeACancelLeaveThePixels)
{
    const TestBitmap input = makeToneFixture();
    for (const qz_test::ToneRow& row : qz_test::toneRows()) {
        SCOPED_TRACE(row.name);
        // Each processor is queued behind the gate and before the cancel, so none of them may
        // touch the pixels.
        EXPECT_TRUE(runOnGpuServer({row.make()}, input, true) == input);
    }
}

TEST_F(QZToneProcessorsGpuTest, TheBracketsMakeOneEffectOfWhatTheyHold)
{
    const TestBitmap input = makeToneFixture();
    auto brightness = QZBrightnessProcessor::make();
    brightness->setValue(30);
    auto contrast = QZContrastCurveProcessor::make();
    contrast->setValue(20);
    auto probe = EffectDepthProbe::make();

    // Brightness 30 and then contrast 20, run as separate processors, give the reference. The same
    // objects are then reused inside the brackets.
    const TestBitmap apart = runOnGpuServer({brightness, contrast}, input);
    // The probe runs three times: before the begin bracket, between the two processors, and after
    // the end bracket. Its expected depths of 0, 1, 0 show that the depth rises inside the
    // brackets and returns afterwards.
    const TestBitmap bracketed = runOnGpuServer(
        {probe, QZBeginQopEffectProcessor::make(), brightness, probe, contrast, QZEndQopEffectProcessor::make(), probe},
        input);
    EXPECT_FALSE(apart == input);
    // Compared through imagesAgree with its given tolerances rather than byte for byte.
    EXPECT_TRUE(qop_test::imagesAgree(*apart.get(), *bracketed.get(), {1, -1, -1}, "bracketed"));
    EXPECT_EQ(*probe->depths_, (std::vector<int>{0, 1, 0}));
}

// A half-transparent overlay: a disc of 50% red (premultiplied) on clear.
std::vector<std::uint8_t> makeOverlay(std::size_t width, std::size_t height)
{
    // Zero-filled, so every pixel outside the disc is fully transparent.
    std::vector<std::uint8_t> overlay(width * height * 4, 0);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const double dx = double(x) - width / 2.0, dy = double(y) - height / 2.0;
            // The radius is height / 3: for the 240 x 160 fixture the disc is centred at (120, 80)
            // with a radius of about 53.3, since 25600 / 9 ≈ 2844.
            if (dx * dx + dy * dy > double(height * height) / 9) continue;
            std::uint8_t* pixel = &overlay[(y * width + x) * 4];
            pixel[0] = 128;
            pixel[3] = 128;
        }
    return overlay;
}

TEST_F(QZToneProcessorsGpuTest, TheBlendCompositesItsOwnCopyOfTheOverlayAtEveryRun)
{
    const TestBitmap input = makeToneFixture();
    std::vector<std::uint8_t> overlay = makeOverlay(input.width(), input.height());
    const std::vector<std::uint8_t> original = overlay;
    auto composite = [&](QopBitmap_t* bitmap) {
        // Wraps the unchanged copy's bytes in a bitmap that shares the target's GL data, so the
        // reference composite never sees the later fill.
        QopBitmap_t source{reinterpret_cast<QopColor_t*>(const_cast<std::uint8_t*>(original.data())), input.width(),
                           input.height(), bitmap->glData};
        QopBitmapEffectBitmapComposite(bitmap, &source);
    };
    const TestBitmap once = onGpuBitmap(composite, input);
    const TestBitmap twice = onGpuBitmap(
        [&](QopBitmap_t* bitmap) {
            composite(bitmap);
            composite(bitmap);
        },
        input);
    ASSERT_FALSE(once == input);
    // Compositing twice must differ from compositing once; otherwise the check below could not
    // count how many times the block ran.
    ASSERT_FALSE(twice == once);

    auto blend = QZImageBlendProcessor::make();
    blend->setImageData(overlay.data());
    blend->setImageSize(CGSizeMake(CGFloat(input.width()), CGFloat(input.height())));
    QZQopBitmapBlock block = blend->qopBitmapBlock();
    // Bytes changed after the block was made do not reach it; the processor goes before it runs.
    std::fill(overlay.begin(), overlay.end(), std::uint8_t(255));
    // Dropping the processor shows the block does not depend on it staying alive.
    blend.reset();
    EXPECT_TRUE(runBlocks({block}, input) == once);
    // Running the same block twice must match two composites of the original overlay: it
    // re-applies its own copy on each run.
    EXPECT_TRUE(runBlocks({block, block}, input) == twice);
}

TEST_F(QZToneProcessorsGpuTest, TheBlendWithoutAnOverlayOrASizeDoesNothing)
{
    const TestBitmap input = makeToneFixture();
    const std::vector<std::uint8_t> overlay = makeOverlay(input.width(), input.height());
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    const CGFloat infinity = std::numeric_limits<CGFloat>::infinity();
    struct Case {
        const char* name;
        const std::uint8_t* data;
        CGSize size;
    };
    const Case cases[] = {
        {"no overlay", nullptr, CGSizeMake(CGFloat(input.width()), CGFloat(input.height()))},
        {"0 x 0", overlay.data(), CGSizeMake(0, 0)},
        {"0 wide", overlay.data(), CGSizeMake(0, 16)},
        {"under a pixel", overlay.data(), CGSizeMake(0.5f, 16)},
        {"negative", overlay.data(), CGSizeMake(-24, 16)},
        {"NaN", overlay.data(), CGSizeMake(nan, 16)},
        {"infinite", overlay.data(), CGSizeMake(24, infinity)},
        {"beyond any image", overlay.data(), CGSizeMake(3e9f, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh processor for each case, so no setting carries over from an earlier case.
        auto blend = QZImageBlendProcessor::make();
        blend->setImageData(c.data);
        blend->setImageSize(c.size);
        EXPECT_TRUE(runOnGpuServer({blend}, input) == input);
    }
}

TEST_F(QZToneProcessorsGpuTest, TheOriginalModuleWithoutPreprocessingLeavesTheImage)
{
    const TestBitmap input = makeToneFixture();
    auto instance = load(input);
    ASSERT_TRUE(instance);
    auto server = QZBitmapImageServer::makeWithGLInstance(instance);
    auto module = QZOriginalModule::make();
    // The module is told it will not run on the CPU before it is queued on the GPU server.
    module->setWillRunOnCPU(false);
    server->runModule(module, false, nullptr);
    ASSERT_TRUE(qz_test::drainServer(server));
    EXPECT_TRUE(output(instance) == input);
}

}  // namespace

}  // namespace tessel
