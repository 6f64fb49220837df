/*
 * Fills in the sticker parts of the store list: the translated type word, a sticker detail page
 * opened in its list mode for the chosen pack, and a screen report each time the list appears.
 */
#include "TesselSDK/packs/QZStickerContentPackListIAPViewController.h"

#include "TesselSDK/packs/QZStickerContentPackDetailIAPViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZStickerContentPackListIAPViewController::typeDescriptor() const
{
    return QZLocalizedString("Sticker");
}

std::shared_ptr<QZContentPackDetailIAPViewController>
QZStickerContentPackListIAPViewController::loadDetailViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // List type here, while the selection tool's own detail store page uses the featured type.
    return QZContentPackDetailIAPViewController::makeWithType<QZStickerContentPackDetailIAPViewController>(
        QZContentPackDetailIAPViewControllerTypeList, pack);
}

void QZStickerContentPackListIAPViewController::viewDidAppear(bool animated)
{
    QZContentPackListIAPViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Stickers Store");
}

}  // namespace tessel
