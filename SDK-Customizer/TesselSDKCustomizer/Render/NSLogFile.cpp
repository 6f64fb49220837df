#include "Render/NSLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace customizer {
namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeWhole(int descriptor, const std::string& text)
{
    // One write keeps the line whole between processes appending to the same file.
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    return written == static_cast<ssize_t>(text.size());
}

// Whether `folder` takes a byte: a new file is made there (only where nothing holds its name, never
// through a link), written, synced and removed. 0 when it does, else errno's reason.
int folderRefusal(const std::string& folder)
{
    static std::atomic<unsigned> sequence{0};
    const std::string stem = folder + "/.tessel.probe-" + std::to_string(getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        const std::string probe = stem + std::to_string(sequence++);
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            return errno;
        }
        int refusal = 0;
        errno = 0;
        if (::write(fd, "x", 1) != 1 || ::fsync(fd) != 0) refusal = errno ? errno : ENOSPC;
        ::close(fd);
        ::unlink(probe.c_str());
        return refusal;
    }
}

// The disk's refusal of `folder` (full, over a quota or a size limit, read-only), asked cheaply
// first: the folder is probed only when statvfs says the disk is read-only or has no block free
// (root may still write into the blocks kept for it). 0 when it takes a byte or is not there.
int diskRefusal(const std::string& folder)
{
    struct statvfs disk = {};
    if (::statvfs(folder.c_str(), &disk) != 0) return 0;
    if (!(disk.f_flag & ST_RDONLY) && disk.f_bavail > 0) return 0;
    const int refusal = folderRefusal(folder);
    return refusal == ENOSPC || refusal == EDQUOT || refusal == EFBIG || refusal == EROFS ? refusal : 0;
}

}  // namespace

NSLogFile::~NSLogFile()
{
    close();
}

void NSLogFile::close()
{
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    path_.clear();
}

bool NSLogFile::open(const std::string& path)
{
    close();
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, ignored);
    // A disk that takes nothing more is said at the first line, not after the file's last block
    // has taken the few lines it still had room for.
    if (const int refusal = diskRefusal(folder.empty() ? "." : folder.string())) {
        errno = refusal;
        return false;
    }
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    return true;
}

bool NSLogFile::isStillNamed(const std::string& path) const
{
    struct stat ours = {};
    struct stat named = {};
    return ::fstat(descriptor_, &ours) == 0 && ::stat(path.c_str(), &named) == 0 && sameFile(ours, named);
}

bool NSLogFile::append(const std::string& path, const std::string& text)
{
    if (path != path_ && !open(path)) return false;
    // Another process moved the file aside (or it was removed): its successor is ours too.
    if (!isStillNamed(path) && !open(path)) return false;
    struct stat ours = {};
    if (::fstat(descriptor_, &ours) != 0) return false;
    if (ours.st_size > 0 && static_cast<std::uint64_t>(ours.st_size) + text.size() > sizeLimit_) {
        // Held while moving it aside, so that a second process that found the same full file
        // sees it moved and does not move the new one over it.
        ::flock(descriptor_, LOCK_EX);
        if (isStillNamed(path)) ::rename(path.c_str(), (path + ".1").c_str());
        ::flock(descriptor_, LOCK_UN);
        if (!open(path)) return false;
    }
    return writeWhole(descriptor_, text);
}

}  // namespace customizer
