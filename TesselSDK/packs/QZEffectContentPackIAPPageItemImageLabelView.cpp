/*
 * One effect preview on a store page: an image above an 18-point band that holds a centred bold
 * name. prepareView builds the band and the label once. setImageView swaps the image view in and
 * sets the text, and layoutSubviews splits the bounds between image and band on each layout.
 */
#include "TesselSDK/packs/QZEffectContentPackIAPPageItemImageLabelView.h"

#include "TesselSDKFoundation/QZGeometry.h"

#include "UIKit/UIDevice.h"

#include <algorithm>

namespace tessel {

namespace {
constexpr CGFloat kLabelBand = 18;
}  // namespace

void QZEffectContentPackIAPPageItemImageLabelView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    // The band is a plain view at the bottom, and the label is its subview so it can be centred
    // within the band's own bounds.
    labelBackground_ = addSubviewOfClass<QZView>(UIViewAutoresizingNone);
    labelBackground_->setBackgroundColor(UIColor::clearColor());
    label_ = UIView::viewWithFrame<UILabel>();
    // The font is 12 points on a tablet and 10 on a phone.
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    label_->setFont(UIFont::boldSystemFontOfSize(pad ? 12 : 10));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextColor(UIColor::colorWithRed(44 / 255.0f, 56 / 255.0f, 65 / 255.0f, 1));
    labelBackground_->addSubview(label_);
}

void QZEffectContentPackIAPPageItemImageLabelView::setImageView(std::shared_ptr<UIImageView> imageView,
                                                                const std::string& label)
{
    // The previous image view leaves the hierarchy before it is replaced. A nil image view leaves
    // only the name on show.
    if (imageView_) imageView_->removeFromSuperview();
    imageView_ = std::move(imageView);
    if (imageView_) {
        imageView_->setContentMode(UIViewContentModeScaleAspectFit);
        addSubview(imageView_);
    }
    // label_ comes from prepareView, so this call relies on prepareView having run.
    label_->setText(label);
    setNeedsLayout();
}

void QZEffectContentPackIAPPageItemImageLabelView::layoutSubviews()
{
    QZView::layoutSubviews();
    const CGRect b = bounds();
    labelBackground_->setFrame(CGRectMake(b.origin.x, CGRectGetMaxY(b) - kLabelBand, b.size.width, kLabelBand));
    label_->sizeToFit();
    // The label is sized to its text and then centred in the band's bounds.
    label_->setFrame(QZCGRectCenterInRectIntegral(label_->frame(), labelBackground_->bounds(), true));
    // The image takes the rest: a 60-point-tall view gives the image 42 points and the band y 42
    // to 60. Below 18 points the image height clamps to zero.
    if (imageView_)
        imageView_->setFrame(
            CGRectMake(b.origin.x, b.origin.y, b.size.width, std::max(CGFloat(0), b.size.height - kLabelBand)));
}

}  // namespace tessel
