// Runs examples/tessel_content as people do, against the loopback fixture server serving a copy
// of the built content trees: the command-line contract, a hostile tree, and a run killed while
// the server holds a pack document.

#include "ImageIO/ImageIOCodec.h"
#include "testing/ProgramSpawn.h"
#include "testing/SmallFileSystem.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"
#include "testing/ZipBuilder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNow = "1800000000";

struct ProgramRun {
    int status = -1;  // -1 when a signal ended it
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the program with stdout and stderr going to files beside `logs`.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& logs,
            std::vector<std::pair<std::string, std::string>> environment = {})
{
    tessel_testing::ProgramSpawn spawn{TESSEL_CONTENT_PATH, arguments, std::move(environment)};
    spawn.stdoutFile = logs + ".out";
    spawn.stderrFile = logs + ".err";
    return tessel_testing::spawnProgram(spawn);
}

ProgramRun finish(pid_t pid, const std::string& logs)
{
    ProgramRun run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFile(logs + ".out");
    run.err = readFile(logs + ".err");
    return run;
}

// A new root starts from the packs the editor ships, which need no download; they list first.
// The list's header and the packs the editor ships, whose images come with it.
const std::string kShipped =
    "PACK VERSION IMAGES\nclassic_effects 1.0 installed\nclassic_frames 1.0 installed\ndoodle_stickers 1.0 installed\n";

class TesselContentExampleTest : public ::testing::Test {
protected:
    void serve(const char* treeName)
    {
        fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/" + treeName, tree, fs::copy_options::recursive);
        server.serveDirectory(tree);
    }
    ProgramRun run(std::vector<std::string> arguments, const std::vector<std::string>& options = {"--now", kNow},
                   std::vector<std::pair<std::string, std::string>> environment = {})
    {
        std::vector<std::string> all = {"--root", root, "--server", server.baseURL()};
        all.insert(all.end(), options.begin(), options.end());
        all.insert(all.end(), arguments.begin(), arguments.end());
        const std::string logs = sandbox.path("run" + std::to_string(++runs));
        return finish(spawn(all, logs, std::move(environment)), logs);
    }
    // As a person runs it: the log in its file under the root, not on stderr.
    ProgramRun runAsAPerson(std::vector<std::string> arguments)
    {
        return run(std::move(arguments), {"--now", kNow}, {{"TESSEL_LOG", ""}});
    }
    // The installed file whose path ends with `name` ("m2_banner@2x.jpg", "packs/st1/resources.zip").
    std::string installedArchive(const std::string& name)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().string().ends_with("/" + name)) return entry.path().string();
        return {};
    }

    TestSandbox sandbox;
    std::string tree = sandbox.path("tree");
    std::string root = sandbox.path("runs/root");
    TesselFixtureServer server;
    int runs = 0;
};

TEST_F(TesselContentExampleTest, UpdateListAndDownloadKeepTheirContract)
{
    serve("content-tree");
    const std::string installed = kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 not downloaded\n";
    ProgramRun update = run({"update"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, installed);
    const std::size_t requests = server.requests().size();

    ProgramRun list = run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, installed);
    ProgramRun again = run({"update"}, {"--now", "1800000060"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, installed);
    EXPECT_EQ(server.requests().size(), requests) << "list and an update within the spacing ask nothing";

    ProgramRun download = run({"download", "st1"});
    EXPECT_EQ(download.status, 0) << download.err;
    EXPECT_EQ(download.out, "st1 1.0 installed\n");
    // Not on a terminal: a line at each quarter, not one a percent.
    EXPECT_EQ(download.err, "st1 0%\nst1 25%\nst1 50%\nst1 75%\nst1 100%\n");
    const std::string archive = installedArchive("packs/st1/resources.zip");
    ASSERT_FALSE(archive.empty());
    const std::string before = readFile(archive);

    // The server's archive cut short: the download fails and the installed one stays as it was.
    const std::string served = tree + "/content/archives/st1.zip";
    fs::resize_file(served, fs::file_size(served) / 2);
    ProgramRun truncated = run({"download", "st1"});
    EXPECT_EQ(truncated.status, 1) << truncated.out;
    EXPECT_EQ(readFile(archive), before);
    EXPECT_EQ(run({"list"}).out, kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 installed\n");

    ProgramRun unknown = run({"download", "nope"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("tessel_content: the store lists no pack nope"), std::string::npos) << unknown.err;
}

TEST_F(TesselContentExampleTest, FailedDownloadsAndHeldBackUpdatesSayWhy)
{
    serve("content-tree");
    using Response = TesselFixtureServer::Response;
    server.setRoute("/content/archives/st1_thumbnail.zip", Response::text("gone", 404, "text/plain"));
    ProgramRun update = run({"update"});
    EXPECT_EQ(update.status, 0) << "thumbnails do not decide an update";
    EXPECT_NE(update.err.find("warning: the thumbnails of st1 were not downloaded: HTTP status 404"), std::string::npos)
        << update.err;
    EXPECT_EQ(update.err.find("thumbnails of fx1"), std::string::npos) << update.err;

    ProgramRun again = run({"update"}, {"--now", "1800000060"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("60 s ago"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("the next is due at 2027-01-15 08:20:00 UTC (in 1140 s)"), std::string::npos) << again.err;

    // A first download (through the pack's provider) and a download again, each with its cause.
    server.setRoute("/content/archives/st1.zip", Response::text("gone", 404, "text/plain"));
    ProgramRun missing = run({"download", "st1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("the download of st1 failed: HTTP status 404"), std::string::npos) << missing.err;
    server.removeRoute("/content/archives/st1.zip");
    ASSERT_EQ(run({"download", "st1"}).status, 0);
    const std::string served = tree + "/content/archives/st1.zip";
    fs::resize_file(served, fs::file_size(served) / 2);
    ProgramRun damaged = run({"download", "st1"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("the download of st1 failed: the archive is incomplete or damaged"), std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.err.find("status.json"), std::string::npos) << "the refused file, named: " << damaged.err;
}

// The root's disk full, then read-only (where this machine mounts them): list reads the store as it
// is and lists every pack, exit 0; update, download and messages, which must write, exit 1. Each
// says it in one line on stderr, naming the store's folder (not a file in it) and why, the log that
// cannot be written there folded into it; nothing already there is lost, and with room again every
// command runs as before.
TEST_F(TesselContentExampleTest, AFullOrReadOnlyDiskIsNamedInOneLineAndListStillListsEveryPack)
{
    serve("content-tree");
    SmallFileSystem disk(root, 8 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason();
    ASSERT_EQ(run({"update"}).status, 0);
    const ProgramRun before = run({"list"});
    ASSERT_EQ(before.status, 0);
    ASSERT_NE(before.out.find("st1 "), std::string::npos);
    const std::string store = fs::path(installedArchive("TesselContentPackData.sqlite")).parent_path().string();
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };

    const struct {
        const char* disk;
        std::string said;
    } refusals[] = {{"full", "the disk holding " + store + " is full"},
                    {"read-only", "the folder " + store + " is on a read-only disk"}};
    const struct {
        std::vector<std::string> arguments;
        int status;
    } commands[] = {{{"list"}, 0}, {{"update"}, 1}, {{"download", "st1"}, 1}, {{"messages"}, 1}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.disk);
        fs::path filler;
        bool readOnly = false;
        if (std::string(refusal.disk) == "full") {
            filler = disk.fill();
        } else {
            readOnly = mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=8388608") == 0;
            if (!readOnly) {
                ADD_FAILURE() << "no read-only remount: " << std::strerror(errno);
                continue;
            }
        }
        for (const auto& command : commands) {
            SCOPED_TRACE(command.arguments[0]);
            const ProgramRun ran = runAsAPerson(command.arguments);
            EXPECT_EQ(ran.status, command.status) << ran.err;
            if (command.status == 0) {
                EXPECT_EQ(ran.out, before.out) << "every pack, from the store as it is";
            }
            EXPECT_EQ(lines(ran.err), 1) << ran.err;
            EXPECT_EQ(ran.err.rfind("tessel_content: ", 0), 0u) << ran.err;
            EXPECT_NE(ran.err.find(refusal.said), std::string::npos) << ran.err;
            EXPECT_EQ(ran.err.find(".setup-lock"), std::string::npos) << ran.err;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root))
            EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();

        if (!filler.empty()) fs::remove(filler);
        if (readOnly) {
            ASSERT_EQ(mount(nullptr, root.c_str(), nullptr, MS_REMOUNT, "size=8388608"), 0);
        }
        const ProgramRun after = run({"list"});
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(after.out, before.out) << "every pack is found again";
    }
}

// A new root that takes nothing (a read-only disk, as a service account's home may be): no store
// can be made, and list still lists the three packs the editor ships, read from its bundle, exit 0,
// saying in one line why nothing is saved; nothing is written there.
TEST_F(TesselContentExampleTest, ANewRootThatCannotBeWrittenListsTheShippedPacks)
{
    fs::create_directories(root);
    if (mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    const bool readOnly = mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const std::string why = std::strerror(errno);
    ProgramRun list;
    if (readOnly) {
        // As a person runs it: the log in its file (which cannot be written), not on stderr.
        tessel_testing::ProgramSpawn listing{TESSEL_CONTENT_PATH, {"--root", root, "list"}, {{"TESSEL_LOG", ""}}};
        listing.stdoutFile = sandbox.path("list.out");
        listing.stderrFile = sandbox.path("list.err");
        list = finish(tessel_testing::spawnProgram(listing), sandbox.path("list"));
    }
    umount2(root.c_str(), MNT_DETACH);
    if (!readOnly) GTEST_SKIP() << "no read-only remount here: " << why;
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, kShipped) << list.err;
    EXPECT_NE(list.err.find("Nothing is saved: the folder for the content store cannot be made under " + root),
              std::string::npos)
        << list.err;
    EXPECT_EQ(std::count(list.err.begin(), list.err.end(), '\n'), 1) << list.err;
    EXPECT_TRUE(fs::is_empty(root));
}

// Under a file size limit (a shell's ulimit) a download that passes it fails with its reason, exit
// 1, rather than the signal ending the program without a word; the packs stay as they were.
TEST_F(TesselContentExampleTest, ADownloadPastAFileSizeLimitFailsSayingWhy)
{
    serve("content-tree");
    ASSERT_EQ(run({"update"}).status, 0);
    const std::string before = run({"list"}).out;
    server.setRoute("/content/archives/st1.zip",
                    TesselFixtureServer::Response::text(std::string(3 << 20, 'x'), 200, "application/zip"));
    // 2048 blocks of 512 bytes: 1 MiB, above what the store and the log write in one run.
    tessel_testing::ProgramSpawn limited{"/bin/sh",
                                         {"-c", "ulimit -f 2048 && exec \"$0\" \"$@\"", TESSEL_CONTENT_PATH, "--root",
                                          root, "--server", server.baseURL(), "--now", kNow, "download", "st1"}};
    const std::string logs = sandbox.path("limited");
    limited.stdoutFile = logs + ".out";
    limited.stderrFile = logs + ".err";
    const ProgramRun download = finish(tessel_testing::spawnProgram(limited), logs);
    EXPECT_EQ(download.status, 1) << "ended by a signal: " << download.err;
    EXPECT_NE(download.err.find("the download of st1 failed"), std::string::npos) << download.err;
    EXPECT_EQ(run({"list"}).out, before);
}

// Damage that reading the schema does not meet (a page of an index overwritten): the next program
// moves the store aside, and the packs whose archives are on disk come back with the next update,
// installed, without being downloaded again.
TEST_F(TesselContentExampleTest, AStoreDamagedInsideIsMovedAsideAndItsDownloadedPacksComeBack)
{
    serve("content-tree");
    ASSERT_EQ(run({"update"}).status, 0);
    ASSERT_EQ(run({"download", "st1"}).status, 0);
    const std::string installed = kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 installed\n";
    ASSERT_EQ(run({"list"}).out, installed);
    const int downloads = server.requestCount("/content/archives/st1.zip");

    const fs::path store = installedArchive("TesselContentPackData.sqlite");
    ASSERT_FALSE(store.empty());
    int page = 0, pageSize = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE type = 'index' AND tbl_name = 'E_Pack' LIMIT 1",
                           -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            page = sqlite3_column_int(statement, 0);
            pageSize = sqlite3_column_int(statement, 1);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    ASSERT_GT(page, 1);
    {
        std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(page - 1) * pageSize);
        file << std::string(pageSize, '\x5a');
    }

    const ProgramRun list = run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, kShipped) << "the new store starts from the packs the editor ships";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(store.parent_path()))
        if (entry.path().filename().string().starts_with("TesselContentPackData.damaged-"))
            kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept.size(), 1u) << "the damaged store is kept aside";

    const ProgramRun update = run({"update"}, {"--now", "1800000060"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, installed) << "within the spacing, still asked: the store lost what it knew";
    EXPECT_EQ(server.requestCount("/content/archives/st1.zip"), downloads) << "st1's archive was on disk";
}

// A download killed midway leaves its partial file in tmp/. The next program on the root removes the
// temporaries of processes no longer running (those earlier versions named as they did too), and
// those an older version named without a process once they are older than any download lasts;
// nothing else.
TEST_F(TesselContentExampleTest, TheNextProgramRemovesTheTemporariesAKilledProcessLeftAndNothingElse)
{
    serve("content-tree");
    ASSERT_EQ(run({"update"}).status, 0);
    auto slow =
        TesselFixtureServer::Response::text(readFile(tree + "/content/archives/st1.zip"), 200, "application/zip");
    slow.trickleSeconds = 0.2;
    slow.substitutesBase = false;
    server.setRoute("/content/archives/st1.zip", slow);
    const std::string logs = sandbox.path("killed");
    const pid_t killed = spawn({"--root", root, "--server", server.baseURL(), "--now", kNow, "download", "st1"}, logs);
    ASSERT_GT(killed, 0);
    const fs::path tmp = fs::path(root) / "tmp";
    const std::string marker = ".tessel.partial-" + std::to_string(killed) + "-";
    fs::path partial;
    for (int tries = 0; tries < 6000 && partial.empty(); ++tries) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(tmp, ignored))
            if (entry.path().filename().string().starts_with(marker) && fs::file_size(entry.path(), ignored) > 0)
                partial = entry.path();
        if (partial.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(partial.empty()) << "the download never wrote its temporary";
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_TRUE(fs::exists(partial));

    const std::string live = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
        bool old;
    } files[] = {
        {"message-" + std::to_string(killed) + "-a1B2c3.zip", true, false},
        {"resources.zip.download-" + std::to_string(killed) + ".Xa1B2c3", true, false},
        {"thumbnails.zip.download-" + live + ".Xa1B2c3", false, false},
        {"message-" + live + "-a1B2c3.zip", false, false},
        {"resources.zip.download.Xa1B2c3", false, false},
        {"thumbnails.zip.download.Xd4E5f6", true, true},
        {"message-d4E5f6.zip", true, true},
        {"holiday.zip", false, true},
        {"resources.zip.download-" + std::to_string(killed) + ".note", false, false},
    };
    for (const auto& file : files) {
        std::ofstream(tmp / file.name) << "bytes";
        if (file.old) fs::last_write_time(tmp / file.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    // Beside pack archives, the hidden copies an earlier version made across file systems, named
    // without a process: taken once an hour old, there only.
    const fs::path pack = fs::path(installedArchive("thumbnails.zip")).parent_path();
    ASSERT_FALSE(pack.empty());
    const fs::path content = pack.parent_path().parent_path();
    const struct {
        fs::path file;
        bool removed;
        bool old;
    } copies[] = {
        {pack / ".thumbnails.zip.a1B2c3", true, true},
        {pack / ".thumbnails.zip.d4E5f6", false, false},
        {content / ".st1.zip.a1B2c3", true, true},
        {tmp / ".st1.zip.a1B2c3", false, true},
    };
    for (const auto& copy : copies) {
        std::ofstream(copy.file) << "bytes";
        if (copy.old) fs::last_write_time(copy.file, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    EXPECT_EQ(run({"list"}).status, 0);
    EXPECT_FALSE(fs::exists(partial)) << "the killed download's temporary";
    for (const auto& file : files) EXPECT_EQ(fs::exists(tmp / file.name), !file.removed) << file.name;
    for (const auto& copy : copies) EXPECT_EQ(fs::exists(copy.file), !copy.removed) << copy.file;
}

// Names no version of ours makes, in every folder a start sweeps (tmp/, the store's folder,
// the preferences'): absurd process numbers, odd suffixes. Every start lists as usual; what a gone
// writer of ours left goes, whatever its number, and the rest stays.
TEST_F(TesselContentExampleTest, StrayNamesInTheSweptFoldersNeitherStopAStartNorAreTaken)
{
    serve("content-tree");
    ASSERT_EQ(run({"update"}).status, 0);
    const fs::path tmp = fs::path(root) / "tmp";
    const fs::path store = fs::path(installedArchive("TesselContentPackData.sqlite")).parent_path();
    const fs::path preferences = fs::path(root) / "Library" / "Preferences";
    ASSERT_FALSE(store.empty());
    const std::string huge = "99999999999999999999";
    const struct {
        fs::path folder;
        std::string name;
        bool removed;
    } files[] = {
        {tmp, "x.zip.download-" + huge + ".abcdefg", true},
        {tmp, "message-" + huge + huge + "-a1B2c3.zip", true},
        {tmp, "TesselContentPackCompiledDatabase." + huge + ".sqlite", true},
        {tmp, "TesselContentPackCompiledDatabase.1.sqlite-journal", false},
        {tmp, "x.zip.download-0" + huge + ".abcdefg", false},
        {tmp, "x.zip.download--5.abcdefg", false},
        {tmp, "x.zip.download-" + huge, false},
        {tmp, ".tessel.partial-" + huge + "-3", true},
        {store, ".tessel.partial-" + huge + "-0", true},
        {store, ".tessel.partial-" + huge + "-" + huge, true},
        {store, ".tessel.partial-" + huge, false},
        {store, ".tessel.partial-12x-1", false},
        {store, "banner.png.partial-" + huge + "-1", true},
        {preferences, "com.tessel.example.plist.tmp." + huge + ".0", true},
        {preferences, "com.tessel.example.plist.tmp." + huge + ".x", false},
        {preferences, ".tessel.partial-1-1", false},
    };
    for (const auto& file : files) std::ofstream(file.folder / file.name) << "bytes";
    for (int start = 0; start < 2; ++start) {
        const ProgramRun list = run({"list"});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 not downloaded\n") << list.err;
        EXPECT_EQ(list.err, "");
    }
    for (const auto& file : files) EXPECT_EQ(fs::exists(file.folder / file.name), !file.removed) << file.name;
}

std::string withIdentifier(std::string document, const std::string& identifier)
{
    return document.replace(document.find("\"st1\""), 5, "\"" + identifier + "\"");
}

// A service's megabytes quoted back: the reason says what was wrong in a few hundred characters.
TEST_F(TesselContentExampleTest, AnUpdateRefusingHugeTextsQuotesOnlyTheirStart)
{
    serve("content-tree");
    const std::string huge(15 << 20, 'u');
    using Response = TesselFixtureServer::Response;
    const struct {
        const char* name;
        const char* path;
        std::string body;
        const char* reason;
    } cases[] = {
        {"a manifest address of 15 MB", "/ios/cds/api/tessel-example/version.json",
         R"({"manifestVersion": "9", "manifestURL": ")" + huge + R"("})", "manifest address is no URL: uuu"},
        {"a pack document naming another pack in 15 MB", "/content/packs/st1.json",
         withIdentifier(readFile(tree + "/content/packs/st1.json"), huge), "is not the manifest's \"st1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(c.path, Response::text(c.body));
        const ProgramRun update = run({"update"}, {"--now", std::to_string(1800000000 + 3600 * ++runs)});
        EXPECT_EQ(update.status, 1);
        EXPECT_NE(update.err.find(c.reason), std::string::npos) << update.err.substr(0, 2000);
        EXPECT_NE(update.err.find("... (15728"), std::string::npos) << update.err.substr(0, 2000);
        EXPECT_LT(update.err.size() + update.out.size(), 8192u);
        server.removeRoute(c.path);
    }
}

TEST_F(TesselContentExampleTest, MalformedCommandLinesExitTwoAndNoServiceExitsOne)
{
    serve("content-tree");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"frobnicate"},
                                               {"download"},
                                               {"list", "extra"},
                                               {"--now", "soon", "list"},
                                               {"--server", "ftp://127.0.0.1", "list"},
                                               {"--root"}}) {
        const std::string logs = sandbox.path("usage" + std::to_string(++runs));
        ProgramRun usage = finish(spawn(arguments, logs), logs);
        EXPECT_EQ(usage.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(usage.err.find("usage:"), std::string::npos);
    }
    const std::string logs = sandbox.path("noservice");
    ProgramRun noService = finish(spawn({"--root", root, "update"}, logs), logs);
    EXPECT_EQ(noService.status, 1);
    EXPECT_EQ(server.requests().size(), 0u);
    const std::string messageLogs = sandbox.path("nomessageservice");
    ProgramRun noMessageService = finish(spawn({"--root", root, "messages"}, messageLogs), messageLogs);
    EXPECT_EQ(noMessageService.status, 1);
    EXPECT_NE(noMessageService.err.find("message update failed"), std::string::npos) << noMessageService.err;
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(TesselContentExampleTest, HostileNamesWriteNothingOutsideTheRoot)
{
    serve("hostile-tree");
    ProgramRun update = run({"update"});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(update.out, kShipped + "st1 1.0 not downloaded\n");
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_FALSE(entry.path().filename().string().starts_with("evil")) << entry.path();
    for (const auto& entry : fs::directory_iterator(fs::path(root).parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("evil")) << entry.path();
}

TEST_F(TesselContentExampleTest, ARunKilledMidUpdateLeavesAStoreTheNextRunCompletes)
{
    serve("content-tree");
    auto held = TesselFixtureServer::Response::text(readFile(tree + "/content/packs/st1.json"));
    held.stalls = true;
    server.setRoute("/content/packs/st1.json", held);
    const std::string logs = sandbox.path("killed");
    const pid_t child = spawn({"--root", root, "--server", server.baseURL(), "update"}, logs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.requestCount("/content/packs/st1.json") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Give the other packs time to be saved, then end the run the hard way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    EXPECT_EQ(finish(child, logs).status, -1);
    server.releaseStalls();
    server.removeRoute("/content/packs/st1.json");

    // The store opens, and every pack in it has its items.
    std::string store;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "TesselContentPackData.sqlite") store = entry.path().string();
    ASSERT_FALSE(store.empty());
    ProgramRun list = run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*) FROM E_Pack p WHERE NOT EXISTS "
                                 "(SELECT 1 FROM E_PackItem i WHERE i.R_pack = p.Z_PK)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << "a pack without its items";
    sqlite3_finalize(statement);
    sqlite3_close(db);

    // The version was not committed: the next run installs everything.
    ProgramRun next = run({"update"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 not downloaded\n");
}

TEST_F(TesselContentExampleTest, FourUpdatesAtOnceOnANewRootLeaveEachPackOnce)
{
    serve("content-tree");
    std::vector<std::pair<pid_t, std::string>> children;
    for (int i = 0; i < 4; ++i) {
        const std::string logs = sandbox.path("parallel" + std::to_string(i));
        children.emplace_back(spawn({"--root", root, "--server", server.baseURL(), "--now", kNow, "update"}, logs),
                              logs);
    }
    const std::string installed = kShipped + "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 not downloaded\n";
    for (const auto& [pid, logs] : children) {
        ProgramRun update = finish(pid, logs);
        EXPECT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(update.out, installed) << update.err;
    }
    EXPECT_EQ(server.requestCount("/content/packs/st1.json"), 1) << "the later updates found the packs stored";
    // Whichever waited on the update lock read the spacing again once it held it.
    EXPECT_EQ(server.requestCount("/ios/cds/api/tessel-example/version.json"), 1)
        << "one update; the others were held back";

    ProgramRun list = run({"list"});
    EXPECT_EQ(list.out, installed);
    std::string store;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "TesselContentPackData.sqlite") store = entry.path().string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM E_Pack", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 6) << "three shipped packs and three fetched, each once";
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(TesselContentExampleTest, MessagesPrintsTheMessageToDisplayOnceEverySeventyTwoHours)
{
    serve("content-tree");
    // m1 and m2 are eligible (m2 begins later), m3 names a pack.
    ProgramRun first = run({"messages"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "m2\n");
    EXPECT_FALSE(installedArchive("m2_banner@2x.jpg").empty()) << "the banner the editor's card loads";
    EXPECT_EQ(server.requestCount("/messages/archives/m1_retina.zip"), 1);

    // Within 72 hours nothing is shown, and the update asks for the version document only.
    const std::size_t requests = server.requests().size();
    ProgramRun soon = run({"messages"}, {"--now", "1800259199"});
    EXPECT_EQ(soon.status, 0) << soon.err;
    EXPECT_EQ(soon.out, "");
    EXPECT_NE(soon.err.find("tessel_content: no message is shown: one was shown at "), std::string::npos) << soon.err;
    EXPECT_NE(soon.err.find(" UTC (one every 72 hours)\n"), std::string::npos) << soon.err;
    EXPECT_EQ(server.requests().size(), requests + 1);
    // With --card the chosen message's card is written too: a phone window at scale 2.
    const std::string card = sandbox.path("card.png");
    ProgramRun later = run({"messages", "--card", card}, {"--now", "1800259200"});
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(later.out, "m2\n");
    const std::string png = readFile(card);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto bigEndian = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 640u);
    EXPECT_EQ(bigEndian(20), 960u);
    ProgramRun misspelt = run({"messages", "--kard", card});
    EXPECT_EQ(misspelt.status, 2);
    EXPECT_EQ(misspelt.err.rfind("tessel_content: messages takes --card FILE, not \"--kard ", 0), 0u) << misspelt.err;
}

// The card's FILE is an OUT as every program's: its format follows its name, a name that says none
// or names what cannot take a file (a folder, a link to nothing) is refused with exit 2 before
// anything is asked; and a card that cannot be written (exit 1) does not use up its message, which
// the next run shows.
TEST_F(TesselContentExampleTest, TheCardFollowsTheRulesOfEveryOut)
{
    serve("content-tree");
    const fs::path cards = sandbox.path("cards");
    fs::create_directories(cards / "folder.png");
    fs::create_symlink("absent.png", cards / "dangling.png");
    const struct {
        const char* name;
        int status;
        const char* said;       // on stderr
        const char* signature;  // the file's first bytes when written ("": none written)
    } cases[] = {
        {"card.png", 0, "", "\x89PNG"},
        {"card.JPG", 0, "", "\xff\xd8\xff"},
        {"card.jpeg", 0, "", "\xff\xd8\xff"},
        {"card.webp", 2, ": the name must end in .png, .jpg or .jpeg (the format written follows it)", ""},
        {"card", 2, ": the name must end in .png, .jpg or .jpeg (the format written follows it)", ""},
        {"dangling.png", 2, "is a link to", ""},
        {"folder.png", 2, ": is a directory", ""},
        {"missing/card.png", 1, "cannot write", ""},
    };
    int roots = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = sandbox.path("runs/card-root" + std::to_string(++roots));
        const std::size_t requests = server.requests().size();
        const fs::path card = cards / c.name;
        const ProgramRun ran = run({"messages", "--card", card.string()});
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        if (c.status == 2) {
            EXPECT_EQ(ran.out, "");
            EXPECT_EQ(server.requests().size(), requests) << "nothing asked of the service";
        }
        if (*c.signature) {
            EXPECT_EQ(readFile(card).rfind(c.signature, 0), 0u);
            fs::remove(card);
        } else if (c.status != 2) {
            EXPECT_FALSE(fs::exists(card));
        }
        if (c.status == 1) {
            // Not shown, so not used up: the next run shows it and writes its card.
            const ProgramRun again = run({"messages", "--card", (cards / "again.png").string()});
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(again.out, "m2\n");
            EXPECT_EQ(readFile(cards / "again.png").rfind("\x89PNG", 0), 0u);
        }
    }
    EXPECT_TRUE(fs::is_symlink(cards / "dangling.png"));
    EXPECT_TRUE(fs::is_directory(cards / "folder.png"));
}

// The service sends a paragraph of twenty thousand characters: the card is written at once (it used
// to take minutes), its paragraph cut to what the card shows and drawn: white glyphs over the card
// above its buttons (a dark banner, so nothing else there is light).
TEST_F(TesselContentExampleTest, MessagesDrawsTheCardOfAVeryLongParagraph)
{
    serve("content-tree");
    std::string words;
    while (words.size() < 20000) words += "Frames, stickers and new effects for every photo. ";
    const std::string document = std::string(R"({"identifier": "m2", "beginDate": 1650000000, "endDate": 4102444800,
        "layoutStyle": "overlay", "isSplitButton": false, "action": "{\"action\":\"open\"}",
        "bannerImageIdentifier": "m2_banner", "title": {"text": "Tessel turns ten"},
        "dismissButtonText": {"text": "Celebrate"}, "paragraph": {"text": ")") +
                                 words + "\"}}";
    std::vector<std::uint8_t> dark(600 * 400 * 4, 0);
    for (std::size_t i = 3; i < dark.size(); i += 4) dark[i] = 255;
    std::vector<std::uint8_t> banner;
    ASSERT_TRUE(ImageIOEncodePNG(dark.data(), 600, 400, &banner));
    for (const char* archive : {"/messages/archives/m2_retina.zip", "/messages/archives/m2_nonRetina.zip"}) {
        ZipBuilder zip;
        zip.addDeflated("status.json", R"({"status": "OK"})")
            .addDeflated("message.json", document)
            .addStored("banner.jpg", std::string(banner.begin(), banner.end()));
        std::string error;
        ASSERT_TRUE(zip.writeTo(tree + archive, &error)) << error;
    }

    const std::string card = sandbox.path("card.png");
    ProgramRun run = this->run({"messages", "--card", card});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "m2\n");
    std::vector<std::uint8_t> pixels;
    std::size_t width = 0, height = 0;
    const std::string png = readFile(card);
    std::string error;
    ASSERT_TRUE(ImageIODecode(
        png.data(), png.size(),
        [&](std::size_t w, std::size_t h) {
            width = w;
            height = h;
            pixels.resize(w * h * 4);
            return static_cast<void*>(pixels.data());
        },
        &error))
        << error;
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 960u);
    // The card (banner 200 points, buttons 60) stands centred on the 480-point screen: its buttons
    // begin at 310 points, below the rows counted here.
    std::size_t light = 0;
    for (std::size_t y = 0; y < 600; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[(y * width + x) * 4];
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, 8000u) << "no paragraph drawn on the card";
}

TEST_F(TesselContentExampleTest, MessagesExitsOneWhenAFetchFailsAndFetchesOnlyThatOneNextTime)
{
    serve("content-tree");
    const std::string archive = tree + "/messages/archives/m1_retina.zip";
    const std::string good = readFile(archive);
    fs::resize_file(archive, fs::file_size(archive) / 2);
    ProgramRun failed = run({"messages"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("m1"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");

    std::ofstream(archive, std::ios::binary | std::ios::trunc) << good;
    ProgramRun next = run({"messages"}, {"--now", "1800000060"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(server.requestCount("/messages/archives/m2_retina.zip"), 1) << "a stored message was fetched again";
    EXPECT_EQ(server.requestCount("/messages/archives/m1_retina.zip"), 2);
}

TEST_F(TesselContentExampleTest, HostileMessagesWriteNothingOutsideTheRoot)
{
    serve("hostile-tree");
    ProgramRun messages = run({"messages"});
    EXPECT_EQ(messages.status, 0) << messages.err;
    // The served tree holds escape.json; the runs directory around the root must hold no such name.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
        EXPECT_FALSE(entry.path().filename().string().starts_with("message-")) << entry.path();
    }
}

}  // namespace

}  // namespace tessel
