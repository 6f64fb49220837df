/*
 * Decodes PNG or JPEG bytes or files into CGImages and writes CGImages back out upright. Each
 * decode builds a CGImageDecoding whose allocator the codec calls once the image's size is known:
 * it either refuses that size, keeping the reason, or grows its own buffer, and finish then turns
 * the buffer into the image. The streaming decode instead creates the CGImage inside the
 * allocator, hands it out at once and reports rows as they land. Every writer goes through
 * pixelsOf, which lends the image's own rows or turns them into a caller-owned scratch vector that
 * must outlive the write.
 */
#include "UIImageCodecs.h"

#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"

#include <algorithm>

namespace tessel {

namespace {

// EXIF numbers the eight orientations in another order.
UIImageOrientation orientationFromFile(ImageIOOrientation orientation)
{
    // The two enums list the same eight cases in different orders, so each case is mapped by name
    // rather than cast.
    switch (orientation) {
    case ImageIOOrientation::Up: return UIImageOrientationUp;
    case ImageIOOrientation::UpMirrored: return UIImageOrientationUpMirrored;
    case ImageIOOrientation::Down: return UIImageOrientationDown;
    case ImageIOOrientation::DownMirrored: return UIImageOrientationDownMirrored;
    case ImageIOOrientation::LeftMirrored: return UIImageOrientationLeftMirrored;
    case ImageIOOrientation::Right: return UIImageOrientationRight;
    case ImageIOOrientation::RightMirrored: return UIImageOrientationRightMirrored;
    case ImageIOOrientation::Left: return UIImageOrientationLeft;
    }
    // Any value outside the eight reads as Up.
    return UIImageOrientationUp;
}

}  // namespace

namespace {

// What a decode into a CGImage's own storage needs: sizes a CGImage cannot hold are refused before
// any pixel is decoded, and the pixels are not zero-filled (the decoder writes every byte).
struct CGImageDecoding {
    // A caller asking for more than the global limit still gets at most
    // kUIImageMaximumDecodedPixels.
    explicit CGImageDecoding(size_t maximumPixels)
        : maximumPixels(std::min(maximumPixels, kUIImageMaximumDecodedPixels))
    {
    }

    // A size a CGImage can hold, or false with the refusal kept.
    bool accepts(size_t w, size_t h)
    {
        // The checks run in order: no pixels, then a side over the limit, then the pixel count, so
        // a too-wide image is reported by its side rather than its area.
        const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
        if (w == 0 || h == 0)
            refusal = "an image of " + size + " has no pixels";
        else if (w > kImageIOMaximumSide || h > kImageIOMaximumSide)
            refusal =
                "an image of " + size + " is wider or taller than " + std::to_string(kImageIOMaximumSide) + " pixels";
        else if (w * h > maximumPixels)
            refusal = "an image of " + size + " is more than the " + std::to_string(maximumPixels) +
                      " pixels an image may have";
        // The refusal is only ever set, never cleared, so once one size has been refused every
        // later call also answers false.
        return refusal.empty();
    }

    // The lambda captures this, so it may only be used while this object is alive, which is during
    // the decode call that receives it.
    ImageIOPixelAllocator allocator()
    {
        return [this](size_t w, size_t h) -> void* {
            // A null return makes the codec stop before decoding any pixel.
            if (!accepts(w, h)) return nullptr;
            width = w;
            height = h;
            // Four bytes per pixel, so a 640 x 480 image takes 1,228,800 bytes.
            rgba.resize(w * h * 4);
            return rgba.data();
        };
    }

    // The reason a decode failed: the size's own reason beats the codec's general one.
    void explain(const std::string& decodeError, std::string* reason) const
    {
        // A refused size makes the codec fail with its own general error, so the refusal, when
        // there is one, is the more useful reason.
        if (reason) *reason = refusal.empty() ? decodeError : refusal;
    }

    // The image, or null with the reason: the size's own reason beats the codec's general one.
    // `premultiply` for pixels the codec gave with straight alpha.
    CGImageRef finish(bool decoded, bool premultiply, const std::string& decodeError, std::string* reason)
    {
        if (!decoded) {
            explain(decodeError, reason);
            return nullptr;
        }
        // The count is in pixels, not bytes.
        if (premultiply) ImageIOPremultiply(rgba.data(), width * height);
        // The decoded pixels become the image's own: a full-size copy saved.
        return CGImageCreateWithRGBAVector(width, height, std::move(rgba));
    }

    size_t maximumPixels;
    CGImageBytes rgba;
    size_t width = 0, height = 0;
    std::string refusal;
};

}  // namespace

// Passing `orientation` selects a decode that keeps the stored pixels and reports the file's
// orientation; without it the codec hands the pixels back upright.
CGImageRef UIImageDecodeCGImage(const uint8_t* bytes, size_t length, size_t maximumPixels, std::string* reason,
                                UIImageOrientation* orientation)
{
    CGImageDecoding decoding(maximumPixels);
    std::string decodeError;
    ImageIOOrientation stored = ImageIOOrientation::Up;
    const bool decoded = orientation ? ImageIODecodeStored(bytes, length, decoding.allocator(), &stored, &decodeError)
                                     : ImageIODecode(bytes, length, decoding.allocator(), &decodeError);
    // The orientation is written even when the decode fails, as Up unless the codec set one.
    if (orientation) *orientation = orientationFromFile(stored);
    // A format without alpha decodes opaque: nothing to premultiply.
    return decoding.finish(decoded, decoded && !ImageIODecodesOpaque(bytes, length), decodeError, reason);
}

// Unlike the in-memory decode, *orientation is always written, so the caller must pass a non-null
// pointer.
CGImageRef UIImageDecodeCGImageFile(const std::string& path, size_t maximumPixels, std::string* reason,
                                    UIImageOrientation* orientation)
{
    CGImageDecoding decoding(maximumPixels);
    std::string decodeError;
    ImageIOOrientation stored = ImageIOOrientation::Up;
    // CGImage keeps premultiplied pixels: the codec makes them so as it decodes.
    const bool decoded =
        ImageIODecodeFileStored(path, decoding.allocator(), ImageIOAlpha::Premultiplied, &stored, &decodeError);
    *orientation = orientationFromFile(stored);
    // The codec has already premultiplied the pixels, so finish is told not to do it again.
    return decoding.finish(decoded, false, decodeError, reason);
}

CGImageRef UIImageDecodeCGImageFileAsRead(const std::string& path, size_t maximumPixels, std::string* reason,
                                          UIImageOrientation* orientation,
                                          const std::function<void(CGImageRef, UIImageOrientation)>& started)
{
    CGImageDecoding decoding(maximumPixels);
    std::string decodeError;
    ImageIOOrientation stored = ImageIOOrientation::Up;
    // The image stays null until the allocator runs, and stays null if the size is refused.
    CGImageRef image = nullptr;
    // The orientation is known by the time the pixels are asked for.
    const ImageIOPixelAllocator allocate = [&](size_t w, size_t h) -> void* {
        uint8_t* rows = nullptr;
        // CGImageCreateForRows gives writable rows inside the image's own storage; if it fails,
        // the null return stops the codec.
        if (!decoding.accepts(w, h) || !(image = CGImageCreateForRows(w, h, &rows))) return nullptr;
        if (started) started(image, orientationFromFile(stored));
        return rows;
    };
    // After each batch of rows, the image learns how many are written, so drawing can show them
    // while later rows are still being decoded.
    const bool decoded = ImageIODecodeFileStored(path, allocate, ImageIOAlpha::Premultiplied, &stored, &decodeError,
                                                 [&](size_t rows) { CGImageRowsWritten(image, rows); });
    *orientation = orientationFromFile(stored);
    // This is called whether or not the decode succeeded, so an image already handed to `started`
    // learns how it ended.
    CGImageEndRows(image, decoded);
    if (decoded) return image;
    // On failure this drops this function's reference and returns null, with the reason chosen as
    // in finish.
    CGImageRelease(image);
    decoding.explain(decodeError, reason);
    return nullptr;
}

namespace {

// This is the reverse of orientationFromFile, again mapped case by case.
ImageIOOrientation orientationForFile(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientationUp: return ImageIOOrientation::Up;
    case UIImageOrientationDown: return ImageIOOrientation::Down;
    case UIImageOrientationLeft: return ImageIOOrientation::Left;
    case UIImageOrientationRight: return ImageIOOrientation::Right;
    case UIImageOrientationUpMirrored: return ImageIOOrientation::UpMirrored;
    case UIImageOrientationDownMirrored: return ImageIOOrientation::DownMirrored;
    case UIImageOrientationLeftMirrored: return ImageIOOrientation::LeftMirrored;
    case UIImageOrientationRightMirrored: return ImageIOOrientation::RightMirrored;
    }
    // A stored value outside the eight is written as Up, with the pixels left unturned.
    return ImageIOOrientation::Up;
}

// The image's pixels, premultiplied (the writer makes them straight a row at a time): its own
// rows when it is upright, else turned into `turned`.
ImageIOPixels pixelsOf(CGImageRef cgImage, UIImageOrientation orientation, std::vector<uint8_t>* turned)
{
    const std::size_t width = CGImageGetWidth(cgImage), height = CGImageGetHeight(cgImage);
    const ImageIOOrientation turn = orientationForFile(orientation);
    // An upright image lends its own rows and row stride, so no copy is made.
    if (turn == ImageIOOrientation::Up)
        return ImageIOPixels{CGImageGetBytes(cgImage), width, height, CGImageGetBytesPerRow(cgImage),
                             ImageIOAlpha::Premultiplied};
    // The turned copy is tightly packed, four bytes per pixel.
    turned->resize(width * height * 4);
    ImageIOTurnPixels(CGImageGetBytes(cgImage), width, height, CGImageGetBytesPerRow(cgImage), turn, turned->data());
    // A quarter turn swaps the sides, so a 300 x 200 image whose turn swaps sides is written 200
    // wide and 300 tall.
    const bool swaps = ImageIOOrientationSwapsSides(turn);
    return ImageIOPixels{turned->data(), swaps ? height : width, swaps ? width : height, 0,
                         ImageIOAlpha::Premultiplied};
}

}  // namespace

std::optional<std::vector<uint8_t>> UIImageEncodePNG(CGImageRef cgImage, UIImageOrientation orientation)
{
    if (!cgImage) return std::nullopt;
    // `turned` is declared here so that it outlives the encode that reads pixels from it.
    std::vector<uint8_t> png, turned;
    if (!ImageIOEncodePNG(pixelsOf(cgImage, orientation, &turned), &png)) return std::nullopt;
    return png;
}

bool UIImageWritePNGFile(CGImageRef cgImage, const std::string& path, std::string* error,
                         UIImageOrientation orientation)
{
    // The error carries no path here, unlike UIImageWriteToFile.
    if (!cgImage) {
        if (error) *error = "no image";
        return false;
    }
    std::vector<uint8_t> turned;
    return ImageIOWritePNGFile(path, pixelsOf(cgImage, orientation, &turned), error);
}

bool UIImageWriteToFile(const std::shared_ptr<UIImage>& image, const std::string& path, std::string* error,
                        bool* composited)
{
    // The error names the path, since nothing was written there.
    if (!image || !image->CGImage()) {
        if (error) *error = path + ": no image";
        return false;
    }
    std::vector<uint8_t> turned;
    ImageIOWriteNotes notes;
    const bool written =
        ImageIOWriteImageFile(path, pixelsOf(image->CGImage(), image->imageOrientation(), &turned), error, &notes);
    // This is copied from the writer's notes whether or not the write succeeded.
    if (composited) *composited = notes.transparencyComposited;
    return written;
}

std::string UIImageWriteToNewFile(const std::shared_ptr<UIImage>& image, const std::function<std::string(int)>& name,
                                  int count, std::string* error, bool* composited)
{
    if (!image || !image->CGImage()) {
        // No file was tried yet, so the error names the first candidate.
        if (error) *error = name(1) + ": no image";
        return "";
    }
    std::vector<uint8_t> turned;
    ImageIOWriteNotes notes;
    std::string written = ImageIOWriteImageFileAsNew(
        name, count, pixelsOf(image->CGImage(), image->imageOrientation(), &turned), error, &notes);
    if (composited) *composited = notes.transparencyComposited;
    return written;
}

}  // namespace tessel
