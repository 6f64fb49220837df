/*
 * Runs a pack's high-resolution download against a local server for each of a table of bad
 * answers, and checks that each one is refused without leaving a trace. The screens get a failure
 * and a reset, and the provider ends in the expected state. An archive that was already installed
 * keeps its bytes, and nothing new appears under the sandbox root or in the temporary directory.
 * Each case runs twice: once with nothing installed and once over an installed archive. The
 * full-disk case runs this same test again in a child process with a file size limit; the child
 * takes the "download" branch at the top, and the parent then checks its return value and the
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSLogCapture.h"
#include "TesselSDK/remote/tests/QZContentPackDownloadSupport.h"
#include "testing/CurrentTestName.h"
#include "testing/FaultInjection.h"

namespace tessel {

namespace {

namespace fs = std::filesystem;

class QZContentPackInstallSafetyTest : public QZContentPackDownloadFixture {
protected:
    // Every path under the sandbox but the content store's own files, which its journal changes.
    std::set<std::string> sandboxTree() const
    {
        std::set<std::string> paths;
        for (const std::string& path : tree(sandbox->root()))
            if (path.find(kQZContentStoreFileName) == std::string::npos) paths.insert(path);
        return paths;
    }
    // Runs the dispatch run loop until the last recorded event is a downloadProgress of -1, the
    // reset report that closes every refused download here; callers treat false as the reset never
    // arriving within runUntil's limit of 20.
    bool pumpUntilReset()
    {
        return DispatchRunLoop::runUntil(
            [&] {
                return !events.empty() && events.back().name == "downloadProgress" && events.back().progress == -1.0f;
            },
            20);
    }
};

// What the screens hear of a refused download: the failure first, then the two reset reports.
// Progress reports of the body received before the failure are left out: they are posted
// asynchronously, so they may arrive after the failure, which is posted at once.
std::vector<std::string> names(const std::vector<QZProviderEvent>& events)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].name != "downloadProgress" || i + 1 == events.size()) result.push_back(events[i].name);
    return result;
}

TEST_F(QZContentPackInstallSafetyTest, EveryCorruptionIsRefusedAndAnInstalledArchiveStaysAsItWas)
{
    // The child side of the full-disk case: the parent passes the pack identifier and the expected
    // final state through the fault-injection values, and the child makes the event and state
    // checks itself.
    if (tessel_testing::faultInjectionRole() == "download") {
        // The download of a case with a full disk, in a process limited to that size, of the pack
        // the parent stored, from the parent's server.
        tessel_testing::enterParentSandbox();
        restart();
        auto stored = manager()->packWithIdentifier(tessel_testing::faultInjectionValue("TESSEL_TEST_PACK"));
        ASSERT_TRUE(stored);
        // Read before the installed archive appears, as in the parent: moved aside meanwhile.
        const fs::path installed = contentDirectory() / (stored->identifier() + ".zip");
        const fs::path aside = installed.string() + ".aside";
        const bool installedFirst = fs::exists(installed);
        if (installedFirst) fs::rename(installed, aside);
        auto provider = stored->highResolutionResourceProvider();
        // The state is read with the installed archive moved aside, as in the parent, because a
        // provider that already sees an archive reports 3 and would not download.
        ASSERT_EQ(provider->state(), 1);
        // The archive is put back before the download, so the child's download runs over it
        // exactly as the parent's installedFirst pass does.
        if (installedFirst) fs::rename(aside, installed);
        const int stateAfter = std::stoi(tessel_testing::faultInjectionValue("TESSEL_TEST_STATE_AFTER"));
        provider->downloadResources();
        ASSERT_TRUE(pumpUntilReset());
        settle();
        EXPECT_EQ(names(events), (std::vector<std::string>{"state", "fail", "state", "downloadProgress"}));
        for (const auto& event : events) EXPECT_TRUE(event.name != "fail" || event.highRes);
        ASSERT_GE(events.size(), 2u);
        // The second-to-last event is the state report that follows the failure; it must match the
        // state the parent computed for this pass.
        EXPECT_EQ(events[events.size() - 2].state, stateAfter);
        EXPECT_EQ(provider->state(), stateAfter);
        EXPECT_FALSE(provider->isDownloading());
        // Returns before the table, so the child runs only the one download it was started for.
        return;
    }
    const std::string ok = R"({"status": "OK"})";
    const std::string image = qz_archive_test::squarePNG(4);
    const std::string valid = validArchive();
    struct Case {
        const char* name;
        // Called once per pass, so each pass serves a fresh Response.
        std::function<Response()> answer;  // served at the pack's archive URL
        std::uint64_t fileSizeLimit = 0;   // a full disk: the download runs in a child limited to this
        std::string identifier = "pack";
    };
    const std::vector<Case> cases = {
        {"404", [] { return Response::text("<html>no such pack</html>", 404, "text/html"); }},
        {"500", [] { return Response::text("<html>oops</html>", 500, "text/html"); }},
        {"closed halfway",
         [&] {
             Response r = binary(valid);
             // Sends the whole valid archive but cuts the connection after half its bytes, e.g.
             // after 500 of 1000.
             r.dropAfterBytes = valid.size() / 2;
             return r;
         }},
        {"truncated zip", [&] { return binary(valid.substr(0, valid.size() / 2)); }},
        {"no zip", [] { return binary("these bytes are no zip archive"); }},
        {"no status.json", [&] { return binary(archiveBytes(ZipBuilder().addStored("a.png", image))); }},
        {"status FAIL",
         [&] {
             return binary(archiveBytes(
                 ZipBuilder().addStored("status.json", R"({"status": "FAIL"})").addStored("a.png", image)));
         }},
        {"status.json not JSON",
         [&] { return binary(archiveBytes(ZipBuilder().addStored("status.json", "OK").addStored("a.png", image))); }},
        {"a flipped byte inside an image",
         [&] {
             return binary(archiveBytes(ZipBuilder()
                                            .addStored("status.json", ok)
                                            .addStored("a.png", image)
                                            .flipByteInStoredEntry("a.png", 30)));
         }},
        {"full disk", [&] { return binary(validArchive(1 << 20)); }, 256 << 10},
        {"identifier leaving the content directory", [&] { return binary(valid); }, 0, "../../x"},
    };
    int number = 0;
    for (const Case& c : cases) {
        for (bool installedFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (installedFirst ? ", over an installed archive" : ", nothing installed"));
            const bool safeName = c.identifier == "pack";
            // Safe names get a running number so that each pass has its own pack and route: the
            // ten safe cases, each run twice, use pack1 to pack20, while "../../x" keeps its name.
            const std::string identifier = safeName ? c.identifier + std::to_string(++number) : c.identifier;
            // For "../../x", where a path made from the name would have put the archive.
            const fs::path installed = contentDirectory() / (identifier + ".zip");
            // A different, smaller archive (2-pixel image) from anything served, so a byte
            // comparison shows whether the download touched it.
            const std::string before = archiveBytes(
                ZipBuilder().addStored("status.json", ok).addStored("a.png", qz_archive_test::squarePNG(2)));
            // The route is set at the same path the archive URL is built from, e.g. "/pack1.zip".
            server.setRoute("/" + identifier + ".zip", c.answer());
            auto stored = pack(identifier);
            auto provider = stored->highResolutionResourceProvider();
            // Read before the archive appears: a provider in state 3 would not download again.
            ASSERT_EQ(provider->state(), 1);
            // Written only after the state check, so the provider was made while nothing was
            // installed.
            if (installedFirst) write(installed, before);
            // The state is 3 only when an archive was installed under a safe name; for "../../x"
            // the provider forms no path, so it stays 1 even though a file now sits where such a
            // path would have pointed.
            const int stateAfter = installedFirst && safeName ? 3 : 1;
            // Snapshots taken after the install, so the later comparison looks only for what the
            // refused download left behind.
            const std::set<std::string> sandboxBefore = sandboxTree();
            const std::size_t requestsBefore = server.requests().size();
            events.clear();
            NSLogCapture log;

            std::vector<std::string> expected = {"state", "fail", "state", "downloadProgress"};
            // Without a path no download begins, so the first state report is absent and {fail,
            // state, downloadProgress} remains.
            if (!safeName) expected.erase(expected.begin());  // no download starts
            if (c.fileSizeLimit) {
                ASSERT_TRUE(safeName) << "a full disk is met by a download";
                // The child runs the "download" branch of this test in the parent's sandbox; a
                // return of 0 is taken as all its checks passing.
                EXPECT_EQ(
                    tessel_testing::runCaseWithFileSizeLimit(
                        c.fileSizeLimit, tessel_testing::currentTestName(), "download",
                        {{"TESSEL_TEST_PACK", identifier}, {"TESSEL_TEST_STATE_AFTER", std::to_string(stateAfter)}}),
                    0);
            } else {
                provider->downloadResources();
                ASSERT_TRUE(pumpUntilReset());
                settle();
                ASSERT_EQ(names(events), expected);
                // The state report after the failure must already carry the final state.
                EXPECT_EQ(events[events.size() - 2].state, stateAfter);
            }
            // Every failure report must come from the high-resolution provider.
            for (const auto& event : events) EXPECT_TRUE(event.name != "fail" || event.highRes);
            // In the full-disk case the download ran in the child, which made these provider
            // checks itself.
            if (!c.fileSizeLimit) {
                EXPECT_EQ(provider->state(), stateAfter);
                EXPECT_FALSE(provider->isDownloading());
                // -1 is the reset progress value that pumpUntilReset waits for.
                EXPECT_EQ(provider->downloadProgress(), -1.0f);
            }
            if (installedFirst) {
                EXPECT_EQ(readFile(installed), before) << "byte-identical";
            }
            EXPECT_EQ(sandboxTree(), sandboxBefore) << "nothing new anywhere under the sandbox root";
            // A refused download must not leave a partial file in the temporary directory either.
            EXPECT_TRUE(tree(temporaryDirectory()).empty());
            if (!safeName) {
                // The identifier is refused before any request is made, and downloadResources logs
                // the refusal.
                EXPECT_EQ(server.requests().size(), requestsBefore) << "no request for a name that forms no path";
                EXPECT_TRUE(log.contains("-[QZContentPackResourceProvider downloadResources]"));
            }
        }
    }
}

}  // namespace

}  // namespace tessel
