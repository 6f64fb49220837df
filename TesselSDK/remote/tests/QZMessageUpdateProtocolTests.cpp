// The message update against the fixture server: stored records and banners, the version's
// commit, the road's aborts, failed fetches retried alone, the entry filter and start-up clean-up.

#include "TesselSDK/remote/tests/QZMessageUpdateFixture.h"

#include "CoreData/NSManagedObjectContext.h"
#include "UIKit/UIColor.h"
#include "testing/ZipBuilder.h"

namespace tessel {

namespace {

// An empty messageJSON leaves message.json out of the archive entirely. The fake banner is always
// added, and a write failure reports the builder's error text.
void writeMessageArchive(const std::string& path, const std::string& messageJSON,
                         const std::string& status = R"({"status": "OK"})")
{
    ZipBuilder zip;
    zip.addDeflated("status.json", status);
    if (!messageJSON.empty()) zip.addDeflated("message.json", messageJSON);
    zip.addStored("banner.jpg", "not really a JPEG");
    std::string error;
    EXPECT_TRUE(zip.writeTo(path, &error)) << error;
}

// A null colour yields four -1 components, which cannot equal any real colour.
std::vector<CGFloat> components(const std::shared_ptr<UIColor>& colour)
{
    CGFloat r = -1, g = -1, b = -1, a = -1;
    if (colour) colour->getRed(&r, &g, &b, &a);
    return {r, g, b, a};
}

}  // namespace

TEST_F(QZMessageUpdateTest, AnUpdateStoresEveryMessageWithItsTextsAndBannersThenCommits)
{
    // The update runs once at scale 2 and once at scale 1. The scale picks the archive name,
    // retina or nonRetina, and the banner file name.
    for (const float scale : {2.0f, 1.0f}) {
        SCOPED_TRACE(scale);
        PlatformSettings::setScreenScale(scale);
        const std::string variant = scale > 1 ? "retina" : "nonRetina";
        const std::string banner = scale > 1 ? "m1_banner@2x.jpg" : "m1_banner.jpg";
        // Each scale starts from an empty sandbox with cleared defaults and events, so the second
        // run fetches everything again.
        startAfresh();

        const QZMessageUpdateResult result = runMessageUpdate();
        ASSERT_EQ(result.outcome, QZMessageUpdateOutcome::Committed) << result.reason;
        EXPECT_EQ(committedMessagesVersion(), Value(3));
        EXPECT_EQ(events("Message Update: Succeeded"), 1);
        EXPECT_EQ(archiveRequests("m1_" + variant + ".zip"), 1);

        auto stored = messages();
        ASSERT_EQ(stored.size(), 3u);
        auto m1 = stored["m1"];
        EXPECT_EQ(m1->layoutStyle(), "solidBody");
        EXPECT_TRUE(m1->isSplitButton());
        EXPECT_TRUE(m1->showsNewBanner());
        EXPECT_EQ(m1->beginDate(), 1600000000.0);
        EXPECT_EQ(m1->endDate(), std::nullopt);
        EXPECT_FALSE(m1->hasBeenShown());
        auto title = m1->title();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "New in Tessel");
        EXPECT_EQ(components(title->textColor()), (std::vector<CGFloat>{1, 0.5, 0, 1}));
        EXPECT_EQ(components(title->textShadowColor()), (std::vector<CGFloat>{0, 0, 0, 0.5}));
        EXPECT_EQ(title->shadowOffset().width, 1);
        EXPECT_EQ(title->shadowOffset().height, 2);
        EXPECT_TRUE(title->isBold());
        EXPECT_EQ(title->fontSize(), 20);
        EXPECT_EQ(m1->paragraph()->alignment(), 1);
        std::vector<std::string> bullets;
        for (const auto& bullet : m1->orderedBullets()) bullets.push_back(bullet->text());
        EXPECT_EQ(bullets, (std::vector<std::string>{"Twelve frames", "Forty stickers"}));
        EXPECT_EQ(m1->orderedBullets()[1]->index(), 1);
        EXPECT_EQ(m1->bannerImageFilename(), banner);
        EXPECT_TRUE(inApplicationSupport(banner));
        EXPECT_EQ(stored["m2"]->endDate(), 4102444800.0);
        EXPECT_EQ(stored["m3"]->endDate(), std::nullopt) << "m3's document has no endDate";

        // The same version again: the version document alone is asked for.
        const int before = static_cast<int>(server.requests().size());
        EXPECT_EQ(runMessageUpdate().outcome, QZMessageUpdateOutcome::UpToDate);
        // Exactly one more request means only the version document was asked for before the update
        // reported UpToDate.
        EXPECT_EQ(static_cast<int>(server.requests().size()), before + 1);
    }
}

TEST_F(QZMessageUpdateTest, TheRoadAbortsWithoutCommittingAnything)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"version document not JSON", [&] { writeTreeFile(kMessageVersionPath, "<html>oops</html>"); }},
        {"manifest not JSON", [&] { writeTreeFile(kMessageManifestPath, "{\"messagesVersion\": 3,"); }},
        {"manifest as an HTML 500 page",
         [&] { server.setRoute(kMessageManifestPath, Response::text("<html>down</html>", 500, "text/html")); }},
        {"no service configured", [&] { QZRemoteConfiguration::setContentServiceRoot(std::string()); }},
        {"a refused port", [&] { QZRemoteConfiguration::setContentServiceRoot("http://127.0.0.1:1"); }},
    };
    // The original files are read once, so each case can be undone before the next one runs.
    const std::string version = readTreeFile(kMessageVersionPath), manifest = readTreeFile(kMessageManifestPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QZMessageUpdateResult result = runMessageUpdate();
        EXPECT_EQ(result.outcome, QZMessageUpdateOutcome::Aborted);
        EXPECT_FALSE(result.reason.empty());
        // After an abort the manager no longer reports a message update in progress, and nothing
        // is stored or committed.
        EXPECT_FALSE(manager()->isUpdatingMessages());
        EXPECT_TRUE(committedMessagesVersion().isNil());
        EXPECT_TRUE(messages().empty());
        writeTreeFile(kMessageVersionPath, version);
        writeTreeFile(kMessageManifestPath, manifest);
        // Removing the route and serving the tree again brings back the file-backed manifest.
        server.removeRoute(kMessageManifestPath);
        server.serveDirectory(tree);
        QZRemoteConfiguration::setContentServiceRoot(server.baseURL());
    }
    // A final committed run shows that none of the aborts left state that would block a later
    // update.
    EXPECT_EQ(runMessageUpdate().outcome, QZMessageUpdateOutcome::Committed);
}

// Each case breaks only m2's fetch. The update fails with m2 as its only error, m1 is stored and
// m2's banner is never written. Once m2 is restored, the next run fetches m2 alone and commits
// version 3.
TEST_F(QZMessageUpdateTest, AFailedFetchKeepsItsSiblingsAndIsTheOnlyOneFetchedNextTime)
{
    const std::string good = readTreeFile("messages/archives/m2_retina.zip");
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"status FAIL",
         [&] { writeMessageArchive(tree + "/messages/archives/m2_retina.zip", "{}", R"({"status": "FAIL"})"); }},
        {"an HTML 500 page",
         [&] {
             server.setRoute("/messages/archives/m2_retina.zip",
                             Response::text("<html>error</html>", 500, "text/html"));
         }},
        {"no message.json", [&] { writeMessageArchive(tree + "/messages/archives/m2_retina.zip", ""); }},
        {"message.json is an array", [&] { writeMessageArchive(tree + "/messages/archives/m2_retina.zip", "[]"); }},
        {"a refused connection",
         [&] {
             // Points only m2's archive URL at port 1, so its connection is refused while the
             // other entries still resolve through @BASE@.
             writeTreeFile(kMessageManifestPath, [&] {
                 std::string manifest = readTreeFile(kMessageManifestPath);
                 const std::string from = "@BASE@/messages/archives/m2_{scale}.zip";
                 manifest.replace(manifest.find(from), from.size(), "http://127.0.0.1:1/m2_{scale}.zip");
                 return manifest;
             }());
         }},
    };
    const std::string manifest = readTreeFile(kMessageManifestPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.arrange();

        QZMessageUpdateResult result = runMessageUpdate();
        EXPECT_EQ(result.outcome, QZMessageUpdateOutcome::Failed);
        ASSERT_EQ(result.fetchErrors.size(), 1u);
        EXPECT_EQ(result.fetchErrors[0].first, "m2");
        EXPECT_EQ(events("Message Update: Failed"), 1);
        EXPECT_EQ(events("Message Update: Succeeded"), 0);
        EXPECT_TRUE(committedMessagesVersion().isNil());
        auto stored = messages();
        EXPECT_EQ(stored.count("m1"), 1u);
        EXPECT_EQ(stored.count("m2"), 0u);
        EXPECT_FALSE(inApplicationSupport("m2_banner@2x.jpg"));

        server.removeRoute("/messages/archives/m2_retina.zip");
        writeTreeFile("messages/archives/m2_retina.zip", good);
        writeTreeFile(kMessageManifestPath, manifest);
        // Taken after the failed run, so the comparison counts only requests made by the retry.
        const int m1Before = archiveRequests("m1_retina.zip");
        result = runMessageUpdate();
        EXPECT_EQ(result.outcome, QZMessageUpdateOutcome::Committed) << result.reason;
        EXPECT_EQ(archiveRequests("m1_retina.zip"), m1Before) << "a stored message was fetched again";
        EXPECT_EQ(messages().count("m2"), 1u);
        EXPECT_EQ(committedMessagesVersion(), Value(3));
        // No archive stays in the temporary directory.
        for (const auto& entry : std::filesystem::directory_iterator(QZFileSystemUtils::temporaryDirectory()))
            EXPECT_EQ(entry.path().extension(), "") << entry.path();
    }
}

// The clock is pinned so the endDate checks compare against a fixed second. An endDate, given as a
// number or a numeric string, must be strictly later than now. An entry with sdkVersion 4.0 is
// skipped, an entry without {scale} is used as given, and a repeated identifier is ignored after
// its first entry.
TEST_F(QZMessageUpdateTest, EntriesAreFilteredByTheirEndDateToTheSecond)
{
    DispatchClock::pinSecondsSince1970(1700000000);
    writeTreeFile(kMessageManifestPath, R"({"messagesVersion": 5, "messages": [
        {"identifier": "number", "sdkVersion": "3.0", "endDate": 1700000040,
         "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "string", "sdkVersion": "3.0", "endDate": "1700000040",
         "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "past", "sdkVersion": "3.0", "endDate": 1699999999,
         "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "now", "sdkVersion": "3.0", "endDate": 1700000000,
         "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "newer editor", "sdkVersion": "4.0",
         "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "open", "sdkVersion": "3.0", "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"},
        {"identifier": "no scale", "sdkVersion": "3.0", "messagesURL": "@BASE@/messages/archives/m2_retina.zip"},
        {"identifier": "number", "sdkVersion": "3.0", "messagesURL": "@BASE@/messages/archives/m3_{scale}.zip"}
    ]})");
    writeTreeFile(kMessageVersionPath, R"({"messagesVersion": 5, "messagesURL": "@BASE@/messages/manifest.json"})");
    ASSERT_EQ(runMessageUpdate().outcome, QZMessageUpdateOutcome::Committed);
    auto stored = messages();
    std::set<std::string> identifiers;
    for (const auto& [identifier, message] : stored) identifiers.insert(identifier);
    // message.json says "m1" each time: the entry's identifier wins, once per identifier.
    EXPECT_EQ(identifiers, (std::set<std::string>{"number", "string", "open", "no scale"}));
    // The entries number, string and open each fetch m1's archive once. "no scale" uses m2's
    // retina archive instead.
    EXPECT_EQ(archiveRequests("m1_retina.zip"), 3);
    EXPECT_EQ(archiveRequests("m3_retina.zip"), 0) << "an identifier listed twice was fetched twice";
    // "no scale" was built from m2's archive, so its layoutStyle comes from m2's message document.
    EXPECT_EQ(stored["no scale"]->layoutStyle(), "overlay");

    // A later version listing the same identifiers fetches nothing.
    writeTreeFile(kMessageVersionPath, R"({"messagesVersion": 6, "messagesURL": "@BASE@/messages/manifest.json"})");
    // Version 6 lists only number, which withdraws every other stored message.
    writeTreeFile(
        kMessageManifestPath,
        std::string(R"({"messagesVersion": 6, "messages": [)") +
            R"({"identifier": "number", "sdkVersion": "3.0", "messagesURL": "@BASE@/messages/archives/m1_{scale}.zip"}]})");
    const int before = archiveRequests("m1_retina.zip");
    ASSERT_EQ(runMessageUpdate().outcome, QZMessageUpdateOutcome::Committed);
    EXPECT_EQ(archiveRequests("m1_retina.zip"), before);
    // The others were withdrawn: shown and marked for deletion.
    stored = messages();
    // Withdrawn messages are marked both shown and for deletion. number, still listed, is not
    // marked.
    EXPECT_FALSE(stored["number"]->shouldDelete());
    EXPECT_TRUE(stored["open"]->shouldDelete());
    EXPECT_TRUE(stored["open"]->hasBeenShown());
}

}  // namespace tessel
