#include "Files/FileFailure.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessel {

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
    const std::string probe =
        (folder.empty() ? std::string(".") : folder) + "/.tessel.probe-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int refusal = 0;
    errno = 0;
    if (write(fd, "x", 1) != 1 || fsync(fd) != 0) refusal = errno ? errno : ENOSPC;
    close(fd);
    unlink(probe.c_str());
    return refusal;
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
