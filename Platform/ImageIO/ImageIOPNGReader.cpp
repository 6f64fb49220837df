// PNG through libpng. Its simplified interface reads every PNG but 16-bit ones: it takes 16-bit
// samples without colour information (no gAMA, no sRGB) for linear light and brightens them, where
// every viewer shows such a file as sRGB, and it scrambles interlaced 16-bit files with colour
// information. 16-bit files go through libpng's full interface, which reduces the samples by value
// and converts them to the sRGB screen gamma, as the simplified one does, only where the file
// gives its gamma. The orientation comes from an eXIf chunk, found by walking the chunks.
#include "ImageIO/ImageIOExif.h"
#include "ImageIO/ImageIOReaders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// What the codec needs of a PNG before decoding it, read from the chunks' headers.
struct PNGChunks {
    int bitDepth = 0;
    bool colourInformation = false;
    ImageIOOrientation orientation = ImageIOOrientation::Up;
};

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
    bool sawExif = false;
    const std::size_t length = input.length();
    std::uint8_t header[8];
    for (std::size_t at = 8; at + 12 <= length && input.readAt(at, header, 8);) {
        const std::size_t size = bigEndian32(header);
        const std::uint8_t* type = header + 4;
        if (size > length - at - 12) break;
        if (std::memcmp(type, "IHDR", 4) == 0 && size >= 13) {
            std::uint8_t data[13];
            if (input.readAt(at + 8, data, sizeof data)) chunks.bitDepth = data[8];
        } else if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0)
            chunks.colourInformation = true;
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

bool readSimplified(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, ImageIOOrientation orientation,
                    std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, input.stream())) {
        if (error) *error = image.message;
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
        if (error) *error = image.message;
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
    char message[200] = {};
};

[[noreturn]] void pngFail(png_structp png, png_const_charp message)
{
    auto* decoding = static_cast<PNGDecoding*>(png_get_error_ptr(png));
    std::snprintf(decoding->message, sizeof decoding->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep into, png_size_t count)
{
    auto* decoding = static_cast<PNGDecoding*>(png_get_io_ptr(png));
    if (std::fread(into, 1, count, decoding->stream) != count) png_error(png, "the file is cut short");
}

bool readSixteenBit(PNGDecoding* decoding, const ImageIOStoredAllocator& allocate, const PNGChunks& chunks)
{
    decoding->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoding, pngFail, pngWarning);
    if (decoding->png) decoding->info = png_create_info_struct(decoding->png);
    if (!decoding->info) {
        png_destroy_read_struct(&decoding->png, nullptr, nullptr);
        std::snprintf(decoding->message, sizeof decoding->message, "%s", kImageIOTooLarge);
        return false;
    }
    if (setjmp(png_jmpbuf(decoding->png))) {
        png_destroy_read_struct(&decoding->png, &decoding->info, nullptr);
        return false;
    }
    // The signature was checked by the caller.
    if (std::fseek(decoding->stream, 8, SEEK_SET) != 0) png_error(decoding->png, "the file cannot be read");
    png_set_read_fn(decoding->png, decoding, pngRead);
    png_set_sig_bytes(decoding->png, 8);
    png_read_info(decoding->png, decoding->info);
    const int colourType = png_get_color_type(decoding->png, decoding->info);
    if (chunks.colourInformation) png_set_alpha_mode(decoding->png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_scale_16(decoding->png);
    png_set_expand(decoding->png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(decoding->png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(decoding->png, decoding->info, PNG_INFO_tRNS))
        png_set_add_alpha(decoding->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(decoding->png);
    png_read_update_info(decoding->png, decoding->info);
    const std::size_t width = png_get_image_width(decoding->png, decoding->info);
    const std::size_t height = png_get_image_height(decoding->png, decoding->info);
    if (png_get_rowbytes(decoding->png, decoding->info) != width * 4) png_error(decoding->png, "unexpected row layout");
    auto* pixels = static_cast<std::uint8_t*>(ImageIOAskForPixels(allocate, width, height, chunks.orientation));
    if (!pixels) {
        std::snprintf(decoding->message, sizeof decoding->message, "%s", kImageIOTooLarge);
        png_destroy_read_struct(&decoding->png, &decoding->info, nullptr);
        return false;
    }
    decoding->rows.resize(height);
    for (std::size_t y = 0; y < height; ++y) decoding->rows[y] = pixels + y * width * 4;
    png_read_image(decoding->png, decoding->rows.data());
    png_read_end(decoding->png, nullptr);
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

bool ImageIOReadPNG(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, std::string* error)
{
    const PNGChunks chunks = scanChunks(input);
    if (chunks.bitDepth != 16) return readSimplified(input, allocate, chunks.orientation, error);
    PNGDecoding decoding;
    decoding.stream = input.stream();
    if (readSixteenBit(&decoding, allocate, chunks)) return true;
    if (error) *error = decoding.message;
    return false;
}
