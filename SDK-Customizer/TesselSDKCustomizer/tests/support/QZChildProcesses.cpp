/*
 * Runs test work in a forked child and reports how it ended. QZRunInChild forks with a pipe, sets
 * the child's limits, runs the work with the pipe's write end, and collects everything written
 * there before reaping the child. QZRunWithoutAHome drops to an unknown user first, and QZSay is
 * how the work writes to the pipe.
 */
#include "support/QZChildProcesses.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace customizer::testing {

pid_t QZEndedProcessId()
{
    // The child is reaped at once, so the returned id names no child still running; -1 when fork
    // fails.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return child;
}

QZChildEnd QZRunInChild(const std::function<void(int said)>& work, std::optional<long> fileSizeLimit)
{
    int channel[2];
    if (::pipe(channel) != 0) return {};
    QZChildEnd end;
    end.pid = ::fork();
    if (end.pid == 0) {
        ::close(channel[0]);
        // Killed by the limit as a person's program is, whatever the test runner ignores; no core.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (fileSizeLimit) {
            const rlimit limit{rlim_t(*fileSizeLimit), rlim_t(*fileSizeLimit)};
            // Exit 125 tells the test that the size limit could not be set, before any work ran.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        // Never back into the test runner: the child ends here whatever `work` does.
        try {
            work(channel[1]);
        } catch (...) {
            ::_exit(124);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (end.pid < 0) {
        ::close(channel[0]);
        return end;
    }
    char buffer[4096];
    // Reading to end of file before waiting keeps a child that writes more than the pipe holds
    // from blocking forever. End of file comes only after the parent's own write end is closed,
    // which is done above.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) break;
        end.said.append(buffer, size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(end.pid, &status, 0);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    return end;
}

std::optional<QZChildEnd> QZRunWithoutAHome(const std::function<void(int said)>& work)
{
    constexpr uid_t kUnknownUser = 54321;
    if (::geteuid() != 0 || ::getpwuid(kUnknownUser)) return std::nullopt;
    return QZRunInChild([&](int said) {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
        // The order is groups, then group, then user: once the uid is no longer root, the other
        // two calls would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnknownUser) != 0 || ::setuid(kUnknownUser) != 0) ::_exit(126);
        work(said);
    });
}

void QZSay(int said, const std::string& text)
{
    // Writes repeat until every byte is out, since a write may take only part of the text.
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(said, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += size_t(written);
    }
}

}  // namespace customizer::testing
