#pragma once
// The package tests' fixture: this build installed into a fresh prefix, $HOME/tessel of the test's
// folder (the prefix docs/EMBEDDING.md installs into), and hosts built outside the tree against it.

#include "support/ProgramTest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessel {

namespace example_test {

class TesselPackage : public ProgramTest {
protected:
    void SetUp() override;

    // The command run by /bin/sh, its status; its output in output().
    int shell(const std::string& command, const Environment& environment = {});
    // The environment of a host run: a data root of its own.
    Environment sandbox() const;
    // examples/tests/hosts, copied out of the tree and built against the prefix (configured with
    // the extra arguments given); its build folder.
    std::filesystem::path buildHosts(const std::vector<std::string>& configureArguments = {},
                                     const std::string& folder = "hosts-build");
    // A mid-grey photo in the test's folder, 300 x 200 unless told; its path.
    std::filesystem::path greyPhoto(size_t width = 300, size_t height = 200);
    // The fenced block of docs/EMBEDDING.md of that language (cpp, sh, cmake) that comes first
    // after the heading `section`, as the page writes it; empty when there is none.
    static std::string pageBlock(const std::string& section, const std::string& language);

    std::filesystem::path prefix_;
};

// Runs `program` with each list of arguments `runs` times, eight at a time, each run on a sandbox
// root of its own (in the environment given); answers the first failure (a status other than 0, or
// a run longer than `secondsEach`) and how many failed, empty when none did.
std::string runManyTimes(const std::filesystem::path& program,
                         const std::vector<std::vector<std::string>>& argumentLists, int runs,
                         const std::filesystem::path& roots, double secondsEach = 1e9,
                         const Environment& environment = {});

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace example_test

}  // namespace tessel
