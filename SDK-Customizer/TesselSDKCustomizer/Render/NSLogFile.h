#pragma once
// A log file a program appends lines to, kept bounded: a line that would take the file past its
// limit first moves it aside as "<path>.1" (replacing the one there) and starts the file afresh.
// Several processes may append to one path: each line is one append, and a process whose file
// another one moved aside opens the new file instead of moving it aside again. Not thread-safe;
// the log sink serialises its calls. A copy of the tree's Platform/Foundation/NSLogFile.h (the
// customizer links nothing of the tree), held to its answers by testing/LogFileCases.h.

#include <cstdint>
#include <string>

namespace customizer {

class NSLogFile {
public:
    static constexpr std::uint64_t kDefaultSizeLimit = 1 << 20;

    explicit NSLogFile(std::uint64_t sizeLimit = kDefaultSizeLimit) : sizeLimit_(sizeLimit) {}
    ~NSLogFile();
    NSLogFile(const NSLogFile&) = delete;
    NSLogFile& operator=(const NSLogFile&) = delete;

    // Appends `text` (a finished line, newline included) to the file at `path`, making its folder
    // when missing; a path other than the last one closes the last one. False when the text could
    // not be written whole, or the file not opened on a full or read-only disk (errno says which).
    bool append(const std::string& path, const std::string& text);

private:
    bool open(const std::string& path);
    void close();
    bool isStillNamed(const std::string& path) const;  // the open file is the one at `path`

    std::uint64_t sizeLimit_;
    std::string path_;
    int descriptor_ = -1;
};

}  // namespace customizer
