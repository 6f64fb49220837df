// Where the resource bundle is looked for, in order, and what a host without one is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSLogCapture.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZInstalledResourcesBundle.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

namespace fs = std::filesystem;

namespace {

class QZResourceBundleSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("QZResourceBundleSearch." + std::to_string(getpid()));
        fs::remove_all(root_);
        for (const char* folder : {"host", "prefix/bin", "data", "themed.bundle"})
            fs::create_directories(root_ / folder);
        std::ofstream(root_ / "file.bundle") << "not a folder";
    }
    void TearDown() override
    {
        unsetenv("TESSEL_RESOURCES_BUNDLE");
        QZSDKResources::unloadResources();
        PlatformSettings::reset();
        fs::remove_all(root_);
    }
    std::string at(const std::string& relative) const { return (root_ / relative).string(); }
    void makeBundle(const std::string& folder) const
    {
        fs::create_directories(root_ / folder / "TesselSDKResources.bundle");
    }

    fs::path root_;
};

TEST_F(QZResourceBundleSearchTest, TheFirstPlaceHoldingTheBundleWinsAndAMissNamesThemAll)
{
    const std::string main = at("host/TesselSDKResources.bundle");
    const std::string share = at("prefix/share/tessel/TesselSDKResources.bundle");
    const std::string data = at("data/TesselSDKResources.bundle");
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::vector<std::string> bundles;  // folders given a bundle
        std::optional<std::string> found;
        std::string looked;  // the message's list when nothing is found
    };
    const Case cases[] = {
        {"the variable, found", at("themed.bundle"), {"host", "data"}, at("themed.bundle"), ""},
        {"the variable, not a folder", at("file.bundle"), {"host", "data"}, std::nullopt, at("file.bundle")},
        {"the variable, missing", at("nowhere"), {"host"}, std::nullopt, at("nowhere")},
        {"the main bundle first", std::nullopt, {"host", "prefix/share/tessel", "data"}, main, ""},
        {"then ../share from the executable", std::nullopt, {"prefix/share/tessel", "data"}, share, ""},
        {"then the installed bundle the host was built against", std::nullopt, {"data"}, data, ""},
        {"none", std::nullopt, {}, std::nullopt, main + ", " + share + ", " + data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"host", "prefix/share/tessel", "data"})
            fs::remove_all(root_ / folder / "TesselSDKResources.bundle");
        for (const std::string& folder : c.bundles) makeBundle(folder);
        const QZResourceBundleSearch search{c.variable, at("host"), at("prefix/bin"), data};
        std::string failure;
        EXPECT_EQ(search.find(&failure), c.found);
        EXPECT_EQ(failure, c.found ? "" : "TesselSDKResources.bundle not found; looked in: " + c.looked);
    }
}

// One folder serves as two places (a host installed into the prefix it was built against): named
// once. A host built against no installed package has no such place.
TEST_F(QZResourceBundleSearchTest, APlaceIsNamedOnceAndAnUnnamedOneNotAtAll)
{
    const std::string share = at("prefix/share/tessel/TesselSDKResources.bundle");
    const std::vector<std::string> places = {at("host/TesselSDKResources.bundle"), share};
    EXPECT_EQ((QZResourceBundleSearch{std::nullopt, at("host"), at("prefix/bin"), share}.places()), places);
    EXPECT_EQ((QZResourceBundleSearch{std::nullopt, at("host"), at("prefix/bin"), ""}.places()), places);
}

// What a host's files name as the installed bundle, best first: the first full path that is a
// folder (the header's own path through the header file itself, taken lexically), else the first
// full path; a relative one (a compiler's spelling from the folder it compiled in) never.
TEST_F(QZResourceBundleSearchTest, TheInstalledBundleIsTheFirstFullPathThatIsAFolder)
{
    makeBundle("data");
    makeBundle("prefix/share/tessel");
    const std::string data = at("data/TesselSDKResources.bundle");
    const std::string share = at("prefix/share/tessel/TesselSDKResources.bundle");
    const std::string missing = at("moved/share/tessel/TesselSDKResources.bundle");
    const std::string throughHeader =
        at("prefix/include/tessel/TesselSDKFoundation/QZInstalledResourcesBundle.h/../../../../share/tessel/"
           "TesselSDKResources.bundle");
    const struct {
        const char* name;
        const char* places[3];
        std::string named;
    } cases[] = {
        {"the first, a folder", {data.c_str(), share.c_str(), nullptr}, data},
        {"a missing one passed over", {missing.c_str(), share.c_str(), nullptr}, share},
        {"a relative one passed over",
         {"../tessel/share/tessel/TesselSDKResources.bundle", share.c_str(), nullptr},
         share},
        {"through the header file", {missing.c_str(), throughHeader.c_str(), data.c_str()}, share},
        {"none a folder: the first full path", {"relative", missing.c_str(), data.c_str() + 1}, missing},
        {"none a full path", {"relative", nullptr, "../relative"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QZNameInstalledResourcesBundle({c.places[0], c.places[1], c.places[2]});
        EXPECT_EQ(QZResourceBundleSearch::current().installedBundle, c.named);
    }
    QZNameInstalledResourcesBundle({});
}

// Through the process's own search: a missing bundle gives nil lookups, its failure, and one log
// line however many lookups miss.
TEST_F(QZResourceBundleSearchTest, AHostWithoutTheBundleIsToldWhereItWasLookedForOnce)
{
    setenv("TESSEL_RESOURCES_BUNDLE", at("nowhere").c_str(), 1);
    QZSDKResources::unloadResources();
    NSLogCapture log;
    EXPECT_EQ(QZSDKResources::resourceBundle(), nullptr);
    EXPECT_TRUE(QZSDKResources::plugins().isNil());
    EXPECT_EQ(QZSDKResources::imageNamed("tool-crop.png"), nullptr);
    const std::string expected = "TesselSDKResources.bundle not found; looked in: " + at("nowhere");
    EXPECT_EQ(QZSDKResources::resourceBundleFailure(), expected);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(expected), std::string::npos) << log.lines()[0];

    std::ofstream(root_ / "themed.bundle" / "TesselSDKPlugins.plist") << "<plist><dict/></plist>";
    setenv("TESSEL_RESOURCES_BUNDLE", at("themed.bundle").c_str(), 1);
    EXPECT_NE(QZSDKResources::resourceBundle(), nullptr);
    EXPECT_EQ(QZSDKResources::resourceBundleFailure(), "");
}

// A bundle holding a theme's images but not the tool table (what an export into a folder without
// the editor's bundle once wrote): still read, but a failure naming it and what it lacks.
TEST_F(QZResourceBundleSearchTest, ABundleWithoutItsToolTableIsAFailureNamingIt)
{
    std::ofstream(root_ / "themed.bundle" / "Colors.plist") << "<plist><dict/></plist>";
    setenv("TESSEL_RESOURCES_BUNDLE", at("themed.bundle").c_str(), 1);
    QZSDKResources::unloadResources();
    NSLogCapture log;
    EXPECT_NE(QZSDKResources::resourceBundle(), nullptr);
    const std::string expected =
        "TesselSDKResources.bundle at " + at("themed.bundle") + " has no tool table: TesselSDKPlugins.plist is missing";
    EXPECT_EQ(QZSDKResources::resourceBundleFailure(), expected);
    EXPECT_TRUE(QZSDKResources::plugins().isNil());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(expected), std::string::npos) << log.lines()[0];
}

}  // namespace

}  // namespace tessel
