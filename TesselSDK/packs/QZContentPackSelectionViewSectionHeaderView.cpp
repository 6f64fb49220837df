/*
 * prepareView builds the divider image and the pack-name label once. layoutSubviews then stretches
 * the image over the bounds and centres the fitted label in the part before the trailing divider
 * padding.
 */
#include "TesselSDK/packs/QZContentPackSelectionViewSectionHeaderView.h"

#include "TesselSDK/packs/QZContentPackSelectionView.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include <algorithm>
#include <cmath>

namespace tessel {

void QZContentPackSelectionViewSectionHeaderView::prepareView()
{
    QZView::prepareView();
    headerImageView_ = addSubviewOfClass<UIImageView>(QZUIViewAutoresizingFlexibleDimensions);
    headerImageView_->setImage(QZSDKResources::imageNamed("contentPackDivider.png"));
    // The image is pinned top-right without scaling, so a larger slot leaves the image at its own
    // size.
    headerImageView_->setContentMode(UIViewContentModeTopRight);
    setBackgroundColor(UIColor::clearColor());
    label_ = UIView::viewWithFrame<UILabel>();
    label_->setFont(UIFont::boldSystemFontOfSize(kQZSelectionViewHeaderFontSize));
    label_->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
    label_->setShadowOffset(CGSizeMake(-1, 0));
    addSubview(label_);
}

void QZContentPackSelectionViewSectionHeaderView::layoutSubviews()
{
    QZView::layoutSubviews();
    CGRect b = bounds();
    headerImageView_->setFrame(b);
    label_->sizeToFit();
    // In the 36-point header slot, the label centres in the first 26 points. A slot shorter than
    // the 10-point padding gives a zero-height area rather than a negative one.
    CGRect area = CGRectMake(b.origin.x, b.origin.y, b.size.width,
                             std::max(CGFloat(0), b.size.height - kQZSelectionViewDividerPadding));
    CGRect frame = QZCGRectCenterInRect(label_->frame(), area);
    // Whole points on the screen, where the turned text would otherwise blur.
    if (window()) {
        // The rounding happens in window coordinates and is converted back, so the label's
        // on-screen origin lands on whole points even when this view sits at a fractional offset.
        CGRect inWindow = convertRectToView(frame, nullptr);
        inWindow.origin = CGPointMake(std::round(inWindow.origin.x), std::round(inWindow.origin.y));
        frame = convertRectFromView(inWindow, nullptr);
    }
    label_->setFrame(frame);
}

}  // namespace tessel
