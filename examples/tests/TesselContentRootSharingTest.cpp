// Programs started together on one content root, as a person runs them: editors with --server
// (done, or cancelled at once while the update runs), tessel_content list, update and messages, two
// to eight at once, round after round, from a service of three packs and from one listing 300.
// No program may die of a signal (every one exits 0); after each round the pack store must pass
// SQLite's integrity check, nothing may have been moved aside as damaged, and list must print every
// pack the update installed.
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

enum class Kind { EditorWaitingForTheUpdate, HeadlessEditor, CancelledEditor, List, Update, Messages };

struct Mix {
    const char* name;
    std::vector<Kind> programs;
    bool manyPacks = false;  // from the service listing 300 packs
};

constexpr int kManyPacks = 300;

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
        {"editors cancelled and done beside update and list, 300 packs",
         {CancelledEditor, HeadlessEditor, Update, List, CancelledEditor},
         true},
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
        std::ofstream(cancelScript) << "tap Cancel\n";
        fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/content-tree", tree, fs::copy_options::recursive);
        server.serveDirectory(tree.string());
        writeManyPacks();
        manyPacksServer.serveDirectory(manyPacksTree.string());
        // A service that sends thumbnails slowly keeps the editors writing while others come and go.
        for (const char* pack : {"fr1", "fx1", "st1"}) {
            const std::string path = std::string("/content/archives/") + pack + "_thumbnail.zip";
            auto slow = TesselFixtureServer::Response::text(readFile(tree.string() + path), 200, "application/zip");
            slow.delaySeconds = 0.3;
            slow.substitutesBase = false;
            server.setRoute(path, slow);
        }
    }

    // The content tree's service with 297 more effect packs (copies of fx1 under names of their
    // own, sharing its archives): 300 packs listed.
    void writeManyPacks()
    {
        fs::copy(tree, manyPacksTree, fs::copy_options::recursive);
        const std::string fx1 = readFile(tree / "content/packs/fx1.json");
        std::string packs;
        for (int i = 0; i < kManyPacks; ++i) {
            std::string identifier = i < 3 ? std::string(i == 0 ? "fx1" : i == 1 ? "fr1" : "st1")
                                           : "many" + std::to_string(i);
            if (i >= 3) {
                std::string pack = fx1;
                // The pack's and its items' names; the archives' addresses stay fx1's.
                for (const char* field : {"\"identifier\": \"fx1", "\"codeName\": \"fx1"})
                    for (std::size_t at = pack.find(field); at != std::string::npos; at = pack.find(field, at + 1))
                        pack.replace(at + std::string(field).size() - 3, 3, identifier);
                std::ofstream(manyPacksTree / ("content/packs/" + identifier + ".json")) << pack;
                manyPackNames.push_back(identifier);
            }
            packs += std::string(i ? ",\n" : "") + "    {\"identifier\": \"" + identifier +
                     "\", \"packVersion\": \"1.0\", \"manifestURL\": \"@BASE@/content/packs/" + identifier + ".json\"}";
        }
        std::ofstream(manyPacksTree / "content/manifest.json")
            << "{\n  \"sdkVersion\": \"3.3\",\n  \"manifestVersion\": \"1.1\",\n  \"deletedPacks\": [],\n"
            << "  \"packs\": [\n" << packs << "\n  ]\n}\n";
    }

    pid_t start(Kind kind, const fs::path& root, int round, const fs::path& logs, const TesselFixtureServer& service)
    {
        const std::string now = std::to_string(std::stoll(kNow) + round * 2000);
        std::vector<std::string> arguments;
        std::string program = TESSEL_CONTENT_PATH;
        switch (kind) {
        case Kind::EditorWaitingForTheUpdate:
        case Kind::HeadlessEditor:
        case Kind::CancelledEditor:
            program = TESSEL_EDITOR_PATH;
            if (kind == Kind::EditorWaitingForTheUpdate) arguments = {"--script", script.string()};
            if (kind == Kind::HeadlessEditor) arguments = {"--headless"};
            if (kind == Kind::CancelledEditor) arguments = {"--headless", "--script", cancelScript.string()};
            arguments.insert(arguments.end(), {"--content-root", root.string(), "--server", service.baseURL(),
                                               "--output", (logs.string() + ".png"), photo.string()});
            break;
        case Kind::List: arguments = {"--root", root.string(), "--server", service.baseURL(), "list"}; break;
        case Kind::Update:
            arguments = {"--root", root.string(), "--server", service.baseURL(), "--now", now, "update"};
            break;
        case Kind::Messages:
            arguments = {"--root", root.string(), "--server", service.baseURL(), "--now", now, "messages"};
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
            started.emplace_back(start(mix.programs[i], root, round, logs, mix.manyPacks ? manyPacksServer : server),
                                 logs);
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
            const bool editor = mix.programs[i] == Kind::EditorWaitingForTheUpdate ||
                                mix.programs[i] == Kind::HeadlessEditor || mix.programs[i] == Kind::CancelledEditor;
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
        else if (!mix.manyPacks && readFile(listed) != kInstalled)
            problems += "list after the round printed\n" + readFile(listed);
        else if (mix.manyPacks)
            for (const std::string& name : manyPackNames)
                if (readFile(listed).find("\n" + name + " 1.0 ") == std::string::npos) {
                    problems += name + " is not listed after the round:\n" + readFile(listed);
                    break;
                }
        return problems;
    }

    TestSandbox sandbox;
    fs::path photo = sandbox.path("photo.png");
    fs::path script = sandbox.path("script.txt");
    fs::path cancelScript = sandbox.path("cancel.txt");
    fs::path tree = sandbox.path("tree");
    fs::path manyPacksTree = sandbox.path("many-packs-tree");
    std::vector<std::string> manyPackNames;
    TesselFixtureServer server;
    TesselFixtureServer manyPacksServer;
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
