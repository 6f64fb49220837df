#include "ImageIO/ImageIOJPEGWriter.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <lcms2.h>

namespace tessel {

namespace {

// The pipeline works in sRGB: the file says so, as the PNG writer's sRGB chunk does. Made once.
const std::vector<JOCTET>& sRGBProfile()
{
    static const std::vector<JOCTET> profile = [] {
        std::vector<JOCTET> bytes;
        cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        if (sRGB && cmsSaveProfileToMem(sRGB, nullptr, &size) && size > 0) {
            bytes.resize(size);
            if (!cmsSaveProfileToMem(sRGB, bytes.data(), &size)) bytes.clear();
        }
        if (sRGB) cmsCloseProfile(sRGB);
        return bytes;
    }();
    return profile;
}

// Bytes handed to `write` at a time.
constexpr std::size_t kOutputBytes = std::size_t{1} << 18;
// Rows converted per call: one row of 4:2:0 blocks, two of 4:4:4.
constexpr std::size_t kBatchRows = 16;

// libjpeg reports errors by calling back, and the callback may not return: it jumps back into
// ImageIOEncodeJPEG. Everything the encoding holds lives in this state in the caller's frame, made
// before the jump is set, so the jump skips nothing that needs destroying.
struct JPEGEncoding {
    jpeg_compress_struct info;
    jpeg_error_mgr manager;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const std::function<bool(const void*, std::size_t)>* write = nullptr;
    int writeError = 0;  // errno of a failed write, 0 for libjpeg's own failures
    std::vector<JOCTET> buffer;
    std::vector<JSAMPLE> rows;
    bool opaque = true;  // every pixel so far
};

[[noreturn]] void jpegFail(j_common_ptr info)
{
    auto* encoding = static_cast<JPEGEncoding*>(info->client_data);
    info->err->format_message(info, encoding->message);
    std::longjmp(encoding->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

JPEGEncoding* encodingOf(j_compress_ptr info)
{
    return static_cast<JPEGEncoding*>(info->client_data);
}

void startOutput(j_compress_ptr info)
{
    JPEGEncoding* encoding = encodingOf(info);
    info->dest->next_output_byte = encoding->buffer.data();
    info->dest->free_in_buffer = encoding->buffer.size();
}

[[noreturn]] void writeFailed(j_compress_ptr info)
{
    JPEGEncoding* encoding = encodingOf(info);
    encoding->writeError = errno ? errno : EIO;
    std::longjmp(encoding->jump, 1);
}

boolean emptyOutput(j_compress_ptr info)
{
    JPEGEncoding* encoding = encodingOf(info);
    errno = 0;
    if (!(*encoding->write)(encoding->buffer.data(), encoding->buffer.size())) writeFailed(info);
    startOutput(info);
    return TRUE;
}

void endOutput(j_compress_ptr info)
{
    JPEGEncoding* encoding = encodingOf(info);
    const std::size_t used = encoding->buffer.size() - info->dest->free_in_buffer;
    errno = 0;
    if (used > 0 && !(*encoding->write)(encoding->buffer.data(), used)) writeFailed(info);
}

// One row as RGB over white: a straight colour c of alpha a becomes (c a + 255 (255 - a)) / 255
// rounded, a premultiplied one c + 255 - a (the same value, already rounded once). False when a
// pixel was not opaque.
bool flattenRow(const std::uint8_t* rgba, std::size_t width, ImageIOAlpha alpha, JSAMPLE* rgb)
{
    std::uint8_t all = 255;
    for (std::size_t x = 0; x < width; ++x) all &= rgba[x * 4 + 3];
    if (all == 255) {
        for (std::size_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgb[x * 3 + c] = rgba[x * 4 + c];
        return true;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned a = rgba[x * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            const unsigned colour = rgba[x * 4 + c];
            const unsigned over = alpha == ImageIOAlpha::Premultiplied ? std::min(255u, colour + 255 - a)
                                                                       : (colour * a + 255 * (255 - a) + 127) / 255;
            rgb[x * 3 + c] = JSAMPLE(over);
        }
    }
    return false;
}

}  // namespace

bool ImageIOEncodeJPEG(const ImageIOPixels& pixels, const std::function<bool(const void*, std::size_t)>& write,
                       bool* composited, std::string* error)
{
    if (composited) *composited = false;
    if (!pixels.rgba || pixels.width == 0 || pixels.height == 0 || pixels.width > JPEG_MAX_DIMENSION ||
        pixels.height > JPEG_MAX_DIMENSION) {
        if (error) *error = "a JPEG holds 1 to 65500 pixels a side";
        return false;
    }
    const std::size_t stride = pixels.bytesPerRow ? pixels.bytesPerRow : pixels.width * 4;
    const auto* base = static_cast<const std::uint8_t*>(pixels.rgba);
    JPEGEncoding encoding;
    encoding.write = &write;
    encoding.buffer.resize(kOutputBytes);
    encoding.rows.resize(kBatchRows * pixels.width * 3);
    encoding.info.err = jpeg_std_error(&encoding.manager);
    encoding.manager.error_exit = jpegFail;
    encoding.manager.emit_message = jpegQuiet;
    if (setjmp(encoding.jump)) {
        jpeg_destroy_compress(&encoding.info);
        if (error) *error = encoding.writeError ? std::strerror(encoding.writeError) : encoding.message;
        return false;
    }
    jpeg_create_compress(&encoding.info);
    encoding.info.client_data = &encoding;
    encoding.destination.init_destination = startOutput;
    encoding.destination.empty_output_buffer = emptyOutput;
    encoding.destination.term_destination = endOutput;
    encoding.info.dest = &encoding.destination;
    encoding.info.image_width = JDIMENSION(pixels.width);
    encoding.info.image_height = JDIMENSION(pixels.height);
    encoding.info.input_components = 3;
    encoding.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoding.info);
    jpeg_set_quality(&encoding.info, kImageIOJPEGQuality, TRUE);
    // Each chroma at full size (4:4:4) or at half the width and half the height (4:2:0).
    const int lumaSampling = ImageIOJPEGChromaIsFull(kImageIOJPEGQuality) ? 1 : 2;
    encoding.info.comp_info[0].h_samp_factor = encoding.info.comp_info[0].v_samp_factor = lumaSampling;
    for (int c = 1; c < 3; ++c) encoding.info.comp_info[c].h_samp_factor = encoding.info.comp_info[c].v_samp_factor = 1;
    // Huffman tables made for this picture: a few percent smaller than the standard ones.
    encoding.info.optimize_coding = TRUE;
    jpeg_start_compress(&encoding.info, TRUE);
    if (const std::vector<JOCTET>& profile = sRGBProfile(); !profile.empty())
        jpeg_write_icc_profile(&encoding.info, profile.data(), static_cast<unsigned>(profile.size()));
    JSAMPROW rows[kBatchRows];
    while (encoding.info.next_scanline < encoding.info.image_height) {
        const std::size_t first = encoding.info.next_scanline;
        const std::size_t count = std::min(kBatchRows, pixels.height - first);
        for (std::size_t i = 0; i < count; ++i) {
            rows[i] = encoding.rows.data() + i * pixels.width * 3;
            if (!flattenRow(base + (first + i) * stride, pixels.width, pixels.alpha, rows[i])) encoding.opaque = false;
        }
        jpeg_write_scanlines(&encoding.info, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&encoding.info);
    jpeg_destroy_compress(&encoding.info);
    if (composited) *composited = !encoding.opaque;
    return true;
}

}  // namespace tessel
