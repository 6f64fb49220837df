// The editing session and its CPU replays (contexts made with a size, fed an image later): what is
// delivered, when, and how often; cancellation and misuse; the output size limits.
#include "QZPhotoEditorReplaySupport.h"

#include "TesselSDKImaging/Modules/QZToolModule.h"
#include "TesselSDKImaging/Processors/QZBrightnessProcessor.h"

#include "Foundation/NSLogCapture.h"
#include "Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

namespace tessel {

using namespace qz_test;

namespace {

// Each call builds a new module, so the replayed module and the reference one never share state.
// The brightness is 40.
std::shared_ptr<QZToolModule> brighter()
{
    auto module = QZToolModule::make();
    auto brightness = QZBrightnessProcessor::make();
    brightness->setValue(40);
    module->setToolProcessors(std::make_shared<QZProcessorList>(QZProcessorList{brightness}));
    return module;
}

// The module run on a CPU server holding the input, as the preview would.
Pixels processedOnCPU(const Pixels& input, const std::shared_ptr<QZModule>& module)
{
    CGImageRef image = createImage(input);
    // The server uses scale 1 because the preview and the input are the same size here.
    auto server = QZBitmapImageServer::make(image, 1, UIImageOrientationUp);
    CGImageRelease(image);
    server->drawImage();
    server->runModule(module);
    return readBack(server);
}

class QZPhotoEditorSessionTest : public ::testing::Test {
protected:
    // The size limit is a static setting that several tests change, so it is put back to 3,000,000
    // after each test.
    void TearDown() override { QZPhotoEditorContext::setHighResOutputSizeLimit(3000000); }
    std::shared_ptr<QZPhotoEditorSession> openSession()
    {
        auto session = QZPhotoEditorSession::make();
        // 160 × 120 matches input_, so the preview and the output are at the same scale.
        session->setEditingSize(CGSizeMake(160, 120));
        session->setOpen(true);
        return session;
    }
    const Pixels input_ = gradient(160, 120);
};

TEST_F(QZPhotoEditorSessionTest, ASizeContextDeliversTheTonedInputOnceAfterTheClose)
{
    auto session = openSession();
    auto module = brighter();
    session->addModulesObject(module);
    // This context has no image yet; renderInputImage supplies the image later.
    auto context = session->createContext();
    Deliveries deliveries;
    context->renderInputImage(imageOf(input_), deliveries.completion());
    Deliveries::settle();
    EXPECT_TRUE(deliveries.images.empty()) << "delivered while the session was open";

    session->setOpen(false);
    ASSERT_TRUE(deliveries.waitForOne());
    Deliveries::settle();
    ASSERT_EQ(deliveries.images.size(), 1u);
    EXPECT_TRUE(deliveries.allOnMain);
    ASSERT_NE(deliveries.images[0], nullptr);
    const Pixels output = pixelsOf(deliveries.images[0]);
    // Both sides run on the CPU, so the check asks for exact equality rather than a tolerance.
    EXPECT_EQ(output, processedOnCPU(input_, brighter()));
    EXPECT_NE(output, input_) << "the tone did not change the picture";
    // Once replayed, the module reports that it runs on the CPU.
    EXPECT_TRUE(module->willRunOnCPU());
    EXPECT_TRUE(session->contexts().empty());
}

TEST_F(QZPhotoEditorSessionTest, AModuleAddedWhileWaitingIsReplayedAtTheOutputScale)
{
    auto session = openSession();
    // FLT_MAX on both axes puts no bound on the output size.
    auto context = session->createContextWithSize(CGSizeMake(FLT_MAX, FLT_MAX));
    Deliveries deliveries;
    context->renderInputImage(imageOf(gradient(640, 480)), deliveries.completion());
    auto module = brighter();
    session->addModulesObject(module);
    // 640 / 160 = 4 and 480 / 120 = 4. A module added after render() is scaled up to the output.
    EXPECT_FLOAT_EQ(module->scaleFactor(), 4);  // 640 x 480 over the 160 x 120 preview
    // Adding a module after render() marks the waiting context as modified.
    EXPECT_TRUE(context->isModified());
    session->setOpen(false);
    ASSERT_TRUE(deliveries.waitForOne());
    ASSERT_NE(deliveries.images[0], nullptr);
    EXPECT_EQ(pixelsOf(deliveries.images[0]), processedOnCPU(gradient(640, 480), brighter()));
}

// Renders that must hear exactly one nil, whatever happens around them.
TEST_F(QZPhotoEditorSessionTest, EachRenderHearsOnceAndNilWhenNothingIsToBeHad)
{
    NSLogCapture log;
    struct Case {
        const char* name;
        std::function<void(QZPhotoEditorSession&, QZPhotoEditorContext&, Deliveries&)> act;
        bool beforeClose;  // the nil comes while the session is still open
    };
    // A null image and a twice-cancelled render answer while the session is still open. An
    // unmodified session answers only at the close.
    const Case cases[] = {
        {"no image", [](auto&, QZPhotoEditorContext& c, Deliveries& d) { c.renderInputImage(nullptr, d.completion()); },
         true},
        {"unmodified session",
         [this](auto&, QZPhotoEditorContext& c, Deliveries& d) { c.renderInputImage(imageOf(input_), d.completion()); },
         false},
        {"cancelled twice while waiting",
         [this](QZPhotoEditorSession& s, QZPhotoEditorContext& c, Deliveries& d) {
             s.addModulesObject(brighter());
             c.renderInputImage(imageOf(input_), d.completion());
             c.cancelRendering();
             c.cancelRendering();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = openSession();
        auto context = session->createContext();
        Deliveries deliveries;
        c.act(*session, *context, deliveries);
        // Answers that come early are awaited here. For the late case, settling proves that
        // nothing arrives before the close.
        if (c.beforeClose) {
            ASSERT_TRUE(deliveries.waitForOne());
        } else {
            Deliveries::settle();
            EXPECT_TRUE(deliveries.images.empty());
        }
        session->setOpen(false);
        // For the early cases this returns at once; the count below then shows the close added no
        // second answer.
        ASSERT_TRUE(deliveries.waitForOne());
        Deliveries::settle();
        ASSERT_EQ(deliveries.images.size(), 1u);
        EXPECT_EQ(deliveries.images[0], nullptr);
        EXPECT_TRUE(deliveries.allOnMain);
    }
    // None of the three cases may log anything.
    EXPECT_TRUE(log.lines().empty());
}

// Restore Original forgets the modules: a render under way must not keep what it already replayed.
TEST_F(QZPhotoEditorSessionTest, ForgottenModulesLeaveTheRenderUnderWay)
{
    for (const bool editedAgain : {false, true}) {
        SCOPED_TRACE(editedAgain ? "then edited again" : "nothing after");
        auto session = openSession();
        session->addModulesObject(brighter());
        auto context = session->createContext();
        Deliveries deliveries;
        context->renderInputImage(imageOf(input_), deliveries.completion());
        session->removeAllModules();
        // Removing every module leaves the context unmodified.
        EXPECT_FALSE(context->isModified());
        if (editedAgain) session->addModulesObject(brighter());
        session->setOpen(false);
        ASSERT_TRUE(deliveries.waitForOne());
        Deliveries::settle();
        ASSERT_EQ(deliveries.images.size(), 1u);
        if (!editedAgain) {
            // With nothing left to replay, the context answers null, as an unmodified one does.
            EXPECT_EQ(deliveries.images[0], nullptr) << "an unmodified render delivers nil";
            continue;
        }
        ASSERT_NE(deliveries.images[0], nullptr);
        // The result must equal one brightening, showing that the replay from before the removal
        // was dropped.
        EXPECT_EQ(pixelsOf(deliveries.images[0]), processedOnCPU(input_, brighter())) << "brightened twice";
    }
}

TEST_F(QZPhotoEditorSessionTest, ACancelledSessionsSizeContextDeliversNilAtOnce)
{
    auto session = openSession();
    session->addModulesObject(brighter());
    session->setCancelled(true);
    auto context = session->createContext();
    // A context made after the session is cancelled starts out cancelled.
    EXPECT_TRUE(context->isCanceled());
    Deliveries deliveries;
    context->renderInputImage(imageOf(input_), deliveries.completion());
    ASSERT_EQ(deliveries.images.size(), 1u);  // at once, within the call
    EXPECT_EQ(deliveries.images[0], nullptr);
}

TEST_F(QZPhotoEditorSessionTest, MisuseIsLoggedAndChangesNothing)
{
    NSLogCapture log;
    auto session = openSession();
    // A null image gives no context, logs an error, and registers nothing with the session.
    EXPECT_EQ(session->createContextWithImage(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Error: You must pass in an image to create a context."));
    EXPECT_TRUE(session->contexts().empty());

    session->addModulesObject(brighter());
    auto context = session->createContext();
    Deliveries first, second;
    context->renderInputImage(imageOf(input_), first.completion());
    // A second render call on a context that has started rendering is logged and ignored; its
    // completion must never run.
    context->render(second.completion());
    EXPECT_TRUE(log.contains("Attempt to call render: on an QZPhotoEditorContext instance that has already begun "
                             "rendering. No action will be taken."));

    int posts = 0;
    // This counts the cancellation notifications that this session posts.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(QZPhotoEditorSessionCancelledNotification,
                                                                           session, [&](const auto&) { ++posts; });
    // Setting values that are already in place neither releases the waiting render nor posts a
    // notification.
    session->setOpen(true);
    session->setCancelled(false);
    Deliveries::settle();
    EXPECT_TRUE(first.images.empty()) << "an unchanged open released the render";
    EXPECT_EQ(posts, 0);
    session->setCancelled(true);
    session->setCancelled(true);
    // Only a change to cancelled posts. Setting cancelled a second time posts nothing more.
    EXPECT_EQ(posts, 1);
    // The observer is removed before the posts counter it captures goes out of scope.
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    session->setOpen(false);
    ASSERT_TRUE(first.waitForOne());
    Deliveries::settle();
    EXPECT_EQ(first.images.size(), 1u);
    EXPECT_TRUE(second.images.empty()) << "the second render's completion ran";
}

TEST_F(QZPhotoEditorSessionTest, TheOutputFitsTheMaximumAndTheAreaLimit)
{
    struct Case {
        float limit;
        CGSize maxSize;
        CGSize output;
    };
    // The 3,000,000 limit takes 4000 × 3000 (12,000,000) down by 0.5 to 2000 × 1500. -1 leaves the
    // full size. A 1000 × 1000 maximum fits the 4:3 picture to 1000 × 750, tighter than the limit.
    const Case cases[] = {{3000000, CGSizeMake(FLT_MAX, FLT_MAX), CGSizeMake(2000, 1500)},
                          {-1, CGSizeMake(FLT_MAX, FLT_MAX), CGSizeMake(4000, 3000)},
                          {-1, CGSizeMake(1000, 1000), CGSizeMake(1000, 750)},
                          {3000000, CGSizeMake(1000, 1000), CGSizeMake(1000, 750)}};
    // A uniform colour is used because only the output size matters here.
    const auto photo = imageOf(makePixels(4000, 3000, [](std::size_t, std::size_t) {
        return std::array<std::uint8_t, 4>{90, 120, 150, 255};
    }));
    // One unopened session serves every case; the image server is set up directly rather than
    // through a render.
    auto session = QZPhotoEditorSession::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " under " + std::to_string(c.maxSize.width));
        QZPhotoEditorContext::setHighResOutputSizeLimit(c.limit);
        auto context = session->createContextWithSize(c.maxSize);
        context->setupImageServerWithImage(photo, false);
        ASSERT_NE(context->imageServer(), nullptr);
        EXPECT_EQ(context->imageServer()->size(), c.output);
        // No GL instance means these servers were made on the CPU.
        EXPECT_EQ(context->glInstance(), nullptr);
    }
}

// Any thread may set the limit while contexts are made and render (run under ThreadSanitizer).
TEST_F(QZPhotoEditorSessionTest, TheLimitMayChangeFromAnotherThreadWhileContextsRender)
{
    auto session = openSession();
    session->addModulesObject(brighter());
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        // The setter alternates between a 5000 limit and -1 (no limit) until it is told to stop.
        for (int i = 0; !stop; ++i) QZPhotoEditorContext::setHighResOutputSizeLimit(i % 2 ? 5000.0f : -1.0f);
    });
    std::vector<Deliveries> deliveries(8);
    // Eight contexts are made and start rendering while the limit keeps changing under them.
    for (auto& d : deliveries) session->createContext()->renderInputImage(imageOf(input_), d.completion());
    session->setOpen(false);
    for (auto& d : deliveries) {
        ASSERT_TRUE(d.waitForOne());
        ASSERT_NE(d.images[0], nullptr);
        const Pixels output = pixelsOf(d.images[0]);
        // Under the 5000 limit, the 160 × 120 input (19,200 pixels) scales by about √(5000 /
        // 19200) ≈ 0.51, in the same way 4000 × 3000 went to 0.5 under 3,000,000. That gives 81
        // wide; under -1 the width stays 160.
        EXPECT_TRUE(output.width == 160 || output.width == 81) << output.width;
    }
    // The setter is stopped and joined only after every delivery has been checked.
    stop = true;
    setter.join();
}

}  // namespace

}  // namespace tessel
