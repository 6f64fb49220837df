// The lock that keeps a second window off a theme store, between real processes: refused while its
// holder lives, naming it; free again however the holder ended (killed, exited, with a child of its
// still running), and a holder that ends while a start waits lets that start have it.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Model/QZStoreLock.h"
#include "support/QZTestFolders.h"

extern char** environ;

namespace customizer::testing {
namespace {

using namespace std::chrono_literals;

// A process that takes the lock and keeps it: for `keepFor` (then it exits) or until killed. With
// `withChild`, it first starts a program that runs on after it (as a compressor outlives a killed
// window). Answers once it holds the lock.
struct Holder {
    pid_t pid = -1;
    pid_t child = -1;
};

Holder startHolder(const std::string& store, std::chrono::milliseconds keepFor, bool withChild)
{
    int ready[2];
    if (::pipe(ready) != 0) return {};
    int children[2];
    if (::pipe(children) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(children[0]);
        pid_t child = -1;
        if (withChild) {
            char sleep[] = "sleep", seconds[] = "30";
            char* argv[] = {sleep, seconds, nullptr};
            if (::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) != 0) ::_exit(3);
        }
        pid_t holder = 0;
        std::string error;
        auto lock = QZStoreLock::acquire(store, 0ms, &holder, &error);
        if (!lock) ::_exit(2);
        (void)!::write(children[1], &child, sizeof child);
        (void)!::write(ready[1], "x", 1);
        ::usleep(useconds_t(keepFor.count() * 1000));
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(children[1]);
    Holder made;
    char answer = 0;
    if (pid > 0 && ::read(children[0], &made.child, sizeof made.child) == sizeof made.child &&
        ::read(ready[0], &answer, 1) == 1)
        made.pid = pid;
    ::close(ready[0]);
    ::close(children[0]);
    return made;
}

void end(pid_t pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

class QZStoreLockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        end(holder_.pid);
        if (holder_.child > 0) ::kill(holder_.child, SIGKILL);
    }
    std::string store() const { return home_ / "TesselSDKCustomization.sqlite"; }

    QZTemporaryFolder home_;
    Holder holder_;
};

TEST_F(QZStoreLockTest, ALiveHolderIsNamedAndAnEndedOneLeavesTheStoreFree)
{
    const struct {
        const char* end;
        bool withChild;
    } rows[] = {{"killed", false}, {"killed, a program it started running on", true}, {"exited", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        holder_ = startHolder(store(), std::string(row.end) == "exited" ? 1s : 60s, row.withChild);
        ASSERT_GT(holder_.pid, 0);
        pid_t holder = 0;
        std::string error;
        EXPECT_FALSE(QZStoreLock::acquire(store(), 0ms, &holder, &error));
        EXPECT_EQ(holder, holder_.pid);
        EXPECT_EQ(error, "");
        EXPECT_NE(QZStoreInUseReason(store(), holder).find("process " + std::to_string(holder_.pid)), std::string::npos);

        if (std::string(row.end) != "exited") ::kill(holder_.pid, SIGKILL);
        ::waitpid(holder_.pid, nullptr, 0);
        holder_.pid = -1;
        auto lock = QZStoreLock::acquire(store(), 0ms, &holder, &error);
        EXPECT_TRUE(lock) << error << " (held by " << holder << ")";
        if (holder_.child > 0) {
            EXPECT_EQ(::kill(holder_.child, 0), 0) << "the program it started is not running";
            ::kill(holder_.child, SIGKILL);
            holder_.child = -1;
        }
    }
}

// A start that finds the lock held waits a while: a holder ending meanwhile (a killed window whose
// last write is still going to disk) is not named, the start has the store.
TEST_F(QZStoreLockTest, AHolderEndingWhileAStartWaitsLetsItHaveTheStore)
{
    holder_ = startHolder(store(), 300ms, false);
    ASSERT_GT(holder_.pid, 0);
    pid_t holder = 0;
    std::string error;
    auto lock = QZStoreLock::acquire(store(), 30s, &holder, &error);
    EXPECT_TRUE(lock) << error << " (held by " << holder << ")";
    EXPECT_EQ(holder, 0);
}

TEST_F(QZStoreLockTest, AFolderWhereNoLockCanBeMadeSaysWhy)
{
    pid_t holder = 1;
    std::string error;
    EXPECT_FALSE(QZStoreLock::acquire(home_ / "no-such-folder/TesselSDKCustomization.sqlite", 0ms, &holder, &error));
    EXPECT_EQ(holder, 0);
    EXPECT_NE(error.find("no-such-folder/TesselSDKCustomization.sqlite.lock: No such file or directory"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace customizer::testing
