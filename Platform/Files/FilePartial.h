#pragma once
// The one way a file is written whole or not at all: the bytes go to a partial file beside the
// target (".tessel.partial-PID-N", short and hidden, so any name its folder takes leaves room for
// it), which is synced, given the mode (and, where the process may, the owner) of the file it
// replaces, renamed over it, and the folder synced: after a crash the name holds the old file or
// the new one, whole. A target that is a symbolic link is written through: the file the link names
// is replaced and the link stays; a link to nothing is refused. A process killed (or ended by
// exit from another thread) while writing leaves its partial file behind: each new partial file
// first sweeps its folder (FileSweepLeftovers, FileLeftovers.h), which takes the leftovers of
// writers that are gone, so a folder holds at most one such file per interrupted process until
// the next write into it.
// The new file is a new file: a second hard link to the old one keeps the old bytes (the link is
// split), and extended attributes of the old file (user.*, ACLs) are not carried over.

#include <cstddef>
#include <memory>
#include <string>

namespace tessel {

class FilePartial {
public:
    // A partial file that will replace `target` (or make it, when nothing holds the name). Null
    // with the reason when the file cannot be made there or `target` is a link to nothing
    // ("is a link to NAME, which does not exist").
    static std::unique_ptr<FilePartial> toReplace(const std::string& target, std::string* reason);
    // A partial file in `folder` ("" for the working folder) for a name that nothing holds yet
    // (placeAsNew).
    static std::unique_ptr<FilePartial> inFolder(const std::string& folder, std::string* reason);
    FilePartial(const FilePartial&) = delete;
    FilePartial& operator=(const FilePartial&) = delete;
    // Removes the file unless it was put in place.
    ~FilePartial();

    const std::string& path() const { return path_; }

    // Writes all of the bytes; false with errno set.
    bool write(const void* bytes, std::size_t length);
    // Puts the finished file in place of the target it was made for, whatever was there.
    bool replace(std::string* reason);
    // Puts the finished file (one made inFolder, say in a temporary folder) in place of `target`,
    // whatever is there, with what toReplace and replace() keep: a link is written through (a link
    // to nothing refused), the mode and owner of the file replaced are taken. Where `target` lies on
    // another file system, the bytes are copied to a partial file beside it, which takes its name,
    // and this file is removed first.
    bool replace(const std::string& target, std::string* reason);
    // Puts the finished file at `name` only if nothing holds that name; *taken when something does.
    bool placeAsNew(const std::string& name, bool* taken, std::string* reason);

private:
    FilePartial(std::string path, int fd, std::string target)
        : path_(std::move(path)), target_(std::move(target)), fd_(fd)
    {
    }
    static std::unique_ptr<FilePartial> create(const std::string& folder, const std::string& target,
                                               std::string* reason);
    // Its bytes on the disk and the file closed, ready to be put in place.
    bool finish(std::string* reason);

    std::string path_;
    std::string target_;
    int fd_ = -1;
    bool placed_ = false;
};

// Writes `bytes` as the whole of `target` through a FilePartial; false with the reason.
bool FileWriteWhole(const std::string& target, const void* bytes, std::size_t length, std::string* reason);

// Writes the bytes of the file `source` as the whole of `target` through a FilePartial (`source` is
// left as it is); false with the reason.
bool FileCopyWhole(const std::string& source, const std::string& target, std::string* reason);

// The file `path` names once every symbolic link on its last component is followed ("" with the
// reason for a loop or a link to nothing); `path` itself when it is no link or names nothing yet.
std::string FileFollowLinks(const std::string& path, std::string* reason);

// Whether both paths name one existing file (the same file on the same device), through whatever
// links, folders or spellings lead there, or as two hard links of it.
bool FileNamesSameFile(const std::string& a, const std::string& b);

// The folder a path's file lies in ("" for the working folder).
std::string FileFolderOf(const std::string& path);

// Whether `folder` takes a new file and a byte in it (FileFolderRefusal's probe). Empty when it
// does, else errno's reason.
std::string FileProbeFolder(const std::string& folder);

}  // namespace tessel
