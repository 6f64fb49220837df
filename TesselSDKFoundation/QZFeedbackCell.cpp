/*
 * Builds the feedback cell's label, icon and divider in its content view, and lays them out as one
 * centred row with the divider on the left edge. Text colours come from the editor customization
 * keys and the images from the SDK resources. layoutSubviews relies on the sizes that sizeToFit
 * sets during init.
 */
#include "TesselSDKFoundation/QZFeedbackCell.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

bool QZFeedbackCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    // A failed base init returns false before any subview is made.
    if (!initWithStyle(UITableViewCellStyleDefault, reuseIdentifier)) return false;
    // Everything goes in the content view, which covers the cell: the cell highlights what is
    // in there.
    const auto& content = contentView();

    label_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    label_->setFont(UIFont::boldSystemFontOfSize(11));
    label_->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
    label_->setHighlightedTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.highlightedTextColor"));
    label_->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setShadowOffset(CGSizeMake(0, 1));
    label_->setText(QZLocalizedString("Feedback"));
    label_->sizeToFit();
    content->addSubview(label_);

    iconView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("feedback.png"));
    iconView_->setHighlightedImage(QZSDKResources::imageNamed("feedback-active.png"));
    iconView_->setContentMode(UIViewContentModeCenter);
    iconView_->sizeToFit();
    content->addSubview(iconView_);

    dividerView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("feedBackDivider.png"));
    dividerView_->setContentMode(UIViewContentModeScaleToFill);
    content->addSubview(dividerView_);

    // A plain view replaces the default selected background, and the cell's own background is
    // clear.
    setSelectedBackgroundView(UIView::viewWithFrame(CGRectZero));
    setBackgroundColor(UIColor::clearColor());
    return true;
}

void QZFeedbackCell::layoutSubviews()
{
    // The base layout runs first, so the bounds read below are final.
    QZHorizontalTableViewCell::layoutSubviews();
    CGRect b = bounds();
    CGFloat iconWidth = iconView_->frame().size.width;
    CGFloat labelWidth = label_->frame().size.width;
    // The divider is 2 points wide at the top-left, 2 points shorter than the cell.
    dividerView_->setFrame(CGRectMake(0, 0, 2, b.size.height - 2));
    // Centred as if the gap were 2 points, then placed 4 points apart.
    iconView_->setCenter(
        CGPointMake(iconWidth * 0.5f + (b.size.width - (iconWidth + labelWidth + 2) - 2) * 0.5f, CGRectGetMidY(b)));
    label_->setCenter(CGPointMake(CGRectGetMaxX(iconView_->frame()) + 4 + labelWidth * 0.5f, CGRectGetMidY(b)));
    // Only the label is snapped to whole points; the icon keeps its fractional centre.
    label_->setFrame(CGRectIntegral(label_->frame()));
}

}  // namespace tessel
