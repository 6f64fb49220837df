// Faults provoked for real during a content update: a disk that fills while packs are saved, a
// service that stops answering midway as the background work stops.

#include "TesselSDK/remote/tests/QZContentUpdateFixture.h"

#include <chrono>
#include <filesystem>

#include "Dispatch/DispatchShutdown.h"
#include "Foundation/NSLogCapture.h"
#include "TesselSDK/remote/store/QZContentPackFetchOperation.h"
#include "testing/CurrentTestName.h"
#include "testing/FaultInjection.h"

namespace tessel {

namespace {

std::uintmax_t storeJournalSize(const std::string& root)
{
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().filename() == "TesselContentPackData.sqlite-wal") size = entry.file_size();
    return size;
}

}  // namespace

TEST_F(QZContentUpdateTest, ADiskFillingDuringPackSavesFailsThoseFetchesAndCommitsNothing)
{
    if (tessel_testing::faultInjectionRole() == "update") {
        // The update, in a process allowed to write half of what it needs, over the parent's
        // empty store and from the parent's server.
        tessel_testing::enterParentSandbox();
        QZRemoteConfiguration::setContentServiceRoot(tessel_testing::faultInjectionValue("TESSEL_TEST_SERVER"));
        QZTesselContentManager::resetSharedManagerForTesting();
        NSLogCapture quiet;
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, QZContentUpdateOutcome::Failed);
        bool coreDataError = false;
        for (const auto& [identifier, error] : result.fetchErrors)
            coreDataError |= error->domain() == kQZCoreDataErrorDomain && error->code() == 0;
        EXPECT_TRUE(coreDataError);
        EXPECT_EQ(committedVersion(), "");
        EXPECT_FALSE(manager()->isUpdatingAssets());
        return;
    }
    // Every pack gets many items, so that each pack save writes many pages of the journal. With the
    // fixture's one or two items a pack, a whole update writes about nine pages: half of that is
    // hardly more than the shared-memory index below, and a page or two spared by another order of
    // the saves would let every save fit.
    for (const char* identifier : {"fx1", "fr1", "st1"}) {
        const std::string relative = std::string("content/packs/") + identifier + ".json";
        Value document = Value::fromJSON(readTreeFile(relative));
        Value items = document["items"];
        const Value first = items.mutableArray().front();
        for (int copy = 0; copy < 600; ++copy) {
            Value item = first;
            item.setObject(std::string(identifier) + "_copy_" + std::to_string(copy), "identifier");
            items.addObject(std::move(item));
        }
        document.setObject(items, "items");
        writeTreeFile(relative, document.toJSON());
    }

    // What a whole update adds to the store's journal, measured on a run that succeeds (over the
    // journal of the empty store, whose tables are not the update's).
    manager()->contentPackManagedObjectContext();
    const std::uintmax_t emptyStore = storeJournalSize(sandbox.sandboxRoot());
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    const std::uintmax_t journal = storeJournalSize(sandbox.sandboxRoot()) - emptyStore;
    ASSERT_GT(journal, 0u);
    // The update's thumbnail downloads end first: one ending later would open the store again on
    // the main queue, over the store the child writes.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return !thumbnailsDownloading(); }, kTimeout));
    QZTesselContentManager::resetSharedManagerForTesting();
    QZTranslationManager::resetSharedManagerForTesting();
    std::filesystem::remove_all(sandbox.sandboxRoot() + "/Library/Application Support");
    removeDefault(kQZContentManagerCurrentContentManifestVersion);
    forgetLastUpdate();
    manager()->contentPackManagedObjectContext();  // the empty store, made here
    QZTesselContentManager::resetSharedManagerForTesting();

    // In a child allowed to write half of that, some pack save must fail. The limit stays well
    // above the 32 KiB shared-memory index SQLite writes beside a WAL store: below it the store
    // could not even open, and the update would fail for another reason or not at all.
    constexpr std::uintmax_t kSharedMemoryIndex = 32 * 1024;
    const std::uintmax_t limit = journal / 2;
    ASSERT_GT(limit, 2 * kSharedMemoryIndex) << "the packs are too small to fill the journal";
    EXPECT_EQ(tessel_testing::runCaseWithFileSizeLimit(limit, tessel_testing::currentTestName(), "update",
                                                       {{"TESSEL_TEST_SERVER", server.baseURL()}}),
              0);

    // The store opens, and the next update installs everything.
    NSUserDefaults::resetStandardUserDefaults();
    forgetLastUpdate();
    const QZContentUpdateResult next = runUpdate();
    EXPECT_EQ(next.outcome, QZContentUpdateOutcome::Committed) << next.reason;
    // The packs the child stored reach the main-queue context through its merges.
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return packs().size() == 3; }, kTimeout)) << packs().size();
    for (const auto& [identifier, pack] : packs()) EXPECT_FALSE(pack->orderedItems().empty()) << identifier;
}

// The service answers the version and never the manifest: the stop of the background work leaves
// the update at once, and its end is never heard. (The stop is for good: this case's process does
// nothing else.)
TEST_F(QZContentUpdateTest, TheStopLeavesAnUpdateWhoseServiceStoppedAnsweringAtOnce)
{
    Response never;
    never.stalls = true;
    server.setRoute(kManifestPath, never);
    auto running = update();
    const std::uint64_t before = running->lastResult().sequence;
    running->updateContentPacks();
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return server.requestCount(kManifestPath) > 0; }, kTimeout));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DispatchShutdown::stop(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    server.releaseStalls();
    DispatchRunLoop::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(running->lastResult().sequence, before);
}

}  // namespace tessel
