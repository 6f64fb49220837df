/*
 * Builds image file bytes in memory for tests: a TIFF-structured EXIF block with an Orientation
 * entry, JPEGs through libjpeg with a choice of colour kind, sampling, coding and marker segments,
 * 8- or 16-bit PNGs through libpng, and raw PNG chunks built with zlib's CRC and deflate. The
 * put16/put32 helpers append integers in either byte order. exifWithOrientation's result can go
 * into JPEGOptions::exif, and iccpChunkData's result into withChunkAfterHeader. encodePNG16 widens
 * its options and delegates to encodePNG, and writeFile stores any result on disk.
 */
#include "ImageIOFixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace tessel {

namespace imageio_test {

namespace {

// Appends the low 16 bits of value, so 0x0112 becomes 01 12 big-endian and 12 01 little-endian.
void put16(std::vector<std::uint8_t>& out, unsigned value, bool bigEndian)
{
    if (bigEndian) {
        out.push_back(std::uint8_t(value >> 8));
        out.push_back(std::uint8_t(value));
    } else {
        out.push_back(std::uint8_t(value));
        out.push_back(std::uint8_t(value >> 8));
    }
}

// Writes the high half first when big-endian and the low half first otherwise, so 8 little-endian
// becomes 08 00 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value, bool bigEndian)
{
    put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put32(out, value, true);
}

}  // namespace

// An enum class can hold any 16-bit number, so values outside the six named types fall through to
// "?".
const char* exifFieldTypeName(ExifFieldType type)
{
    switch (type) {
    case ExifFieldType::Byte: return "BYTE";
    case ExifFieldType::Short: return "SHORT";
    case ExifFieldType::Long: return "LONG";
    case ExifFieldType::SignedByte: return "SBYTE";
    case ExifFieldType::SignedShort: return "SSHORT";
    case ExifFieldType::SignedLong: return "SLONG";
    }
    return "?";
}

// The layout is an 8-byte header, then IFD0 at offset 8 with a 2-byte count and two 12-byte
// entries (tag, type, count, value), then a 4-byte next-IFD offset: 38 bytes in all.
std::vector<std::uint8_t> exifWithOrientation(int orientation, bool bigEndian, ExifFieldType type)
{
    std::vector<std::uint8_t> tiff;
    tiff.push_back(bigEndian ? 'M' : 'I');
    tiff.push_back(bigEndian ? 'M' : 'I');
    put16(tiff, 42, bigEndian);
    put32(tiff, 8, bigEndian);  // IFD0 right after the header
    // The entry count is two.
    put16(tiff, 2, bigEndian);
    // ImageWidth, LONG, 1, 300.
    put16(tiff, 0x0100, bigEndian);
    // Type 4 is LONG.
    put16(tiff, 4, bigEndian);
    put32(tiff, 1, bigEndian);
    put32(tiff, 300, bigEndian);
    // Orientation, one value of the type, in the value field's first one, two or four bytes.
    put16(tiff, 0x0112, bigEndian);
    // Each enumerator's value is its TIFF type number, so the cast writes the type field directly.
    put16(tiff, unsigned(type), bigEndian);
    put32(tiff, 1, bigEndian);
    switch (type) {
    case ExifFieldType::Byte:
    // A single byte has no byte order; the three zeros pad the value field to its 4 bytes.
    case ExifFieldType::SignedByte: tiff.insert(tiff.end(), {std::uint8_t(orientation), 0, 0, 0}); break;
    case ExifFieldType::Short:
    case ExifFieldType::SignedShort:
        // The mask stores a negative value as 16-bit two's complement, so -1 becomes 0xFFFF.
        put16(tiff, unsigned(orientation) & 0xFFFF, bigEndian);
        put16(tiff, 0, bigEndian);
        break;
    case ExifFieldType::Long:
    case ExifFieldType::SignedLong: put32(tiff, std::uint32_t(orientation), bigEndian); break;
    }
    put32(tiff, 0, bigEndian);  // no next IFD
    return tiff;
}

std::vector<std::uint8_t> encodeJPEG(const std::vector<std::uint8_t>& samples, std::size_t width, std::size_t height,
                                     const JPEGOptions& options)
{
    const bool cmyk = options.colour == JPEGColour::CMYK || options.colour == JPEGColour::AdobeCMYK ||
                      options.colour == JPEGColour::YCCK;
    const int components = cmyk ? 4 : options.colour == JPEGColour::Grey ? 1 : 3;
    // The size check throws before any libjpeg object exists, so nothing needs releasing on this
    // path.
    if (samples.size() != width * height * std::size_t(components)) throw std::invalid_argument("sample count");
    // Adobe's files hold 255 for no ink.
    std::vector<std::uint8_t> stored = samples;
    // AdobeCMYK and YCCK store inverted samples, so ink 0 becomes 255; plain CMYK keeps the
    // samples as given.
    if (options.colour != JPEGColour::CMYK && cmyk)
        for (std::uint8_t& s : stored) s = std::uint8_t(255 - s);

    // jpeg_mem_dest allocates this buffer; it is copied out and freed with std::free after the
    // compressor is destroyed.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = cmyk ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call,
    // and later settings override the defaults.
    jpeg_set_defaults(&info);
    if (options.colour == JPEGColour::YCCK) jpeg_set_colorspace(&info, JCS_YCCK);
    // libjpeg marks every CMYK file as Adobe's; a plain one goes without the mark.
    if (options.colour == JPEGColour::CMYK) info.write_Adobe_marker = FALSE;
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&info, options.quality, TRUE);
    // This replaces libjpeg's default 2×2 sampling of the first component, so every component is
    // at full resolution.
    if (options.fullChroma)
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    if (options.progressive) jpeg_simple_progression(&info);
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    // libjpeg accepts markers only after start_compress and before the first scanline, so all
    // segments are written here.
    jpeg_start_compress(&info, TRUE);
    if (!options.exif.empty()) {
        std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), options.exif.begin(), options.exif.end());
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    if (!options.iccProfile.empty())
        jpeg_write_icc_profile(&info, options.iccProfile.data(), unsigned(options.iccProfile.size()));
    for (const std::vector<std::uint8_t>& segment : options.app2)
        jpeg_write_marker(&info, JPEG_APP0 + 2, segment.data(), unsigned(segment.size()));
    while (info.next_scanline < info.image_height) {
        // Each row starts width × components bytes after the previous one in the possibly inverted
        // copy.
        JSAMPROW row = &stored[info.next_scanline * width * std::size_t(components)];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> jpeg(buffer, buffer + length);
    std::free(buffer);
    return jpeg;
}

namespace {

// The io pointer is the `out` vector passed to png_set_write_fn below.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The data goes straight into a vector, so there is nothing to flush.
void noFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encodePNG16(const std::vector<std::uint16_t>& samples, std::size_t width, std::size_t height,
                                      const PNG16Options& options)
{
    PNGOptions wide;
    // Slicing copies only the base fields, so bitDepth stays 16 and no profile or chromaticities
    // are written.
    static_cast<PNG16Options&>(wide) = options;
    return encodePNG(samples, width, height, wide);
}

std::vector<std::uint8_t> encodePNG(const std::vector<std::uint16_t>& samples, std::size_t width, std::size_t height,
                                    const PNGOptions& options)
{
    // The table is indexed by channel count; entry 0 is never used because of the range check
    // below.
    static const int kColourTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    const std::size_t channels = std::size_t(options.channels);
    if (channels < 1 || channels > 4 || samples.size() != width * height * channels)
        throw std::invalid_argument("sample count");
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps here on any error; the structs are destroyed before throwing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, appendToVector, noFlush);
    const bool wide = options.bitDepth == 16;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), wide ? 16 : 8, kColourTypes[channels],
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (options.gamma > 0) png_set_gAMA(png, info, options.gamma);
    if (options.sRGB) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (!options.iccProfile.empty())
        png_set_iCCP(png, info, "photo", PNG_COMPRESSION_TYPE_BASE, options.iccProfile.data(),
                     png_uint_32(options.iccProfile.size()));
    // A cHRM chunk is written only with exactly eight values; any other count writes none.
    if (options.chromaticities.size() == 8) {
        const std::vector<double>& c = options.chromaticities;
        png_set_cHRM(png, info, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    png_write_info(png, info);
    // PNG stores 16-bit samples big-endian.
    std::vector<std::uint8_t> bytes;
    // At 8 bits only the low byte is kept, so 0x1234 becomes 34; at 16 bits it becomes 12 34.
    for (std::uint16_t s : samples) {
        if (wide) bytes.push_back(std::uint8_t(s >> 8));
        bytes.push_back(std::uint8_t(s));
    }
    std::vector<png_bytep> rows(height);
    // The row stride is width × channels samples of one or two bytes each.
    for (std::size_t y = 0; y < height; ++y) rows[y] = &bytes[y * width * channels * (wide ? 2 : 1)];
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> withChunkAfterHeader(const std::vector<std::uint8_t>& png, const std::string& type,
                                               const std::vector<std::uint8_t>& data, bool damageChecksum)
{
    // Signature (8) and IHDR (4 + 4 + 13 + 4).
    constexpr std::size_t kAfterHeader = 33;
    std::vector<std::uint8_t> chunk;
    putBigEndian32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the 4-byte length, hence the offset.
    uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    // Flipping the lowest bit makes the stored CRC differ from the correct one.
    if (damageChecksum) crc ^= 1;
    putBigEndian32(chunk, std::uint32_t(crc));
    std::vector<std::uint8_t> out = png;
    // A PNG's first chunk must be IHDR, so offset 33 always falls just after it in a well-formed
    // input.
    out.insert(out.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return out;
}

std::vector<std::uint8_t> iccpChunkData(const std::vector<std::uint8_t>& profile)
{
    // The chunk data is the keyword "photo", its null terminator and compression method 0
    // (deflate), followed by the zlib stream.
    std::vector<std::uint8_t> data = {'p', 'h', 'o', 't', 'o', 0, 0};
    // compressBound gives the worst-case size, and compress shrinks length to the bytes actually
    // produced.
    uLongf length = compressBound(uLong(profile.size()));
    std::vector<std::uint8_t> deflated(length);
    if (compress(deflated.data(), &length, profile.data(), uLong(profile.size())) != Z_OK)
        throw std::runtime_error("zlib could not compress the profile");
    data.insert(data.end(), deflated.begin(), deflated.begin() + std::ptrdiff_t(length));
    return data;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The stream's state is false if opening or writing failed.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace imageio_test

}  // namespace tessel
