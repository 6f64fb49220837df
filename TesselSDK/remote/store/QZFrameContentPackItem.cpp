/*
 * Finds a frame item's images by resource name and caches them. The sixteen border pieces share
 * one suffix table, with the editing pieces reusing the picture pieces' suffixes plus "-editing".
 * Each piece is looked up in the owning pack's high-resolution set and stored in pieces_ once
 * found. Every image that gets stored is reported through keptImages. The thumbnail is never
 * cached: each call looks in the SDK resources first, then the pack's thumbnails, then falls back
 * to a default image.
 */
#include "TesselSDK/remote/store/QZFrameContentPackItem.h"

#include "Foundation/NSLog.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/remote/store/QZContentPack.h"

namespace tessel {

std::string QZFrameContentPackItem::suffixForPiece(QZFramePiece piece)
{
    // One suffix per picture piece, in the enum's declaration order.
    static constexpr const char* kSuffixes[] = {"_t", "_tr", "_r", "_br", "_b", "_bl", "_l", "_tl"};
    const int index = static_cast<int>(piece);
    // Example: TopRightEditing is 9, so 9 % 8 = 1 picks "_tr", and 9 >= 8 appends "-editing",
    // giving "_tr-editing".
    return std::string(kSuffixes[index % 8]) + (index >= 8 ? "-editing" : "");
}

std::shared_ptr<UIImage> QZFrameContentPackItem::thumbnailImage()
{
    const std::string name = resourceName("_thumbnail.png");
    std::shared_ptr<UIImage> thumbnail;
    // An empty resource name skips both lookups and goes straight to the default image.
    if (!name.empty()) {
        thumbnail = QZSDKResources::imageNamed(name);
        if (!thumbnail)
            if (std::shared_ptr<QZContentPack> owner = pack()) thumbnail = owner->thumbnailImageNamed(name);
    }
    if (!thumbnail) thumbnail = QZSDKResources::imageNamed("frame_thumbnail_default.png");
    if (!thumbnail) NSLog("%s %@", "-[QZFrameContentPackItem thumbnailImage]", "expected non-null thumbnail");
    return thumbnail;
}

std::shared_ptr<UIImage> QZFrameContentPackItem::pieceImage(QZFramePiece piece)
{
    // This is a reference into the cache, so the assignment below fills the slot in place.
    std::shared_ptr<UIImage>& kept = pieces_[static_cast<std::size_t>(piece)];
    if (!kept) {
        const std::string name = resourceName(suffixForPiece(piece) + ".png");
        if (std::shared_ptr<QZContentPack> owner = pack(); owner && !name.empty()) {
            // Only a non-null result stays cached, so a failed lookup is tried again on the next
            // call.
            kept = owner->highResolutionImageNamed(name);
            if (kept) keptImages(owner);
        }
    }
    return kept;
}

void QZFrameContentPackItem::setPieceImage(QZFramePiece piece, std::shared_ptr<UIImage> image)
{
    // The pack is reported before the slot is overwritten, and only when a real image is stored;
    // passing null just empties the slot.
    if (image) keptImages(pack());
    pieces_[static_cast<std::size_t>(piece)] = std::move(image);
}

}  // namespace tessel
