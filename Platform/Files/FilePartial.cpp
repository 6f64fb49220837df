#include "Files/FilePartial.h"

#include "Files/FileFailure.h"
#include "Files/FileLeftovers.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

constexpr const char* kPartialPrefix = ".tessel.partial-";
// As the kernel's own limit on links followed in one path.
constexpr int kMostLinksFollowed = 40;

std::string pathIn(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void setReason(std::string* reason, int error)
{
    if (reason) *reason = std::strerror(error);
}

// Synced so that a rename into the folder outlives a crash; a file system that cannot sync a
// folder has nothing to sync.
void syncFolder(const std::string& folder)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Gives the open file `fd` the owner and mode of the regular file `file`, when there is one.
bool takeModeAndOwner(int fd, const std::string& file, std::string* reason)
{
    struct stat existing {};
    if (stat(file.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return true;
    // The owner first, since a change of owner clears the set-id bits; only root may give a file away.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) fchown(fd, uid_t(-1), existing.st_gid);
    if (fchmod(fd, existing.st_mode & 07777) != 0) {
        setReason(reason, errno);
        return false;
    }
    return true;
}

// Writes the bytes of the file `source` into `to`.
bool copyFileInto(const std::string& source, FilePartial& to, std::string* reason)
{
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        setReason(reason, errno);
        return false;
    }
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = read(from, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || !to.write(buffer, std::size_t(got))) break;
    }
    const int failure = errno;
    close(from);
    if (got != 0) setReason(reason, failure);
    return got == 0;
}

}  // namespace

std::string FileFollowLinks(const std::string& path, std::string* reason)
{
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                setReason(reason, errno);
                return "";
            }
            if (followed == 0) return current;
            if (reason) *reason = "is a link to " + current + ", which does not exist";
            return "";
        }
        if (!S_ISLNK(status.st_mode)) return current;
        if (followed == kMostLinksFollowed) {
            setReason(reason, ELOOP);
            return "";
        }
        char named[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), named, sizeof named);
        if (length < 0 || std::size_t(length) == sizeof named) {
            setReason(reason, length < 0 ? errno : ENAMETOOLONG);
            return "";
        }
        const std::string next(named, std::size_t(length));
        const std::string folder = FileFolderOf(current);
        current = next[0] == '/' || folder.empty() ? next : folder + "/" + next;
    }
}

std::unique_ptr<FilePartial> FilePartial::create(const std::string& folder, const std::string& target,
                                                 std::string* reason)
{
    static std::atomic<unsigned> sequence{0};
    // What writers killed in this folder left goes before a new one is begun, so that an
    // interrupted host's next write there takes its partial away.
    FileSweepLeftovers(folder);
    for (int attempt = 0;; ++attempt) {
        const std::string path =
            pathIn(folder, kPartialPrefix + std::to_string(getpid()) + "-" + std::to_string(sequence++));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::unique_ptr<FilePartial>(new FilePartial(path, fd, target));
        if (errno != EEXIST || attempt == 100) {
            setReason(reason, errno);
            return nullptr;
        }
    }
}

std::unique_ptr<FilePartial> FilePartial::toReplace(const std::string& target, std::string* reason)
{
    const std::string file = FileFollowLinks(target, reason);
    if (file.empty()) return nullptr;
    std::unique_ptr<FilePartial> partial = create(FileFolderOf(file), file, reason);
    // Before any byte is written: a private photo's pixels are never readable by others.
    if (partial && !takeModeAndOwner(partial->fd_, file, reason)) return nullptr;
    return partial;
}

std::unique_ptr<FilePartial> FilePartial::inFolder(const std::string& folder, std::string* reason)
{
    return create(folder, "", reason);
}

FilePartial::~FilePartial()
{
    if (fd_ >= 0) close(fd_);
    if (!placed_) unlink(path_.c_str());
}

bool FilePartial::write(const void* bytes, std::size_t length)
{
    const auto* next = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t wrote = ::write(fd_, next, length);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += wrote;
        length -= std::size_t(wrote);
    }
    return true;
}

bool FilePartial::finish(std::string* reason)
{
    // On the disk before it takes the name: after a crash the name holds the whole file or none.
    const bool synced = fsync(fd_) == 0 || errno == EINVAL;
    const int syncError = errno;
    const bool closed = close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!synced || !closed) {
        setReason(reason, synced ? closeError : syncError);
        return false;
    }
    return true;
}

bool FilePartial::replace(std::string* reason)
{
    if (!finish(reason)) return false;
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        setReason(reason, errno);
        return false;
    }
    placed_ = true;
    syncFolder(FileFolderOf(target_));
    return true;
}

bool FilePartial::replace(const std::string& target, std::string* reason)
{
    const std::string file = FileFollowLinks(target, reason);
    if (file.empty()) return false;
    if (fd_ >= 0 && (!takeModeAndOwner(fd_, file, reason) || !finish(reason))) return false;
    target_ = file;
    const std::string folder = FileFolderOf(file);
    struct stat mine {}, there {};
    const bool elsewhere = stat(path_.c_str(), &mine) == 0 && stat(folder.empty() ? "." : folder.c_str(), &there) == 0 &&
                           mine.st_dev != there.st_dev;
    if (!elsewhere) {
        if (rename(path_.c_str(), file.c_str()) == 0) {
            placed_ = true;
            syncFolder(folder);
            return true;
        }
        // Two mounts of one file system are two places as well.
        if (errno != EXDEV) {
            setReason(reason, errno);
            return false;
        }
    }
    // Another file system: the bytes go to a partial file beside the target, which takes its name.
    std::unique_ptr<FilePartial> beside = toReplace(file, reason);
    if (!beside || !copyFileInto(path_, *beside, reason)) return false;
    // Only the copy is left to put in place: a kill from here on leaves one partial file, not two.
    unlink(path_.c_str());
    placed_ = true;
    return beside->replace(reason);
}

bool FilePartial::placeAsNew(const std::string& name, bool* taken, std::string* reason)
{
    *taken = false;
    if (fd_ >= 0 && !finish(reason)) return false;
    // A link fails where the name is held, so nothing another program made meanwhile is replaced.
    int result = link(path_.c_str(), name.c_str());
    if (result != 0 && (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)) {
        // File systems without hard links (FAT) mostly take a rename that refuses to replace.
        result = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (result == 0) placed_ = true;
    }
    if (result != 0) {
        *taken = errno == EEXIST;
        setReason(reason, errno);
        return false;
    }
    if (!placed_) unlink(path_.c_str());
    placed_ = true;
    syncFolder(FileFolderOf(name));
    return true;
}

bool FileWriteWhole(const std::string& target, const void* bytes, std::size_t length, std::string* reason)
{
    std::unique_ptr<FilePartial> partial = FilePartial::toReplace(target, reason);
    if (!partial) return false;
    if (!partial->write(bytes, length)) {
        setReason(reason, errno);
        return false;
    }
    return partial->replace(reason);
}

bool FileCopyWhole(const std::string& source, const std::string& target, std::string* reason)
{
    std::unique_ptr<FilePartial> partial = FilePartial::toReplace(target, reason);
    return partial && copyFileInto(source, *partial, reason) && partial->replace(reason);
}

bool FileNamesSameFile(const std::string& a, const std::string& b)
{
    // stat follows symbolic links; a hard link is the same inode under another name.
    struct stat first {}, second {};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string FileFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileProbeFolder(const std::string& folder)
{
    const int refusal = FileFolderRefusal(folder);
    return refusal ? std::strerror(refusal) : "";
}

}  // namespace tessel
