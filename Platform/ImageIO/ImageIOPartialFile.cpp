/*
 * Writes a file under a temporary name in its target folder, then gives it its final name, and
 * clears temporaries left by processes that have exited. create opens a fresh name built from the
 * process id and a sequence number. write appends to it, and finish syncs and closes it. replace
 * or placeAsNew then moves it into place, and the destructor unlinks the temporary unless it was
 * placed. ImageIOSweepPartialFiles uses leftBy to read the writer's id from three name shapes and
 * removes regular files whose writer is gone.
 */
#include "ImageIO/ImageIOPartialFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

constexpr const char* kPartialPrefix = ".tessel.partial-";
constexpr const char* kProbePrefix = ".tessel.probe-";
// Matches names like "a.png.partial-7-2": an image name, this infix, then the writer's id and a
// sequence number.
constexpr const char* kLegacyInfix = ".partial-";

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void setReason(std::string* reason, int error)
{
    if (reason) *reason = std::strerror(error);
}

// Digits only, no sign or leading zero (0 itself is one): the number, else -1.
long long numberOf(const std::string& text)
{
    // The 18-digit cap keeps the value below 10^18, so the loop cannot overflow a long long.
    // Refusing leading zeros gives each number one spelling.
    if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "PID-N" (or "PID" alone when `sequenced` is false): the PID, else -1.
long long writerOf(const std::string& tail, bool sequenced)
{
    if (!sequenced) return numberOf(tail);
    const std::size_t dash = tail.find('-');
    // Splits at the first dash: "12-3" gives 12, while "12-" or "12-x" gives -1, since the
    // sequence must be a number too.
    if (dash == std::string::npos || numberOf(tail.substr(dash + 1)) < 0) return -1;
    return numberOf(tail.substr(0, dash));
}

bool endsWithImageExtension(const std::string& name)
{
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
        const std::size_t length = std::strlen(extension);
        if (name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0) return true;
    }
    return false;
}

// The process that left a file of one of our shapes, else -1.
long long leftBy(const std::string& name)
{
    const std::size_t partial = std::strlen(kPartialPrefix), probe = std::strlen(kProbePrefix);
    if (name.compare(0, partial, kPartialPrefix) == 0) return writerOf(name.substr(partial), true);
    if (name.compare(0, probe, kProbePrefix) == 0) return writerOf(name.substr(probe), false);
    const std::size_t infix = name.rfind(kLegacyInfix);
    // For "a.PNG.partial-7-2" the last infix leaves "a.PNG", which matches case-insensitively, so
    // the tail "7-2" yields 7.
    if (infix == std::string::npos || !endsWithImageExtension(name.substr(0, infix))) return -1;
    return writerOf(name.substr(infix + std::strlen(kLegacyInfix)), true);
}

bool processIsGone(long long pid)
{
    // Signal 0 only tests for existence. Only ESRCH counts as gone, so EPERM, a live process of
    // another user, keeps its file.
    if (pid <= 0 || pid == getpid() || pid > 0x7fffffff) return false;
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::unique_ptr<ImageIOPartialFile> ImageIOPartialFile::create(const std::string& folder, std::string* reason)
{
    static std::atomic<unsigned> sequence{0};
    // The atomic counter gives threads distinct names. On EEXIST the next number is tried, and the
    // loop gives up after 101 opens.
    for (int attempt = 0;; ++attempt) {
        const std::string path =
            inFolder(folder, kPartialPrefix + std::to_string(getpid()) + "-" + std::to_string(sequence++));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::unique_ptr<ImageIOPartialFile>(new ImageIOPartialFile(path, fd));
        if (errno != EEXIST || attempt == 100) {
            setReason(reason, errno);
            return nullptr;
        }
    }
}

ImageIOPartialFile::~ImageIOPartialFile()
{
    if (fd_ >= 0) close(fd_);
    // Until a name is placed, the temporary is removed, so an abandoned write leaves nothing
    // behind.
    if (!placed_) unlink(path_.c_str());
}

bool ImageIOPartialFile::write(const void* bytes, std::size_t length)
{
    const auto* next = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t wrote = ::write(fd_, next, length);
        if (wrote < 0) {
            // Partial writes and interrupted calls loop until every byte is out.
            if (errno == EINTR) continue;
            return false;
        }
        next += wrote;
        length -= std::size_t(wrote);
    }
    return true;
}

bool ImageIOPartialFile::finish(std::string* reason)
{
    // On the disk before it takes the name: after a crash the name holds the whole file or none.
    const bool synced = fsync(fd_) == 0 || errno == EINVAL;
    // Saved at once, because close may overwrite errno. An EINVAL from fsync, for files that
    // cannot be synced, counts as success.
    const int syncError = errno;
    const bool closed = close(fd_) == 0;
    const int closeError = errno;
    // Cleared even after a failed close, so the destructor never closes it twice.
    fd_ = -1;
    if (!synced || !closed) {
        setReason(reason, synced ? closeError : syncError);
        return false;
    }
    // With the variable set, the process stops itself after the file is complete and before it has
    // a name.
    if (std::getenv(kImageIOStopBeforePlacingVariable)) raise(SIGSTOP);
    return true;
}

bool ImageIOPartialFile::replace(const std::string& target, std::string* reason)
{
    if (!finish(reason)) return false;
    if (rename(path_.c_str(), target.c_str()) != 0) {
        setReason(reason, errno);
        return false;
    }
    placed_ = true;
    return true;
}

bool ImageIOPartialFile::placeAsNew(const std::string& name, bool* taken, std::string* reason)
{
    *taken = false;
    // A closed descriptor means finish already ran, so a retry under another name skips it.
    if (fd_ >= 0 && !finish(reason)) return false;
    // A link fails where the name is held, so nothing another program made meanwhile is replaced.
    int result = link(path_.c_str(), name.c_str());
    if (result != 0 && (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)) {
        // File systems without hard links (FAT) mostly take a rename that refuses to replace.
        result = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        // A rename leaves no temporary behind, so the unlink below is skipped.
        if (result == 0) placed_ = true;
    }
    if (result != 0) {
        *taken = errno == EEXIST;
        setReason(reason, errno);
        return false;
    }
    // After a link both names hold the file; removing the temporary leaves only the new one.
    if (!placed_) unlink(path_.c_str());
    placed_ = true;
    return true;
}

std::string ImageIOFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a.png" gives "", "/a.png" gives "/", and "x/y/a.png" gives "x/y".
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void ImageIOSweepPartialFiles(const std::string& folder)
{
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return;
    const int fd = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        struct stat status {};
        // Not following links means a symbolic link with a matching name is skipped, because only
        // regular files are removed.
        if (!processIsGone(leftBy(name)) || fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        unlinkat(fd, name.c_str(), 0);
    }
    closedir(directory);
}

std::string ImageIOProbeFolder(const std::string& folder)
{
    const std::string probe = inFolder(folder, kProbePrefix + std::to_string(getpid()));
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // EEXIST counts as writable, since a file of that name is already there. The result is empty
    // on success, otherwise the error text.
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
    }
    return "";
}

}  // namespace tessel
