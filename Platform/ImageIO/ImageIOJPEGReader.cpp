// JPEG through libjpeg(-turbo), straight into RGBA; CMYK samples are converted after each row, a
// profile's colours in strips by other threads while the rows below are decoded.
// The orientation comes from the first APP1 Exif segment, which libjpeg keeps for us, and the
// colour profile from the APP2 ICC_PROFILE segments (a profile may span several).
#include "ImageIO/ImageIOColourConversion.h"
#include "ImageIO/ImageIOColourStrips.h"
#include "ImageIO/ImageIOExif.h"
#include "ImageIO/ImageIOReadFailure.h"
#include "ImageIO/ImageIOReaders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <jpeglib.h>
#include <jerror.h>

namespace tessel {

namespace {

// libjpeg's memory besides a progressive image's coefficients: tables, a few rows of samples.
constexpr std::size_t kJPEGWorkingMemory = std::size_t{64} << 20;

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr std::uint8_t kExifSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr int kICCMarker = JPEG_APP0 + 2;
constexpr std::uint8_t kICCSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

// libjpeg reports errors by calling back, and the callback may not return: it jumps back into
// readJPEG. The state lives in the caller's frame, so nothing the jump skips needs destroying and
// nothing it returns to was held in a register.
struct JPEGDecoding {
    jpeg_decompress_struct info;
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // What went wrong, when `message` holds libjpeg's words (or a detail for the log) rather
    // than the reason itself.
    std::optional<ImageIOReadFailure> failure;
    std::unique_ptr<ImageIOColourConversion> colour;
    // Abandoned after a jump: its workers must be done with the pixels the caller frees.
    std::unique_ptr<ImageIOColourStrips> strips;
};

// What libjpeg's error or warning code tells of the file.
ImageIOReadFailure jpegFailure(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF: return ImageIOReadFailure::CutShort;
    case JWRN_HIT_MARKER: return ImageIOReadFailure::DataEndEarly;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: return ImageIOReadFailure::TooLarge;
    // Processes and features the format defines and this libjpeg does not decode: lossless and
    // hierarchical frames, 12-bit samples, a height given after the scan (DNL), more components
    // than it takes.
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_EMPTY_IMAGE:
    case JERR_COMPONENT_COUNT: return ImageIOReadFailure::UnsupportedJPEG;
    default: return ImageIOReadFailure::Damaged;
    }
}

[[noreturn]] void jpegFail(j_common_ptr info)
{
    auto* decoding = static_cast<JPEGDecoding*>(info->client_data);
    decoding->failure = jpegFailure(info->err->msg_code);
    info->err->format_message(info, decoding->message);
    std::longjmp(decoding->jump, 1);
}

// Warnings stay quiet, except a scan's data running out, at the end of the file or at a marker
// (a truncated file ended by EOI): libjpeg would fill the rest of the picture with grey and call
// it a success.
void jpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jpegFail(info);
}

// An arithmetic-coded scan that meets a marker warns of nothing: its coder drops trailing zero
// bytes, which the decoder supplies, so a file cut short and closed by EOI would be finished with
// a made-up picture. Its data reaching EOI before the scan's last row of blocks is taken as such a
// cut (a whole file whose last rows are all one flat colour ends alike and is refused too).
void jpegProgress(j_common_ptr common)
{
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (!info->arith_code || info->unread_marker != JPEG_EOI || info->input_iMCU_row >= info->total_iMCU_rows) return;
    auto* decoding = static_cast<JPEGDecoding*>(info->client_data);
    decoding->failure = ImageIOReadFailure::DataEndEarly;
    std::snprintf(decoding->message, sizeof decoding->message, "%s",
                  "an arithmetic-coded scan reached the end of the image before its last row of blocks");
    std::longjmp(decoding->jump, 1);
}

ImageIOOrientation exifOrientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != kExifMarker || marker->data_length < sizeof kExifSignature ||
            std::memcmp(marker->data, kExifSignature, sizeof kExifSignature) != 0)
            continue;
        return ImageIOExifOrientation(marker->data + sizeof kExifSignature,
                                      marker->data_length - sizeof kExifSignature);
    }
    return ImageIOOrientation::Up;
}

bool hasICCSegment(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == kICCMarker && marker->data_length >= sizeof kICCSignature &&
            std::memcmp(marker->data, kICCSignature, sizeof kICCSignature) == 0)
            return true;
    return false;
}

// The conversion of the photo's profile to sRGB, when it has one other than sRGB's; a profile that
// cannot be used is reported and the samples taken as sRGB.
std::unique_ptr<ImageIOColourConversion> colourConversion(jpeg_decompress_struct* info, ImageIOColourSamples samples,
                                                          const std::string& name)
{
    if (!hasICCSegment(*info)) return nullptr;
    // Read before anything needing destruction is made: libjpeg may jump out of here.
    JOCTET* profile = nullptr;
    unsigned length = 0;
    const bool whole = jpeg_read_icc_profile(info, &profile, &length);
    std::string problem = "its ICC_PROFILE segments are incomplete or out of order";
    std::unique_ptr<ImageIOColourConversion> conversion;
    if (whole) {
        conversion = ImageIOColourConversion::fromICC(profile, length, samples, info->jpeg_color_space == JCS_GRAYSCALE,
                                                      &problem);
        std::free(profile);
    }
    if (!problem.empty()) ImageIOReportIgnoredProfile(name, problem);
    return conversion;
}

// libjpeg hands CMYK (and YCCK, which it turns into CMYK) over as it is stored. Adobe's
// applications store the inks inverted (255: no ink) and mark the file with their APP14 segment;
// other writers store plain amounts of ink. Each pixel becomes R, G, B, A in place.
void convertCMYKRow(std::uint8_t* row, std::size_t width, bool inverted)
{
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t* p = row + x * 4;
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned c = inverted ? p[i] : 255u - p[i];
            p[i] = std::uint8_t((c * k + 127) / 255);
        }
        p[3] = 255;
    }
}

bool readJPEG(JPEGDecoding* decoding, std::FILE* stream, const std::string& name,
              const ImageIOStoredAllocator& allocate, const ImageIORowsDecoded& rowsDecoded)
{
    decoding->info.err = jpeg_std_error(&decoding->manager);
    decoding->manager.error_exit = jpegFail;
    decoding->manager.emit_message = jpegMessage;
    decoding->info.client_data = decoding;
    decoding->message[0] = '\0';
    if (setjmp(decoding->jump)) {
        if (decoding->strips) decoding->strips->abandon();
        jpeg_destroy_decompress(&decoding->info);
        return false;
    }
    jpeg_create_decompress(&decoding->info);
    decoding->progress.progress_monitor = jpegProgress;
    decoding->info.progress = &decoding->progress;
    jpeg_stdio_src(&decoding->info, stream);
    jpeg_save_markers(&decoding->info, kExifMarker, 0xFFFF);
    jpeg_save_markers(&decoding->info, kICCMarker, 0xFFFF);
    jpeg_read_header(&decoding->info, TRUE);
    const J_COLOR_SPACE stored = decoding->info.jpeg_color_space;
    const bool cmyk = stored == JCS_CMYK || stored == JCS_YCCK;
    if (!cmyk && stored != JCS_GRAYSCALE && stored != JCS_RGB && stored != JCS_YCbCr) {
        decoding->failure = ImageIOReadFailure::UnsupportedJPEG;
        std::snprintf(decoding->message, sizeof decoding->message, "%d colour components in no known colour space",
                      decoding->info.num_components);
        jpeg_destroy_decompress(&decoding->info);
        return false;
    }
    decoding->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    const bool inverted = decoding->info.saw_Adobe_marker;
    decoding->colour = colourConversion(&decoding->info,
                                        !cmyk      ? ImageIOColourSamples::RGBA8
                                        : inverted ? ImageIOColourSamples::InvertedCMYK8
                                                   : ImageIOColourSamples::CMYK8,
                                        name);
    ImageIOColourConversion* const colour = decoding->colour.get();
    // The size is asked for before libjpeg starts: a progressive image makes it hold every
    // coefficient of the picture, gigabytes for a few hundred bytes that claim a large size.
    jpeg_calc_output_dimensions(&decoding->info);
    const std::size_t width = decoding->info.output_width;
    const std::size_t height = decoding->info.output_height;
    auto* pixels =
        static_cast<std::uint8_t*>(ImageIOAskForPixels(allocate, width, height, exifOrientation(decoding->info)));
    if (!pixels) {
        std::snprintf(decoding->message, sizeof decoding->message, "%s", kImageIOTooLarge);
        jpeg_destroy_decompress(&decoding->info);
        return false;
    }
    // A size the caller accepts still bounds libjpeg's own memory: a progressive image's
    // coefficients take at most twice its RGBA pixels; past that it fails rather than allocates.
    decoding->info.mem->max_memory_to_use = static_cast<long>(kJPEGWorkingMemory + width * height * 4 * 2);
    if (colour)
        decoding->strips = std::make_unique<ImageIOColourStrips>(*colour, pixels, width * 4, pixels, width, height);
    ImageIOColourStrips* const strips = decoding->strips.get();
    jpeg_start_decompress(&decoding->info);
    std::size_t told = 0;
    while (decoding->info.output_scanline < decoding->info.output_height) {
        JSAMPROW row = pixels + std::size_t{decoding->info.output_scanline} * width * 4;
        jpeg_read_scanlines(&decoding->info, &row, 1);
        std::size_t finished = decoding->info.output_scanline;
        if (strips) {
            strips->rowsStored(finished);
            finished = strips->rowsConverted();
        } else if (cmyk) {
            convertCMYKRow(row, width, inverted);
        }
        if (rowsDecoded && finished > told) rowsDecoded(told = finished);
    }
    if (strips) {
        strips->finish();
        if (rowsDecoded && height > told) rowsDecoded(height);
    }
    jpeg_finish_decompress(&decoding->info);
    jpeg_destroy_decompress(&decoding->info);
    return true;
}

}  // namespace

bool ImageIOReadJPEG(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, std::string* error,
                     const ImageIORowsDecoded& rowsDecoded)
{
    JPEGDecoding decoding;
    if (readJPEG(&decoding, input.stream(), input.name(), allocate, rowsDecoded)) return true;
    const std::string reason = decoding.failure
                                   ? ImageIOReportReadFailure(input, *decoding.failure, "libjpeg", decoding.message)
                                   : std::string(decoding.message);
    if (error) *error = reason;
    return false;
}

}  // namespace tessel
