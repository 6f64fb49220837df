// The GPU image server on a real GL context: the orientation reference with its buffer blocks on
// the GL queue, the block choice, a release while QopLite passes wait, and the geometry modules
// giving the same picture with preprocessing on a CPU server and without it on a GPU server.
#include "QZGLTestSupport.h"
#include "QZImageServerTestSupport.h"

#include "TesselSDKImaging/Modules/QZCropModule.h"
#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Modules/QZOrientationModule.h"
#include "TesselSDKImaging/Processors/QZResizeImageProcessor.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"

#include "UIKit/UIImage.h"

#include <cmath>
#include <cstdlib>

namespace tessel {

using namespace qz_test;

namespace {

// Builds GPU-backed image servers on real GL instances and reads their pictures back, so each test
// can check the GL path against the CPU server's results. gpuServerFor gives a server whose input
// is not yet loaded. replayServerFor draws the input, passes the drawn bytes to the GL instance
// and releases the server's copy, then sets up processing and renders the identity image. runOnCPU
// and runOnGPU run one module through each path, and the geometry tests compare the two pictures.
// Every server the helpers make is held in servers_ until TearDown.
class QZBitmapImageServerGLTest : public GLManagerTest {
protected:
    void TearDown() override
    {
        // The fixture's references to the servers are dropped before GLManagerTest tears down, so
        // the fixture keeps none of them alive past the GL context's teardown.
        servers_.clear();
        GLManagerTest::TearDown();
    }

    // A GPU server on a new instance of the image's size (Default mode), with the input not loaded.
    std::shared_ptr<QZBitmapImageServer> gpuServerFor(const Pixels& pixels,
                                                      UIImageOrientation orientation = UIImageOrientationUp)
    {
        std::shared_ptr<QZOpenGLInstance> instance = QZOpenGLInstance::make(
            CGSizeMake(CGFloat(pixels.width), CGFloat(pixels.height)), QopGLRenderingModeDefault, QZQueueTypeSDK);
        // EXPECT, not ASSERT: gtest's fatal assertions only work in functions returning void. A
        // null instance is recorded as a failure and the test goes on.
        EXPECT_NE(instance, nullptr);
        CGImageRef image = createImage(pixels);
        std::shared_ptr<QZBitmapImageServer> server = QZBitmapImageServer::make(image, 1, orientation, instance);
        CGImageRelease(image);
        // Kept so TearDown clears it in order, whatever the test does with its own copy.
        servers_.push_back(server);
        return server;
    }

    // As a replay context sets up the GPU path: the drawn input loaded into an OverwriteOriginal
    // instance on a Hires queue, the server's copy released.
    std::shared_ptr<QZBitmapImageServer> replayServerFor(const Pixels& pixels)
    {
        const CGSize size = CGSizeMake(CGFloat(pixels.width), CGFloat(pixels.height));
        std::shared_ptr<QZOpenGLInstance> instance =
            QZOpenGLInstance::make(size, QopGLRenderingModeOverwriteOriginal, QZQueueTypeHires);
        EXPECT_NE(instance, nullptr);
        CGImageRef image = createImage(pixels);
        std::shared_ptr<QZBitmapImageServer> server =
            QZBitmapImageServer::make(image, 1, UIImageOrientationUp, instance);
        CGImageRelease(image);
        server->drawImage();
        // Inside the completion the instance takes the drawn bytes before the server's input copy
        // is released, which leaves the GL instance holding the picture.
        server->getProcessedImageSizeAndData([instance, server](CGSize drawn, std::uint8_t* bytes) {
            instance->setInputImageDataFromGLQueue(bytes, drawn, false);
            server->releaseInputImage();
        });
        // Processing objects are set up and the identity image rendered, so the instance's current
        // image is the plain input before any module runs.
        instance->setupProcessingObjects();
        instance->renderIdentityImageWithCompletion(nullptr);
        servers_.push_back(server);
        return server;
    }

    // The GL instance's current image, read back upright.
    Pixels outputOf(const std::shared_ptr<QZBitmapImageServer>& server)
    {
        std::shared_ptr<UIImage> output;
        bool done = false;
        server->glInstance()->getOutputImage([&](std::shared_ptr<UIImage> image) {
            output = std::move(image);
            done = true;
        });
        // getOutputImage delivers asynchronously. pumpUntil keeps waiting until the completion has
        // set done.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        // An empty Pixels makes the caller's comparisons fail instead of reading a null image.
        if (!output) return {};
        CGImageRef image = output->CGImage();
        return pixelsFromBytes(CGSizeMake(CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))),
                               CGImageGetBytes(image));
    }

    // The module run on a CPU server with preprocessing and committed, as the CPU replay does.
    Pixels runOnCPU(const Pixels& input, const std::shared_ptr<QZModule>& module)
    {
        CGImageRef image = createImage(input);
        std::shared_ptr<QZBitmapImageServer> server = QZBitmapImageServer::make(image, 1, UIImageOrientationUp);
        CGImageRelease(image);
        server->drawImage();
        // The same module type is built fresh for each path, since this flag is set on the module
        // itself.
        module->setWillRunOnCPU(true);
        // The completion commits, so readBack sees the committed result, as a CPU replay step
        // leaves it.
        server->runModule(module, true, [server] { server->commit(); });
        return readBack(server);
    }

    Pixels runOnGPU(const Pixels& input, const std::shared_ptr<QZModule>& module)
    {
        std::shared_ptr<QZBitmapImageServer> server = replayServerFor(input);
        module->setWillRunOnCPU(false);
        // Preprocessing is off and there is no completion. The result is read from the GL
        // instance, not from the server's buffer.
        server->runModule(module, false, nullptr);
        return outputOf(server);
    }

    // Every server from gpuServerFor and replayServerFor, in creation order.
    std::vector<std::shared_ptr<QZBitmapImageServer>> servers_;
};

// Largest difference over r, g, b; -1 for different sizes.
int maxDifference(const Pixels& a, const Pixels& b)
{
    // Because of the -1, a bound check such as EXPECT_LE(difference, 1) needs a separate
    // EXPECT_GE(difference, 0) to catch a size mismatch.
    if (a.width != b.width || a.height != b.height) return -1;
    int most = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.rgba[i][c]) - int(b.rgba[i][c])));
    return most;
}

TEST_F(QZBitmapImageServerGLTest, EveryOrientedDrawShowsTheGridTurnedOrMirroredOnTheGLQueue)
{
    const Pixels grid = sixColours();
    for (const OrientedDraw& draw : orientedDraws()) {
        for (UIImageOrientation orientation : kAllOrientations) {
            SCOPED_TRACE(std::string(draw.name) + ", orientation " + std::to_string(int(orientation)));
            // A fresh server for each pair, so no case's draw starts from an earlier case's
            // buffer.
            std::shared_ptr<QZBitmapImageServer> server = gpuServerFor(grid);
            EXPECT_EQ(server->queueID(), 0);
            draw.draw(*server, orientation);
            EXPECT_EQ(readBack(server), oriented(grid, orientation));
        }
    }
}

TEST_F(QZBitmapImageServerGLTest, AGPUServerRunsTheQopLiteBlockWhenAProcessorHasBoth)
{
    struct Case {
        bool qop, cg;
        int qopRuns, cgRuns;
    };
    // Each case is {has QopLite block, has bitmap block, expected QopLite runs, expected bitmap
    // runs}. With both blocks the GPU server runs only the QopLite one, the reverse of the CPU
    // server's choice. With neither block, nothing runs.
    const Case cases[] = {{true, true, 1, 0}, {true, false, 1, 0}, {false, true, 0, 1}, {false, false, 0, 0}};
    // One server serves all cases. Draining after each run makes the counts belong to that case's
    // processor alone.
    std::shared_ptr<QZBitmapImageServer> server = gpuServerFor(sixColours());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.qop) + std::to_string(c.cg));
        std::shared_ptr<BlockChoiceProcessor> processor = BlockChoiceProcessor::make(c.qop, c.cg);
        server->runProcessor(processor);
        ASSERT_TRUE(drainServer(server));
        EXPECT_EQ(processor->qopRuns->load(), c.qopRuns);
        EXPECT_EQ(processor->cgRuns->load(), c.cgRuns);
        if (c.qopRuns > 0) {
            EXPECT_TRUE(processor->qopRanOnGPU->load()) << "the QopLite block did not get the GPU record";
        }
    }
}

TEST_F(QZBitmapImageServerGLTest, QopLitePassesQueuedBeforeAReleaseStillRun)
{
    std::shared_ptr<QZBitmapImageServer> server = gpuServerFor(sixColours());
    server->drawImage();
    Gate gate;
    // The gate block holds the server's queue, so the two blocks below are still queued, not
    // running, when the release comes.
    server->runBlock(gate.block());
    ASSERT_TRUE(gate.waitUntilEntered());
    auto qopRan = std::make_shared<std::atomic<bool>>(false), bitmapRan = std::make_shared<std::atomic<bool>>(false);
    server->enqueueQopBlock([qopRan](QopBitmap_t*, const std::atomic<bool>*) { qopRan->store(true); });
    server->enqueueBlock([bitmapRan](CGContextRef, const std::atomic<bool>*) { bitmapRan->store(true); });
    server->releaseInputImage();
    gate.open();
    ASSERT_TRUE(drainServer(server));
    EXPECT_TRUE(qopRan->load());
    // The bitmap block needs the input buffer that the release dropped. The QopLite block is
    // expected to run anyway.
    EXPECT_FALSE(bitmapRan->load()) << "a buffer block queued before the release ran";
}

TEST_F(QZBitmapImageServerGLTest, GeometryModulesGiveOnePictureWithAndWithoutPreprocessing)
{
    // The picture is 200 x 100, with red = x, green = 2y and blue = 255 - x. Every column and row
    // has its own values, so a wrong turn, mirror or offset changes pixels.
    const Pixels input = makePixels(200, 100, [](std::size_t x, std::size_t y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y * 2), std::uint8_t(255 - x), 255};
    });
    // A factory, because each path gets its own module and runOnCPU and runOnGPU set a flag on it.
    auto crop = [] {
        std::shared_ptr<QZCropModule> module = QZCropModule::make();
        module->setRect(CGRectMake(0.1f, 0.2f, 0.5f, 0.5f));
        // The rectangle is half of each side: 0.5 x 200 = 100 wide and 0.5 x 100 = 50 high, the
        // size checked below.
        module->setScaledSize(CGSizeMake(0.5f, 0.5f));
        module->setIsHiRes(true);
        return module;
    };
    {
        SCOPED_TRACE("crop (0.1, 0.2, 0.5, 0.5)");
        const Pixels cpu = runOnCPU(input, crop());
        EXPECT_EQ(cpu.width, 100u);
        EXPECT_EQ(cpu.height, 50u);
        EXPECT_LE(maxDifference(cpu, runOnGPU(input, crop())), 1);
    }
    for (UIImageOrientation orientation : kAllOrientations) {
        SCOPED_TRACE("orientation " + std::to_string(int(orientation)));
        auto turn = [&] {
            std::shared_ptr<QZOrientationModule> module = QZOrientationModule::make();
            module->setOrientation(orientation);
            module->setOriginalSize(CGSizeMake(200, 100));
            module->setIsHiRes(true);
            return module;
        };
        const Pixels cpu = runOnCPU(input, turn());
        // The CPU result must equal the reference exactly. The GPU one may differ by 1 per
        // channel.
        EXPECT_EQ(cpu, oriented(input, orientation));
        const int difference = maxDifference(cpu, runOnGPU(input, turn()));
        EXPECT_GE(difference, 0) << "sizes differ";
        EXPECT_LE(difference, 1);
    }
}

// Mean difference over r, g, b of the pixels at least `margin` from every edge; -1 for different
// sizes.
double meanDifferenceInside(const Pixels& a, const Pixels& b, std::size_t margin)
{
    if (a.width != b.width || a.height != b.height) return -1;
    double sum = 0;
    std::size_t count = 0;
    // Written as y + margin < height rather than y < height - margin, so a margin larger than the
    // image cannot wrap the unsigned subtraction. It just gives no pixels.
    for (std::size_t y = margin; y + margin < a.height; ++y)
        for (std::size_t x = margin; x + margin < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
                ++count;
            }
    // With no pixels inside the margin, for example a 4 x 4 image with margin 2, the result is 0,
    // not a division by zero.
    return count ? sum / double(count) : 0;
}

// One straightened size whichever path makes it, round(W / scale) x round(H / scale) with the
// sides of the turned result, and the same picture from both paths on a smooth gradient.
TEST_F(QZBitmapImageServerGLTest, AStraightenedImageHasOneSizeOnEveryPath)
{
    struct Case {
        std::size_t width, height;
        CGFloat rotation, scale;
        UIImageOrientation orientation;
        std::size_t outWidth, outHeight;
    };
    // Rotations are -π/8 for the large cases, 0.1 rad for the 400 x 300 cases and π/4 for the 7 x
    // 5 case.
    const CGFloat eighth = CGFloat(M_PI / 8), quarter = CGFloat(M_PI / 4);
    // Expected sides are the rounded quotients. 1024 / 1.434124 ≈ 714.02 → 714 and 768 / 1.434124
    // ≈ 535.5 → 536; for Right the two swap. 400 / 1.25 = 320, 300 / 1.25 = 240, 7 / 1.767767 ≈
    // 3.96 → 4 and 5 / 1.767767 ≈ 2.83 → 3.
    const Case cases[] = {
        {1024, 768, -eighth, 1.434124f, UIImageOrientationUp, 714, 536},
        {1024, 768, -eighth, 1.434124f, UIImageOrientationRight, 536, 714},
        {1600, 1200, -eighth, 1.434124f, UIImageOrientationUp, 1116, 837},
        {1600, 1200, -eighth, 1.434124f, UIImageOrientationRight, 837, 1116},
        {400, 300, 0.1f, 1.25f, UIImageOrientationUp, 320, 240},
        {400, 300, 0.1f, 1.25f, UIImageOrientationUpMirrored, 320, 240},
        {7, 5, quarter, 1.767767f, UIImageOrientationUp, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", orientation " +
                     std::to_string(int(c.orientation)));
        const Pixels input = makePixels(c.width, c.height, [&](std::size_t x, std::size_t y) {
            // Channels stay below 256: red 20 to 220, green 30 to 210, blue 60 to 180. The smooth
            // ramps keep resampling differences small.
            return std::array<std::uint8_t, 4>{std::uint8_t(20 + x * 200 / c.width),
                                               std::uint8_t(30 + y * 180 / c.height),
                                               std::uint8_t(60 + (x + y) * 120 / (c.width + c.height)), 255};
        });
        auto straighten = [&] {
            std::shared_ptr<QZOrientationModule> module = QZOrientationModule::make();
            module->setOrientation(c.orientation);
            module->setRotation(c.rotation);
            module->setScale(c.scale);
            module->setOriginalSize(CGSizeMake(CGFloat(c.width), CGFloat(c.height)));
            module->setIsHiRes(true);
            return module;
        };
        const Pixels cpu = runOnCPU(input, straighten());
        const Pixels gpu = runOnGPU(input, straighten());
        EXPECT_EQ(cpu.width, c.outWidth);
        EXPECT_EQ(cpu.height, c.outHeight);
        EXPECT_EQ(gpu.width, c.outWidth);
        EXPECT_EQ(gpu.height, c.outHeight);
        // Only the 7 x 5 case, with 4 columns, is excluded. A two-pixel margin would leave nearly
        // nothing to compare.
        if (c.outWidth > 8) {
            EXPECT_LT(meanDifferenceInside(cpu, gpu, 2), 2);
        }
    }
}

// A factor of zero or less names no image and changes nothing; a positive one too small for a
// pixel keeps one, as the CPU straightening of the same edit does.
TEST_F(QZBitmapImageServerGLTest, AResizeToNoPixelsLeavesTheImageAndATinyOneKeepsAPixel)
{
    const Pixels input = sixColours();
    struct Case {
        CGSize factors;
        CGSize size;
    };
    // Factors of 0, -0.5 and NaN must leave the 3 x 2 image as it was. 0.1 on the height gives 2 x
    // 0.1 = 0.2, kept as one row, so 3 x 1.
    for (const Case& c : {Case{CGSizeMake(0, 1), CGSizeMake(3, 2)}, Case{CGSizeMake(1, -0.5f), CGSizeMake(3, 2)},
                          Case{CGSizeMake(NAN, 1), CGSizeMake(3, 2)}, Case{CGSizeMake(1, 0.1f), CGSizeMake(3, 1)}}) {
        const CGSize factors = c.factors;
        SCOPED_TRACE(std::to_string(factors.width) + " x " + std::to_string(factors.height));
        std::shared_ptr<QZBitmapImageServer> server = replayServerFor(input);
        server->runModule(QZBlockModule::moduleWithBlock([factors](QZProcessorList& processors) {
                              std::shared_ptr<QZResizeImageProcessor> resize = QZResizeImageProcessor::make();
                              resize->setLowerRight(CGPointMake(1, 0));
                              resize->setUpperLeft(CGPointMake(0, 1));
                              resize->setUpperRight(CGPointMake(1, 1));
                              // The factors are captured by value, because the module's block may
                              // run after this loop iteration has moved on.
                              resize->setNewImageSize(factors);
                              processors.push_back(resize);
                          }),
                          false, nullptr);
        const Pixels output = outputOf(server);
        EXPECT_EQ(server->glInstance()->currentImageSize(), c.size);
        // Pixels are compared only where the image must be unchanged. The 3 x 1 case checks just
        // the size.
        if (CGSizeEqualToSize(c.size, CGSizeMake(3, 2))) {
            EXPECT_EQ(output, input);
        }
    }
}

}  // namespace

}  // namespace tessel
