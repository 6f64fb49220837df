/*
 * Decodes a photograph file through the platform codec into a QopBitmap, checking the size inside
 * the allocation callback so that an oversized image is refused before any pixel buffer is built.
 * The callback's own refusal then takes the place of the codec's error text.
 */
#include "QopBitmapFile.h"

#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "QopLite/QopAlloc.h"

namespace tessel {

namespace qop_examples {

bool readBitmapFile(const std::string &path, QopBitmap_t *bitmap, std::string *error)
{
    *bitmap = QopBitmap_t{nullptr, 0, 0, nullptr};
    std::string refusal;
    // The decoder gives this callback the image's size, and it answers with the pixel buffer or
    // with null. The refusal text stays empty when the null comes from a failed QopBitmapBuild,
    // which is how the two cases are told apart.
    auto allocate = [bitmap, &refusal](size_t width, size_t height) -> void * {
        const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
        if (width > kImageIOMaximumSide || height > kImageIOMaximumSide)
            refusal = "an image of " + size + " is wider or taller than " + std::to_string(kImageIOMaximumSide) +
                      " pixels";
        else if (width * height > kImageIOMaximumPixels)
            refusal = "an image of " + size + " is more than the " + std::to_string(kImageIOMaximumPixels) +
                      " pixels an image may have";
        if (!refusal.empty()) return nullptr;
        return QopBitmapBuild(bitmap, width, height) ? bitmap->data : nullptr;
    };
    if (ImageIODecodeFile(path, allocate, error))
        return true;
    // The side's own reason beats the codec's general one.
    if (error && !refusal.empty())
        *error = ImageIOQuotedName(path) + ": " + refusal;
    QopBitmapFree(bitmap);
    return false;
}

} // namespace qop_examples

}  // namespace tessel
