// tessel_editor's --content-root and --server, run as a person runs the program: a new root starts
// from the packs the editor ships and asks nobody; a root made earlier keeps its store; with a
// server the content update runs behind the script, which waits only for the downloads it asked for
// and, with `wait update`, for the update; editors sharing a root with the service's messages all
// answer Done; options that cannot work are refused.
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"
#include "testing/ProgramSpawn.h"
#include "testing/SmallFileSystem.h"
#include "testing/TesselFixtureServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;

namespace {

// Editing needs a GL context: the runs that reach Done skip where none can be made.
bool haveGL()
{
    return EGLDisplayConnection::open(nullptr) != nullptr;
}

class TesselEditorContentOptions : public example_test::ProgramTest {
protected:
    TesselEditorContentOptions() : ProgramTest(TESSEL_EDITOR_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        input_ = dir_ / "input.png";
        output_ = dir_ / "out.png";
        std::vector<std::uint8_t> pixels(64 * 48 * 4, 200);
        std::string error;
        ASSERT_TRUE(ImageIOWritePNGFile(input_.string(), pixels.data(), 64, 48, &error)) << error;
    }

    // The content fixture tree `name`, copied into the test's folder and served.
    void serveFixtureTree(TesselFixtureServer& server, const std::string& name) const
    {
        const fs::path tree = dir_ / name;
        fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/" + name, tree, fs::copy_options::recursive);
        server.serveDirectory(tree.string());
    }
    // The editor running `script` on the photo with the content root and the server given.
    int runScript(const fs::path& script, const fs::path& root, const TesselFixtureServer& server)
    {
        return run({"--script", script.string(), "--content-root", root.string(), "--server", server.baseURL(),
                    "--output", output_.string(), input_.string()});
    }
    // The editor run with `arguments` while `root` is a read-only mount the test makes, as a person
    // runs it: the log in its file (which cannot be written), not on stderr. Its exit status, or
    // nothing where no read-only mount can be made here (`why` says what failed).
    std::optional<int> runOnAReadOnlyRoot(const fs::path& root, const std::vector<std::string>& arguments,
                                          std::string* why)
    {
        if (mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            *why = std::string("no bind mount here: ") + std::strerror(errno);
            return std::nullopt;
        }
        std::optional<int> status;
        if (mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
            status = run(arguments, {{"TESSEL_LOG", ""}});
        else
            *why = "no read-only remount here";
        umount2(root.c_str(), MNT_DETACH);
        return status;
    }
    static fs::path supportFolder(const fs::path& root)
    {
        return root / "Library" / "Application Support" / "com.tessel.TesselHost";
    }
    // "identifier|packType" of every pack in the root's store, by identifier.
    static std::vector<std::string>
    storedPacks(const fs::path& root,
                const std::string& sql = "SELECT A_identifier, A_packType FROM E_Pack ORDER BY A_identifier")
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        const std::string path = (supportFolder(root) / "TesselContentPackData.sqlite").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, sql.c_str(),
                [](void* out, int columns, char** values, char**) {
                    std::string row;
                    for (int i = 0; i < columns; ++i) {
                        if (i) row.push_back('|');
                        if (values[i]) row.append(values[i]);
                    }
                    static_cast<std::vector<std::string>*>(out)->push_back(row);
                    return 0;
                },
                &rows, nullptr);
        }
        sqlite3_close(db);
        return rows;
    }

    fs::path input_, output_;
};

TEST_F(TesselEditorContentOptions, ANewRootStartsFromTheShippedPacksAndARootLackingOneGetsItBackOnce)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path root = dir_ / "new" / "root";
    const std::vector<std::string> shipped = {"classic_effects|effect", "classic_frames|frame",
                                              "doodle_stickers|sticker"};
    ASSERT_EQ(run({"--headless", "--content-root", root.string(), "--output", output_.string(), input_.string()}), 0)
        << output();
    EXPECT_TRUE(fs::is_regular_file(output_));
    EXPECT_EQ(storedPacks(root), shipped);
    // Nothing was asked of a content service: none was named.
    EXPECT_FALSE(
        fs::exists(supportFolder(root) / "TesselContentPacks" / "packs" / "classic_frames" / "thumbnails.zip"));

    // The store is the root's from now on, but a pack the editor ships that it lacks comes back at
    // the next start, once.
    storedPacks(root, "DELETE FROM E_Pack WHERE A_identifier = 'classic_effects'");
    // A name of no shape a version of ours makes (an absurd process number) stops no start.
    fs::create_directories(root / "tmp");
    std::ofstream(root / "tmp" / "x.zip.download-99999999999999999999.abcdefg") << "stray";
    std::ofstream(root / "tmp" / "message-123456789012345678901234567890-a1B2c3.zip") << "stray";
    for (const char* start : {"the next start brings it back", "the one after keeps the store as it is"}) {
        SCOPED_TRACE(start);
        ASSERT_EQ(run({"--headless", "--content-root", root.string(), input_.string()}), 0) << output();
        EXPECT_EQ(storedPacks(root), shipped);
    }
}

// A root on a read-only disk, then on a full one (mounts the test makes): the editor edits and writes
// OUT (elsewhere), its packs read from the store as it is, and says so in one line naming the
// folder and why, the log that cannot be written there folded into it. While the disk is full
// another program has the store open, so its journal files stand: SQLite alone would open the
// store for writing there and fail only at the first save.
TEST_F(TesselEditorContentOptions, AReadOnlyOrFullRootIsSaidInOneLineAndTheEditorStillEdits)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path root = dir_ / "root";
    fs::create_directories(root);
    SmallFileSystem disk(root, 8 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason();
    const std::vector<std::string> arguments = {"--headless", "--content-root", root.string(), "--output",
                                                output_.string(), input_.string()};
    ASSERT_EQ(run(arguments), 0) << output();
    const std::string folder = supportFolder(root).string();
    for (const std::string refusal : {"read-only", "full"}) {
        SCOPED_TRACE(refusal);
        fs::remove(output_);
        std::optional<int> status;
        fs::path filler;
        if (refusal == "full") {
            sqlite3* other = nullptr;
            const std::string store = (supportFolder(root) / "TesselContentPackData.sqlite").string();
            ASSERT_EQ(sqlite3_open_v2(store.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
            filler = disk.fill();
            status = run(arguments, {{"TESSEL_LOG", ""}});
            fs::remove(filler);
            sqlite3_close(other);
        } else {
            ASSERT_EQ(mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=8388608"), 0)
                << std::strerror(errno);
            status = run(arguments, {{"TESSEL_LOG", ""}});
            ASSERT_EQ(mount(nullptr, root.c_str(), nullptr, MS_REMOUNT, "size=8388608"), 0) << std::strerror(errno);
        }
        EXPECT_EQ(status, 0) << output();
        EXPECT_TRUE(fs::is_regular_file(output_));
        EXPECT_EQ(std::count(output().begin(), output().end(), '\n'), 1) << output();
        const std::string said = refusal == "full" ? "the disk holding " + folder + " is full"
                                                   : "the folder " + folder + " is on a read-only disk";
        EXPECT_NE(output().find(said), std::string::npos) << output();
    }
}

// A new root that takes nothing (a read-only disk, as a service account's home may be): no store can
// be made, and Effects, Frames and Stickers still show the three packs the editor ships, read from
// its bundle; one line says why nothing is saved, and nothing is written there.
TEST_F(TesselEditorContentOptions, ANewRootThatCannotBeWrittenShowsTheShippedPacks)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path root = dir_ / "root";
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "expect Photo Editor\ntap Effects\nwait 0.5\nexpect Tintype\ntap Editor\nwait 0.5\n"
                             "tap Frames\nwait 0.5\nexpect Oak\ntap Editor\nwait 0.5\n"
                             "tap Stickers\nwait 0.5\nexpect Doodles\ntap Editor\nwait 0.5\ntap Done\n";
    fs::create_directories(root);
    std::string why;
    const std::optional<int> status = runOnAReadOnlyRoot(
        root,
        {"--script", script.string(), "--content-root", root.string(), "--output", output_.string(), input_.string()},
        &why);
    if (!status) GTEST_SKIP() << why;
    EXPECT_EQ(*status, 0) << output();
    EXPECT_TRUE(fs::is_regular_file(output_));
    EXPECT_EQ(std::count(output().begin(), output().end(), '\n'), 1) << output();
    EXPECT_NE(output().find("Nothing is saved: the folder for the content store cannot be made under " + root.string()),
              std::string::npos)
        << output();
    EXPECT_TRUE(fs::is_empty(root));
}

// The update at start runs behind the script; `wait update` waits for it and the thumbnails it
// fetches, and the frames strip then shows Harbour's download cell.
TEST_F(TesselEditorContentOptions, WithAServerTheUpdateAndItsDownloadsFinishByAnExplicitWait)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TesselFixtureServer server;
    serveFixtureTree(server, "store-tree");
    const fs::path root = dir_ / "root";
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "expect Photo Editor\nwait update\ntap Frames\nwait 0.5\ntap Cancel\nwait 0.5\n"
                             "expect Harbour\ntap Editor\nwait 0.5\ntap Done\n";
    ASSERT_EQ(runScript(script, root, server), 0) << output();
    EXPECT_EQ(
        storedPacks(root, "SELECT A_identifier, A_index FROM E_Pack ORDER BY A_index, A_identifier"),
        (std::vector<std::string>{"harbour|0", "classic_effects|1000", "classic_frames|1000", "doodle_stickers|1000"}));
    EXPECT_TRUE(
        fs::is_regular_file(supportFolder(root) / "TesselContentPacks" / "packs" / "harbour" / "thumbnails.zip"));
    EXPECT_EQ(server.requestCount("/ios/cds/api/tessel-example/version.json"), 1);
}

// A content service that never answers, or answers a byte at a time, holds none of the script's
// lines back: the update at start runs behind the editor, which answers with what the store holds
// and ends while the request is still open. The request's timeouts are stretched past the time the
// script player gives network work, so an editor that waited for it would fail its first line.
TEST_F(TesselEditorContentOptions, ASlowServiceHoldsNoLineOfTheScriptBack)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const std::string version = "/ios/cds/api/tessel-example/version.json";
    TesselFixtureServer::Response never = TesselFixtureServer::Response::text("{}");
    never.stalls = true;
    TesselFixtureServer::Response drips = TesselFixtureServer::Response::text(
        R"({"manifestVersion": "1.1", "manifestURL": "@BASE@/content/manifest.json"})");
    drips.trickleSeconds = 2;
    // Later steps held back too: the editor ends wherever the update then stands (how far it got
    // before the script ended is a matter of real time), Harbour stored only once its document came.
    const std::vector<std::string> shipped = {"classic_effects|effect", "classic_frames|frame",
                                              "doodle_stickers|sticker"};
    std::vector<std::string> withHarbour = shipped;
    withHarbour.push_back("harbour|frame");
    const struct {
        const char* name;
        std::string path;
        TesselFixtureServer::Response response;
        bool versionHeldBack;
    } services[] = {
        {"a service that never answers", version, never, true},
        {"one that drips version.json", version, drips, true},
        {"one that never sends a pack's document", "/content/packs/harbour.json", never, false},
        {"one that never sends a pack's thumbnails", "/content/archives/harbour_thumbnail.zip", never, false},
    };
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "expect Photo Editor\ntap Frames\nwait 0.5\nexpect Oak\nscreenshot frames\ntap Editor\n"
                             "wait 0.5\ntap Done\n";
    for (const auto& service : services) {
        SCOPED_TRACE(service.name);
        const fs::path tree = dir_ / "store-tree";
        fs::remove_all(tree);
        fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/store-tree", tree, fs::copy_options::recursive);
        TesselFixtureServer server;
        server.serveDirectory(tree.string());
        server.setRoute(service.path, service.response);
        const fs::path root = dir_ / "root";
        fs::remove_all(root);
        fs::remove(output_);
        const example_test::ProgramRun run = example_test::runProgram(
            TESSEL_EDITOR_PATH,
            {"--script", script.string(), "--content-root", root.string(), "--server", server.baseURL(),
             "--screenshots", (dir_ / "shots").string(), "--output", output_.string(), input_.string()},
            {{"TESSEL_NETWORK_TIMEOUT_SCALE", "1000"}});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::is_regular_file(output_));
        EXPECT_TRUE(fs::is_regular_file(dir_ / "shots" / "frames.png"));
        EXPECT_EQ(server.requestCount(version), 1);
        const std::vector<std::string> packs = storedPacks(root);
        if (service.versionHeldBack) {
            // The script ran to its end before the service had said anything.
            EXPECT_EQ(server.requestCount("/content/manifest.json"), 0);
            EXPECT_EQ(packs, shipped);
        } else {
            EXPECT_TRUE(packs == shipped || packs == withHarbour) << ::testing::PrintToString(packs);
        }
    }
}

// A root that lists Harbour from an earlier update (an hour ago, so the editor's start asks again,
// of a service that never answers): the script downloads Harbour from the store, and each line after
// the tap on Download finds it installed, with no wait of its own.
TEST_F(TesselEditorContentOptions, AScriptThatTapsAPackToDownloadWaitsForThatDownload)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path tree = dir_ / "store-tree";
    fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/store-tree", tree, fs::copy_options::recursive);
    TesselFixtureServer server;
    server.serveDirectory(tree.string());
    const fs::path root = dir_ / "root";
    const std::string anHourAgo = std::to_string(std::time(nullptr) - 3600);
    const example_test::ProgramRun listed = example_test::runProgram(
        TESSEL_CONTENT_PATH, {"--root", root.string(), "--server", server.baseURL(), "--now", anHourAgo, "update"});
    ASSERT_EQ(listed.status, 0) << listed.output;

    const std::string version = "/ios/cds/api/tessel-example/version.json";
    TesselFixtureServer::Response never = TesselFixtureServer::Response::text("{}");
    never.stalls = true;
    server.setRoute(version, never);
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "tap Frames\nwait 0.5\ntap Cancel\nwait 0.5\ntap 35,505\nwait 0.5\ntap Harbour\n"
                             "wait 0.5\ntap Download\nexpect Installed\ntap Store\nwait 0.5\ntap Close\nwait 0.5\n"
                             "tap Rope\nwait 0.5\ntap Apply\nwait 0.5\ntap Done\n";
    const example_test::ProgramRun run =
        example_test::runProgram(TESSEL_EDITOR_PATH,
                                 {"--script", script.string(), "--content-root", root.string(), "--server",
                                  server.baseURL(), "--output", output_.string(), input_.string()},
                                 {{"TESSEL_NETWORK_TIMEOUT_SCALE", "1000"}});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(output_));
    EXPECT_TRUE(
        fs::is_regular_file(supportFolder(root) / "TesselContentPacks" / "packs" / "harbour" / "resources.zip"));
    EXPECT_EQ(server.requestCount(version), 2) << "tessel_content's, then the editor's";
}

// The editor and tessel_content take turns on one root: each sees the packs and the update clock
// the other left, and the root keeps one store.
TEST_F(TesselEditorContentOptions, TheEditorAndTesselContentOnOneRootShareItsPacks)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TesselFixtureServer server;
    serveFixtureTree(server, "store-tree");
    const fs::path root = dir_ / "root";
    auto content = [&](const std::vector<std::string>& command) {
        std::vector<std::string> args = {"--root", root.string(), "--server", server.baseURL()};
        args.insert(args.end(), command.begin(), command.end());
        return example_test::runProgram(TESSEL_CONTENT_PATH, args);
    };

    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "expect Photo Editor\nwait update\ntap Done\n";
    ASSERT_EQ(runScript(script, root, server), 0) << output();
    const int asked = server.requestCount("/ios/cds/api/tessel-example/version.json");
    ASSERT_EQ(asked, 1);

    // tessel_content finds the editor's packs and its update clock.
    const example_test::ProgramRun update = content({"update"});
    EXPECT_EQ(update.status, 0) << update.output;
    EXPECT_NE(update.output.find("nothing was asked"), std::string::npos) << update.output;
    EXPECT_NE(update.output.find("harbour 1.0 not downloaded"), std::string::npos)
        << "the editor's pack: " << update.output;
    const example_test::ProgramRun download = content({"download", "harbour"});
    EXPECT_EQ(download.status, 0) << download.output;

    // And the editor what tessel_content downloaded, without asking the service again.
    ASSERT_EQ(runScript(script, root, server), 0) << output();
    EXPECT_EQ(server.requestCount("/ios/cds/api/tessel-example/version.json"), asked);
    EXPECT_TRUE(
        fs::is_regular_file(supportFolder(root) / "TesselContentPacks" / "packs" / "harbour" / "resources.zip"));

    std::vector<std::string> stores;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "TesselContentPackData.sqlite") stores.push_back(entry.path().string());
    EXPECT_EQ(stores.size(), 1u) << "one store on the root";
}

// A run killed while the thumbnails downloaded leaves Harbour installed without them: the frames
// tool still shows its frames (default pictures) while the service cannot send them, and a later
// run that can fetches them.
TEST_F(TesselEditorContentOptions, AnInstalledPackWithoutItsThumbnailsShowsAndGetsThemLater)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TesselFixtureServer server;
    serveFixtureTree(server, "store-tree");
    const fs::path root = dir_ / "root";
    for (const char* command : {"update", "download"}) {
        std::vector<std::string> args = {"--root", root.string(), "--server", server.baseURL(), command};
        if (std::string(command) == "download") args.push_back("harbour");
        const example_test::ProgramRun ran = example_test::runProgram(TESSEL_CONTENT_PATH, args);
        ASSERT_EQ(ran.status, 0) << ran.output;
    }
    const fs::path thumbnails = supportFolder(root) / "TesselContentPacks" / "packs" / "harbour" / "thumbnails.zip";
    ASSERT_TRUE(fs::remove(thumbnails));

    const std::string path = "/content/archives/harbour_thumbnail.zip";
    server.setRoute(path, TesselFixtureServer::Response::text("unavailable", 503, "text/plain"));
    const fs::path rope = dir_ / "rope.txt";
    std::ofstream(rope) << "wait 1\nexpect Rope\ntap Rope\nwait 0.5\ntap Done\n";
    EXPECT_EQ(run({"--tool", "frames", "--script", rope.string(), "--content-root", root.string(), "--server",
                   server.baseURL(), "--output", output_.string(), input_.string()}),
              0)
        << output();
    EXPECT_FALSE(fs::exists(thumbnails));

    server.removeRoute(path);
    const fs::path wait = dir_ / "wait.txt";
    std::ofstream(wait) << "wait 1\nwait update\ntap Done\n";
    EXPECT_EQ(run({"--tool", "frames", "--script", wait.string(), "--content-root", root.string(), "--server",
                   server.baseURL(), "--output", output_.string(), input_.string()}),
              0)
        << output();
    EXPECT_TRUE(fs::is_regular_file(thumbnails));
}

// Editors opening Frames together on one root: the strip's "original" item (None) is one record
// of the root, made by whichever comes first, never one per editor.
TEST_F(TesselEditorContentOptions, EditorsOpeningFramesTogetherMakeOneOriginalItem)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path root = dir_ / "root";
    const fs::path script = dir_ / "frames.txt";
    std::ofstream(script) << "wait 1\ntap Frames\nwait 0.5\ntap Editor\nwait 0.5\ntap Done\n";
    const std::vector<std::string> arguments = {"--script", script.string(),  "--content-root", root.string(),
                                                "--output", output_.string(), input_.string()};
    const std::string originals =
        "SELECT Z_ENT, count(*) FROM E_PackItem WHERE A_identifier = 'original' GROUP BY Z_ENT";
    // A first editor leaves the root as a person's is after one use; the item is then made afresh.
    ASSERT_EQ(run(arguments), 0) << output();
    ASSERT_EQ(storedPacks(root, originals), std::vector<std::string>{"FramePackItem|1"});
    storedPacks(root, "DELETE FROM E_PackItem WHERE A_identifier = 'original'");

    std::vector<std::pair<pid_t, fs::path>> editors;
    for (int i = 0; i < 4; ++i) {
        const fs::path out = dir_ / ("editor" + std::to_string(i) + ".png");
        std::vector<std::string> each = arguments;
        each[5] = out.string();
        tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH, each};
        spawn.stdoutFile = out.string() + ".log";
        spawn.stderrFile = spawn.stdoutFile;
        editors.emplace_back(tessel_testing::spawnProgram(spawn), spawn.stdoutFile);
    }
    for (const auto& [pid, log] : editors) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::ifstream in(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(storedPacks(root, originals), std::vector<std::string>{"FramePackItem|1"});
}

// The first launch on a root fetches the service's messages; the next presents the latest one
// when the home screen appears, and later ones none for a while: the card is drawn, goes with its
// button, and every launch answers Done.
TEST_F(TesselEditorContentOptions, EditorsSharingARootWithMessagesAllAnswerDoneAndTheCardIsDismissed)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TesselFixtureServer server;
    serveFixtureTree(server, "content-tree");
    const struct {
        const char* name;
        const char* script;
    } launches[] = {
        {"the first launch fetches the messages", "wait update\nwait 2\ntap Done\n"},
        {"the second shows the latest and it is dismissed",
         "wait 2\nexpect Tessel turns ten\ntap Celebrate\nwait 1\ntap Done\n"},
        {"the third shows none", "wait 2\ntap Done\n"},
    };
    const fs::path root = dir_ / "root";
    const fs::path script = dir_ / "script.txt";
    for (const auto& launch : launches) {
        SCOPED_TRACE(launch.name);
        std::ofstream(script) << launch.script;
        fs::remove(output_);
        EXPECT_EQ(runScript(script, root, server), 0) << output();
        EXPECT_TRUE(fs::is_regular_file(output_));
    }
}

// Without a script the built-in one runs, which nobody wrote and nobody watches: a message card
// the service has for the root must not stand in its way. Three editors start at once on a new root,
// round after round (the first to fetch the messages makes the card due for the others): every one
// finishes and writes its photo, naming no line.
TEST_F(TesselEditorContentOptions, EditorsWithoutAScriptOnANewRootAllFinishWhateverTheServiceShows)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TesselFixtureServer server;
    serveFixtureTree(server, "content-tree");
    constexpr int kRounds = 4, kEditors = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path root = dir_ / ("root" + std::to_string(round));
        std::vector<std::pair<pid_t, fs::path>> editors;
        for (int i = 0; i < kEditors; ++i) {
            const fs::path out = dir_ / ("round" + std::to_string(round) + "-" + std::to_string(i) + ".png");
            tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH,
                                               {"--headless", "--content-root", root.string(), "--server",
                                                server.baseURL(), "--output", out.string(), input_.string()}};
            spawn.stdoutFile = spawn.stderrFile = out.string() + ".log";
            editors.emplace_back(tessel_testing::spawnProgram(spawn), out);
        }
        for (const auto& [pid, out] : editors) {
            int status = -1;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            std::ifstream in(out.string() + ".log");
            const std::string said(std::istreambuf_iterator<char>(in), {});
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
            EXPECT_EQ(said.find("tessel_editor: line "), std::string::npos) << said;
            EXPECT_TRUE(fs::is_regular_file(out)) << said;
        }
    }
}

TEST_F(TesselEditorContentOptions, OptionsThatCannotWorkAreRefused)
{
    const fs::path file = dir_ / "a-file";
    std::ofstream(file) << "not a folder";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--server", "ftp://127.0.0.1/", input_.string()}, 2, "usage:"},
        {{"--server", "not a url", input_.string()}, 2, "usage:"},
        {{"--server"}, 2, "usage:"},
        {{"--content-root"}, 2, "usage:"},
        {{"--headless", "--content-root", (file / "root").string(), "--output", output_.string(), input_.string()},
         1,
         "cannot make the content root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), c.status) << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(output_));
    }
}

}  // namespace

}  // namespace tessel
