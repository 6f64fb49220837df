/*
 * Holds a cairo image surface in a shared, const CGImage that owns it. The private Token lets only
 * the factories make one, and each factory checks the surface first. PNG files are converted to
 * ARGB32 on load. colorAt turns the premultiplied pixels back into straight colour, and writePNG
 * streams through a sink so that the file's own errno can be reported.
 */
#include "Render/CGImage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace customizer {

CGImage::CGImage(Token, cairo_surface_t* surface) : surface_(surface) {}

CGImage::~CGImage()
{
    cairo_surface_destroy(surface_);
}

// Takes ownership of `surface`: it is destroyed on failure, and otherwise it is held by the image
// until the last reference goes.
CGImageRef CGImage::imageWithSurface(cairo_surface_t* surface)
{
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flushed so that pending drawing reaches memory before colorAt reads the pixels directly.
    cairo_surface_flush(surface);
    return std::make_shared<const CGImage>(Token{}, surface);
}

CGImageRef CGImage::imageWithContentsOfPNGFile(const std::string& path)
{
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns an error surface, not null, so the status is checked and that
    // surface is destroyed.
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(loaded);
        return nullptr;
    }
    // Masks are drawn as ARGB32 whatever the file held (grey, RGB without alpha), so every
    // surface in the customizer has one layout.
    if (cairo_image_surface_get_format(loaded) == CAIRO_FORMAT_ARGB32) return imageWithSurface(loaded);
    int w = cairo_image_surface_get_width(loaded), h = cairo_image_surface_get_height(loaded);
    cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(converted);
    cairo_set_source_surface(cr, loaded, 0, 0);
    // SOURCE replaces the new surface's pixels instead of blending them over its transparent
    // start.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    return imageWithSurface(converted);
}

int CGImage::width() const
{
    return cairo_image_surface_get_width(surface_);
}

int CGImage::height() const
{
    return cairo_image_surface_get_height(surface_);
}

CGColor CGImage::colorAt(int x, int y) const
{
    // Outside the image gives transparent black.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {0, 0, 0, 0};
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // ARGB32 pixels are native-endian 32-bit words that hold alpha in the top byte, then red,
    // green and blue, premultiplied. For example, 0x80400000 gives a = 128/255 ≈ 0.502 and red =
    // (64/255)/0.502 ≈ 0.5.
    uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
    CGFloat a = (word >> 24) / 255.0;
    // Zero alpha returns early, so the channel division below never divides by zero.
    if (a == 0) return {0, 0, 0, 0};
    auto channel = [&](int shift) { return std::min(1.0, ((word >> shift) & 255) / 255.0 / a); };
    return {channel(16), channel(8), channel(0), a};
}

namespace {

// Cairo's own file writer says only "error while writing to output stream": the file's own
// failure (a full disk) is kept to be told.
struct PNGSink {
    std::FILE* file = nullptr;
    // The errno of the first failed write, or 0.
    int failure = 0;
};

cairo_status_t writePNGChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<PNGSink*>(closure);
    if (std::fwrite(data, 1, length, sink->file) == length) return CAIRO_STATUS_SUCCESS;
    // When fwrite leaves errno at 0, EIO is reported. Returning a write error stops cairo's
    // writer.
    sink->failure = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool CGImage::writePNG(const std::string& path, std::string* error) const
{
    PNGSink sink{std::fopen(path.c_str(), "wb")};
    if (!sink.file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // errno is cleared so that a value left by an earlier call is not taken for a write failure.
    errno = 0;
    cairo_status_t status = cairo_surface_write_to_png_stream(surface_, writePNGChunk, &sink);
    // Buffered data can still fail to reach the file at flush or close; only the first failure is
    // kept.
    if (std::fflush(sink.file) != 0 && !sink.failure) sink.failure = errno ? errno : EIO;
    if (std::fclose(sink.file) != 0 && !sink.failure) sink.failure = errno ? errno : EIO;
    if (status == CAIRO_STATUS_SUCCESS && !sink.failure) return true;
    // The file's own failure is preferred over cairo's generic status text.
    if (error) *error = sink.failure ? std::strerror(sink.failure) : cairo_status_to_string(status);
    return false;
}

}  // namespace customizer
