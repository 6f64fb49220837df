/*
 * Caches copies of one face, one per size. A font whose PostScript and full names differ from the
 * cached face's empties the cache first. Each size is created once and released on clear.
 */
#include "TesselSDK/tools/meme/QZMemeCaptionFonts.h"

namespace tessel {

CTFontRef QZMemeCaptionFonts::fontAtSize(CTFontRef font, CGFloat size)
{
    if (!font) return nullptr;
    const std::string face = CTFontCopyPostScriptName(font) + "|" + CTFontCopyFullName(font);
    if (face != face_) {
        clear();
        face_ = face;
    }
    // try_emplace inserts a null slot only for a new size, so a size made earlier is returned
    // without creating another copy.
    auto [at, made] = fonts_.try_emplace(size, nullptr);
    if (made) at->second = CTFontCreateCopyWithAttributes(font, size, nullptr, nullptr);
    return at->second;
}

void QZMemeCaptionFonts::clear()
{
    for (const auto& [size, font] : fonts_) CFRelease(font);
    fonts_.clear();
    face_.clear();
}

}  // namespace tessel
