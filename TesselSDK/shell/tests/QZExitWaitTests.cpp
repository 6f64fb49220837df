// The editor's wait at exit turns the main queue after the exit handlers registered since it have
// run, destructors of statics made since included. Work the editor left behind (a content update
// that waited for another program's on the same root) may first reach a shared object only after
// the editor went, and still have blocks queued for the main queue when the process exits.
#include "TesselSDK/shell/QZExitWait.h"

#include "TesselSDK/remote/QZAssetManager.h"

#include "Dispatch/Dispatch.h"

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace tessel
