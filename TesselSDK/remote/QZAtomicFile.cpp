/*
 * Writes a file in one step: the bytes go to a new file that mkstemp creates next to the target,
 * named as the target path plus six random characters. That file is closed and then renamed over
 * the target, and on any failure it is unlinked and the errno text is reported. QZCreateUniqueFile
 * uses mkstemps to reserve a fresh empty file whose random part sits before the extension, and
 * returns its path.
 */
#include "TesselSDK/remote/QZAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessel {

namespace {

// Loops because write may store fewer bytes than asked. A call interrupted by a signal (EINTR) is
// retried; any other error or a zero-byte write ends with false.
bool writeAll(int descriptor, const Value::Data& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) return false;
        written += static_cast<std::size_t>(step);
    }
    return true;
}

}  // namespace

bool QZWriteFileAtomically(const std::string& path, const Value::Data& bytes, std::string* reason)
{
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    bool written = writeAll(descriptor, bytes);
    // errno is read right after writeAll, before close can overwrite it.
    int failure = written ? 0 : errno;
    // A close failure counts only when the write had succeeded, so the first failure is the one
    // that is reported.
    if (::close(descriptor) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        if (reason) *reason = failure ? std::strerror(failure) : "short write";
    }
    return written;
}

std::string QZCreateUniqueFile(const std::string& directory, const std::string& prefix, const std::string& extension)
{
    std::string path = directory + "/" + prefix + "XXXXXX" + extension;
    // The suffix length tells mkstemps to keep the last extension.size() characters, so only the
    // Xs before them are replaced; e.g. prefix "img" and extension ".png" give a name like
    // directory/imgAb3xYz.png.
    const int descriptor = ::mkstemps(path.data(), static_cast<int>(extension.size()));
    if (descriptor < 0) return {};
    ::close(descriptor);
    return path;
}

}  // namespace tessel
