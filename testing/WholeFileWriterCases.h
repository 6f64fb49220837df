#pragma once
// The cases every writer of a whole file answers alike: the tree's (Platform/Files/FilePartial.h)
// and the customizer's copy of it (SDK-Customizer's Model/QZFileOperations.h, a copy because the
// customizer links nothing of the tree). A header, so that both test programs compile this one
// table and hold the two writers to the same answers; each passes its writer and its sweep.
//
// Faults are the kernel's: each write runs in a forked child under a seccomp filter that makes
// fsync answer EINVAL (a file system that cannot sync), refuses to open a folder (so it cannot be
// synced after the rename), or kills the process at its first rename (the instant of placing).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tessel_whole_file {

namespace fs = std::filesystem;

#if defined(__x86_64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

struct Writer {
    const char* name;
    // Writes `bytes` as the whole of `path`; false with the reason.
    std::function<bool(const std::string& path, const std::string& bytes, std::string* reason)> write;
    // What a later start does beside `path`: removes what a killed writer left there.
    std::function<void(const std::string& path)> sweep;
};

enum class Fault { None, SyncAnswersEINVAL, FolderCannotBeOpened, KilledAtRename };

struct Case {
    const char* name;
    // Makes what the folder holds before the write; answers the path written.
    std::function<fs::path(const fs::path& folder)> prepare;
    Fault fault;
    bool saved;          // the write answers success
    const char* reason;  // a part of the reason of a refusal
    // What the folder holds after (the sweep having run after a kill).
    std::function<void(const fs::path& folder, const fs::path& path)> holds;
};

inline std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

inline struct stat statusOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// Installs in this process the filter of `fault`; false when the kernel refuses it.
inline bool applyFault(Fault fault)
{
    if (fault == Fault::None) return true;
    constexpr auto nr = offsetof(seccomp_data, nr), arch = offsetof(seccomp_data, arch);
    // The low word of an argument (little-endian).
    auto argument = [](int i) { return std::uint32_t(offsetof(seccomp_data, args) + i * sizeof(std::uint64_t)); };
    const std::uint32_t allow = SECCOMP_RET_ALLOW;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arch),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, allow),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nr),
    };
    if (fault == Fault::SyncAnswersEINVAL) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL));
    } else if (fault == Fault::FolderCannotBeOpened) {
        // open(path, flags) and openat(folder, path, flags) asking for a folder.
        // openat(folder, path, flags) asking for a folder (and open(path, flags), where the
        // machine has it); the jumps count the instructions they pass over.
#ifdef SYS_open
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 2));  // else to openat's test
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(1)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 3, 4));  // refuse : allow
#endif
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3));  // else allow
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 0, 1));  // refuse : allow
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES));
    } else {
        std::vector<long> renames = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
        renames.push_back(SYS_rename);
#endif
        for (const long call : renames) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        }
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, allow));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

struct Outcome {
    bool saved = false;
    int signal = 0;  // what ended the child, when not its exit
    std::string reason;
};

// Runs the write in a child under the fault; the reason comes back through a pipe.
inline Outcome writeInAChild(const Writer& writer, const fs::path& path, const std::string& bytes, Fault fault)
{
    int pipe[2];
    if (::pipe(pipe) != 0) return {false, 0, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        std::string reason;
        bool saved = false;
        if (!applyFault(fault))
            reason = "the kernel refused the fault's filter";
        else
            saved = writer.write(path.string(), bytes, &reason);
        if (::write(pipe[1], reason.data(), reason.size()) < 0) _exit(3);
        _exit(saved ? 0 : 1);
    }
    close(pipe[1]);
    Outcome outcome;
    char buffer[512];
    for (ssize_t got; (got = read(pipe[0], buffer, sizeof buffer)) > 0;) outcome.reason.append(buffer, std::size_t(got));
    close(pipe[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return {false, 0, "the child was lost"};
    outcome.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

inline std::vector<Case> cases()
{
    auto old = [](const fs::path& path, mode_t mode) {
        std::ofstream(path) << "old";
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    };
    auto holdsNew = [](mode_t mode) {
        return [mode](const fs::path& folder, const fs::path& path) {
            EXPECT_EQ(textOf(path), "new");
            EXPECT_EQ(statusOf(path).st_mode & 07777, mode);
            EXPECT_EQ(namesIn(folder), std::set<std::string>{path.filename()}) << "nothing left beside it";
        };
    };
    return {
        {"a new file takes the umask",
         [](const fs::path& folder) {
             umask(027);
             return folder / "new.png";
         },
         Fault::None, true, "", holdsNew(0640)},
        {"a replaced file keeps its mode",
         [old](const fs::path& folder) {
             old(folder / "private.png", 0604);
             return folder / "private.png";
         },
         Fault::None, true, "", holdsNew(0604)},
        {"a replaced file keeps its owner",
         [old](const fs::path& folder) {
             old(folder / "owned.png", 0640);
             EXPECT_EQ(chown((folder / "owned.png").c_str(), 12345, 23456), 0);
             return folder / "owned.png";
         },
         Fault::None, true, "",
         [holdsNew](const fs::path& folder, const fs::path& path) {
             holdsNew(0640)(folder, path);
             if (geteuid() != 0) return;
             EXPECT_EQ(statusOf(path).st_uid, 12345u);
             EXPECT_EQ(statusOf(path).st_gid, 23456u);
         }},
        {"a link is written through to the file it names",
         [old](const fs::path& folder) {
             fs::create_directory(folder / "kept");
             old(folder / "kept" / "photo.jpg", 0600);
             fs::create_symlink("kept/photo.jpg", folder / "link.jpg");
             return folder / "link.jpg";
         },
         Fault::None, true, "",
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_EQ(textOf(folder / "kept" / "photo.jpg"), "new");
             EXPECT_EQ(statusOf(folder / "kept" / "photo.jpg").st_mode & 07777, 0600u);
             EXPECT_EQ(namesIn(folder / "kept"), std::set<std::string>{"photo.jpg"});
         }},
        {"a link to nothing is refused",
         [](const fs::path& folder) {
             fs::create_symlink("absent.jpg", folder / "dangling.jpg");
             return folder / "dangling.jpg";
         },
         Fault::None, false, "is a link to",
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_EQ(namesIn(folder), std::set<std::string>{"dangling.jpg"});
         }},
        {"a file system that cannot sync (fsync answers EINVAL) takes the file",
         [old](const fs::path& folder) {
             old(folder / "unsynced.png", 0644);
             return folder / "unsynced.png";
         },
         Fault::SyncAnswersEINVAL, true, "", holdsNew(0644)},
        {"a folder that cannot be synced after the rename is no failed save",
         [old](const fs::path& folder) {
             old(folder / "placed.png", 0644);
             return folder / "placed.png";
         },
         Fault::FolderCannotBeOpened, true, "", holdsNew(0644)},
        {"a kill at the instant of placing leaves the old file and what the sweep takes",
         [old](const fs::path& folder) {
             old(folder / "killed.png", 0644);
             return folder / "killed.png";
         },
         Fault::KilledAtRename, false, "",
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_EQ(textOf(path), "old");
             EXPECT_EQ(namesIn(folder), std::set<std::string>{"killed.png"}) << "the sweep took the rest";
         }},
    };
}

// Every case against `writer`, each in a folder of its own under `parent`.
inline void expectTheSharedAnswers(const Writer& writer, const fs::path& parent)
{
    int number = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
        const fs::path folder = parent / ("case-" + std::to_string(++number));
        fs::create_directories(folder);
        const mode_t mask = umask(022);
        const fs::path path = c.prepare(folder);
        const Outcome outcome = writeInAChild(writer, path, "new", c.fault);
        umask(mask);
        if (c.fault == Fault::KilledAtRename) {
            EXPECT_EQ(outcome.signal, SIGSYS) << "not killed at the rename: " << outcome.reason;
            EXPECT_GT(namesIn(folder).size(), 1u) << "the killed writer left its temporary";
            writer.sweep(path.string());
        } else {
            EXPECT_EQ(outcome.signal, 0);
            EXPECT_EQ(outcome.saved, c.saved) << outcome.reason;
            EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        }
        c.holds(folder, path);
    }
}

}  // namespace tessel_whole_file
