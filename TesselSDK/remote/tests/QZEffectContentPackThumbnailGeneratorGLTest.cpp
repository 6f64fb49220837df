/*
 * Tests QZEffectContentPackThumbnailGenerator on a real GL instance. SetUp registers the remote
 * classes, builds an in-memory Core Data store for QZEffectContentPackItem records, loads a 96 x
 * 64 quadrant image into a GL instance, renders it once, and creates a generator that makes 32 x
 * 32 thumbnails. item() creates a record with an identifier and recipe JSON, and thumbnail() asks
 * the generator and spins the run loop until its completion delivers an image. The tests compare
 * thumbnails with a centre crop and with a CPU run of the same recipe, and check the cache and
 * what happens when the generator is released mid-render.
 */
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"

#include "CoreData/NSManagedObjectContext.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "QopImageCompare.h"
#include "QopLite/QLPL.h"
#include "QopLite/QopBitmap.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/downloads/QZEffectContentPackThumbnailGenerator.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"

#include <memory>
#include <string>

namespace tessel {

using namespace qz_test;

namespace {

// Two processors, a colour blend and then a contrast. Its identifier "fx1_warm" is also the cache
// key that later tests look up.
constexpr const char* kWarmRecipe = R"({"identifier": "fx1_warm", "displayName": "Warm", "processors": [
    {"name": "blendWithColor",
     "parameters": {"color": {"r": 230, "g": 140, "b": 40, "a": 255}, "blendMode": "overlay", "alpha": 0.35}},
    {"name": "contrast", "parameters": {"value": 1.1}}]})";

class QZEffectContentPackThumbnailGeneratorTest : public GLManagerTest {
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        // When the base set up skipped the test, nothing GL-dependent is built.
        if (IsSkipped()) return;
        TesselSDKRemoteRegisterClasses();
        // Records live only in memory, in a main-queue context, so each test starts with an empty
        // store.
        auto coordinator = NSPersistentStoreCoordinator::coordinator(QZContentPacksDataModel());
        ASSERT_TRUE(coordinator->addPersistentStoreWithType(NSInMemoryStoreType, "", Value::dictionary(), nullptr));
        context = NSManagedObjectContext::context(NSMainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);

        instance = QZOpenGLInstance::make(CGSizeMake(96, 64), QopGLRenderingModeDefault, QZQueueTypeSDK);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(loadImage(instance, makeQuadrants(96, 64)));
        // The identity image is rendered, and its completion awaited, before the generator is made
        // from the instance.
        ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) { instance->renderIdentityImageWithCompletion(done); }));
        generator = QZEffectContentPackThumbnailGenerator::make(instance, CGSizeMake(32, 32));
        ASSERT_TRUE(generator);
    }
    void TearDown() override
    {
        // The generator is released before the instance it was made from.
        generator.reset();
        instance.reset();
        GLManagerTest::TearDown();
    }

    std::shared_ptr<QZEffectContentPackItem> item(const std::string& identifier, const std::string& effectJSON)
    {
        auto record =
            QZManagedObjectClass::classNamed("QZEffectContentPackItem")->createInManagedObjectContext(*context);
        record->setValueForKey(identifier, "identifier");
        record->setValueForKey(effectJSON, "effectJSON");
        // Yields null if the created record is not a QZEffectContentPackItem.
        return std::dynamic_pointer_cast<QZEffectContentPackItem>(record);
    }
    // The thumbnail the completion received, or null when none came in time.
    std::shared_ptr<UIImage> thumbnail(QZEffectContentPackItem& effect)
    {
        std::shared_ptr<UIImage> received;
        generator->thumbnailForEffectContentPackItem(effect, [&](std::shared_ptr<UIImage> image) { received = image; });
        // The result of runUntil is ignored, so a timeout shows up as a null return that callers
        // assert on.
        DispatchRunLoop::runUntil([&] { return received != nullptr; }, kTimeout);
        return received;
    }

    std::shared_ptr<NSManagedObjectContext> context;
    std::shared_ptr<QZOpenGLInstance> instance;
    std::shared_ptr<QZEffectContentPackThumbnailGenerator> generator;
};

TEST_F(QZEffectContentPackThumbnailGeneratorTest, OriginalIsTheCentreOfTheImageAndIgnoresItsRecipe)
{
    // The recipe text is not a recipe at all, so a correct thumbnail shows that "original" never
    // reads it.
    auto original = item("original", "this is no recipe");
    auto image = thumbnail(*original);
    ASSERT_TRUE(image);
    // The centre 64 x 64 square of the 96 x 64 quadrants, at 32 x 32.
    EXPECT_TRUE(
        qop_test::imagesAgree(makeQuadrants(32, 32), bitmapOf(image), qop_test::Tolerance{1}, "thumbnail_original"));
    EXPECT_EQ(generator->thumbnailCache()->name(), "EffectSelectionImageCache");
}

TEST_F(QZEffectContentPackThumbnailGeneratorTest, ARecipeItemMatchesTheRecipeRunOnTheCPU)
{
    auto base = thumbnail(*item("original", ""));
    auto warm = thumbnail(*item("fx1_warm", kWarmRecipe));
    ASSERT_TRUE(base && warm);

    // The expected image starts as the plain thumbnail, and the same recipe is applied to it
    // through QLPL on the CPU. The GL thumbnail must match it within a tolerance of 2.
    qop_test::TestBitmap expected = bitmapOf(base);
    QopJSONEffect recipe = QLPLLoadEffect(kWarmRecipe);
    ASSERT_TRUE(recipe);
    QopEffectParams_t params;
    QopEffectInitParams(&params);  // seed 0, borders on
    ASSERT_TRUE(QLPLRunEffect(recipe, expected.get(), &params));
    QLPLUnloadEffect(&recipe);
    // Stops a recipe that changed nothing from passing the comparison trivially.
    EXPECT_FALSE(bitmapOf(warm) == bitmapOf(base)) << "the recipe changed nothing";
    EXPECT_TRUE(qop_test::imagesAgree(expected, bitmapOf(warm), qop_test::Tolerance{2}, "thumbnail_warm"));
}

// Items served with a recipe that cannot be run show the photo as "Original" does, whatever is
// wrong with it.
TEST_F(QZEffectContentPackThumbnailGeneratorTest, ARecipeThatCannotRunShowsThePlainPhoto)
{
    auto base = thumbnail(*item("original", ""));
    ASSERT_TRUE(base);
    const struct {
        const char* name;
        const char* recipe;
    } cases[] = {
        {"an unknown processor", R"({"identifier": "bad", "processors": [{"name": "nosuch", "parameters": {}}]})"},
        {"no processors", R"({"identifier": "bad", "processors": []})"},
        {"processors a string", R"({"identifier": "bad", "processors": "notalist"})"},
        {"processors an object", R"({"identifier": "bad", "processors": {"name": "contrast"}})"},
        {"processors a number", R"({"identifier": "bad", "processors": 3})"},
        {"no processors at all", R"({"identifier": "bad"})"},
        {"not JSON", "{\"identifier\": "},
    };
    // Each bad item gets a distinct identifier ("bad0", "bad1", ...), so no case can be answered
    // from an image cached under an earlier identifier.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = thumbnail(*item("bad" + std::to_string(n++), c.recipe));
        ASSERT_TRUE(image);
        EXPECT_TRUE(qop_test::imagesAgree(bitmapOf(base), bitmapOf(image), qop_test::Tolerance{1}, "thumbnail_bad"));
    }
}

TEST_F(QZEffectContentPackThumbnailGeneratorTest, ACachedThumbnailCompletesBeforeTheRequestReturns)
{
    auto warm = item("fx1_warm", kWarmRecipe);
    // A nil completion still fills the cache.
    generator->thumbnailForEffectContentPackItem(*warm, nullptr);
    ASSERT_TRUE(DispatchRunLoop::runUntil(
        [&] { return generator->thumbnailCache()->objectForKey("fx1_warm").object<UIImage>() != nullptr; }, kTimeout));

    // The GL queue is paused: only a cached answer can complete now.
    instance->pauseRendering();
    std::shared_ptr<UIImage> received;
    generator->thumbnailForEffectContentPackItem(*warm, [&](std::shared_ptr<UIImage> image) { received = image; });
    EXPECT_TRUE(received);
    EXPECT_EQ(received, generator->thumbnailCache()->objectForKey("fx1_warm").object<UIImage>());
    // Resumed so that TearDown and later work on the instance are not left waiting.
    instance->resumeRendering();
}

TEST_F(QZEffectContentPackThumbnailGeneratorTest, ReleasedMidRenderTheRenderEndsAndTheTextureGoesAfterIt)
{
    auto warm = item("fx1_warm", kWarmRecipe);
    bool completed = false;
    // Pausing first queues the render without running it, so the generator is released while that
    // render is still pending.
    instance->pauseRendering();
    generator->thumbnailForEffectContentPackItem(*warm, [&](std::shared_ptr<UIImage>) { completed = true; });
    generator.reset();
    instance->resumeRendering();
    // Drains the GPU queue, then spins briefly so that any late completion would have arrived
    // before the check.
    ASSERT_TRUE(drainGPUQueue());
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(completed) << "a released generator completes nothing";
    // Starts at 1 so the check fails if the block never ran on the instance.
    std::size_t thumbnailSets = 1;
    ASSERT_TRUE(
        runOnInstance(instance, [&] { thumbnailSets = instance->activeThumbnailRenderingObjectsDict().size(); }));
    EXPECT_EQ(thumbnailSets, 0u);
}

}  // namespace

}  // namespace tessel
