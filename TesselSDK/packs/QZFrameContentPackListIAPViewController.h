/*
 * Store list of frame packs, named "Frame", which opens frame detail pages.
 */
#pragma once
// The store list of frame packs.

#include "TesselSDK/packs/QZContentPackListIAPViewController.h"

namespace tessel {

class QZFrameContentPackListIAPViewController : public QZContentPackListIAPViewController {
public:
    using QZContentPackListIAPViewController::QZContentPackListIAPViewController;

    std::string typeDescriptor() const override { return "Frame"; }
    // Opens a pack's page as a frame detail page.
    std::shared_ptr<QZContentPackDetailIAPViewController>
    loadDetailViewControllerWithContentPack(const std::shared_ptr<QZContentPack>& pack) override;
};

}  // namespace tessel
