/*
 * Loads a sticker item's images from its owning pack by resource name. The thumbnail is read from
 * the pack's thumbnails on every call and falls back to the small image. The small and large
 * images come from the high-resolution set, are cached once found, and are reported through
 * keptImages. The large image also records whether an attempted read came back empty.
 */
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TesselSDK/remote/store/QZContentPack.h"

namespace tessel {

std::shared_ptr<UIImage> QZStickerContentPackItem::thumbnailImage()
{
    const std::string name = resourceName("_thumbnail.png");
    std::shared_ptr<QZContentPack> owner = pack();
    // An empty resource name or a missing pack skips the thumbnail lookup entirely.
    std::shared_ptr<UIImage> thumbnail = owner && !name.empty() ? owner->thumbnailImageNamed(name) : nullptr;
    // An installed pack whose thumbnails have not arrived shows its own small sticker meanwhile.
    if (!thumbnail) thumbnail = smallImage();
    if (!thumbnail)
        NSLog("%s %@", "-[QZStickerContentPackItem thumbnailImage]",
              NSStringWithFormat("expected non-null thumbnail for identifier %@", identifier()));
    return thumbnail;
}

std::shared_ptr<UIImage> QZStickerContentPackItem::smallImage()
{
    // Only a successful load is cached, so a missing small image is looked up again on every call.
    if (!smallImage_) {
        const std::string name = resourceName("-small.png");
        if (std::shared_ptr<QZContentPack> owner = pack(); owner && !name.empty()) {
            smallImage_ = owner->highResolutionImageNamed(name);
            if (smallImage_) keptImages(owner);
        }
    }
    return smallImage_;
}

std::shared_ptr<UIImage> QZStickerContentPackItem::largeImage()
{
    if (!largeImage_) {
        const std::string name = resourceName("-large.png");
        if (std::shared_ptr<QZContentPack> owner = pack(); owner && !name.empty()) {
            largeImage_ = owner->highResolutionImageNamed(name);
            // The flag changes only when the lookup actually runs; a missing pack or name leaves
            // its previous value. Because a failure isn't cached, a later successful call clears
            // the flag.
            largeImageUnreadable_ = !largeImage_;
            if (largeImage_) keptImages(owner);
        }
    }
    return largeImage_;
}

}  // namespace tessel
