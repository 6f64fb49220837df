// The editor's wait at exit, registered as an editor is made and again as it is released. Exit runs
// the registrations in reverse order, each after the destructors of statics made since it. Work
// the editor left behind (a content update that waited for another program's on the same root)
// goes on meanwhile: it may first reach a shared object only after the editor went, and queue
// blocks for the main queue at any moment. Each case exits in a process of its own.
#include "TesselSDK/shell/QZExitWait.h"

#include "TesselSDK/remote/QZAssetManager.h"

#include "Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace tessel {

namespace {

TEST(QZExitWaitTest, BlocksRunByTheWaitFindTheAssetManagerFirstReachedAfterTheEditorWent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWithUpdateBlocksQueued = [] {
        // As an editor's release registers it.
        QZWaitForEditorWorkAtExit();
        // The update's request queue, asked for on a worker once the editor has gone.
        std::weak_ptr<QZAssetManager> reached;
        std::thread([&reached] { reached = QZAssetManager::sharedManager(); }).join();
        // The update's end, heard on the main queue, reads the registry of resource providers.
        dispatch_async(dispatch_get_main_queue(), [reached] {
            const bool alive = !reached.expired();
            const bool downloading = alive && QZAssetManager::sharedManager()->isDownloading();
            std::_Exit(alive && !downloading ? 0 : 3);
        });
        std::exit(1);
    };
    EXPECT_EXIT(exitWithUpdateBlocksQueued(), ::testing::ExitedWithCode(0), "");
}

std::atomic<bool> editorStaticDestroyed{false};
std::atomic<bool> leftoverBlockQueued{false};

// Stands for what the editor's screen makes as it loads (the file manager, the content store's
// paths): a static whose destructor runs between the two registrations' turns.
struct MadeByTheEditor {
    ~MadeByTheEditor()
    {
        editorStaticDestroyed = true;
        // The work the editor left has heard of something by now and told the main queue.
        for (int i = 0; i < 5000 && !leftoverBlockQueued; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST(QZExitWaitTest, BlocksQueuedOnceTheWaitHasRunNeverRunPastTheDestructorsOfWhatTheEditorMade)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWithLeftoverWorkQueuing = [] {
        QZWaitForEditorWorkAtExit();  // the editor made
        static MadeByTheEditor made;
        (void)made;
        QZWaitForEditorWorkAtExit();  // the editor released
        std::thread([] {
            while (!editorStaticDestroyed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            dispatch_async(dispatch_get_main_queue(), [] { std::_Exit(3); });
            leftoverBlockQueued = true;
        }).detach();
        std::exit(0);
    };
    EXPECT_EXIT(exitWithLeftoverWorkQueuing(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace tessel
