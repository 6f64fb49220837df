#pragma once
// What a careless or hostile person names in place of a file, made in a test's own folder: each
// program that reads a named file must refuse every one of them at once, with its reason.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel {

namespace example_test {

struct HostileFile {
    std::string path;
    const char* reason;  // what the refusal must say
};

// A directory, a character device that never ends (/dev/zero) and a FIFO with no writer, made
// under `dir`.
std::vector<HostileFile> hostileFiles(const std::filesystem::path& dir);

// What a person may name as OUTPUT that is no file to replace, made under `dir`: a FIFO, a
// character device with /dev/full's numbers, a socket, a folder and a symbolic link to the FIFO.
// A program must refuse each with its reason and leave it as it was.
std::vector<HostileFile> hostileOutputs(const std::filesystem::path& dir);

// The names in `dir` a write left behind beside its target (NAME.partial-...).
std::vector<std::string> partialFilesIn(const std::filesystem::path& dir);

// A well-formed PNG whose header claims width x height pixels and holds no pixel data: a few dozen
// bytes that ask for gigabytes.
void writePNGHeaderOnly(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height);

}  // namespace example_test

}  // namespace tessel
