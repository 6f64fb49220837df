/*
 * Tests of a pack's resource providers against the fixture server, reading the events the fixture
 * records in arrival order. The tests expect state 1 before a download, 2 while it runs and 3 once
 * the archive is installed. Each finished download ends with a reset that posts a progress of -1
 * after the final state. settle() drains the download queue and then the main queue, so a test's
 * checks see every report. Further tests cover the thumbnail path and its reachability gate, files
 * served from the bundle folder, and the asset manager's registry, which hands out one live
 * provider per pack and type and owns none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLogCapture.h"
#include "Network/SCNetworkReachability.h"
#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/tests/QZContentPackDownloadSupport.h"

namespace tessel {

namespace {

namespace fs = std::filesystem;

// An empty subclass, so these tests run as a suite of their own over the shared download fixture.
class QZContentPackDownloadTest : public QZContentPackDownloadFixture {};

// Reduces the recorded events to their names, so a whole expected sequence can be compared in one
// assertion.
std::vector<std::string> names(const std::vector<QZProviderEvent>& events)
{
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(event.name);
    return result;
}

TEST_F(QZContentPackDownloadTest, AHighResolutionDownloadReportsItsStatesAndProgressThenServesTheArchive)
{
    // About 200000 bytes by default, large enough that the body arrives in several chunks; the
    // assertion on the progress count relies on that.
    const std::string archive = validArchive();
    server.setRoute("/fx.zip", binary(archive));
    auto provider = pack("fx")->highResolutionResourceProvider();
    // Before any download the provider reports 1, and no archive is read for resources.
    EXPECT_EQ(provider->state(), 1);
    EXPECT_TRUE(provider->dataForResourceNamed("a.png").isNil()) << "no archive is consulted before state 3";

    provider->downloadResources();
    // The second call finds state 2 and starts nothing, which the single request counted after
    // settling confirms.
    provider->downloadResources();  // sees state 2 and returns
    EXPECT_EQ(provider->state(), 2);
    EXPECT_TRUE(provider->isDownloading());
    // The reset's -1 progress as the last event marks the end; waiting on state 3 alone would miss
    // it.
    ASSERT_TRUE(DispatchRunLoop::runUntil(
        [&] { return !events.empty() && events.back().name == "downloadProgress" && events.back().progress == -1.0f; },
        20));
    settle();

    EXPECT_EQ(server.requestCount("/fx.zip"), 1);
    // At least five events: state 2, two or more progress values, state 3 and the reset's -1.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front().name, "state");
    EXPECT_EQ(events.front().state, 2);
    std::vector<float> progress;
    // Everything between the first event and the last two must be progress; with six events,
    // indexes 1 to 3 are read.
    for (std::size_t i = 1; i + 2 < events.size(); ++i) {
        EXPECT_EQ(events[i].name, "downloadProgress");
        progress.push_back(events[i].progress);
    }
    ASSERT_GE(progress.size(), 2u) << "the archive comes in several chunks";
    // Progress never goes down across chunks and reaches exactly 1.0 on the last one.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1.0f);
    // The second-to-last event is the install's state 3, followed only by the reset's -1.
    const QZProviderEvent& end = events[events.size() - 2];
    EXPECT_EQ(end.name, "state");
    EXPECT_EQ(end.state, 3);
    EXPECT_EQ(events.back().progress, -1.0f);
    for (const auto& event : events) EXPECT_NE(event.name, "fail");

    EXPECT_FALSE(provider->isDownloading());
    const fs::path installed = provider->archivePath().value();
    EXPECT_EQ(installed, contentDirectory() / "packs" / "fx" / "resources.zip");
    EXPECT_EQ(readFile(installed), archive);
    // The installed archive carries the no-backup extended attribute with value 1.
    EXPECT_TRUE(markedNotToBackUp(installed));
    // The download's scratch file is gone from the temporary folder once the archive is installed.
    EXPECT_TRUE(tree(temporaryDirectory()).empty());
    EXPECT_FALSE(provider->dataForResourceNamed("a.png").isNil());
    auto image = provider->imageNamed("a.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 4);
}

// The provider resets on the main thread and posts what it reports behind it: settle() still
// delivers those reports once the reset is seen.
TEST_F(QZContentPackDownloadTest, SettlingAfterTheResetDeliversTheReportsPostedBehindIt)
{
    // Runs once with a good archive and once with a broken one; the distinct identifiers give each
    // round its own pack and route.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed download" : "installed download");
        const std::string identifier = fails ? "broken" : "fine";
        // The body "no zip" cannot be opened as an archive, so that round's download fails.
        server.setRoute("/" + identifier + ".zip", fails ? binary("no zip") : binary(validArchive()));
        auto provider = pack(identifier)->highResolutionResourceProvider();
        // Cleared so that each round's checks see only its own download's events.
        events.clear();
        provider->downloadResources();
        ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return !provider->isDownloading(); }, 20));
        // Once isDownloading() turns false, the reset's -1 has not yet been delivered; only
        // settle() brings it.
        ASSERT_TRUE(events.empty() || events.back().progress != -1.0f) << "the reset's reports are still queued";
        settle();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].name, "state");
        // A failed download falls back to state 1, and an installed one stays at 3.
        EXPECT_EQ(events[events.size() - 2].state, fails ? 1 : 3);
        EXPECT_EQ(events.back().name, "downloadProgress");
        EXPECT_EQ(events.back().progress, -1.0f);
    }
}

TEST_F(QZContentPackDownloadTest, WithoutAContentLengthNoProgressRisesAboveMinusOne)
{
    Response response = binary(validArchive());
    // Without a Content-Length every chunk's progress is reported as -1.
    response.sendsContentLength = false;
    server.setRoute("/fx.zip", response);
    auto provider = pack("fx")->highResolutionResourceProvider();
    provider->downloadResources();
    // The install's state 3 plus at least three events means both states and the reset's progress
    // may have arrived.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return provider->state() == 3 && events.size() >= 3; }, 20));
    settle();
    // Every chunk reported -1, which is not above 0: only the reset's -1 is posted.
    EXPECT_EQ(names(events), (std::vector<std::string>{"state", "state", "downloadProgress"}));
    EXPECT_EQ(events.back().progress, -1.0f);
}

// The thumbnail path announces availability instead of posting resource-updated notifications.
TEST_F(QZContentPackDownloadTest, AThumbnailDownloadAnnouncesThePackOnceAndPostsNoResourceUpdate)
{
    server.setRoute("/fx_thumbnail.zip",
                    binary(archiveBytes(ZipBuilder()
                                            .addStored("status.json", R"({"status": "OK"})")
                                            .addStored("iap_preview.png", qz_archive_test::squarePNG(2)))));
    auto stored = pack("fx");
    auto provider = stored->thumbnailResourceProvider();
    // Low-resolution use is off until the thumbnail archive is installed.
    EXPECT_FALSE(stored->assetsAvailableForLowResUse());
    provider->downloadResources();
    ASSERT_TRUE(pumpUntilEvent("available"));
    settle();
    // Exactly one event: no state or progress reports, and the pack is announced only once.
    ASSERT_EQ(names(events), std::vector<std::string>{"available"});
    EXPECT_EQ(events.front().identifier, "fx");
    EXPECT_TRUE(stored->assetsAvailableForLowResUse());
    // Thumbnails install as packs/<id>/thumbnails.zip, and no full-size archive is written.
    EXPECT_TRUE(fs::exists(contentDirectory() / "packs" / "fx" / "thumbnails.zip"));
    EXPECT_FALSE(fs::exists(contentDirectory() / "packs" / "fx" / "resources.zip"));
}

TEST_F(QZContentPackDownloadTest, APackNamedLikeAnotherPacksThumbnailsHasArchivesOfItsOwn)
{
    const std::string thumbnails = archiveBytes(ZipBuilder()
                                                    .addStored("status.json", R"({"status": "OK"})")
                                                    .addStored("iap_preview.png", qz_archive_test::squarePNG(2)));
    const std::string full = validArchive();
    // A pack named "<id>_thumbnail", with its own archive URLs under /twin-of-, so that its name
    // collides with another pack's thumbnail file name.
    auto twinOf = [&](const std::string& identifier) {
        return manager()->insertPackForTesting(Value::dictionary({
            {"identifier", identifier + "_thumbnail"},
            {"packType", "effect"},
            {"requiresDownload", true},
            {"highResURL", server.url("/twin-of-" + identifier + ".zip")},
            {"thumbnailURL", server.url("/twin-of-" + identifier + "_thumbnail.zip")},
        }));
    };

    // An earlier version kept st0's thumbnails as "st0_thumbnail.zip": they are st0's only.
    write(contentDirectory() / "st0_thumbnail.zip", thumbnails);
    // A file named st0_thumbnail.zip at the content root makes st0's thumbnails report 3, while
    // the pack actually named st0_thumbnail still reports 1 for its archive.
    EXPECT_EQ(pack("st0")->thumbnailResourceProvider()->state(), 3);
    EXPECT_EQ(twinOf("st0")->highResolutionResourceProvider()->state(), 1);

    server.setRoute("/st1_thumbnail.zip", binary(thumbnails));
    server.setRoute("/twin-of-st1.zip", binary(full));
    auto st1 = pack("st1")->thumbnailResourceProvider();
    auto twin = twinOf("st1")->highResolutionResourceProvider();
    st1->downloadResources();
    // The download must also have stopped, so the reset has run before the twin's state is read.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return st1->state() == 3 && !st1->isDownloading(); }, 20));
    EXPECT_EQ(twin->state(), 1) << "st1's thumbnails do not install st1_thumbnail";
    twin->downloadResources();
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return twin->state() == 3 && !twin->isDownloading(); }, 20));
    settle();
    // Different paths, so neither install overwrote the other's archive.
    EXPECT_NE(st1->archivePath(), twin->archivePath());
    EXPECT_EQ(readFile(st1->archivePath().value()), thumbnails) << "st1's thumbnails, untouched";
    EXPECT_EQ(readFile(twin->archivePath().value()), full);
}

TEST_F(QZContentPackDownloadTest, AThumbnailDownloadWithoutTheInternetDoesNothing)
{
    server.setRoute("/fx_thumbnail.zip", binary(validArchive()));
    // Flags of 0 carry no reachable flag, so the network counts as unavailable.
    SCNetworkReachabilitySetFlagsOverride(SCNetworkReachabilityFlags(0));
    auto provider = pack("fx")->thumbnailResourceProvider();
    provider->downloadResources();
    // State stays 1: the thumbnail download was not started at all.
    EXPECT_EQ(provider->state(), 1);
    settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(server.requestCount("/fx_thumbnail.zip"), 0);

    // High resolution does not ask.
    server.setRoute("/fx.zip", binary(validArchive()));
    // The flags are still 0 here, yet the high-resolution download runs and installs.
    auto highRes = pack("fx")->highResolutionResourceProvider();
    highRes->downloadResources();
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return highRes->state() == 3; }, 20));
}

TEST_F(QZContentPackDownloadTest, BundleFilesAreServedWhateverTheState)
{
    // Files in the bundle folder named after the pack are served without any archive.
    write(resourceBundle() / "bundled" / "iap_preview.png", qz_archive_test::squarePNG(2));
    write(resourceBundle() / "bundled" / "recipe.json", "{}");
    auto stored = pack("bundled");
    auto thumbnails = stored->thumbnailResourceProvider();
    auto highRes = stored->highResolutionResourceProvider();
    // The bundled iap_preview.png alone makes the thumbnail state 3.
    EXPECT_EQ(thumbnails->state(), 3) << "a preview in the bundle folder counts as downloaded";
    EXPECT_EQ(highRes->state(), 1) << "high resolution counts only its archive";
    EXPECT_EQ(thumbnails->remoteResourceArchive(), nullptr) << "no archive on disk";
    // Captures log output to show that asking for an absent resource writes nothing.
    NSLogCapture log;
    EXPECT_TRUE(thumbnails->dataForResourceNamed("a.png").isNil());
    EXPECT_EQ(thumbnails->imageNamed("a.png"), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "a missing resource logs nothing";
    for (const auto& provider : {thumbnails, highRes}) {
        // Both providers, whatever their state, read recipe.json straight from the bundle bytes.
        EXPECT_EQ(provider->dataForResourceNamed("recipe.json"), Value(Value::Data{'{', '}'}));
        EXPECT_TRUE(provider->imageNamed("iap_preview.png"));
    }
    // At state 3 downloadResources() returns at once: no events and no requests.
    thumbnails->downloadResources();
    settle();
    EXPECT_TRUE(events.empty()) << "state 3: nothing to download";
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(QZContentPackDownloadTest, TheRegistryHandsOutOneLiveProviderPerPackAndType)
{
    auto assets = QZAssetManager::sharedManager();
    auto stored = pack("fx");
    auto first = stored->highResolutionResourceProvider();
    // The registry answers with the very provider the pack handed out, keyed by pack and type.
    EXPECT_EQ(assets->resourceProviderForContentPack(*stored, QZContentPackResourceProviderTypeHighResolution), first);
    // The thumbnail type is a separate key, so it gets a different provider.
    EXPECT_NE(assets->resourceProviderForContentPack(*stored, QZContentPackResourceProviderTypeThumbnail), first);

    // Another provider of the same key, made apart and destroyed, leaves the registered one.
    QZContentPackResourceProvider::make(QZContentPackResourceProviderTypeHighResolution, "fx", "", assets).reset();
    EXPECT_EQ(assets->resourceProviderForContentPack(*stored, QZContentPackResourceProviderTypeHighResolution), first);

    // Once every pack object holding it is gone, so is the provider: the registry owns none.
    std::weak_ptr<QZContentPackResourceProvider> old = first;
    // Every strong reference is dropped: the provider, the pack and, through restart(), the shared
    // manager.
    first.reset();
    stored.reset();
    restart();
    // Expired means the registry held the provider only weakly.
    EXPECT_TRUE(old.expired());
    // The new shared manager reloads the pack from the store files, and its provider becomes the
    // registered one.
    auto again = manager()->packWithIdentifier("fx");
    ASSERT_TRUE(again);
    auto fresh = again->highResolutionResourceProvider();
    EXPECT_EQ(assets->resourceProviderForContentPack(*again, QZContentPackResourceProviderTypeHighResolution), fresh);
}

// A provider's last reference may go on a worker (a download's end): the registry, which is the
// main thread's, hears of it through the main queue, and a later ask makes a fresh provider.
TEST_F(QZContentPackDownloadTest, AProviderReleasedOnAWorkerLeavesTheRegistryThroughTheMainQueue)
{
    auto assets = QZAssetManager::sharedManager();
    auto stored = pack("fx");
    // Asked of the registry directly, with no pack holding the provider.
    auto provider = assets->resourceProviderForContentPack(*stored, QZContentPackResourceProviderTypeThumbnail);
    std::weak_ptr<QZContentPackResourceProvider> old = provider;
    stored.reset();
    restart();
    // The last reference is dropped on a separate thread, joined before checking.
    std::thread([provider = std::move(provider)]() mutable { provider.reset(); }).join();
    ASSERT_TRUE(old.expired());
    // Lets the main queue run the registry's removal, which was posted when the provider was
    // released.
    settle();
    auto again = manager()->packWithIdentifier("fx");
    ASSERT_TRUE(again);
    // The registry now makes a new provider for the reloaded pack.
    EXPECT_TRUE(assets->resourceProviderForContentPack(*again, QZContentPackResourceProviderTypeThumbnail));
}

TEST_F(QZContentPackDownloadTest, ThumbnailDownloadsStartOnTheMainThreadForPacksThatCannotShow)
{
    // "shown" has a preview in the bundle, so its thumbnails already count as present; "missing"
    // has none.
    write(resourceBundle() / "shown" / "iap_preview.png", qz_archive_test::squarePNG(2));
    server.setRoute("/missing_thumbnail.zip",
                    binary(archiveBytes(ZipBuilder()
                                            .addStored("status.json", R"({"status": "OK"})")
                                            .addStored("iap_preview.png", qz_archive_test::squarePNG(2)))));
    pack("shown");
    pack("missing");
    // Atomic because it is set on a worker and read on the main thread.
    std::atomic<bool> returned{false};
    // From a worker, the call hops to the main thread and waits for it.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        QZAssetManager::sharedManager()->downloadThumbnailAssets();
        returned = true;
    });
    // Turning the main loop is what lets the hopped call run; otherwise the worker would keep
    // waiting.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return returned.load(); }, 20));
    ASSERT_TRUE(pumpUntilEvent("available"));
    settle();
    EXPECT_EQ(server.requestCount("/missing_thumbnail.zip"), 1);
    // One request in all: only the pack without a preview downloads.
    EXPECT_EQ(server.requests().size(), 1u) << "a pack whose thumbnails are present downloads nothing";
    ASSERT_EQ(names(events), std::vector<std::string>{"available"});
    EXPECT_EQ(events[0].identifier, "missing");
}

}  // namespace

}  // namespace tessel
