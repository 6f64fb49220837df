// Every writer of a person's or a root's files, killed (SIGKILL) at the instant its file is whole
// and about to take its name (the test-only stop library, testing/stop-before-placing, stops it
// there): the folder holds the earlier file and only temporaries of the known names, and the next
// start takes them away, leaving the earlier file, or a whole new one, never half of one.
#include "testing/ProgramSpawn.h"
#include "testing/SmallFileSystem.h"
#include "testing/StopBeforePlacing.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

#include "GLES/EGLDisplayConnection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

// The --now value each tessel_content run gets unless a writer passes its own, so every run reads
// the same clock.
constexpr const char* kNow = "1800000000";
// What list prints after a first start that placed the compiled store: one header line, then one
// line per installed pack.
const std::string kShipped =
    "PACK VERSION IMAGES\nclassic_effects 1.0 installed\nclassic_frames 1.0 installed\ndoodle_stickers 1.0 installed\n";

// Reads the whole file as bytes; a file that cannot be opened reads as the empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's bytes, or a folder's every name and bytes below it; nullopt when nothing is there.
std::optional<std::string> contentsOf(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link still counts as present, and only
    // a missing path gives nullopt.
    if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
    // is_directory follows links, so a link to a folder is compared by the tree it reaches.
    if (!fs::is_directory(path)) return readFile(path);
    // The map sorts entries by relative name, so two equal trees give equal strings whatever order
    // the iterator walks them in.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        files[fs::relative(entry.path(), path).string()] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    std::string all;
    // Each entry is written as name, size and bytes, so file boundaries cannot blur: a file "x"
    // holding "abc" gives "x\n3\nabc". Folders appear as "<folder>", so an empty folder still
    // counts.
    for (const auto& [name, bytes] : files) all += name + "\n" + std::to_string(bytes.size()) + "\n" + bytes;
    return all;
}

// Top-level names only; a missing folder gives an empty set and a read error ends the walk without
// throwing.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.insert(entry->path().filename().string());
    return names;
}

struct Command {
    std::string program;
    std::vector<std::string> arguments;
};

struct Outcome {
    int status = -1;  // -1 when a signal ended it
    std::string out, err;
};

// Declared ahead because each Writer function takes the fixture by reference.
class WritersKilledPrograms;

// One writer: the state before it (made by a run of its own), the run that is killed, the folder
// its temporaries lie in and their names (PID: the killed process's id), the file it writes, and
// what the next start is and must show.
struct Writer {
    const char* name;
    const char* stopAt;  // the end of the name it writes (TESSEL_TEST_STOP_AT); "": a photo's
    // Makes the earlier state; it may fail through ASSERT, which the test catches with
    // ASSERT_NO_FATAL_FAILURE.
    std::function<void(WritersKilledPrograms&)> before;
    std::function<Command(WritersKilledPrograms&)> killed;
    std::function<fs::path(WritersKilledPrograms&)> folder;
    // A regex matched against whole names in folder, with each "PID" replaced by the killed
    // child's id (see withPid).
    const char* temporaries;
    const char* othersMade;  // what else the killed run may make in the folder ("": nothing)
    // Compared byte for byte before the kill and after it.
    std::function<fs::path(WritersKilledPrograms&)> target;
    // Must exit 0 and leave none of the killed run's temporaries in folder.
    std::function<Command(WritersKilledPrograms&)> nextStart;
    std::function<void(WritersKilledPrograms&, const Outcome&)> nextStartShows;
};

class WritersKilledPrograms : public ::testing::Test {
public:
    // The root value always sits at arguments[1], right after --root; onTheRoot relies on that to
    // point a run at another root.
    Command content(std::vector<std::string> arguments, const std::string& now = kNow) const
    {
        std::vector<std::string> all = {"--root", root(), "--server", server.baseURL(), "--now", now};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return {TESSEL_CONTENT_PATH, all};
    }
    std::string root() const { return sandbox.path("root"); }
    // Where a run of tessel_content on a root of its own put the file named `name`, relative to the
    // root: the same on every root.
    fs::path onTheRoot(const std::string& name)
    {
        const std::string reference = sandbox.path("reference");
        // The reference root is made once and then reused, since the test loop clears only root,
        // photos and application.
        if (!fs::exists(reference))
            for (const std::vector<std::string>& arguments :
                 {std::vector<std::string>{"update"}, {"download", "st1"}, {"messages"}}) {
                Command made = content(arguments);
                // Index 1 is the value after --root, so this run writes into the reference root
                // instead.
                made.arguments[1] = reference;
                EXPECT_EQ(run(made).status, 0) << readFile(sandbox.path("run.err"));
            }
        // The first entry with that name, in iteration order, is mapped onto root():
        // reference/a/st1 becomes root()/a/st1.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(reference))
            if (entry.path().filename() == name) return fs::path(root()) / fs::relative(entry.path(), reference);
        ADD_FAILURE() << "no " << name << " under a root";
        return {};
    }

    Outcome run(const Command& command, std::vector<std::pair<std::string, std::string>> environment = {})
    {
        const pid_t child = start(command, std::move(environment));
        Outcome result;
        int status = 0;
        // The status stays -1 unless the child exited normally, so a signal or a failed start
        // shows as -1.
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.out = readFile(sandbox.path("run.out"));
        result.err = readFile(sandbox.path("run.err"));
        return result;
    }
    pid_t start(const Command& command, std::vector<std::pair<std::string, std::string>> environment)
    {
        // The customizer keeps its log in the data folder: the sandbox's.
        environment.emplace_back("XDG_DATA_HOME", sandbox.path("data"));
        tessel_testing::ProgramSpawn spawn(command.program, command.arguments, environment);
        spawn.stdoutFile = sandbox.path("run.out");
        spawn.stderrFile = sandbox.path("run.err");
        // Returns the child's id; the test treats anything not above 0 as a failed start.
        return tessel_testing::spawnProgram(spawn);
    }

    // A file system of its own mounted on `folder` until the test ends (a tmpfs: the tests run as root).
    void mountDisk(const fs::path& folder)
    {
        // 64 << 20 is 67108864 bytes (64 MiB). An ASSERT here returns only from mountDisk, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        disks.push_back(std::make_unique<SmallFileSystem>(folder, 64 << 20));
        ASSERT_TRUE(disks.back()->mounted()) << "no file system can be mounted on " << folder << ": "
                                             << disks.back()->reason();
    }

    TestSandbox sandbox;
    TesselFixtureServer server;
    std::string photos = sandbox.path("photos"), application = sandbox.path("application");
    std::vector<std::unique_ptr<SmallFileSystem>> disks;  // unmounted before the sandbox goes
};

bool haveGL()
{
    // The edited-photo writer is added only when an EGL display can be opened.
    return EGLDisplayConnection::open(nullptr) != nullptr;
}

// "PID" is replaced per run: for child 4321 this matches ".tessel.partial-4321-" followed by
// digits.
const char* const kPartial = R"(\.tessel\.partial-PID-[0-9]+)";

// Order matters: the link writer copies its killed run, temporaries and next start from
// all.back(), the export writer just before it.
std::vector<Writer> writers()
{
    using W = WritersKilledPrograms;
    // The same command serves as both the killed run and the next start.
    auto editor = [](W& t) {
        return Command{TESSEL_EDITOR_PATH,
                       {"--headless", "--content-root", t.sandbox.path("editor-root"), t.photos + "/input.png"}};
    };
    auto list = [](W& t) { return t.content({"list"}); };
    std::vector<Writer> all = {
        {"the content service's archive", "st1/resources.zip",
         [](W& t) {
             // The archive must already be there, so that the killed download has an earlier file
             // to keep.
             ASSERT_EQ(t.run(t.content({"update"})).status, 0);
             ASSERT_EQ(t.run(t.content({"download", "st1"})).status, 0);
         },
         [](W& t) { return t.content({"download", "st1"}); }, [](W& t) { return fs::path(t.root()) / "tmp"; },
         kPartial, "",
         [](W& t) { return t.onTheRoot("st1") / "resources.zip"; },
         list,
         [](W&, const Outcome& next) {
             // list must still report st1 installed, from the earlier archive or a whole new one.
             EXPECT_NE(next.out.find("st1 1.0 installed\n"), std::string::npos) << next.out << next.err;
         }},
        {"a message's banner", "m2_banner@2x.jpg", [](W&) {}, [](W& t) { return t.content({"messages"}); },
         [](W& t) { return t.onTheRoot("m2_banner@2x.jpg").parent_path(); }, kPartial,
         // The store (made at this first start) and the banners placed before m2's.
         R"(TesselContentPackData\.sqlite(-shm|-wal|\.setup-lock)?|m[13]_banner@2x\.jpg)",
         [](W& t) { return t.onTheRoot("m2_banner@2x.jpg"); }, list, [](W&, const Outcome&) {}},
        {"tessel_content's card", "card.png",
         [](W& t) {
             fs::create_directories(t.photos);
             // The earlier card is made at kNow; the killed run and the next start pass later
             // --now values.
             ASSERT_EQ(t.run(t.content({"messages", "--card", t.photos + "/card.png"})).status, 0);
         },
         [](W& t) { return t.content({"messages", "--card", t.photos + "/card.png"}, "1800259200"); },
         [](W& t) { return fs::path(t.photos); }, kPartial, "", [](W& t) { return fs::path(t.photos) / "card.png"; },
         [](W& t) { return t.content({"messages", "--card", t.photos + "/card.png"}, "1800518400"); },
         [](W& t, const Outcome&) { EXPECT_EQ(readFile(fs::path(t.photos) / "card.png").substr(1, 3), "PNG"); }},
        {"the preferences", "com.tessel.TesselHost.plist",
         [](W& t) { ASSERT_EQ(t.run(t.content({"list"})).status, 0); }, [](W& t) { return t.content({"update"}); },
         [](W& t) { return t.onTheRoot("com.tessel.TesselHost.plist").parent_path(); }, kPartial, "",
         [](W& t) { return t.onTheRoot("com.tessel.TesselHost.plist"); }, list,
         [](W& t, const Outcome&) {
             // The preferences must be a binary plist, so the file starts with "bplist00" at
             // offset 0.
             EXPECT_EQ(readFile(t.onTheRoot("com.tessel.TesselHost.plist")).rfind("bplist00", 0), 0u);
         }},
        {"the compiled store's copy at a first start", "TesselContentPackData.sqlite", [](W&) {}, list,
         [](W& t) { return t.onTheRoot("TesselContentPackData.sqlite").parent_path(); }, kPartial,
         R"(TesselContentPackData\.sqlite\.setup-lock)",
         [](W& t) { return t.onTheRoot("TesselContentPackData.sqlite"); },
         list, [](W&, const Outcome& next) { EXPECT_EQ(next.out, kShipped) << next.err; }},
        {"the customizer's export", "TesselSDKResources.bundle",
         [](W& t) {
             const fs::path bundle = fs::path(t.application) / "TesselSDKResources.bundle";
             fs::create_directories(bundle);
             std::ofstream(bundle / "TesselSDKPlugins.plist")
                 << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                    "\t<key>plugins</key>\n\t<dict/>\n</dict>\n</plist>\n";
             // A first export makes the bundle that the killed export must replace.
             ASSERT_EQ(t.run({TESSEL_CUSTOMIZER_EXPORT, {"--no-compress", "--out", t.application}}).status, 0);
             // Written after the export, so the earlier bundle holds this line and the next export
             // must replace it (checked below).
             std::ofstream(bundle / "Colors.plist") << "an earlier theme";
         },
         [](W& t) { return Command{TESSEL_CUSTOMIZER_EXPORT, {"--no-compress", "--out", t.application}}; },
         [](W& t) { return fs::path(t.application); }, R"(\.TesselSDKCustomizerExport-PID-[A-Za-z0-9]{6})", "",
         [](W& t) { return fs::path(t.application) / "TesselSDKResources.bundle"; },
         [](W& t) { return Command{TESSEL_CUSTOMIZER_EXPORT, {"--no-compress", "--out", t.application}}; },
         [](W& t, const Outcome& next) {
             EXPECT_EQ(next.out, "Uncompressed\n") << next.err;
             EXPECT_NE(readFile(fs::path(t.application) / "TesselSDKResources.bundle/Colors.plist"),
                       "an earlier theme");
         }},
    };
    // Through a link the bundle it names is replaced, staged beside it, and swept there.
    all.push_back({"the customizer's export through a link to the bundle", "TesselSDKResources.bundle",
                   [exportInto = all.back().before](W& t) {
                       const std::string kept = t.application;
                       // The earlier bundle is exported into kept; the loop at the start of each
                       // writer does not clear kept, so it is removed here first.
                       t.application = t.sandbox.path("kept");
                       fs::remove_all(t.application);
                       exportInto(t);
                       // application is restored before the link is made, so the killed run and
                       // the next start export through it.
                       t.application = kept;
                       fs::create_directories(t.application);
                       // The relative target resolves only while kept sits beside application
                       // under the sandbox.
                       fs::create_directory_symlink("../kept/TesselSDKResources.bundle",
                                                    fs::path(t.application) / "TesselSDKResources.bundle");
                   },
                   all.back().killed, [](W& t) { return fs::path(t.sandbox.path("kept")); }, all.back().temporaries, "",
                   [](W& t) { return fs::path(t.sandbox.path("kept")) / "TesselSDKResources.bundle"; },
                   all.back().nextStart,
                   [](W& t, const Outcome& next) {
                       EXPECT_EQ(next.out, "Uncompressed\n") << next.err;
                       // The next export must keep the link and replace the bundle it names.
                       EXPECT_TRUE(fs::is_symlink(fs::path(t.application) / "TesselSDKResources.bundle"));
                       EXPECT_NE(readFile(t.sandbox.path("kept/TesselSDKResources.bundle/Colors.plist")),
                                 "an earlier theme");
                   }});
    if (haveGL())
        all.push_back({"the edited photo beside the photo", "",
                       [](W& t) {
                           fs::create_directories(t.photos);
                           // The input photo, copied in, is edited and written beside itself as
                           // input-edited.png.
                           fs::copy_file(std::string(PNGSUITE_DIR) + "/basn6a08.png", t.photos + "/input.png");
                       },
                       editor, [](W& t) { return fs::path(t.photos); }, kPartial, "",
                       [](W& t) { return fs::path(t.photos) / "input-edited.png"; }, editor,
                       [](W& t, const Outcome&) {
                           // Bytes 1 to 3 of a PNG signature spell "PNG".
                           EXPECT_EQ(readFile(fs::path(t.photos) / "input-edited.png").substr(1, 3), "PNG");
                       }});
    // The root on a disk of its own and its tmp/ on another: the archive is copied to a partial file
    // beside its place, and the download's own temporary is gone by then.
    all.push_back({"the content service's archive from a temporary folder on another disk", "st1/resources.zip",
                   [](W& t) {
                       // root is mounted first, then tmp inside it; mounting root afterwards would
                       // hide tmp.
                       ASSERT_NO_FATAL_FAILURE(t.mountDisk(t.root()));
                       ASSERT_NO_FATAL_FAILURE(t.mountDisk(fs::path(t.root()) / "tmp"));
                       ASSERT_EQ(t.run(t.content({"update"})).status, 0);
                       ASSERT_EQ(t.run(t.content({"download", "st1"})).status, 0);
                   },
                   [](W& t) { return t.content({"download", "st1"}); },
                   [](W& t) { return t.onTheRoot("st1"); }, kPartial, "",
                   [](W& t) { return t.onTheRoot("st1") / "resources.zip"; }, list,
                   [](W& t, const Outcome& next) {
                       EXPECT_NE(next.out.find("st1 1.0 installed\n"), std::string::npos) << next.out << next.err;
                       // Nothing may be left in the download's own temporary folder.
                       EXPECT_TRUE(namesIn(fs::path(t.root()) / "tmp").empty());
                   }});
    return all;
}

std::string withPid(const std::string& pattern, pid_t pid)
{
    // Replaces every "PID" in the pattern with the id in decimal.
    return std::regex_replace(pattern, std::regex("PID"), std::to_string(pid));
}

TEST_F(WritersKilledPrograms, AWriterKilledAsItsFileTakesItsNameLeavesTheEarlierFileAndTemporariesTheNextStartTakes)
{
    // A copy of the fixture tree is served, so the runs never touch the fixtures themselves.
    fs::copy(std::string(TESSEL_CONTENT_FIXTURES_DIR) + "/content-tree", sandbox.path("tree"),
             fs::copy_options::recursive);
    server.serveDirectory(sandbox.path("tree"));
    // Writers share this fixture, one after another; the reference root and the served tree carry
    // over from one writer to the next.
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        for (const std::string& folder : {root(), photos, application}) fs::remove_all(folder);
        // A failed setup ends the whole test, not only this writer.
        ASSERT_NO_FATAL_FAILURE(writer.before(*this));
        const fs::path folder = writer.folder(*this), target = writer.target(*this);
        // nullopt when the target did not exist yet; the kill must then leave it absent.
        const std::optional<std::string> earlier = contentsOf(target);
        // Names already present before the killed run are left out of the check below.
        const std::set<std::string> namesBefore = namesIn(folder);

        auto environment = tessel_testing::stopBeforePlacingEnvironment();
        // An empty stopAt adds no TESSEL_TEST_STOP_AT.
        if (*writer.stopAt) environment.emplace_back("TESSEL_TEST_STOP_AT", writer.stopAt);
        const pid_t child = start(writer.killed(*this), environment);
        ASSERT_GT(child, 0);
        int status = 0;
        // WUNTRACED makes waitpid report a stop as well as an end, so the stop before placing is
        // seen here.
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        // A run that ended was never stopped, so there is nothing to kill; the failure is recorded
        // and the next writer runs.
        if (!WIFSTOPPED(status)) {
            ADD_FAILURE() << "it ended before writing its file: " << readFile(sandbox.path("run.err"));
            continue;
        }
        // SIGKILL ends even a stopped process, so the file never takes its name.
        kill(child, SIGKILL);
        // Reaps the killed child, so it leaves no zombie.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        EXPECT_TRUE(contentsOf(target) == earlier) << target << ": neither the earlier file nor absent";
        const std::regex temporary(withPid(writer.temporaries, child));
        // "$^" matches no non-empty name, so a writer with othersMade "" may leave nothing but
        // temporaries.
        const std::regex other(*writer.othersMade ? writer.othersMade : "$^");
        std::set<std::string> temporaries;
        for (const std::string& name : namesIn(folder)) {
            if (namesBefore.contains(name) || name == target.filename()) continue;
            if (std::regex_match(name, temporary))
                temporaries.insert(name);
            else
                EXPECT_TRUE(std::regex_match(name, other)) << "left by the killed writer: " << name;
        }
        // The stop came after the file was whole, so at least one temporary must be there to
        // sweep.
        EXPECT_FALSE(temporaries.empty()) << "no temporary of the killed writer in " << folder;

        const Outcome next = run(writer.nextStart(*this));
        EXPECT_EQ(next.status, 0) << next.err;
        // The next start must have taken away every temporary the killed run left.
        for (const std::string& name : temporaries) EXPECT_FALSE(fs::exists(folder / name)) << name;
        writer.nextStartShows(*this, next);
    }
}

}  // namespace

}  // namespace tessel
