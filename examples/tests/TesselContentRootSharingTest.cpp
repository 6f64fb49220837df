// Programs started together on one content root, as a person runs them: editors with --server,
// tessel_content list, update and messages, two to eight at once, round after round. After each
// round the pack store must pass SQLite's integrity check, nothing may have been moved aside as
// damaged, and list must print every pack the update installed.
//
// The suite runs as many rounds as fit in about a minute; TESSEL_STORE_STRESS_ROUNDS asks for an
// exact number instead (scripts/stress-store.sh).

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"
#include "testing/ProgramSpawn.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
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
const std::string kInstalled =
    "PACK VERSION IMAGES\nclassic_effects 1.0 installed\nclassic_frames 1.0 installed\ndoodle_stickers 1.0 installed\n"
    "fr1 1.0 not downloaded\nfx1 1.0 not downloaded\nst1 1.0 not downloaded\n";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string integrityOf(const fs::path& store)
{
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                static_cast<std::string*>(out)->append(values[0] ? values[0] : "").append("\n");
                return 0;
            },
            &result, nullptr);
    else
        result = sqlite3_errmsg(db);
    sqlite3_close(db);
    return result;
}

enum class Kind { EditorWaitingForTheUpdate, HeadlessEditor, List, Update, Messages };

struct Mix {
    const char* name;
    std::vector<Kind> programs;
};

// The mixes that damaged the store, the worst first.
const std::vector<Mix>& mixes()
{
    using enum Kind;
    static const std::vector<Mix> all = {
        {"an editor, list, update and messages", {EditorWaitingForTheUpdate, List, Update, Messages}},
        {"two editors", {EditorWaitingForTheUpdate, EditorWaitingForTheUpdate}},
        {"eight programs",
         {EditorWaitingForTheUpdate, EditorWaitingForTheUpdate, HeadlessEditor, List, List, Update, Update, Messages}},
        {"an editor and two updates", {HeadlessEditor, Update, Update}},
    };
    return all;
}

class TesselContentRootSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::uint8_t> pixels(64 * 48 * 4, 200);
        std::string error;
        ASSERT_TRUE(ImageIOWritePNGFile(photo.string(), pixels.data(), 64, 48, &error)) << error;
        std::ofstream(script) << "wait update\ntap Done\n";
        fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/content-tree", tree, fs::copy_options::recursive);
        server.serveDirectory(tree.string());
        // A service that sends thumbnails slowly keeps the editors writing while others come and go.
        for (const char* pack : {"fr1", "fx1", "st1"}) {
            const std::string path = std::string("/content/archives/") + pack + "_thumbnail.zip";
            auto slow = TesselFixtureServer::Response::text(readFile(tree.string() + path), 200, "application/zip");
            slow.delaySeconds = 0.3;
            slow.substitutesBase = false;
            server.setRoute(path, slow);
        }
    }

    pid_t start(Kind kind, const fs::path& root, int round, const fs::path& logs)
    {
        const std::string now = std::to_string(std::stoll(kNow) + round * 2000);
        std::vector<std::string> arguments;
        std::string program = TESSEL_CONTENT_PATH;
        switch (kind) {
        case Kind::EditorWaitingForTheUpdate:
        case Kind::HeadlessEditor:
            program = TESSEL_EDITOR_PATH;
            arguments = {kind == Kind::HeadlessEditor ? "--headless" : "--script"};
            if (kind != Kind::HeadlessEditor) arguments.push_back(script.string());
            arguments.insert(arguments.end(), {"--content-root", root.string(), "--server", server.baseURL(),
                                               "--output", (logs.string() + ".png"), photo.string()});
            break;
        case Kind::List: arguments = {"--root", root.string(), "--server", server.baseURL(), "list"}; break;
        case Kind::Update:
            arguments = {"--root", root.string(), "--server", server.baseURL(), "--now", now, "update"};
            break;
        case Kind::Messages:
            arguments = {"--root", root.string(), "--server", server.baseURL(), "--now", now, "messages"};
            break;
        }
        tessel_testing::ProgramSpawn spawn{program, arguments};
        spawn.stdoutFile = logs.string() + ".out";
        spawn.stderrFile = spawn.stdoutFile;
        return tessel_testing::spawnProgram(spawn);
    }

    // Runs the mix on `root`; answers what went wrong, empty when nothing did.
    std::string runRound(const Mix& mix, const fs::path& root, int round)
    {
        std::vector<std::pair<pid_t, fs::path>> started;
        for (std::size_t i = 0; i < mix.programs.size(); ++i) {
            // Started together, give or take the moments a person's clicks are apart.
            std::this_thread::sleep_for(std::chrono::milliseconds((i * 197 + round * 31) % 400));
            const fs::path logs = sandbox.path("logs/" + std::to_string(round) + "-" + std::to_string(i));
            fs::create_directories(logs.parent_path());
            started.emplace_back(start(mix.programs[i], root, round, logs), logs);
        }
        std::string problems;
        for (std::size_t i = 0; i < started.size(); ++i) {
            const auto& [pid, logs] = started[i];
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, 0) != pid) {
                problems += "a program did not start\n";
                continue;
            }
            const std::string output = readFile(logs.string() + ".out");
            const bool editor =
                mix.programs[i] == Kind::EditorWaitingForTheUpdate || mix.programs[i] == Kind::HeadlessEditor;
            // The service's message card, fetched meanwhile by another program, may cover Done.
            const bool coveredByTheCard = editor && WIFEXITED(status) && WEXITSTATUS(status) == 3 &&
                                          output.find("is covered") != std::string::npos;
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && !coveredByTheCard)
                problems += "program " + std::to_string(i) + " ended with status " + std::to_string(status) + ":\n" +
                            output + "\n";
        }
        const fs::path support = root / "Library" / "Application Support" / "com.tessel.TesselHost";
        const std::string integrity = integrityOf(support / "TesselContentPackData.sqlite");
        if (integrity != "ok\n") problems += "integrity check: " + integrity;
        for (const auto& entry : fs::directory_iterator(support))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                problems += "moved aside as damaged: " + entry.path().filename().string() + "\n";
        const fs::path listed = sandbox.path("logs/" + std::to_string(round) + "-list");
        tessel_testing::ProgramSpawn list{TESSEL_CONTENT_PATH, {"--root", root.string(), "list"}};
        list.stdoutFile = listed.string();
        int status = 0;
        const pid_t pid = tessel_testing::spawnProgram(list);
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            problems += "list after the round failed\n";
        else if (readFile(listed) != kInstalled)
            problems += "list after the round printed\n" + readFile(listed);
        return problems;
    }

    TestSandbox sandbox;
    fs::path photo = sandbox.path("photo.png");
    fs::path script = sandbox.path("script.txt");
    fs::path tree = sandbox.path("tree");
    TesselFixtureServer server;
};

TEST_F(TesselContentRootSharing, ProgramsStartedTogetherOnOneRootKeepTheStoreWholeAndEveryPackListed)
{
    if (!EGLDisplayConnection::open(nullptr)) GTEST_SKIP() << "the editors need a GL context";
    const char* asked = std::getenv("TESSEL_STORE_STRESS_ROUNDS");
    const int rounds = asked ? std::atoi(asked) : 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int round = 0;
    // Each root takes two rounds: the first on a new root, the second on the store the first left.
    while (rounds ? round < rounds : (round < 4 || std::chrono::steady_clock::now() < deadline)) {
        const Mix& mix = mixes()[(round / 2) % mixes().size()];
        const fs::path root = sandbox.path("roots/" + std::to_string(round / 2));
        const std::string problems = runRound(mix, root, round);
        ASSERT_EQ(problems, "") << "round " << round << " (" << mix.name << (round % 2 ? ", again" : ", new root")
                                << ")";
        ++round;
        if (round % 2 == 0) fs::remove_all(root);
    }
    std::printf("%d rounds, the store whole after each\n", round);
}

}  // namespace

}  // namespace tessel
