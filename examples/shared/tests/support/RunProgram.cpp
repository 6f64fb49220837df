/*
 * Starts a program with its stdout and stderr joined on one pipe, reads the pipe until end of
 * file, then reaps the child and turns its wait status into a ProgramRun.
 */
#include "RunProgram.h"

#include "testing/ProgramSpawn.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace tessel {

namespace example_test {

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const std::string& workingDirectory)
{
    ProgramRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    tessel_testing::ProgramSpawn spawn{path, args, environment, workingDirectory};
    // Both streams go to the same write end, so their lines interleave in the order they were
    // written.
    spawn.stdoutDescriptor = spawn.stderrDescriptor = pipeEnds[1];
    spawn.descriptorsToClose = {pipeEnds[0], pipeEnds[1]};
    const pid_t pid = tessel_testing::spawnProgram(spawn);
    if (pid < 0) {
        run.output = path + " could not be started: " + std::strerror(errno) + "\n";
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }
    // The parent's copy of the write end must be closed before reading; otherwise a writer would
    // remain and read would never see end of file.
    close(pipeEnds[1]);
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got > 0) {
            run.output.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    // waitpid is retried after EINTR; on any other error the status stays -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A failure seen once under load must say which program ended how.
    if (WIFSIGNALED(status))
        run.output += path + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")\n";
    return run;
}

ProgramRun runProgramWithFileSizeLimit(const std::string& path, const std::vector<std::string>& args, int blocks,
                                       const std::vector<std::pair<std::string, std::string>>& environment)
{
    // The shell sets the limit on itself and becomes the program, which keeps it.
    std::vector<std::string> shellArgs{"-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"", path};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/sh", shellArgs, environment);
}

}  // namespace example_test

}  // namespace tessel
