// The content update when the programs are pointed at another content service: two fixture
// servers on loopback serving the same tree, so only their addresses tell them apart.

#include "TesselSDK/remote/tests/QZContentUpdateFixture.h"

#include "Foundation/NSLogCapture.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"

namespace tessel {

namespace {

constexpr double kStart = 1.8e9;
constexpr const char* kPackPaths[] = {"/content/packs/fx1.json", "/content/packs/fr1.json", "/content/packs/st1.json"};

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

class QZContentUpdateServiceChangeTest : public QZContentUpdateTest {
protected:
    void SetUp() override
    {
        QZContentUpdateTest::SetUp();
        other.serveDirectory(tree);
    }
    void TearDown() override
    {
        other.releaseStalls();
        QZContentUpdateTest::TearDown();
    }

    // Every pack's archive addresses name `service`.
    void expectAddressesOf(const TesselFixtureServer& service)
    {
        for (const auto& [identifier, pack] : packs()) {
            EXPECT_TRUE(startsWith(pack->highResURL(), service.baseURL())) << identifier << " " << pack->highResURL();
            EXPECT_TRUE(startsWith(pack->thumbnailURL(), service.baseURL()))
                << identifier << " " << pack->thumbnailURL();
        }
    }

    void installStickers()
    {
        auto provider = packs()["st1"]->highResolutionResourceProvider();
        provider->downloadResources();
        ASSERT_TRUE(DispatchRunLoop::runUntil(
            [&] { return provider->state() == QZContentPackResourceProviderStateDownloaded; }, kTimeout));
    }

    TesselFixtureServer other;
};

TEST_F(QZContentUpdateServiceChangeTest, AnotherRootIsAskedAtOnceItsAddressesReplaceTheOldAndInstalledPacksStay)
{
    DispatchClock::pinSecondsSince1970(kStart);
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    ASSERT_EQ(packs().size(), 3u);
    installStickers();
    const int stickerArchiveRequests = server.requestCount("/content/archives/st1.zip");

    // Within the spacing, the same manifest version, the same pack versions: all asked again.
    QZRemoteConfiguration::setContentServiceRoot(other.baseURL());
    DispatchClock::pinSecondsSince1970(kStart + 10);
    const QZContentUpdateResult changed = runUpdate();
    ASSERT_EQ(changed.outcome, QZContentUpdateOutcome::Committed) << changed.reason;
    EXPECT_EQ(other.requestCount(kVersionPath), 1);
    EXPECT_EQ(other.requestCount(kManifestPath), 1);
    for (const char* path : kPackPaths) EXPECT_EQ(other.requestCount(path), 1) << path;
    expectAddressesOf(other);
    EXPECT_EQ(packs()["st1"]->highResolutionResourceProvider()->state(), QZContentPackResourceProviderStateDownloaded)
        << "an installed pack stays installed";
    EXPECT_EQ(other.requestCount("/content/archives/st1.zip"), 0);
    EXPECT_EQ(server.requestCount("/content/archives/st1.zip"), stickerArchiveRequests);

    // The same root within the spacing is held back as before.
    DispatchClock::pinSecondsSince1970(kStart + 20);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::HeldBack);
    EXPECT_EQ(other.requestCount(kVersionPath), 1);

    // A store kept from before the root was stored: another root's, asked at once.
    removeDefault(kQZCDSLastServiceRoot);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    EXPECT_EQ(other.requestCount(kVersionPath), 2);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::HeldBack);
}

TEST_F(QZContentUpdateServiceChangeTest, AChangeWhoseFetchFailedIsAskedAgainAtOnceWhicheverRootComesNext)
{
    DispatchClock::pinSecondsSince1970(kStart);
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);

    // The move to the other service loses one pack document: that pack keeps the first's addresses.
    QZRemoteConfiguration::setContentServiceRoot(other.baseURL());
    other.setRoute("/content/packs/fr1.json", Response::text("<html>Internal Server Error</html>", 500, "text/html"));
    DispatchClock::pinSecondsSince1970(kStart + 10);
    {
        NSLogCapture quiet;
        EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Failed);
    }
    EXPECT_TRUE(startsWith(packs()["fx1"]->highResURL(), other.baseURL()));

    // Back to the first service within the spacing: asked at once, every address the first's again.
    QZRemoteConfiguration::setContentServiceRoot(server.baseURL());
    DispatchClock::pinSecondsSince1970(kStart + 20);
    const QZContentUpdateResult back = runUpdate();
    ASSERT_EQ(back.outcome, QZContentUpdateOutcome::Committed) << back.reason;
    EXPECT_EQ(server.requestCount(kVersionPath), 2);
    expectAddressesOf(server);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::HeldBack);
}

}  // namespace tessel
