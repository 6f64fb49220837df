/*
 * Makes the effects store list. Each pack it opens gets an effect detail page of list type that
 * shares the list's thumbnail generator, and showing the list reports the store screen.
 */
#include "TesselSDK/packs/QZEffectContentPackListIAPViewController.h"

#include "TesselSDK/packs/QZEffectContentPackDetailIAPViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"

namespace tessel {

std::shared_ptr<QZContentPackDetailIAPViewController>
QZEffectContentPackListIAPViewController::loadDetailViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    auto page = QZContentPackDetailIAPViewController::makeWithType<QZEffectContentPackDetailIAPViewController>(
        QZContentPackDetailIAPViewControllerTypeList, pack);
    // The page gets the list's generator only when one was made, so every page opened from the
    // list shares that generator.
    if (page) page->setThumbnailGenerator(thumbnailGenerator_);
    return page;
}

void QZEffectContentPackListIAPViewController::viewDidAppear(bool animated)
{
    QZContentPackListIAPViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Effects Store");
}

}  // namespace tessel
