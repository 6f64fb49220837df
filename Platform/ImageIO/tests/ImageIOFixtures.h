#pragma once
// Small image files made in the test itself, of the kinds the codec's own writer never makes:
// JPEGs with an EXIF orientation or in CMYK, 16-bit PNGs, PNGs with extra chunks. Free of
// GoogleTest, so that the example programs' tests use them too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

namespace imageio_test {

// TIFF's integer field types, by their numbers. EXIF defines Orientation as a SHORT; cameras and
// programs store it as any of them.
enum class ExifFieldType : std::uint16_t {
    Byte = 1,
    Short = 3,
    Long = 4,
    SignedByte = 6,
    SignedShort = 8,
    SignedLong = 9,
};
inline constexpr ExifFieldType kExifIntegerTypes[] = {ExifFieldType::Byte,       ExifFieldType::Short,
                                                      ExifFieldType::Long,       ExifFieldType::SignedByte,
                                                      ExifFieldType::SignedShort, ExifFieldType::SignedLong};
// How a test names the type.
const char* exifFieldTypeName(ExifFieldType type);

// The TIFF structure of an EXIF block holding an Orientation tag of `orientation` (after an
// ImageWidth entry, so the tag is not the first), little-endian ("II") or big-endian ("MM"); the
// tag of the field type given, its one value in the first bytes of the entry's value field.
std::vector<std::uint8_t> exifWithOrientation(int orientation, bool bigEndian,
                                              ExifFieldType type = ExifFieldType::Short);

enum class JPEGColour { RGB, Grey, CMYK, AdobeCMYK, YCCK };

struct JPEGOptions {
    // RGB: 3 samples a pixel; Grey: 1; the CMYK kinds: 4, amounts of ink (0: none), which an Adobe
    // file stores inverted.
    JPEGColour colour = JPEGColour::RGB;
    int quality = 95;
    // Every component at full resolution, so flat 8 x 8 blocks keep their colours exactly.
    bool fullChroma = true;
    bool progressive = false;
    // Arithmetic coding in place of Huffman's.
    bool arithmetic = false;
    // The payload of one APP1 segment after "Exif\0\0" (nothing written when empty).
    std::vector<std::uint8_t> exif;
    // An ICC profile, in as many APP2 ICC_PROFILE segments as it takes (none when empty).
    std::vector<std::uint8_t> iccProfile;
    // APP2 segments written as they are, after the profile's.
    std::vector<std::vector<std::uint8_t>> app2;
};

std::vector<std::uint8_t> encodeJPEG(const std::vector<std::uint8_t>& samples, std::size_t width, std::size_t height,
                                     const JPEGOptions& options);

// 16-bit PNG of grey (1 sample a pixel), grey and alpha (2), RGB (3) or RGBA (4) samples.
struct PNG16Options {
    int channels = 1;
    bool interlaced = false;
    double gamma = 0;  // a gAMA chunk with this file gamma when positive
    bool sRGB = false;
};
std::vector<std::uint8_t> encodePNG16(const std::vector<std::uint16_t>& samples, std::size_t width, std::size_t height,
                                      const PNG16Options& options);

// The same of 8 or 16 bits, with a colour profile or chromaticities.
struct PNGOptions : PNG16Options {
    int bitDepth = 16;
    std::vector<std::uint8_t> iccProfile;  // an iCCP chunk
    // A cHRM chunk: white x, y, then red, green and blue x, y.
    std::vector<double> chromaticities;
};
std::vector<std::uint8_t> encodePNG(const std::vector<std::uint16_t>& samples, std::size_t width, std::size_t height,
                                    const PNGOptions& options);

// An iCCP chunk's data holding `profile` as it is, valid or not (libpng's writer refuses a bad one).
std::vector<std::uint8_t> iccpChunkData(const std::vector<std::uint8_t>& profile);

// The PNG with a chunk (its checksum right unless `damageChecksum`) inserted after IHDR.
std::vector<std::uint8_t> withChunkAfterHeader(const std::vector<std::uint8_t>& png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damageChecksum = false);

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace imageio_test

}  // namespace tessel
