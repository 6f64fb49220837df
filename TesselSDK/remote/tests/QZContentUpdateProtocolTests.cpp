// The content update against the loopback fixture server: the happy road, the spacing, the
// aborts and the differences between manifests.

#include "TesselSDK/remote/tests/QZContentUpdateFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/NSNotificationCenter.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"
#include "TesselSDK/remote/store/QZFrameContentPackItem.h"

namespace tessel {

namespace {

// Builds a manifest text for the fixture's routes. Each identifier becomes one pack entry, with
// packVersion 1.0 and a manifestURL of @BASE@/content/packs/<identifier>.json, listed in the order
// given. The deleted text goes into the deletedPacks array exactly as passed, so callers must
// quote it themselves, as in R"("fx1")". For example, manifest("1.2", {"st1", "fx1"}) lists st1
// first and fx1 second, with sdkVersion "3.3".
std::string manifest(const std::string& version, const std::vector<std::string>& identifiers,
                     const std::string& deleted = "", const std::string& sdkVersion = "3.3")
{
    // A comma is put only before the second and later entries. An empty identifier list gives
    // "packs": [], which the empty-manifest step of the differences test relies on.
    std::string packs;
    for (const std::string& identifier : identifiers)
        packs += std::string(packs.empty() ? "" : ", ") + R"({"identifier": ")" + identifier +
                 R"(", "packVersion": "1.0", "manifestURL": "@BASE@/content/packs/)" + identifier + R"(.json"})";
    return R"({"sdkVersion": ")" + sdkVersion + R"(", "manifestVersion": ")" + version + R"(", "deletedPacks": [)" +
           deleted + R"(], "packs": [)" + packs + "]}";
}

// A version document naming the given manifest version and pointing at
// @BASE@/content/manifest.json. publish() in the differences test pairs it with a manifest of the
// same version.
std::string versionDocument(const std::string& version)
{
    return R"({"manifestVersion": ")" + version + R"(", "manifestURL": "@BASE@/content/manifest.json"})";
}

}  // namespace

TEST_F(QZContentUpdateTest, AnUpdateInstallsEveryPackOfTheManifestAndCommitsItsVersion)
{
    // French is set so the localized display name checked at the end of this test comes out as
    // "Tons chauds".
    PlatformSettings::setPreferredLanguages({"fr"});
    // The observer fills this vector through a by-reference capture, so the observer has to be
    // removed before the vector leaves scope.
    std::vector<std::string> announced;
    auto center = NSNotificationCenter::defaultCenter();
    auto observer = center->addObserverForName(
        QZPhotoEditorControllerContentPackAvailabilityNotification, nullptr,
        [&](const std::shared_ptr<NSNotification>& notification) {
            announced.push_back(
                notification->userInfo()[kQZPhotoEditorControllerContentPackAvailabiltyIdenfiter].stringValue());
        });
    const QZContentUpdateResult result = runUpdate();
    // This is an ASSERT so that, after a failed update, the pack lookups below do not run on an
    // empty store; the reason is printed with the failure.
    ASSERT_EQ(result.outcome, QZContentUpdateOutcome::Committed) << result.reason;
    EXPECT_FALSE(manager()->isUpdatingAssets());
    EXPECT_EQ(committedVersion(), "1.1");
    EXPECT_TRUE(defaultsValue(kQZCDSLastUpdate).isDate());
    EXPECT_EQ(events("CDS Update: Succeeded"), 1);
    EXPECT_EQ(events("CDS Update: Failed"), 0);
    // Each document is fetched exactly once: the version document, the manifest, and the three
    // pack documents.
    for (const char* path :
         {kVersionPath, kManifestPath, "/content/packs/fx1.json", "/content/packs/fr1.json", "/content/packs/st1.json"})
        EXPECT_EQ(server.requestCount(path), 1) << path;

    auto stored = packs();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored["fx1"]->entity()->name(), "EffectPack");
    EXPECT_EQ(stored["fr1"]->entity()->name(), "FramePack");
    EXPECT_EQ(stored["st1"]->entity()->name(), "StickerPack");
    // The stored index follows the pack order of the fixture's manifest: fx1, then fr1, then st1.
    EXPECT_EQ(stored["fx1"]->valueForKey("index").intValue(), 0);
    EXPECT_EQ(stored["fr1"]->valueForKey("index").intValue(), 1);
    EXPECT_EQ(stored["st1"]->valueForKey("index").intValue(), 2);
    EXPECT_EQ(stored["st1"]->packVersion(), "1.0");

    auto stickers = stored["st1"]->orderedItems();
    ASSERT_EQ(stickers.size(), 2u);
    // The item order of the pack document is kept: star comes before heart.
    EXPECT_EQ(stickers[0]->identifier(), "st1_star");
    EXPECT_EQ(stickers[1]->identifier(), "st1_heart");
    auto frames = stored["fr1"]->orderedItems();
    ASSERT_EQ(frames.size(), 1u);
    // 0.12 is the same width text that the frame test further down searches for and replaces.
    EXPECT_DOUBLE_EQ(frames[0]->valueForKey("width").doubleValue(), 0.12);

    // An effect item's recipe is the whole item document, and nothing of it is stored elsewhere.
    const Value document = Value::fromJSON(readTreeFile("content/packs/fx1.json"));
    auto effects = stored["fx1"]->orderedItems();
    ASSERT_EQ(effects.size(), 2u);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i]->entity()->name(), "EffectPackItem");
        // Both sides are compared as parsed JSON, so differences in spacing or key order inside
        // the stored string do not matter. Item i is paired with entry i of the document's items.
        EXPECT_EQ(Value::fromJSON(effects[i]->valueForKey("effectJSON").stringValue()), document["items"][i]);
        EXPECT_TRUE(effects[i]->valueForKey("processors").isNil());
    }

    // Each pack's thumbnails were downloaded (from the main thread: the registry asserts it) and
    // each pack announced once.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return announced.size() >= 3; }, kTimeout));
    // The predicate is never true, so this only turns the run loop for 0.2 s. Any late extra
    // download or announcement then has time to land before the counts below are checked.
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    for (const char* archive : {"fx1_thumbnail.zip", "fr1_thumbnail.zip", "st1_thumbnail.zip"})
        EXPECT_EQ(server.requestCount(std::string("/content/archives/") + archive), 1) << archive;
    // Sorted first, because the order in which the packs announce is not part of what is checked.
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"fr1", "fx1", "st1"}));
    // Removed here, before announced goes out of scope, because the observer's lambda captures it
    // by reference.
    center->removeObserver(observer);
    for (const auto& [identifier, pack] : packs()) EXPECT_TRUE(pack->assetsAvailableForLowResUse()) << identifier;

    // The French name reached the translation store.
    EXPECT_TRUE(
        DispatchRunLoop::runUntil([&] { return packs()["fx1"]->localizedDisplayName() == "Tons chauds"; }, kTimeout));
}

TEST_F(QZContentUpdateTest, AThumbnailArchiveDroppedMidwayFailsItsDownloadOnlyAndLeavesNoFile)
{
    const std::string archive = readTreeFile("content/archives/st1_thumbnail.zip");
    auto dropped = Response::text(archive, 200, "application/zip");
    // The server closes the connection after half of the archive's bytes.
    dropped.dropAfterBytes = archive.size() / 2;
    server.setRoute("/content/archives/st1_thumbnail.zip", dropped);
    int failures = 0;
    auto center = NSNotificationCenter::defaultCenter();
    // Counts every resource provider failure notification, from any sender.
    auto observer = center->addObserverForName(kQZResourceProviderDidFail, nullptr,
                                               [&](const std::shared_ptr<NSNotification>&) { ++failures; });
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed) << "archives do not decide the update";
    // Waits until at least one failure has arrived and no thumbnail download is still running.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return failures > 0 && !thumbnailsDownloading(); }, kTimeout));
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    // Exactly one failure, st1's. The other packs' thumbnail downloads all succeeded.
    EXPECT_EQ(failures, 1);
    center->removeObserver(observer);
    // After the failed transfer the provider falls back to NotDownloaded, so a later call can ask
    // for the archive again.
    EXPECT_EQ(packs()["st1"]->thumbnailResourceProvider()->state(), QZContentPackResourceProviderStateNotDownloaded);
    EXPECT_TRUE(packs()["fx1"]->assetsAvailableForLowResUse());
    // Walks the whole sandbox. No file name may contain ".download", so no partial file is left
    // behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.root()))
        EXPECT_EQ(entry.path().filename().string().find(".download"), std::string::npos) << entry.path();

    // A screen asking for missing thumbnails: nothing without the internet, then the download.
    server.removeRoute("/content/archives/st1_thumbnail.zip");
    // Flags of zero report no reachability. downloadThumbnailsIfNeeded then sends nothing, so the
    // request count stays at 1.
    SCNetworkReachabilitySetFlagsOverride(0);
    manager()->downloadThumbnailsIfNeeded();
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requestCount("/content/archives/st1_thumbnail.zip"), 1);
    SCNetworkReachabilitySetFlagsOverride(kSCNetworkReachabilityFlagsReachable);
    manager()->downloadThumbnailsIfNeeded();
    // With reachability restored, the same call downloads st1's archive again.
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return packs()["st1"]->assetsAvailableForLowResUse(); }, kTimeout));
    EXPECT_EQ(server.requestCount("/content/archives/st1_thumbnail.zip"), 2);
    EXPECT_EQ(server.requestCount("/content/archives/fx1_thumbnail.zip"), 1) << "only what is missing";
}

TEST_F(QZContentUpdateTest, TheManagerAnswersWhetherAManifestVersionIsCommitted)
{
    // With no committed version, even "0" counts as not up to date.
    EXPECT_FALSE(QZTesselContentManager::upToDateWithManifestVersion("0")) << "nothing committed";
    NSUserDefaults::standardUserDefaults()->setObject(Value("1.10"), kQZContentManagerCurrentContentManifestVersion);
    // The committed version is "1.10". "1.9" being up to date shows that components are compared
    // as numbers, not as text. "1.10.1" shows that an extra component counts as newer.
    const std::pair<const char*, bool> cases[] = {
        {"1.9", true}, {"1.10", true}, {"1.10.1", false}, {"1.11", false}, {"2", false}};
    for (const auto& [version, upToDate] : cases)
        EXPECT_EQ(QZTesselContentManager::upToDateWithManifestVersion(version), upToDate) << version;
}

TEST_F(QZContentUpdateTest, TheSpacingHoldsUpdatesBackForTwentyMinutesFromTheLastCompletedOne)
{
    // A fixed epoch, pinned before each call, so every step below is exact to the second.
    const double start = 1.8e9;
    DispatchClock::pinSecondsSince1970(start);
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);

    // One second short of the spacing the update is held back and makes no request at all.
    DispatchClock::pinSecondsSince1970(start + kQZContentUpdateSpacing - 1);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::HeldBack);
    EXPECT_EQ(server.requestCount(kVersionPath), 1);

    // Past the spacing the version document is asked again; it names the committed version.
    DispatchClock::pinSecondsSince1970(start + kQZContentUpdateSpacing + 1);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::UpToDate);
    EXPECT_EQ(server.requestCount(kVersionPath), 2);
    EXPECT_EQ(server.requestCount(kManifestPath), 1);
    // The stored date is still the one the first commit wrote at start.
    EXPECT_EQ(defaultsValue(kQZCDSLastUpdate).asDate()->timeIntervalSince1970, start) << "up to date writes no date";

    // A clock set back: the stored date lies in the future and holds nothing back.
    DispatchClock::pinSecondsSince1970(start - 86400);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::UpToDate);
    EXPECT_EQ(server.requestCount(kVersionPath), 3);
}

TEST_F(QZContentUpdateTest, WithTheStagingOptionEveryCallAsksTheStagingService)
{
    // With the staging option on, the version document is read from the staging path under the
    // staging root, which is pointed at the loopback server.
    QZPhotoEditorCustomization::useTDVStagingEnvironment(true);
    QZRemoteConfiguration::setStagingContentServiceRoot(server.baseURL());
    const char* stagingPath = "/cds/api/tessel-example/version.json";
    server.setRoute(stagingPath, Response::text(readTreeFile("ios/cds/api/tessel-example/version.json")));
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    // The second call comes straight after a commit and is still not held back. It asks staging
    // again and finds the version it just committed.
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::UpToDate);
    EXPECT_EQ(server.requestCount(stagingPath), 2);
    // The default version path is never asked while staging is on.
    EXPECT_EQ(server.requestCount(kVersionPath), 0);
}

TEST_F(QZContentUpdateTest, EveryAbortLeavesTheFlagDownAndNoDateSoTheNextCallAsksAgain)
{
    const std::string version = readTreeFile("ios/cds/api/tessel-example/version.json");
    // 5000 opening brackets followed by 5000 closing ones, served below as the manifest that is
    // nested too deep.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // Failed by default. Only the two cases naming the committed version set UpToDate instead.
        QZContentUpdateOutcome outcome = QZContentUpdateOutcome::Failed;
    };
    const std::vector<Case> cases = {
        {"version document 500 with HTML",
         [&] {
             server.setRoute(kVersionPath, Response::text("<html>Internal Server Error</html>", 500, "text/html"));
         }},
        {"version document 500 with JSON lacking keys",
         [&] { server.setRoute(kVersionPath, Response::text(R"({"error": "internal"})", 500)); }},
        {"version document dropped midway",
         [&] {
             auto dropped = Response::text(version);
             dropped.dropAfterBytes = version.size() / 2;
             server.setRoute(kVersionPath, dropped);
         }},
        {"version document truncated", [&] { server.setRoute(kVersionPath, Response::text(version.substr(0, 20))); }},
        {"version document redirected in a loop",
         [&] { server.setRoute(kVersionPath, Response::redirect(kVersionPath)); }},
        {"version document redirected to a file",
         [&] { server.setRoute(kVersionPath, Response::redirect("file:///etc/passwd")); }},
        {"version document too large", [&] { QZURLRequestOperation::setMaximumBodyLength(16); }},
        {"a refused connection", [&] { QZRemoteConfiguration::setContentServiceRoot("http://127.0.0.1:1"); }},
        {"version document names the committed version",
         [&] {
             // The fixture's version document names 1.1, the version the happy-path test commits,
             // so the update stops before fetching the manifest.
             NSUserDefaults::standardUserDefaults()->setObject("1.1", kQZContentManagerCurrentContentManifestVersion);
         },
         QZContentUpdateOutcome::UpToDate},
        {"manifest 404 with HTML",
         [&] { server.setRoute(kManifestPath, Response::text("<html>Not Found</html>", 404, "text/html")); }},
        {"manifest dropped midway",
         [&] {
             auto dropped = Response::text(manifest("1.1", {"fx1"}));
             // Only the first 30 bytes of the manifest arrive before the connection is closed.
             dropped.dropAfterBytes = 30;
             server.setRoute(kManifestPath, dropped);
         }},
        {"manifest for a newer editor",
         [&] { server.setRoute(kManifestPath, Response::text(manifest("1.1", {"fx1"}, "", "3.4"))); }},
        {"manifest whose packs are no array",
         [&] {
             server.setRoute(kManifestPath,
                             Response::text(R"({"sdkVersion": "3.3", "manifestVersion": "1.1", "packs": {}})"));
         }},
        {"manifest nested too deep", [&] { server.setRoute(kManifestPath, Response::text(deep)); }},
        {"manifest of nulls",
         [&] {
             server.setRoute(kManifestPath,
                             Response::text(R"({"sdkVersion": null, "manifestVersion": null, "packs": null})"));
         }},
        {"manifest names the committed version",
         [&] {
             // The version document announces 1.2, so the first check passes. The manifest served
             // is still the fixture's 1.1, which is committed, so the update stops at the manifest
             // stage.
             server.setRoute(kVersionPath, Response::text(versionDocument("1.2")));
             NSUserDefaults::standardUserDefaults()->setObject("1.1", kQZContentManagerCurrentContentManifestVersion);
         },
         QZContentUpdateOutcome::UpToDate},
    };
    // Captures the log for the whole loop while the expected errors are produced.
    NSLogCapture quiet;
    for (const Case& c : cases) {
        c.prepare();
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason;
        EXPECT_FALSE(manager()->isUpdatingAssets()) << c.name;
        // No case writes a last-update date, whether it failed or found itself up to date.
        EXPECT_TRUE(defaultsValue(kQZCDSLastUpdate).isNil()) << c.name;
        EXPECT_TRUE(packs().empty()) << c.name;
        if (c.outcome == QZContentUpdateOutcome::Failed) {
            EXPECT_FALSE(result.reason.empty()) << c.name;
        }
        // Nothing holds the next call back.
        EXPECT_EQ(runUpdate().outcome, c.outcome) << c.name;
        // Undoes every change any case may have made (service root, routes, body limit, committed
        // version), so each case starts from the fixture's setup.
        QZRemoteConfiguration::setContentServiceRoot(server.baseURL());
        server.removeRoute(kVersionPath);
        server.removeRoute(kManifestPath);
        QZURLRequestOperation::setMaximumBodyLength(QZURLRequestOperation::kDefaultMaximumBodyLength);
        removeDefault(kQZContentManagerCurrentContentManifestVersion);
    }
    // Neither the success event nor the failure event is logged for any of these outcomes.
    EXPECT_EQ(events("CDS Update: Succeeded") + events("CDS Update: Failed"), 0);
}

TEST_F(QZContentUpdateTest, ADocumentAnsweredWithoutA2xxStatusFailsItsFetchAndLogsOneLineNamingTheStatus)
{
    struct Case {
        const char* name;
        const char* path;
        Response response;
        // For a pack document the reason is prefixed with the pack identifier and a colon, as the
        // last case shows.
        std::string expected;  // the reason names this
    };
    const std::vector<Case> cases = {
        {"version document 404 (a wrong key)", kVersionPath, Response::text("not here", 404),
         "the service answered 404 for " + server.baseURL() + kVersionPath},
        {"version document 401", kVersionPath, Response::text("who are you", 401),
         "the service answered 401 for " + server.baseURL() + kVersionPath},
        {"version document 503 with a valid body", kVersionPath,
         Response::text(readTreeFile("ios/cds/api/tessel-example/version.json"), 503),
         "the service answered 503 for " + server.baseURL() + kVersionPath},
        {"manifest 500 with a valid body", kManifestPath, Response::text(readTreeFile("content/manifest.json"), 500),
         "the service answered 500 for " + server.baseURL() + kManifestPath},
        {"manifest redirected to a 404", kManifestPath, Response::redirect("/gone.json"),
         "the service answered 404 for " + server.baseURL() + "/gone.json"},
        {"pack document 500 with a valid body", "/content/packs/fx1.json",
         Response::text(readTreeFile("content/packs/fx1.json"), 500),
         "fx1: the service answered 500 for " + server.baseURL() + "/content/packs/fx1.json"},
    };
    NSLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(c.path, c.response);
        // Cleared on each pass, so only this case's lines are counted.
        log.clear();
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, QZContentUpdateOutcome::Failed) << result.reason;
        EXPECT_NE(result.reason.find(c.expected), std::string::npos) << result.reason;
        // The host's log has one line of it, naming the service root and the status.
        const std::vector<std::string> lines = log.lines();
        // Exactly one log line must carry both the phrase naming the service root and the expected
        // reason.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find("The content update from " + server.baseURL()) !=
                                               std::string::npos &&
                                           line.find(c.expected) != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(committedVersion().empty());
        server.removeRoute(c.path);
        // Clears the record of the last update before the next case runs.
        forgetLastUpdate();
    }
}

TEST_F(QZContentUpdateTest, AFrameItemThatCannotBeDrawnRefusesItsPackNamingTheItem)
{
    const std::string document = readTreeFile("content/packs/fr1.json");
    const std::string good = R"("width": 0.12)";
    // Asserted first, so the replacement below cannot silently miss and leave the good width in
    // place.
    ASSERT_NE(document.find(good), std::string::npos);
    NSLogCapture quiet;
    // A negative width, zero, 0.5, a huge value and a quoted string. Each one must be refused.
    for (const char* width : {"-5", "0", "0.5", "1e30", "\"0.12\""}) {
        SCOPED_TRACE(width);
        std::string bad = document;
        // Replaces only the first occurrence, the width of the frame item fr1_wood.
        bad.replace(bad.find(good), good.size(), std::string(R"("width": )") + width);
        writeTreeFile("content/packs/fr1.json", bad);
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, QZContentUpdateOutcome::Failed);
        EXPECT_NE(result.reason.find("fr1: "), std::string::npos) << result.reason;
        EXPECT_NE(result.reason.find("frame item fr1_wood has width"), std::string::npos) << result.reason;
        // The refused pack is not stored, and nothing is committed.
        EXPECT_FALSE(packs().count("fr1"));
        EXPECT_TRUE(committedVersion().empty());
        forgetLastUpdate();
    }
}

TEST_F(QZContentUpdateTest, AManifestOfTwentyThousandPacksGivesTheFirstTwoThousandAndSaysHowManyItIgnored)
{
    // 20000 entries, ten times the pack limit that this test's checks use.
    constexpr int kListed = 20000;
    std::string entries;
    for (int i = 0; i < kListed; ++i) {
        std::string identifier = "p";  // appended: GCC 12 takes "p" + ... for an overlapping copy
        identifier += std::to_string(i);
        entries += std::string(i ? ",\n" : "") + R"({"identifier": ")" + identifier +
                   R"(", "packVersion": "1.0", "manifestURL": "@BASE@/content/packs/)" + identifier + R"(.json"})";
        // Each listed pack gets a minimal effect pack document with a single item, so every pack
        // within the limit can be fetched and stored.
        writeTreeFile("content/packs/" + identifier + ".json",
                      R"({"identifier": ")" + identifier + R"(", "packType": "effect", "displayName": ")" + identifier +
                          R"(", "displayDescription": "One effect", "codeName": ")" + identifier +
                          R"(", "assetVersion": "1", "requiresDownload": false, "packVersion": "1.0", "items": [)" +
                          R"({"identifier": ")" + identifier + R"(_e", "displayName": "E", "processors": []}]})");
    }
    // The manifest version is 1.1, and the packs are p0 to p19999 in order.
    writeTreeFile("content/manifest.json", R"({"sdkVersion": "3.3", "manifestVersion": "1.1", "deletedPacks": [], )" +
                                               std::string(R"("packs": [)") + entries + "]}");
    NSLogCapture log;
    // 2,000 pack documents fetched: past a minute under ThreadSanitizer beside other tests.
    const QZContentUpdateResult result = runUpdate(5 * kTimeout);
    ASSERT_EQ(result.outcome, QZContentUpdateOutcome::Committed) << result.reason;
    // Only the first kQZManifestPackLimit entries, in manifest order, are stored. With the limit
    // at 2000 that is p0 through p1999, and p2000 is the first one left out.
    EXPECT_EQ(packs().size(), kQZManifestPackLimit);
    EXPECT_TRUE(packs().count("p" + std::to_string(kQZManifestPackLimit - 1)));
    EXPECT_FALSE(packs().count("p" + std::to_string(kQZManifestPackLimit)));
    // 20000 entries listed minus 2000 kept gives the 18000 named in the log line.
    EXPECT_TRUE(log.contains("The manifest lists 18000 entries past the first 2000 packs; they are ignored"));
    // The first entry past the limit is never requested.
    EXPECT_EQ(server.requestCount("/content/packs/p" + std::to_string(kQZManifestPackLimit) + ".json"), 0);
}

TEST_F(QZContentUpdateTest, APackDocumentOfTheWrongTypesFailsNamingThePackAndTheField)
{
    const std::string document = readTreeFile("content/packs/fx1.json");
    const struct {
        const char* from;
        const char* to;
        // The field that the failure reason has to name.
        const char* named;
    } cases[] = {
        {R"("requiresDownload": true)", R"("requiresDownload": "false")", "requiresDownload"},
        {R"("displayName": "Warm Tones")", R"("displayName": ["Warm", "Tones"])", "displayName"},
    };
    NSLogCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string wrong = document;
        ASSERT_NE(wrong.find(c.from), std::string::npos);
        // Only the first occurrence is changed, so a single field has the wrong type.
        wrong.replace(wrong.find(c.from), std::string(c.from).size(), c.to);
        writeTreeFile("content/packs/fx1.json", wrong);
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, QZContentUpdateOutcome::Failed);
        // The reason names the pack first and then the field.
        EXPECT_NE(result.reason.find("fx1: "), std::string::npos) << result.reason;
        EXPECT_NE(result.reason.find(c.named), std::string::npos) << result.reason;
        forgetLastUpdate();
    }
}

TEST_F(QZContentUpdateTest, AStalledVersionRequestAbortsAtItsTimeOutAndTheNextCallRetries)
{
    PlatformSettings::setNetworkTimeoutScale(0.02);  // 15 s becomes 0.3 s
    // The server holds the version document without answering, so only the request's time-out can
    // end the fetch.
    stallTreeFile("ios/cds/api/tessel-example/version.json");
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Failed);
    EXPECT_FALSE(manager()->isUpdatingAssets());
    // With the stalled route removed, the next call gets the version document and goes on to
    // commit.
    server.removeRoute(kVersionPath);
    // The scale is restored before the retry, so the retry runs under the normal time-outs.
    PlatformSettings::setNetworkTimeoutScale(1);
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
}

TEST_F(QZContentUpdateTest, AServerSendingOneByteATenthOfASecondIsCutOffAtTheDocumentsTotalLimit)
{
    // Each scale keeps the idle limit over 0.8 s above the tenth of a second between bytes (what a
    // busy machine may add to a gap), so only the whole load's limit can end it.
    struct Case {
        const char* path;
        double scale;
        // Searched for in the result's reason and in each fetch error's description.
        const char* reason;  // in the outcome's reason or the fetch's error
    };
    const Case cases[] = {
        {kVersionPath, 0.0625, "took longer than the 3.75 seconds allowed"},             // 15 s idle, 60 s in all
        {"/content/packs/st1.json", 0.015, "took longer than the 4.5 seconds allowed"},  // 60 s idle, 300 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PlatformSettings::setNetworkTimeoutScale(c.scale);
        // The path plus one skips the leading slash and gives the tree-relative file name.
        std::string body = readTreeFile(c.path + 1);
        // At a byte each tenth of a second, 200 extra bytes alone take 20 s, well past either
        // total limit.
        body.append(200, ' ');  // far longer than the limit at a byte a tenth of a second
        auto trickle = Response::text(body);
        trickle.trickleSeconds = 0.1;
        server.setRoute(c.path, trickle);
        // Clears the record of the last update, so this case's call is not held back by an earlier
        // one.
        forgetLastUpdate();
        const QZContentUpdateResult result = runUpdate();
        EXPECT_EQ(result.outcome, QZContentUpdateOutcome::Failed);
        std::string reasons = result.reason;
        // A failed pack document reports its error in fetchErrors rather than in the reason, so
        // both are searched.
        for (const auto& [identifier, error] : result.fetchErrors)
            reasons.append(1, ' ').append(error->localizedDescription());
        EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
        server.removeRoute(c.path);
    }
}

TEST_F(QZContentUpdateTest, RedirectsAreFollowedAndOlderOrEqualEditorVersionsAccepted)
{
    // Two hops before the version document. Both redirects must be followed.
    server.setRoute(kVersionPath, Response::redirect("/hop1"));
    server.setRoute("/hop1", Response::redirect("/hop2"));
    server.setRoute("/hop2", Response::text(versionDocument("1.1")));
    // The manifest asks for sdkVersion 3.3.11 and lists two packs, so two packs are stored.
    server.setRoute(kManifestPath, Response::text(manifest("1.1", {"fx1", "st1"}, "", "3.3.11")));
    EXPECT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    EXPECT_EQ(packs().size(), 2u);
}

TEST_F(QZContentUpdateTest, TwoCallsAndACallWhileOneRunsMakeOneUpdate)
{
    // stallTreeFile returns the path whose request the server holds; that path is compared with
    // request counts below.
    const std::string st1 = stallTreeFile("content/packs/st1.json");
    auto running = update();
    // The sequence of the latest result. Each finished update moves it on, so it can count the
    // updates that ran.
    const std::uint64_t before = running->lastResult().sequence;
    running->updateContentPacks();
    running->updateContentPacks();
    // Once st1's document has been requested, the update is known to be in the middle of fetching.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return server.requestCount(st1) == 1; }, kTimeout));
    // A call made while the update is running joins it and does not start a second one.
    running->updateContentPacks();
    EXPECT_TRUE(manager()->isUpdatingAssets());
    server.releaseStalls();
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return running->lastResult().sequence != before; }, kTimeout));
    // Exactly one update finished for the three calls.
    EXPECT_EQ(running->lastResult().sequence, before + 1);
    EXPECT_EQ(running->lastResult().outcome, QZContentUpdateOutcome::Committed);
    // The version document was asked only once across all three calls.
    EXPECT_EQ(server.requestCount(kVersionPath), 1);
    EXPECT_EQ(packs().size(), 3u);
}

// A test that ends while its update still fetches (its wait ran out on a loaded machine): the reset
// at its end turns the main thread, where the update's transfers end, until the update has ended,
// rather than waiting on that thread for ever. A watchdog ends the process if it does not return.
TEST_F(QZContentUpdateTest, AnUpdateStillFetchingWhenTheTestEndsIsLetFinish)
{
    const std::string st1 = stallTreeFile("content/packs/st1.json");
    auto running = update();
    const std::uint64_t before = running->lastResult().sequence;
    running->updateContentPacks();
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return server.requestCount(st1) == 1; }, kTimeout));
    server.releaseStalls();

    std::promise<void> returned;
    // Waits up to kTimeout for the reset to return. Otherwise it writes a line and ends the
    // process with _Exit, which runs no destructors and so cannot hang on them.
    std::thread watchdog([ended = returned.get_future()] {
        if (ended.wait_for(std::chrono::duration<double>(kTimeout)) == std::future_status::ready) return;
        std::fputs("the reset still waits for the update on the thread the update waits for\n", stderr);
        std::_Exit(1);
    });
    QZTesselContentManager::resetSharedManagerForTesting();
    // Wakes the watchdog so it returns before join.
    returned.set_value();
    watchdog.join();
    // The update that was running finished and committed during the reset.
    EXPECT_EQ(running->lastResult().sequence, before + 1);
    EXPECT_EQ(running->lastResult().outcome, QZContentUpdateOutcome::Committed);
}

TEST_F(QZContentUpdateTest, ManifestDifferencesReorderUnlistDeleteAndRelistPacks)
{
    ASSERT_EQ(runUpdate().outcome, QZContentUpdateOutcome::Committed);
    // Waits for the thumbnail downloads, so their archives exist before the checks below.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return !thumbnailsDownloading(); }, kTimeout));
    // fx1's high-resolution archive as a download would have left it.
    const std::string contentDirectory = *QZFileSystemUtils::resourcesDirectoryURL();
    // Places fx1's high-resolution archive where a download would have left it, so the test can
    // check that deletion removes it.
    std::ofstream(contentDirectory + "/fx1.zip") << readTreeFile("content/archives/fx1.zip");
    auto archiveExists = [&](const char* identifier, QZContentPackResourceProviderType type) {
        return std::filesystem::exists(QZContentPackResourceProvider::archivePathForPack(identifier, type).value());
    };
    const auto full = QZContentPackResourceProviderTypeHighResolution;
    const auto thumbnails = QZContentPackResourceProviderTypeThumbnail;
    ASSERT_TRUE(archiveExists("fx1", thumbnails));
    // Rewrites the version document and the manifest together and clears the record of the last
    // update, so each step runs at once instead of being held back.
    auto publish = [&](const std::string& version, const std::string& manifestText) {
        writeTreeFile("ios/cds/api/tessel-example/version.json", versionDocument(version));
        writeTreeFile("content/manifest.json", manifestText);
        forgetLastUpdate();
        return runUpdate();
    };
    // A new shared manager, opened through its content context. Packs marked for deletion are
    // removed when this happens, as the checks after each restart show.
    auto restart = [&] {
        QZTesselContentManager::resetSharedManagerForTesting();
        manager()->contentPackManagedObjectContext();
    };
    auto index = [&](const char* identifier) { return packs()[identifier]->valueForKey("index").intValue(); };

    // Reordered only: nothing is fetched, every index is rewritten.
    ASSERT_EQ(publish("1.2", manifest("1.2", {"st1", "fx1", "fr1"})).outcome, QZContentUpdateOutcome::Committed);
    // Still the single request of the first run: a pack that is only reordered is not fetched
    // again.
    EXPECT_EQ(server.requestCount("/content/packs/st1.json"), 1);
    EXPECT_EQ(index("st1"), 0);
    EXPECT_EQ(index("fx1"), 1);
    EXPECT_EQ(index("fr1"), 2);
    EXPECT_TRUE(packs()["st1"]->valueForKey("displayInStore").boolValue());

    // fr1 dropped, fx1 dropped and deleted; a repeated entry makes no second record.
    ASSERT_EQ(publish("1.3", manifest("1.3", {"st1", "st1"}, R"("fx1")")).outcome, QZContentUpdateOutcome::Committed);
    EXPECT_FALSE(packs()["fr1"]->valueForKey("displayInStore").boolValue());
    // An unlisted pack is hidden from the store and gets the index 1000.
    EXPECT_EQ(index("fr1"), 1000);
    EXPECT_FALSE(packs()["fr1"]->valueForKey("shouldDelete").boolValue());
    EXPECT_TRUE(packs()["fx1"]->valueForKey("shouldDelete").boolValue());
    // Still three records. fx1 is only marked, and the repeated st1 made no second record.
    EXPECT_EQ(packs().size(), 3u);
    EXPECT_TRUE(archiveExists("fx1", full)) << "a marked pack keeps its archives while this run may use them";
    restart();
    EXPECT_EQ(packs().count("fx1"), 0u) << "deleted at the next run";
    EXPECT_EQ(packs().size(), 2u);
    EXPECT_FALSE(archiveExists("fx1", full)) << "its archives went with it";
    EXPECT_FALSE(archiveExists("fx1", thumbnails));
    EXPECT_FALSE(std::filesystem::exists(contentDirectory + "/packs/fx1")) << "and their folder";
    // fr1 was unlisted but not deleted, so its thumbnails stay.
    EXPECT_TRUE(archiveExists("fr1", thumbnails)) << "an unlisted pack keeps its archives";

    // Marked, then listed again before the next run: it stays.
    ASSERT_EQ(publish("1.4", manifest("1.4", {"st1"}, R"("fr1")")).outcome, QZContentUpdateOutcome::Committed);
    EXPECT_TRUE(packs()["fr1"]->valueForKey("shouldDelete").boolValue());
    // Listing fr1 again clears the mark it got in 1.4, so it survives the restart that follows.
    ASSERT_EQ(publish("1.5", manifest("1.5", {"fr1", "st1"})).outcome, QZContentUpdateOutcome::Committed);
    EXPECT_FALSE(packs()["fr1"]->valueForKey("shouldDelete").boolValue());
    restart();
    ASSERT_EQ(packs().count("fr1"), 1u) << "a pack listed again was deleted";
    EXPECT_EQ(index("fr1"), 0);
    // The relisted pack keeps its one frame item.
    EXPECT_EQ(packs()["fr1"]->orderedItems().size(), 1u);

    // An empty manifest unlists everything, fetches nothing and commits.
    ASSERT_EQ(publish("1.6", manifest("1.6", {})).outcome, QZContentUpdateOutcome::Committed);
    EXPECT_EQ(committedVersion(), "1.6");
    for (const auto& [identifier, pack] : packs()) {
        EXPECT_FALSE(pack->valueForKey("displayInStore").boolValue()) << identifier;
        EXPECT_EQ(pack->valueForKey("index").intValue(), 1000) << identifier;
    }
    // Neither pack document is fetched again. The single count of each comes from earlier steps.
    EXPECT_EQ(server.requestCount("/content/packs/st1.json"), 1);
    EXPECT_EQ(server.requestCount("/content/packs/fr1.json"), 1);
}

}  // namespace tessel
