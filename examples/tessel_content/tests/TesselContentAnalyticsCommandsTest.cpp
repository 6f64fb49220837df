/*
 * Tests the events and upload commands in the same process: runEvents and runUpload print to a
 * string stream, and events() and upload() return that text with the exit status. One test walks
 * the sandbox's analytics store from empty, through three reported events, a service answering
 * 503, one answering 200, an empty store, a closed port and an empty service root. Stored events
 * stay counted until an upload is accepted, and each line after "last upload:" repeats the outcome
 * of the latest upload.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TesselContentAnalyticsCommands.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

using namespace tessel_content;

const std::string kUploadPath = std::string("/api/v2/applications/") + kQZAnalyticsApplicationKey + "/uploads";

struct Printed {
    int status;
    std::string text;
};

Printed events()
{
    std::ostringstream out;
    int status = runEvents(out);
    return {status, out.str()};
}

Printed upload()
{
    std::ostringstream out;
    int status = runUpload(out);
    return {status, out.str()};
}

TEST(TesselContentAnalyticsCommandsTest, UploadsKeepEventsUntilTheServiceTakesThem)
{
    TestSandbox sandbox;
    TesselFixtureServer server;
    // An ftp address is refused before the fixture server's address is taken.
    ASSERT_FALSE(startAnalytics("ftp://127.0.0.1:1"));
    ASSERT_TRUE(startAnalytics(server.baseURL()));
    EXPECT_EQ(events().text, "events: 0\nlast upload: none\n");
    for (const char* name : {"one", "two", "three"}) QZAnalytics::reportEvent(name, Value());

    server.setRoute(kUploadPath, TesselFixtureServer::Response::text("", 503));
    Printed refused = upload();
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.text, "upload: kept (HTTP 503)\n");
    EXPECT_EQ(events().text, "events: 3\nlast upload: kept (HTTP 503)\n");

    server.setRoute(kUploadPath, TesselFixtureServer::Response::text("", 200));
    Printed accepted = upload();
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.text, "upload: accepted (HTTP 200)\n");
    EXPECT_EQ(events().text, "events: 0\nlast upload: accepted (HTTP 200)\n");
    const std::string body = server.requests().back().body;
    // The accepted request's body names each of the three events in quotes.
    for (const char* name : {"\"one\"", "\"two\"", "\"three\""}) EXPECT_NE(body.find(name), std::string::npos) << name;

    Printed nothing = upload();
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.text, "upload: nothing to send\n");
    EXPECT_EQ(server.requestCount(kUploadPath), 2);

    // "four" is stored first, so the two failing uploads below have an event to keep.
    QZAnalytics::reportEvent("four", Value());
    std::string closedURL;
    {
        TesselFixtureServer closed;
        closedURL = closed.baseURL();
    }
    ASSERT_TRUE(startAnalytics(closedURL));
    Printed unreachable = upload();
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_EQ(unreachable.text.rfind("upload: kept (transport error: ", 0), 0u) << unreachable.text;
    // An empty service root leaves no address to send to; the last line sets it back to nullopt.
    ASSERT_TRUE(QZRemoteConfiguration::setAnalyticsServiceRoot(""));
    Printed nowhere = upload();
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.text, "upload: kept (no service address)\n");
    EXPECT_EQ(events().text, "events: 1\nlast upload: kept (no service address)\n");
    QZRemoteConfiguration::setAnalyticsServiceRoot(std::nullopt);
}

}  // namespace

}  // namespace tessel
