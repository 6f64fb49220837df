#include "ImageIO/ImageIOExif.h"

namespace tessel {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::size_t kEntryBytes = 12;

// TIFF's integer field types, by their numbers.
enum FieldType : std::uint16_t { Byte = 1, Short = 3, Long = 4, SignedByte = 6, SignedShort = 8, SignedLong = 9 };

struct TIFFReader {
    const std::uint8_t* bytes;
    std::size_t length;
    bool bigEndian;

    std::uint16_t u16(std::size_t at) const
    {
        return bigEndian ? std::uint16_t(bytes[at] << 8 | bytes[at + 1])
                         : std::uint16_t(bytes[at + 1] << 8 | bytes[at]);
    }
    std::uint32_t u32(std::size_t at) const
    {
        return bigEndian ? std::uint32_t(u16(at)) << 16 | u16(at + 2) : std::uint32_t(u16(at + 2)) << 16 | u16(at);
    }
    // The first value of an entry of an integer type whose values fit its value field (four bytes,
    // filled from its start), signed types by their sign; false for any other type, or values kept
    // elsewhere.
    bool firstInteger(std::size_t entry, std::int64_t* value) const
    {
        const std::uint16_t type = u16(entry + 2);
        const std::uint32_t count = u32(entry + 4);
        const std::size_t at = entry + 8;
        std::size_t size = 0;
        switch (type) {
        case Byte:
            *value = bytes[at];
            size = 1;
            break;
        case SignedByte:
            *value = std::int8_t(bytes[at]);
            size = 1;
            break;
        case Short:
            *value = u16(at);
            size = 2;
            break;
        case SignedShort:
            *value = std::int16_t(u16(at));
            size = 2;
            break;
        case Long:
            *value = u32(at);
            size = 4;
            break;
        case SignedLong:
            *value = std::int32_t(u32(at));
            size = 4;
            break;
        default: return false;
        }
        return count >= 1 && count <= 4 / size;
    }
};

}  // namespace

ImageIOOrientation ImageIOExifOrientation(const std::uint8_t* tiff, std::size_t length)
{
    if (!tiff || length < 8) return ImageIOOrientation::Up;
    TIFFReader reader{tiff, length, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return ImageIOOrientation::Up;
    if (reader.u16(2) != 42) return ImageIOOrientation::Up;
    const std::size_t directory = reader.u32(4);
    if (directory > length - 2) return ImageIOOrientation::Up;
    const std::size_t entries = reader.u16(directory);
    // A directory that claims more entries than the block holds is damaged: none of it is trusted.
    if (entries > (length - directory - 2) / kEntryBytes) return ImageIOOrientation::Up;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        if (reader.u16(entry) != kOrientationTag) continue;
        // EXIF defines a SHORT; cameras and programs write any integer type, which viewers honour.
        std::int64_t value = 0;
        if (!reader.firstInteger(entry, &value) || value < 1 || value > 8) return ImageIOOrientation::Up;
        return static_cast<ImageIOOrientation>(value);
    }
    return ImageIOOrientation::Up;
}

}  // namespace tessel
