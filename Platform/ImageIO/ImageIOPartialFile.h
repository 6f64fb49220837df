#pragma once
// A file written beside its target and put in place only once whole: renamed over the target, or
// linked to a name nothing holds yet. Its name is short and hidden (".tessel.partial-PID-N"), so
// any target whose own name fits in its folder has room for it there; a process killed while
// writing leaves it behind, and ImageIOSweepPartialFiles takes it away once that process is gone.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace tessel {

// Set in the environment, a process stops itself (SIGSTOP) once a partial file is complete and
// before it is put in place: a test then kills it at that very point.
inline constexpr const char* kImageIOStopBeforePlacingVariable = "TESSEL_STOP_BEFORE_PLACING_FILE";

class ImageIOPartialFile {
public:
    // A new empty file in `folder` ("" for the working folder); null with errno's reason.
    static std::unique_ptr<ImageIOPartialFile> create(const std::string& folder, std::string* reason);
    ImageIOPartialFile(const ImageIOPartialFile&) = delete;
    ImageIOPartialFile& operator=(const ImageIOPartialFile&) = delete;
    // Removes the file unless it was put in place.
    ~ImageIOPartialFile();

    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

    // Writes all of the bytes; false with errno set.
    bool write(const void* bytes, std::size_t length);
    // Puts the finished file in place of `target`, whatever was there.
    bool replace(const std::string& target, std::string* reason);
    // Puts the finished file at `name` only if nothing holds that name; *taken when something does.
    bool placeAsNew(const std::string& name, bool* taken, std::string* reason);

private:
    ImageIOPartialFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    // Its bytes on the disk and the file closed, ready to be put in place.
    bool finish(std::string* reason);

    std::string path_;
    int fd_ = -1;
    bool placed_ = false;
};

// The folder a path's file lies in ("" for the working folder).
std::string ImageIOFolderOf(const std::string& path);

// Removes from `folder` the partial files (and probes, see ImageIOProbeFolder) of writers no longer
// alive: ours, and "NAME.png.partial-PID-N" of earlier versions. Nothing else is touched: a file of
// a process still running, a link, a folder, a name of another shape.
void ImageIOSweepPartialFiles(const std::string& folder);

// Whether `folder` takes a new file: one is made there under a short hidden name and removed
// again. Empty when it does, else errno's reason.
std::string ImageIOProbeFolder(const std::string& folder);

}  // namespace tessel
