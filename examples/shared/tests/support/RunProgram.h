#pragma once
// Runs a built example program as a person runs it, for the examples' tests.

#include <string>
#include <utility>
#include <vector>

namespace tessel {

namespace example_test {

struct ProgramRun {
    int status = -1;     // the exit status; -1 when a signal ended it or it could not be run
    std::string output;  // stdout and stderr together, as they came; for -1, a last line saying why
};

// Runs `path` with `args` (and the environment variables given, on top of this process's) and
// waits for it; in `workingDirectory` when one is given, else in this process's.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      const std::string& workingDirectory = "");

// The same under a file size limit of `blocks` blocks of `ulimit -f` (512 bytes for /bin/sh,
// whichever shell it is at most 1024): a write past it is refused by the system.
ProgramRun runProgramWithFileSizeLimit(const std::string& path, const std::vector<std::string>& args, int blocks,
                                       const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace example_test

}  // namespace tessel
