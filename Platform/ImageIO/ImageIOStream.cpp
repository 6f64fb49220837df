#include "ImageIO/ImageIOStream.h"

#include "ImageIO/ImageIOCodec.h"

#include "Files/FileContents.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

struct ImageIOInput::Source {
    int fd = -1;
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    // The stream's position.
    off64_t offset = 0;
    // The stream's buffer: glibc takes the size given to setvbuf only with a buffer, and reads a
    // page or two at a time otherwise.
    std::unique_ptr<char[]> buffer;

    // At most `count` bytes from `at`: the count read, 0 at the end, -1 on an error.
    ssize_t read(off64_t at, void* into, std::size_t count) const
    {
        if (fd < 0) {
            const std::size_t from = std::size_t(std::min<off64_t>(at, off64_t(length)));
            const std::size_t n = std::min(count, length - from);
            std::memcpy(into, bytes + from, n);
            return ssize_t(n);
        }
        // A file that grew past the limit since it was opened is not read on.
        const off64_t left = off64_t(kImageIOMaximumFileBytes) - at;
        if (left <= 0) {
            errno = EFBIG;
            return -1;
        }
        for (;;) {
            const ssize_t got = pread(fd, into, std::min<std::size_t>(count, std::size_t(left)), at);
            if (got >= 0 || errno != EINTR) return got;
        }
    }
};

namespace {

using Source = ImageIOInput::Source;

ssize_t readStream(void* cookie, char* into, size_t count)
{
    auto* source = static_cast<Source*>(cookie);
    const ssize_t got = source->read(source->offset, into, count);
    if (got > 0) source->offset += got;
    return got;
}

int seekStream(void* cookie, off64_t* position, int whence)
{
    auto* source = static_cast<Source*>(cookie);
    const off64_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? off64_t(source->length) : 0;
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + *position < 0) {
        errno = EINVAL;
        return -1;
    }
    source->offset = base + *position;
    *position = source->offset;
    return 0;
}

}  // namespace

ImageIOInput::ImageIOInput(Source* source) : source_(source)
{
    // The stream leaves the source to the input, which closes it.
    stream_ = fopencookie(source, "rb", cookie_io_functions_t{readStream, nullptr, seekStream, nullptr});
    // Fewer, larger reads of a file: the decoders ask for a few kilobytes at a time.
    constexpr std::size_t bufferBytes = std::size_t{1} << 18;
    if (stream_ && source_->fd >= 0) {
        source_->buffer.reset(new (std::nothrow) char[bufferBytes]);
        if (source_->buffer) setvbuf(stream_, source_->buffer.get(), _IOFBF, bufferBytes);
    }
}

ImageIOInput::~ImageIOInput()
{
    if (stream_) std::fclose(stream_);
    if (source_->fd >= 0) close(source_->fd);
    delete source_;
}

std::unique_ptr<ImageIOInput> ImageIOInput::fromMemory(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes) return nullptr;
    auto* source = new Source;
    source->bytes = bytes;
    source->length = length;
    std::unique_ptr<ImageIOInput> input(new ImageIOInput(source));
    return input->stream_ ? std::move(input) : nullptr;
}

std::unique_ptr<ImageIOInput> ImageIOInput::fromFile(const std::string& path, std::string* reason)
{
    auto fail = [&](std::string why) -> std::unique_ptr<ImageIOInput> {
        if (reason) *reason = std::move(why);
        return nullptr;
    };
    // Non-blocking, so that a FIFO with no writer is refused below instead of holding the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat status {};
    std::string refusal;
    if (fstat(fd, &status) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(status.st_mode))
        refusal = "is a directory";
    else if (!S_ISREG(status.st_mode))
        refusal = "is not a regular file (a device, a FIFO or a socket)";
    else if (static_cast<unsigned long long>(status.st_size) > kImageIOMaximumFileBytes)
        refusal = "is larger than " + FileSizeDescription(kImageIOMaximumFileBytes);
    if (!refusal.empty()) {
        close(fd);
        return fail(refusal);
    }
    auto* source = new Source;
    source->fd = fd;
    source->length = std::size_t(status.st_size);
    std::unique_ptr<ImageIOInput> input(new ImageIOInput(source));
    input->name_ = path;
    return input->stream_ ? std::move(input) : fail(std::strerror(errno));
}

std::size_t ImageIOInput::length() const
{
    return source_->length;
}

bool ImageIOInput::readAt(std::size_t offset, void* into, std::size_t count) const
{
    auto* to = static_cast<std::uint8_t*>(into);
    while (count > 0) {
        const ssize_t got = source_->read(off64_t(offset), to, count);
        if (got <= 0) return false;
        to += got;
        offset += std::size_t(got);
        count -= std::size_t(got);
    }
    return true;
}

}  // namespace tessel
