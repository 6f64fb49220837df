/*
 * Checks where QZRemoteConfiguration gets its API key and its two service roots. Info.plist
 * supplies them until an override is set, an empty override reads as none, and a nullopt override
 * brings back the plist value. Content roots are accepted only as http or https URLs, with
 * trailing slashes dropped. The setters are static, so SetUp writes the plist fresh for each test
 * and TearDown clears every override.
 */
#include <gtest/gtest.h>

#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "testing/TestSandbox.h"

namespace tessel {

class QZRemoteConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The staging root is ftp, so the first check sees it read as none. The content root's
        // trailing slash shows that slashes are trimmed.
        sandbox.writeInfoPlist(Value::dictionary({{kQZAPIKeyInfoKey, "plist-key"},
                                                  {kQZContentServiceURLInfoKey, "http://plist.example/"},
                                                  {kQZStagingContentServiceURLInfoKey, "ftp://plist.example"}}));
    }
    void TearDown() override
    {
        // Overrides live in static state and would carry into the next test. Clearing each one
        // returns every getter to the plist.
        QZRemoteConfiguration::setAPIKey(std::nullopt);
        QZRemoteConfiguration::setContentServiceRoot(std::nullopt);
        QZRemoteConfiguration::setStagingContentServiceRoot(std::nullopt);
    }
    TestSandbox sandbox;
};

TEST_F(QZRemoteConfigurationTest, OverridesReplaceInfoPlistUntilCleared)
{
    EXPECT_EQ(QZRemoteConfiguration::apiKey(), "plist-key");
    EXPECT_EQ(QZRemoteConfiguration::contentServiceRoot(), "http://plist.example");
    EXPECT_EQ(QZRemoteConfiguration::stagingContentServiceRoot(), std::nullopt) << "no http root";

    QZRemoteConfiguration::setAPIKey("tessel-example");
    EXPECT_TRUE(QZRemoteConfiguration::setContentServiceRoot("http://127.0.0.1:8080//"));
    EXPECT_TRUE(QZRemoteConfiguration::setStagingContentServiceRoot("https://staging.example"));
    EXPECT_EQ(QZRemoteConfiguration::apiKey(), "tessel-example");
    EXPECT_EQ(QZRemoteConfiguration::contentServiceRoot(), "http://127.0.0.1:8080");
    EXPECT_EQ(QZRemoteConfiguration::stagingContentServiceRoot(), "https://staging.example");

    // Empty values stand for none, whatever Info.plist says.
    QZRemoteConfiguration::setAPIKey("");
    // An empty root is accepted as a clearing value and returns true, unlike a root with a bad
    // scheme.
    EXPECT_TRUE(QZRemoteConfiguration::setContentServiceRoot(""));
    EXPECT_EQ(QZRemoteConfiguration::apiKey(), std::nullopt);
    EXPECT_EQ(QZRemoteConfiguration::contentServiceRoot(), std::nullopt);

    // Passing nullopt removes the override, so the plist shows through again; "" instead overrides
    // it with none.
    QZRemoteConfiguration::setAPIKey(std::nullopt);
    EXPECT_TRUE(QZRemoteConfiguration::setContentServiceRoot(std::nullopt));
    EXPECT_EQ(QZRemoteConfiguration::apiKey(), "plist-key");
    EXPECT_EQ(QZRemoteConfiguration::contentServiceRoot(), "http://plist.example");
}

TEST_F(QZRemoteConfigurationTest, RootsOfOtherSchemesAreRefusedAndChangeNothing)
{
    // This is an ASSERT because every loop step compares against this value.
    ASSERT_TRUE(QZRemoteConfiguration::setContentServiceRoot("http://127.0.0.1:1"));
    // Each entry fails differently: a file or ftp scheme, no scheme at all, or a scheme that only
    // starts with "http".
    for (const char* root : {"file:///etc", "ftp://h", "127.0.0.1:8080", "httpx://h"}) {
        EXPECT_FALSE(QZRemoteConfiguration::setContentServiceRoot(root)) << root;
        EXPECT_EQ(QZRemoteConfiguration::contentServiceRoot(), "http://127.0.0.1:1") << root;
    }
}

}  // namespace tessel
