/*
 * Gives the sticker store page its localized singular and plural words and, after the base's
 * appearance handling, reports the screen to analytics each time it appears.
 */
#include "TesselSDK/packs/QZStickerContentPackDetailIAPViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZStickerContentPackDetailIAPViewController::titleDescriptor() const
{
    return QZLocalizedString("Sticker");
}

std::string QZStickerContentPackDetailIAPViewController::countDescriptor() const
{
    return QZLocalizedString("Stickers");
}

void QZStickerContentPackDetailIAPViewController::viewDidAppear(bool animated)
{
    QZContentPackDetailIAPViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Stickers Store Detail");
}

}  // namespace tessel
