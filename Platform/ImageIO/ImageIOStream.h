#pragma once
// The bytes the readers decode: a file read a piece at a time (never whole in memory, never
// mapped, so a file cut short while it is read ends in a read that comes up short, which the
// readers refuse), or bytes already in memory. The readers take them as a stdio stream, and look
// at a few bytes here and there (a PNG's chunk headers) without moving it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tessel {

class ImageIOInput {
public:
    // Over the bytes, which must outlive it; null when there are none.
    static std::unique_ptr<ImageIOInput> fromMemory(const std::uint8_t* bytes, std::size_t length);
    // A regular file of at most kImageIOMaximumFileBytes; null with the reason (without the path)
    // otherwise. Reading past that limit fails, should the file grow.
    static std::unique_ptr<ImageIOInput> fromFile(const std::string& path, std::string* reason);
    ~ImageIOInput();
    ImageIOInput(const ImageIOInput&) = delete;
    ImageIOInput& operator=(const ImageIOInput&) = delete;

    // The length when opened.
    std::size_t length() const;
    // Copies `count` bytes from `offset`; false when fewer could be read.
    bool readAt(std::size_t offset, void* into, std::size_t count) const;
    // From the first byte on; one stream for the input's whole life.
    std::FILE* stream() const { return stream_; }
    // The file's path, for a reader's warnings; empty for bytes in memory.
    const std::string& name() const { return name_; }

    struct Source;

private:
    explicit ImageIOInput(Source* source);
    Source* source_;
    std::FILE* stream_ = nullptr;
    std::string name_;
};

}  // namespace tessel
