/*
 * Store list of frame packs; opening a pack shows a frame detail page.
 */
#include "TesselSDK/packs/QZFrameContentPackListIAPViewController.h"

#include "TesselSDK/packs/QZFrameContentPackDetailIAPViewController.h"

namespace tessel {

std::shared_ptr<QZContentPackDetailIAPViewController>
QZFrameContentPackListIAPViewController::loadDetailViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // Built with the list type, while the selection controller opens the featured type.
    return QZContentPackDetailIAPViewController::makeWithType<QZFrameContentPackDetailIAPViewController>(
        QZContentPackDetailIAPViewControllerTypeList, pack);
}

}  // namespace tessel
