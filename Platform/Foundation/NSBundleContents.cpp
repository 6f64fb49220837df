/*
 * Reads a folder tree into NSBundleContents through descriptors: read opens the folder, readFolder
 * walks it recursively, resolving each name against its folder's descriptor with fstatat and
 * openat, and readFileAt copies the bytes of each kept file. The remaining byte budget is passed
 * by reference, so it is shared across the whole recursion. Any failed step makes the walk not
 * whole; read then discards it and tries again, up to kReadAttempts times.
 */
#include "Foundation/NSBundleContents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessel {

namespace {

constexpr int kReadAttempts = 8;

bool readFileAt(int folder, const char* name, std::size_t size, std::vector<std::uint8_t>* bytes)
{
    const int descriptor = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return false;
    bytes->resize(size);
    std::size_t done = 0;
    bool read = true;
    // Loops until exactly size bytes are read; EINTR retries, while an error or a zero read (the
    // file shrank after fstatat) fails, so no truncated copy is kept.
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes->data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            read = false;
            break;
        }
        done += std::size_t(got);
    }
    ::close(descriptor);
    return read;
}

// Every entry below the folder (a descriptor this call closes), with `prefix` before their names.
bool readFolder(int folder, const std::string& prefix, std::size_t largestFile, std::size_t& budget,
                NSBundleContents& contents)
{
    // On success fdopendir takes over the descriptor and closedir releases it; on failure it is
    // closed here.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool whole = true;
    while (whole) {
        // errno is cleared so a null readdir can be told apart: end of listing leaves it zero, an
        // error sets it.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            whole = errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
            // A link to nothing is no file of the bundle; anything else gone means the folder is
            // being changed under the read.
            whole = errno == ENOENT && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
            continue;
        }
        const std::string relative = prefix + name;
        contents.entries.insert(relative);
        if (S_ISDIR(status.st_mode)) {
            contents.folders.insert(relative);
            const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // A subfolder that cannot be opened or fully read fails the whole walk; its descriptor
            // goes to the recursive call, which closes it.
            whole = below >= 0 && readFolder(below, relative + "/", largestFile, budget, contents);
        } else if (S_ISREG(status.st_mode) && std::size_t(status.st_size) <= largestFile &&
                   std::size_t(status.st_size) <= budget) {
            auto bytes = std::make_shared<std::vector<std::uint8_t>>();
            whole = readFileAt(folder, name.c_str(), std::size_t(status.st_size), bytes.get());
            if (whole) {
                budget -= bytes->size();
                contents.files.emplace(relative, std::move(bytes));
            }
        }
    }
    ::closedir(listing);
    return whole;
}

}  // namespace

std::optional<NSBundleContents> NSBundleContents::read(const std::string& path, std::size_t largestFile,
                                                       std::size_t budget)
{
    // Each attempt starts from empty contents and a fresh copy of the budget.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A path that does not open as a directory ends the read at once, with no further
        // attempts.
        if (folder < 0) return std::nullopt;
        struct stat opened {};
        if (::fstat(folder, &opened) != 0) {
            ::close(folder);
            return std::nullopt;
        }
        NSBundleContents contents;
        std::size_t left = budget;
        const bool whole = readFolder(folder, "", largestFile, left, contents);
        // The folder read is still the one at the path: nobody has begun removing it, so nothing
        // of it was missed.
        struct stat named {};
        // A failed walk or a mismatched device and inode sends the loop round again.
        if (whole && ::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return contents;
    }
    return std::nullopt;
}

}  // namespace tessel
