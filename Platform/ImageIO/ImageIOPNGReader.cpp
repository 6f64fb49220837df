// PNG through libpng. Its simplified interface reads every PNG but 16-bit ones: it takes 16-bit
// samples without colour information (no gAMA, no sRGB) for linear light and brightens them, where
// every viewer shows such a file as sRGB, and it scrambles interlaced 16-bit files with colour
// information. 16-bit files go through libpng's full interface, which reduces the samples by value
// and converts them to the sRGB screen gamma, as the simplified one does, only where the file
// gives its gamma. So do files of fewer bits without a gamma of their own (most photos), whose
// samples need no conversion: row by row, straight into the caller's pixels, each row expanded
// or premultiplied while it is in the cache. Only files with another gamma are left to the
// simplified interface. The orientation comes from an eXIf chunk, found by walking the chunks.
// A colour profile (iCCP; failing that, cHRM with gAMA) other than sRGB's takes the file through the
// full interface too, its samples as stored, each row converted to sRGB before it is premultiplied.
#include "ImageIO/ImageIOColourConversion.h"
#include "ImageIO/ImageIOColourStrips.h"
#include "ImageIO/ImageIOExif.h"
#include "ImageIO/ImageIOReadFailure.h"
#include "ImageIO/ImageIOReaders.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace tessel {

namespace {

// What the codec needs of a PNG before decoding it, read from the chunks' headers.
struct PNGChunks {
    int bitDepth = 0;
    int colourType = -1;
    bool colourInformation = false;
    // A gAMA chunk other than sRGB's own gamma, or a tRNS chunk.
    bool otherGamma = false;
    bool transparency = false;
    // A tRNS chunk before PLTE, out of the format's order: ignored, as libpng ignores it in a
    // palette file (an RGB or grey file's then reads opaque too, not in a layout of its own).
    bool transparencyOutOfPlace = false;
    ImageIOOrientation orientation = ImageIOOrientation::Up;
    bool sRGB = false;
    std::uint32_t gamma = 0;  // gAMA's value, 0 without one
    bool chromaticities = false;
    ImageIOChromaticities chromaticity;
    // The first iCCP chunk: where it starts and its data's size.
    std::size_t profileAt = 0, profileSize = 0;
};

// The most an iCCP chunk may inflate to; real profiles take a few hundred kilobytes at most.
constexpr std::size_t kMaximumProfileBytes = std::size_t{16} << 20;

// cHRM of sRGB's white point and primaries (x 100000), which adds nothing to the gamma.
constexpr std::uint32_t kSRGBChromaticities[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};

// sRGB's gamma as gAMA stores it (1 / 2.2 x 100000), which libpng takes for sRGB itself.
constexpr png_fixed_point kSRGBGamma = 45455;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunks after the signature until IEND or the first that does not fit, reading their
// headers only. Nothing here fails a file: what is damaged is left to libpng to report, or (an
// eXIf chunk) ignored.
PNGChunks scanChunks(const ImageIOInput& input)
{
    PNGChunks chunks;
    bool sawExif = false, sawPalette = false;
    const std::size_t length = input.length();
    std::uint8_t header[8];
    for (std::size_t at = 8; at + 12 <= length && input.readAt(at, header, 8);) {
        const std::size_t size = bigEndian32(header);
        const std::uint8_t* type = header + 4;
        if (size > length - at - 12) break;
        if (std::memcmp(type, "IHDR", 4) == 0 && size >= 13) {
            std::uint8_t data[13];
            if (input.readAt(at + 8, data, sizeof data)) {
                chunks.bitDepth = data[8];
                chunks.colourType = data[9];
            }
        } else if (std::memcmp(type, "gAMA", 4) == 0) {
            chunks.colourInformation = true;
            std::uint8_t gamma[4];
            const bool read = size == 4 && input.readAt(at + 8, gamma, 4);
            if (read) chunks.gamma = bigEndian32(gamma);
            chunks.otherGamma = chunks.otherGamma || !read || bigEndian32(gamma) != std::uint32_t(kSRGBGamma);
        } else if (std::memcmp(type, "sRGB", 4) == 0) {
            chunks.colourInformation = true;
            chunks.sRGB = true;
        } else if (std::memcmp(type, "cHRM", 4) == 0 && size == 32) {
            std::uint8_t data[32];
            std::uint32_t values[8];
            if (input.readAt(at + 8, data, sizeof data)) {
                for (int i = 0; i < 8; ++i) values[i] = bigEndian32(data + 4 * i);
                chunks.chromaticities = std::memcmp(values, kSRGBChromaticities, sizeof values) != 0;
                double* into[8] = {&chunks.chromaticity.whiteX, &chunks.chromaticity.whiteY,
                                   &chunks.chromaticity.redX,   &chunks.chromaticity.redY,
                                   &chunks.chromaticity.greenX, &chunks.chromaticity.greenY,
                                   &chunks.chromaticity.blueX,  &chunks.chromaticity.blueY};
                for (int i = 0; i < 8; ++i) *into[i] = values[i] / 100000.0;
            }
        } else if (std::memcmp(type, "iCCP", 4) == 0 && chunks.profileSize == 0) {
            chunks.profileAt = at;
            chunks.profileSize = size;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            sawPalette = true;
            if (chunks.transparency && chunks.colourType != 3) {
                chunks.transparency = false;
                chunks.transparencyOutOfPlace = true;
            }
        } else if (std::memcmp(type, "tRNS", 4) == 0)
            chunks.transparency = sawPalette || chunks.colourType != 3;
        else if (std::memcmp(type, "eXIf", 4) == 0 && !sawExif) {
            // Only the first counts, and only when its checksum holds (libpng drops it otherwise).
            sawExif = true;
            std::vector<std::uint8_t> chunk(size + 8);
            if (input.readAt(at + 4, chunk.data(), chunk.size())) {
                const std::uint8_t* data = chunk.data() + 4;
                const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data(), uInt(size + 4));
                if (crc == bigEndian32(data + size)) chunks.orientation = ImageIOExifOrientation(data, size);
            }
        } else if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += size + 12;
    }
    return chunks;
}

// The profile of the file's iCCP chunk (a name, a compression method, zlib's stream), inflated.
bool inflateProfile(const ImageIOInput& input, const PNGChunks& chunks, std::vector<std::uint8_t>* profile,
                    std::string* problem)
{
    std::vector<std::uint8_t> chunk(chunks.profileSize + 8);
    if (!input.readAt(chunks.profileAt + 4, chunk.data(), chunk.size()) ||
        crc32(crc32(0L, Z_NULL, 0), chunk.data(), uInt(chunks.profileSize + 4)) !=
            bigEndian32(chunk.data() + 4 + chunks.profileSize)) {
        *problem = "its iCCP chunk is damaged";
        return false;
    }
    const std::uint8_t* data = chunk.data() + 4;
    const std::uint8_t* end = data + chunks.profileSize;
    const auto* nameEnd = static_cast<const std::uint8_t*>(std::memchr(data, 0, std::min<std::size_t>(80, end - data)));
    if (!nameEnd || nameEnd + 2 > end || nameEnd[1] != 0) {
        *problem = "its iCCP chunk is malformed";
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        *problem = "out of memory";
        return false;
    }
    stream.next_in = const_cast<std::uint8_t*>(nameEnd + 2);
    stream.avail_in = uInt(end - (nameEnd + 2));
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t had = profile->size();
        if (had >= kMaximumProfileBytes) break;
        profile->resize(std::min(kMaximumProfileBytes, had + (std::size_t{64} << 10)));
        stream.next_out = profile->data() + had;
        stream.avail_out = uInt(profile->size() - had);
        status = inflate(&stream, Z_NO_FLUSH);
        profile->resize(profile->size() - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        *problem = profile->size() >= kMaximumProfileBytes ? "its profile is too large"
                                                           : "its iCCP chunk's compressed data are damaged";
        return false;
    }
    return true;
}

// The conversion of the file's colours to sRGB, as the PNG format ranks its chunks: sRGB means sRGB;
// an ICC profile comes next; cHRM with gAMA only without one (or when it cannot be used). Null
// leaves the samples, and a gAMA chunk, as without colour management; a profile or
// chromaticities that cannot be used are reported.
std::unique_ptr<ImageIOColourConversion> colourConversion(const ImageIOInput& input, const PNGChunks& chunks)
{
    if (chunks.sRGB) return nullptr;
    const ImageIOColourSamples samples =
        chunks.bitDepth == 16 ? ImageIOColourSamples::RGBA16 : ImageIOColourSamples::RGBA8;
    const bool grey = chunks.colourType == 0 || chunks.colourType == 4;
    std::string problem;
    if (chunks.profileSize > 0) {
        std::vector<std::uint8_t> profile;
        if (inflateProfile(input, chunks, &profile, &problem)) {
            auto conversion = ImageIOColourConversion::fromICC(profile.data(), profile.size(), samples, grey, &problem);
            if (problem.empty()) return conversion;
        }
        ImageIOReportIgnoredProfile(input.name(), problem);
    }
    if (!chunks.chromaticities || chunks.gamma == 0) return nullptr;
    auto conversion = ImageIOColourConversion::fromChromaticities(chunks.chromaticity, chunks.gamma / 100000.0, samples,
                                                                  grey, &problem);
    if (!problem.empty()) ImageIOReportIgnoredProfile(input.name(), problem);
    return conversion;
}

// True when every whole chunk's CRC holds. libpng checks a chunk's CRC only once it has read the
// chunk to its end, so a damaged byte in the image data can stop the decompression first and look
// like data that end early.
bool chunksIntact(const ImageIOInput& input)
{
    const std::size_t length = input.length();
    std::uint8_t header[8];
    std::vector<std::uint8_t> chunk;
    for (std::size_t at = 8; at + 12 <= length && input.readAt(at, header, 8);) {
        const std::size_t size = bigEndian32(header);
        if (size > length - at - 12) break;
        chunk.resize(size + 8);
        if (!input.readAt(at + 4, chunk.data(), chunk.size())) break;
        if (crc32(crc32(0L, Z_NULL, 0), chunk.data(), uInt(size + 4)) != bigEndian32(chunk.data() + size + 4))
            return false;
        if (std::memcmp(header + 4, "IEND", 4) == 0) break;
        at += size + 12;
    }
    return true;
}

// The plain reason for libpng's message, its words logged.
std::string refusal(const ImageIOInput& input, const char* message)
{
    ImageIOReadFailure failure = ImageIOPNGReadFailure(message);
    if (failure == ImageIOReadFailure::DataEndEarly && !chunksIntact(input)) failure = ImageIOReadFailure::Damaged;
    return ImageIOReportReadFailure(input, failure, "libpng", message);
}

bool readSimplified(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, ImageIOOrientation orientation,
                    std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    auto libraryFailed = [&] {
        const std::string reason = refusal(input, image.message);
        if (error) *error = reason;
    };
    if (!png_image_begin_read_from_stdio(&image, input.stream())) {
        libraryFailed();
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    void* pixels = ImageIOAskForPixels(allocate, image.width, image.height, orientation);
    if (!pixels) {
        png_image_free(&image);
        if (error) *error = kImageIOTooLarge;
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        libraryFailed();
        png_image_free(&image);
        return false;
    }
    return true;
}

// libpng's full interface reports errors by calling back and jumping out, as libjpeg does: the
// state lives in the caller's frame.
struct PNGDecoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* stream = nullptr;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> wideImage;
    char message[200] = {};
    // True when `message` holds libpng's words (or the reader's own for libpng's kind of failure),
    // not the reason itself.
    bool libraryFailed = false;
    // Converts each row to sRGB, when the file has colours of its own.
    ImageIOColourConversion* colour = nullptr;
    // Abandoned after a jump: its workers must be done with the pixels the caller frees.
    std::unique_ptr<ImageIOColourStrips> strips;
};

[[noreturn]] void pngFail(png_structp png, png_const_charp message)
{
    auto* decoding = static_cast<PNGDecoding*>(png_get_error_ptr(png));
    std::snprintf(decoding->message, sizeof decoding->message, "%s", message);
    decoding->libraryFailed = true;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep into, png_size_t count)
{
    auto* decoding = static_cast<PNGDecoding*>(png_get_io_ptr(png));
    if (std::fread(into, 1, count, decoding->stream) != count) png_error(png, "the file is cut short");
}

// The files the full interface reads to the same pixels as the simplified one: 16-bit ones
// (whose samples the simplified one misreads) and those without a gamma of their own, whose
// samples need no conversion but the expansion to RGBA. The rest carry a gamma to convert from.
bool readsThroughFullInterface(const PNGChunks& chunks)
{
    if (chunks.bitDepth == 16) return true;
    return chunks.bitDepth > 0 && !chunks.otherGamma;
}

// A colour type with alpha, a tRNS chunk, or a header not read.
bool mayHaveAlpha(const PNGChunks& chunks)
{
    return chunks.transparency || (chunks.colourType != 0 && chunks.colourType != 2 && chunks.colourType != 3);
}

std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void store32(std::uint8_t* p, std::uint32_t word)
{
    std::memcpy(p, &word, 4);
}

// RGB to opaque RGBA four pixels at a time, from three 4-byte words: a third of what libpng's
// filler costs.
void expandRGBRow(const std::uint8_t* rgb, std::uint8_t* rgba, std::size_t width)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint32_t opaque = 0xFF000000u;
        for (; x + 4 <= width; x += 4, rgb += 12, rgba += 16) {
            const std::uint32_t a = load32(rgb), b = load32(rgb + 4), c = load32(rgb + 8);
            store32(rgba, a | opaque);
            store32(rgba + 4, a >> 24 | b << 8 | opaque);
            store32(rgba + 8, b >> 16 | c << 16 | opaque);
            store32(rgba + 12, c >> 8 | opaque);
        }
    }
    for (; x < width; ++x, rgb += 3, rgba += 4) {
        rgba[0] = rgb[0];
        rgba[1] = rgb[1];
        rgba[2] = rgb[2];
        rgba[3] = 255;
    }
}

bool readFull(PNGDecoding* decoding, const ImageIOStoredAllocator& allocate, const PNGChunks& chunks, bool premultiply,
              const ImageIORowsDecoded& rowsDecoded)
{
    decoding->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoding, pngFail, pngWarning);
    if (decoding->png) decoding->info = png_create_info_struct(decoding->png);
    if (!decoding->info) {
        png_destroy_read_struct(&decoding->png, nullptr, nullptr);
        std::snprintf(decoding->message, sizeof decoding->message, "%s", kImageIOTooLarge);
        return false;
    }
    if (setjmp(png_jmpbuf(decoding->png))) {
        if (decoding->strips) decoding->strips->abandon();
        png_destroy_read_struct(&decoding->png, &decoding->info, nullptr);
        return false;
    }
    png_structp png = decoding->png;
    png_infop info = decoding->info;
    // The signature was checked by the caller.
    if (std::fseek(decoding->stream, 8, SEEK_SET) != 0) png_error(png, "the file cannot be read");
    png_set_read_fn(png, decoding, pngRead);
    png_set_sig_bytes(png, 8);
    // Every byte of the compressed stream, its own checksum among them, lies in a chunk whose CRC
    // libpng checks: a damaged byte is refused there. Zlib's second sum over the inflated bytes
    // would cost a twentieth of the decode for nothing more.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    if (chunks.transparencyOutOfPlace) png_set_invalid(png, info, PNG_INFO_tRNS);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool expandHere =
        !interlaced && png_get_bit_depth(png, info) == 8 && colourType == PNG_COLOR_TYPE_RGB && !transparency;
    ImageIOColourConversion* const colour = decoding->colour;
    // A conversion takes 16-bit samples as they are (native-endian), not reduced first: near the
    // edge of sRGB's gamut a level of 8 bits in can make several out.
    const bool wide = colour && png_get_bit_depth(png, info) == 16;
    if (png_get_bit_depth(png, info) == 16) {
        if (chunks.colourInformation && !colour) png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
        if (!wide)
            png_set_scale_16(png);
        else if constexpr (std::endian::native == std::endian::little)
            png_set_swap(png);
    }
    if (!expandHere) {
        if (chunks.transparencyOutOfPlace) {
            png_set_palette_to_rgb(png);
            png_set_expand_gray_1_2_4_to_8(png);
        } else {
            png_set_expand(png);
        }
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency)
            png_set_add_alpha(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    }
    if (interlaced) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t width = png_get_image_width(png, info);
    const std::size_t height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != width * (expandHere ? 3 : wide ? 8 : 4)) png_error(png, "unexpected row layout");
    auto* pixels = static_cast<std::uint8_t*>(ImageIOAskForPixels(allocate, width, height, chunks.orientation));
    if (!pixels) {
        std::snprintf(decoding->message, sizeof decoding->message, "%s", kImageIOTooLarge);
        png_destroy_read_struct(&decoding->png, &decoding->info, nullptr);
        return false;
    }
    // Each row is finished while it is still in the cache: expanded, or premultiplied where the
    // format has alpha.
    const bool premultiplyRows = premultiply && ((colourType & PNG_COLOR_MASK_ALPHA) || transparency);
    if (interlaced) {
        // 16-bit samples to convert are read whole beside the pixels.
        if (wide) decoding->wideImage.resize(width * height * 8);
        std::uint8_t* const image = wide ? decoding->wideImage.data() : pixels;
        const std::size_t rowBytes = width * (wide ? 8 : 4);
        decoding->rows.resize(height);
        for (std::size_t y = 0; y < height; ++y) decoding->rows[y] = image + y * rowBytes;
        png_read_image(png, decoding->rows.data());
        if (colour) {
            ImageIOColourStrips strips(*colour, image, rowBytes, pixels, width, height);
            strips.finish();
        }
        if (premultiplyRows) ImageIOPremultiply(pixels, width * height);
        if (rowsDecoded) rowsDecoded(height);
    } else {
        // 8-bit samples are converted in place, in strips; 16-bit ones, from the one row read, row
        // by row (16-bit photos with a profile are few).
        if (colour && !wide) {
            ImageIOColourStrips::StripConverted premultiplyStrip;
            if (premultiplyRows)
                premultiplyStrip = [](std::uint8_t* rgba, std::size_t count) { ImageIOPremultiply(rgba, count); };
            decoding->strips = std::make_unique<ImageIOColourStrips>(*colour, pixels, width * 4, pixels, width, height,
                                                                     std::move(premultiplyStrip));
        }
        ImageIOColourStrips* const strips = decoding->strips.get();
        if (expandHere || wide) decoding->row.resize(width * (wide ? 8 : 3));
        std::size_t told = 0;
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = pixels + y * width * 4;
            if (expandHere) {
                png_read_row(png, decoding->row.data(), nullptr);
                expandRGBRow(decoding->row.data(), row, width);
            } else if (wide) {
                png_read_row(png, decoding->row.data(), nullptr);
                colour->convertRow(decoding->row.data(), row, width);
                if (premultiplyRows) ImageIOPremultiply(row, width);
            } else {
                png_read_row(png, row, nullptr);
                if (premultiplyRows && !strips) ImageIOPremultiply(row, width);
            }
            std::size_t finished = y + 1;
            if (strips) {
                strips->rowsStored(finished);
                finished = strips->rowsConverted();
            }
            if (rowsDecoded && finished > told) rowsDecoded(told = finished);
        }
        if (strips) {
            strips->finish();
            if (rowsDecoded && height > told) rowsDecoded(height);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&decoding->png, &decoding->info, nullptr);
    return true;
}

}  // namespace

bool ImageIOPNGDecodesOpaque(const ImageIOInput& input)
{
    // IHDR comes first: its colour type is byte 9 of its data (0 grey, 2 colour, 3 palette).
    std::uint8_t head[8 + 8 + 13];
    if (!input.readAt(0, head, sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0 || bigEndian32(head + 8) != 13)
        return false;
    const std::uint8_t colourType = head[8 + 8 + 9];
    if (colourType != 0 && colourType != 2 && colourType != 3) return false;
    // tRNS, which gives alpha to such a file, must come before the first IDAT.
    const std::size_t length = input.length();
    std::uint8_t header[8];
    for (std::size_t at = 8; at + 12 <= length && input.readAt(at, header, 8);) {
        const std::size_t size = bigEndian32(header);
        const std::uint8_t* type = header + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) return true;
        if (std::memcmp(type, "tRNS", 4) == 0 || size > length - at - 12) return false;
        at += size + 12;
    }
    return false;
}

bool ImageIOReadPNG(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, bool premultiply,
                    std::string* error, const ImageIORowsDecoded& rowsDecoded)
{
    const PNGChunks chunks = scanChunks(input);
    const std::unique_ptr<ImageIOColourConversion> colour = colourConversion(input, chunks);
    if (!colour && !readsThroughFullInterface(chunks)) {
        std::uint8_t* pixels = nullptr;
        std::size_t count = 0, rows = 0;
        const ImageIOStoredAllocator keep = [&](std::size_t width, std::size_t height,
                                                ImageIOOrientation orientation) -> void* {
            pixels = static_cast<std::uint8_t*>(allocate(width, height, orientation));
            count = width * height;
            rows = height;
            return pixels;
        };
        if (!readSimplified(input, keep, chunks.orientation, error)) return false;
        // libpng's simplified interface has no hook for a row: a pass of its own.
        if (premultiply && mayHaveAlpha(chunks)) ImageIOPremultiply(pixels, count);
        if (rowsDecoded) rowsDecoded(rows);
        return true;
    }
    PNGDecoding decoding;
    decoding.stream = input.stream();
    decoding.colour = colour.get();
    if (readFull(&decoding, allocate, chunks, premultiply, rowsDecoded)) return true;
    const std::string reason =
        decoding.libraryFailed ? refusal(input, decoding.message) : std::string(decoding.message);
    if (error) *error = reason;
    return false;
}

}  // namespace tessel
