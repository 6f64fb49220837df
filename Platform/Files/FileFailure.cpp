#include "Files/FileFailure.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessel {

namespace {

// Followed by the prober's process id and a number: FileLeftovers takes one a killed prober left.
constexpr const char* kProbePrefix = ".tessel.probe-";

}  // namespace

std::string FileFailureInFolder(int error, const std::string& folder)
{
    const std::string named = folder.empty() ? "." : folder;
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "the disk holding " + named + " is full";
    case EFBIG: return "a file in " + named + " would pass this process's file size limit";
    case EROFS: return "the folder " + named + " is on a read-only disk";
    default: return named + ": " + std::strerror(error);
    }
}

int FileFolderRefusal(const std::string& folder)
{
    static std::atomic<unsigned> sequence{0};
    const std::string stem =
        (folder.empty() ? std::string(".") : folder) + "/" + kProbePrefix + std::to_string(getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        const std::string probe = stem + std::to_string(sequence++);
        // A new file or none: whatever holds the name (a link someone planted there, another
        // thread's probe) is left alone and the next name tried.
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            return errno;
        }
        int refusal = 0;
        errno = 0;
        if (write(fd, "x", 1) != 1 || fsync(fd) != 0) refusal = errno ? errno : ENOSPC;
        close(fd);
        unlink(probe.c_str());
        return refusal;
    }
}

int FileDiskRefusal(const std::string& folder)
{
    struct statvfs disk = {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return 0;
    if (!(disk.f_flag & ST_RDONLY) && disk.f_bavail > 0) return 0;
    const int refusal = FileFolderRefusal(folder);
    return FileFailureIsTheDisk(refusal) ? refusal : 0;
}

bool FileFailureIsTheDisk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

}  // namespace tessel
