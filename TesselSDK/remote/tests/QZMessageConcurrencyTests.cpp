// A content update and a message update at once against a slow server: both land.

#include "TesselSDK/remote/tests/QZMessageUpdateFixture.h"

namespace tessel {

// Both version documents are served with a 0.3 s delay, so the content and message updates
// overlap. The wait ends once each update has a result with a non-zero sequence and the message
// update is idle. Both must then have committed, giving three packs and three messages.
TEST_F(QZMessageUpdateTest, AContentAndAMessageUpdateAtOnceBothLand)
{
    for (const char* path : {kVersionPath, kMessageVersionPath}) {
        // substr(1) drops the leading slash, so the route's path names the matching file in the
        // fixture tree.
        Response slow = Response::text(readTreeFile(std::string(path).substr(1)));
        slow.delaySeconds = 0.3;
        server.setRoute(path, slow);
    }
    auto content = update();
    auto messaging = messageUpdate();
    content->updateContentPacks();
    manager()->updateMessages();
    ASSERT_TRUE(DispatchRunLoop::runUntil(
        [&] {
            return content->lastResult().sequence > 0 && messaging->lastResult().sequence > 0 && messaging->isIdle();
        },
        kTimeout));
    EXPECT_EQ(content->lastResult().outcome, QZContentUpdateOutcome::Committed) << content->lastResult().reason;
    EXPECT_EQ(messaging->lastResult().outcome, QZMessageUpdateOutcome::Committed) << messaging->lastResult().reason;
    EXPECT_EQ(packs().size(), 3u);
    EXPECT_EQ(messages().size(), 3u);
}

}  // namespace tessel
