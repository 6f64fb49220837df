// A program run with HOME unset by a user the password database does not know (a service with a
// bare uid): the editor and the customizer's window, which keep their data in the person's home,
// say in one line where they need a folder and stop; the programs that need no home work; none writes anything in /tmp,
// which every user of the machine shares. The child runs in a mount namespace of its own whose
// /tmp is a folder the test watches (root only; skipped where that cannot be made).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace tessel {

namespace fs = std::filesystem;

namespace {

// A uid no account has.
constexpr uid_t kUnknownUser = 54321;
// The child's answer when the namespace cannot be made: the test is skipped.
constexpr int kNoNamespace = 125;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesUnder(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

struct Outcome {
    int status = -1;  // -1 when a signal ended it
    std::string out, err;
};

class ProgramsWithoutAHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "only root may run a program as another user";
        if (getpwuid(kUnknownUser)) GTEST_SKIP() << "uid " << kUnknownUser << " has an account here";
        // Not in /tmp: the child's /tmp is the watched folder, which hides all that lies under /tmp.
        // Beside the test, unless the build tree itself is there (a checkout under /tmp).
        fs::path base = fs::current_path();
        const std::string canonical = fs::weakly_canonical(base).string();
        if (canonical == "/tmp" || canonical.rfind("/tmp/", 0) == 0) base = "/var/tmp";
        std::string pattern = (base / "programs-without-a-home.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        // The programs and what each reads beside it (the editor's bundle, the customizer's resource
        // folder), copied out of the build tree, which may be under /tmp too.
        fs::create_directory(programs());
        for (const std::string program :
             {TESSEL_EDITOR_PATH, QOP_APPLY_PATH, TESSEL_CONTENT_PATH, TESSEL_CUSTOMIZER_EXPORT, TESSEL_CUSTOMIZER_PROGRAM}) {
            fs::copy_file(program, copied(program));
            for (const char* beside : {"TesselSDKResources.bundle", "Resources"}) {
                const fs::path from = fs::path(program).parent_path() / beside, to = programs() / beside;
                if (fs::exists(from) && !fs::exists(to)) fs::copy(from, to, fs::copy_options::recursive);
            }
        }
        for (const fs::path& folder : {watchedTmp(), work()}) {
            fs::create_directory(folder);
            ASSERT_EQ(chown(folder.c_str(), kUnknownUser, kUnknownUser), 0);
        }
        // As /tmp is: anyone may make files there.
        ASSERT_EQ(chmod(watchedTmp().c_str(), 01777), 0);
        fs::copy_file(std::string(PNGSUITE_DIR) + "/basn6a08.png", work() / "photo.png");
        // An application carrying the editor's bundle, for the customizer to export into.
        fs::create_directories(work() / "application/TesselSDKResources.bundle");
        std::ofstream(work() / "application/TesselSDKResources.bundle/TesselSDKPlugins.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>plugins</key>\n"
               "\t<dict/>\n</dict>\n</plist>\n";
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work()))
            ASSERT_EQ(lchown(entry.path().c_str(), kUnknownUser, kUnknownUser), 0);
    }
    void TearDown() override
    {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    fs::path watchedTmp() const { return dir_ / "tmp"; }
    fs::path programs() const { return dir_ / "programs"; }
    // The copy of a built program that the child runs.
    std::string copied(const std::string& program) const
    {
        return (programs() / fs::path(program).filename()).string();
    }
    fs::path work() const { return dir_ / "work"; }

    // Runs the program as the unknown user with no HOME (nor XDG folders, nor any TESSEL_ setting),
    // in `work()`, with the watched folder as its /tmp.
    Outcome runHomeless(const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> kept;
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            // As a service runs it: no home, and the log where it would go (not stderr, as tests ask).
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
                text.rfind("TESSEL_", 0) != 0)
                kept.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& variable : kept) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string tmp = watchedTmp().string(), folder = work().string(), out = (dir_ / "out").string(),
                          err = (dir_ / "err").string();

        // Only system calls in the child, all prepared above.
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(tmp.c_str(), "/tmp", nullptr, MS_BIND, nullptr) != 0)
                _exit(kNoNamespace);
            const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFile < 0 || errFile < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0 ||
                setgroups(0, nullptr) != 0 || setgid(kUnknownUser) != 0 || setuid(kUnknownUser) != 0 ||
                chdir(folder.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        Outcome outcome;
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = readFile(dir_ / "out");
        outcome.err = readFile(dir_ / "err");
        return outcome;
    }

    fs::path dir_;
};

TEST_F(ProgramsWithoutAHome, TheEditorSaysWhereItNeedsAFolderTheOthersWorkAndNothingIsWrittenInTmp)
{
    const std::string shipped = "PACK VERSION IMAGES\nclassic_effects 1.0 installed\nclassic_frames 1.0 installed\n"
                                "doodle_stickers 1.0 installed\n";
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        int status;
        const char* said;  // the one line on stderr, in part; nullptr: nothing said
        std::string printed;
    } cases[] = {
        {"the editor",
         TESSEL_EDITOR_PATH,
         {"--headless", "photo.png"},
         1,
         "tessel_editor: no folder for the editor's data: HOME is not set and the password database gives no home for "
         "this user; name one with --content-root DIR",
         ""},
        {"qop_apply", QOP_APPLY_PATH, {"photo.png", "out.png", "gamma", "0.8"}, 0, nullptr, ""},
        // Its root is its working folder's, never the home's.
        {"tessel_content", TESSEL_CONTENT_PATH, {"list"}, 0, nullptr, shipped},
        // Its log has no folder to go to, which it says once; the export is made all the same.
        {"tessel-customizer-export",
         TESSEL_CUSTOMIZER_EXPORT,
         {"--no-compress", "--out", "application"},
         0,
         "tessel-customizer-export: the log has no folder: HOME is not set and the password database gives no home "
         "for this user; nothing is logged",
         "Uncompressed\n"},
        // Its theme store lives in the home: said before it looks for a display.
        {"the customizer's window",
         TESSEL_CUSTOMIZER_PROGRAM,
         {},
         1,
         "tessel-customizer: no folder for the customizer's data: HOME is not set and the password database gives "
         "no home for this user; name one with XDG_DATA_HOME",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runHomeless(copied(c.program), c.arguments);
        if (outcome.status == kNoNamespace) GTEST_SKIP() << "no mount namespace of its own here";
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out, c.printed) << outcome.err;
        if (c.said) {
            EXPECT_EQ(outcome.err.rfind(c.said, 0), 0u) << outcome.err;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, "");
        }
        EXPECT_EQ(namesUnder(watchedTmp()), std::set<std::string>{}) << "written in /tmp";
    }
    EXPECT_TRUE(fs::exists(work() / "out.png"));
    EXPECT_TRUE(fs::exists(work() / "tessel-content"));
}

}  // namespace

}  // namespace tessel
