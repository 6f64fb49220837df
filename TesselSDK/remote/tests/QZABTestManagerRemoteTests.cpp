/*
 * Runs QZABTestManager's remote check against a local fixture server. Each test writes an
 * Info.plist that names the server as the content root, routes the version document and the test
 * file, and runs checkForTestUpdates to its end on the main run loop. It then checks the paths the
 * server saw and what the standard user defaults hold. The cases are an unchanged version, a newer
 * test file, failures partway, overlapping checks and a missing root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/NSUserDefaults.h"
#include "TesselSDK/remote/analytics/QZABTestManager.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

using Response = TesselFixtureServer::Response;

// Carries key123, the same TesselAPIKey that configure writes, and every test expects it as the
// first request of a check.
constexpr const char* kVersionPath = "/ios/cds/api/key123/abtest/version.json";

// The dictionary form of a stored choice, a value with its permanence flag, against which the
// defaults are compared.
Value choice(const Value& value, bool permanent)
{
    return Value::dictionary({{kQZABTestValue, value}, {kQZABTestPermanance, permanent}});
}

class QZABTestManagerRemoteTest : public ::testing::Test {
protected:
    // Runs before any check, so the Info.plist already names the server when the manager first
    // reads it.
    void SetUp() override { configure(server.baseURL()); }
    // The main bundle's Info.plist is read once per bundle path: configure before the first check.
    void configure(const std::string& root)
    {
        Value info = Value::dictionary({{"CFBundleIdentifier", "com.tessel.host"}, {"TesselAPIKey", "key123"}});
        // An empty root leaves TesselContentServiceURL out entirely, which is the case
        // WithoutAConfiguredRootNothingIsRequested needs.
        if (!root.empty()) info.setObject(root, "TesselContentServiceURL");
        sandbox.writeInfoPlist(info);
    }
    static std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Runs a check to its end (the blocks arrive on the main run loop).
    void check()
    {
        manager->checkForTestUpdates();
        // Polls the run loop until isUpdating turns false, and fails the test if the limit of 20
        // passes first.
        EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return !manager->isUpdating(); }, 20));
    }
    // Every path the server recorded since the fixture started, in arrival order, so a test that
    // checks several times sees all of its checks.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        return paths;
    }

    TestSandbox sandbox;
    TesselFixtureServer server;
    std::shared_ptr<QZABTestManager> manager = QZABTestManager::make();
};

TEST_F(QZABTestManagerRemoteTest, AnEqualVersionFetchesNothingMore)
{
    // The served version 2 equals the stored 2, so the check must stop after the version document
    // and leave the version alone.
    server.setRoute(kVersionPath, Response::text(R"({"version": 2, "testURL": "@BASE@/tests.json"})"));
    defaults()->setObject(2, kQZABTestVersion);
    check();
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{kVersionPath});
    EXPECT_EQ(defaults()->objectForKey(kQZABTestVersion), Value(2));
}

TEST_F(QZABTestManagerRemoteTest, ANewerTestFileStoresWinnersAndWithdrawsOnlyServerWinners)
{
    // Version 3 is above the stored 1, so the test file is fetched and applied.
    server.setRoute(kVersionPath, Response::text(R"({"version": 3, "testURL": "@BASE@/tests.json"})"));
    server.setRoute("/tests.json", Response::text(R"([
        {"testName": "kQZPushNotificationStatus", "winner": -1},
        {"testName": "deviceChoice", "winner": -1},
        {"testName": "newTest", "winner": 1},
        {"testName": "kQZCDSLastUpdate", "winner": 5},
        {"testName": "kQZABTestVersion", "winner": 9},
        {"testName": "stringWinner", "winner": "2"},
        {"testName": "boolWinner", "winner": true},
        {"testName": "nullWinner", "winner": null},
        {"testName": "", "winner": 1},
        {"testName": "notAChoice", "winner": 1},
        7
    ])"));
    // Seeds the store so that each kind of entry meets a prior value: a permanent choice, a
    // non-permanent one, a plain number and a string.
    defaults()->setObject(1, kQZABTestVersion);
    defaults()->setObject(choice(1, true), kQZPushNotificationStatus);
    defaults()->setObject(choice(0, false), "deviceChoice");
    defaults()->setObject(12345.5, "kQZCDSLastUpdate");
    defaults()->setObject("hello", "notAChoice");
    NSLogCapture log;
    check();

    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{kVersionPath, "/tests.json"}));
    // A winner of -1 removes the permanent choice, while deviceChoice, which is not permanent,
    // keeps its value despite its own -1.
    EXPECT_TRUE(defaults()->objectForKey(kQZPushNotificationStatus).isNil());
    EXPECT_EQ(defaults()->objectForKey("deviceChoice"), choice(0, false));
    EXPECT_EQ(defaults()->objectForKey("newTest"), choice(1, true));
    // Entries named after the manager's own keys do not overwrite them: the last-update number
    // stays and the version becomes 3, not 9.
    EXPECT_EQ(defaults()->objectForKey("kQZCDSLastUpdate"), Value(12345.5));
    EXPECT_EQ(defaults()->objectForKey("notAChoice"), Value("hello"));
    for (const char* skipped : {"stringWinner", "boolWinner", "nullWinner"})
        EXPECT_TRUE(defaults()->objectForKey(skipped).isNil()) << skipped;
    EXPECT_EQ(defaults()->objectForKey(kQZABTestVersion), Value(3));
    EXPECT_EQ(manager->pendingVersion(), -1);
    // Eight entries are skipped: the two reserved keys, the string, bool and null winners, the
    // empty name, notAChoice (whose stored value is no dictionary) and the bare 7.
    EXPECT_EQ(log.lines().size(), 8u);  // one line per skipped entry

    // Stored for good: the file survives the process.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults()->objectForKey("newTest"), choice(1, true));
    EXPECT_EQ(defaults()->objectForKey(kQZABTestVersion), Value(3));
}

TEST_F(QZABTestManagerRemoteTest, FailuresEndTheCheckAndKeepTheAppliedVersion)
{
    struct Case {
        const char* name;
        Response version;
        Response tests;
        std::vector<std::string> paths;
    };
    auto dropped = Response::text(R"([{"testName": "t", "winner": 1}])");
    // Cuts the body off after 5 bytes, so the test file arrives as broken JSON.
    dropped.dropAfterBytes = 5;
    // The paths column shows that a bad version document ends the check before the test file is
    // asked for.
    const std::vector<Case> cases = {
        {"version document is not JSON",
         Response::text("<html>busy</html>", 503, "text/html"),
         Response::text("[]"),
         {kVersionPath}},
        {"version document is an array", Response::text("[1]"), Response::text("[]"), {kVersionPath}},
        {"no testURL", Response::text(R"({"version": 3})"), Response::text("[]"), {kVersionPath}},
        {"testURL is no string",
         Response::text(R"({"version": 3, "testURL": 4})"),
         Response::text("[]"),
         {kVersionPath}},
        {"test file is an object",
         Response::text(R"({"version": 3, "testURL": "@BASE@/tests.json"})"),
         Response::text(R"({"testName": "t"})"),
         {kVersionPath, "/tests.json"}},
        {"test file dropped midway",
         Response::text(R"({"version": 3, "testURL": "@BASE@/tests.json"})"),
         dropped,
         {kVersionPath, "/tests.json"}},
    };
    defaults()->setObject(1, kQZABTestVersion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's request list grows across cases, so only the paths after this count belong
        // to the current case.
        const std::size_t before = server.requests().size();
        server.setRoute(kVersionPath, c.version);
        server.setRoute("/tests.json", c.tests);
        check();
        std::vector<std::string> paths = requestedPaths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end()), c.paths);
        // Whatever fails, the applied version stays 1 and no winner for t is stored.
        EXPECT_EQ(defaults()->objectForKey(kQZABTestVersion), Value(1));
        EXPECT_TRUE(defaults()->objectForKey("t").isNil());
    }
}

TEST_F(QZABTestManagerRemoteTest, ASecondCheckWhileOneRunsIsIgnored)
{
    auto slow = Response::text(R"({"version": 1, "testURL": "@BASE@/tests.json"})");
    // The delay keeps the first check running while the second call is made.
    slow.delaySeconds = 0.3;
    // Version 1 matches the stored 1, so a single check makes one request, and a second version
    // request would show that the second call ran.
    server.setRoute(kVersionPath, slow);
    defaults()->setObject(1, kQZABTestVersion);
    manager->checkForTestUpdates();
    manager->checkForTestUpdates();
    EXPECT_TRUE(DispatchRunLoop::runUntil([&] { return !manager->isUpdating(); }, 20));
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{kVersionPath});
}

TEST_F(QZABTestManagerRemoteTest, WithoutAConfiguredRootNothingIsRequested)
{
    // Rewrites the Info.plist with no root before the manager's first check reads it.
    configure("");
    NSLogCapture log;
    manager->checkForTestUpdates();
    // Without a root the check never starts, so isUpdating is already false on return.
    EXPECT_FALSE(manager->isUpdating());
    // The condition is never met, so this spins the run loop for the full 0.2 to give any stray
    // request time to reach the server.
    DispatchRunLoop::runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace

}  // namespace tessel
