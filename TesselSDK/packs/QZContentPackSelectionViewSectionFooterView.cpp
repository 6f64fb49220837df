/*
 * A transparent view that fills its bounds with the divider shade image, pinned bottom-right
 * without scaling and resizing with the footer slot.
 */
#include "TesselSDK/packs/QZContentPackSelectionViewSectionFooterView.h"

#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

void QZContentPackSelectionViewSectionFooterView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    footerImageView_ = addSubviewOfClass<UIImageView>(QZUIViewAutoresizingFlexibleDimensions);
    footerImageView_->setImage(QZSDKResources::imageNamed("contentPackDividerShadow.png"));
    footerImageView_->setContentMode(UIViewContentModeBottomRight);
}

}  // namespace tessel
