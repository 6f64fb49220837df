/*
 * Builds and lays out one cell of the tool strip. initWithReuseIdentifier creates the themed label
 * and the centred icon view once, and the setters fill them for each row. The badge view is made
 * on the first setShouldDisplayBadge(true) and afterwards only faded. animateBadge relies on the
 * shouldDisplayBadge_ flag that setter records, so the badge state must be set before the
 * animation is asked for. layoutSubviews splits the inset bounds into an icon area above a label
 * strip and pins the badge near the top right.
 */
#include "TesselSDK/shell/QZToolSelectionViewCell.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZView.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

bool QZToolSelectionViewCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    // A failed base init returns false, so the cell is dropped before any subview is made.
    if (!initWithStyle(UITableViewCellStyleDefault, reuseIdentifier)) return false;
    label_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    label_->setFont(UIFont::boldSystemFontOfSize(11));
    label_->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
    label_->setHighlightedTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.highlightedTextColor"));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setShadowOffset(CGSizeMake(0, 1));
    label_->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
    contentView()->addSubview(label_);

    iconView_ = UIView::viewWithFrame<UIImageView>(CGRectZero);
    iconView_->setContentMode(UIViewContentModeCenter);
    contentView()->addSubview(iconView_);

    // Selection shows this plain, frameless view in place of the base cell's own selected
    // background.
    setSelectedBackgroundView(UIView::viewWithFrame<QZView>(CGRectZero));
    setBackgroundColor(UIColor::clearColor());
    return true;
}

void QZToolSelectionViewCell::setToolName(const std::string& name)
{
    label_->setText(name);
}

void QZToolSelectionViewCell::setIcon(std::shared_ptr<UIImage> icon)
{
    iconView_->setImage(std::move(icon));
}

void QZToolSelectionViewCell::setHighlighedIcon(std::shared_ptr<UIImage> icon)
{
    iconView_->setHighlightedImage(std::move(icon));
}

void QZToolSelectionViewCell::setShouldDisplayBadge(bool display)
{
    shouldDisplayBadge_ = display;
    // Turning the badge off only makes it transparent, so the same view and its layout are reused
    // when it comes back on. With no badge made yet, there is nothing to hide.
    if (!display) {
        if (badgeView_) badgeView_->setAlpha(0);
        return;
    }
    if (!badgeView_) {
        // Made only on the first request, from the SDK resource image. layoutSubviews places it by
        // its own bounds size.
        badgeView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("Ribbon.png"));
        contentView()->addSubview(badgeView_);
    }
    badgeView_->setAlpha(1);
    // A new or re-shown badge needs placing, so layout is requested.
    setNeedsLayout();
}

void QZToolSelectionViewCell::animateBadge()
{
    // The strip asks every cell of an animated reload: a badge turned off stays off.
    if (!badgeView_ || !shouldDisplayBadge_) return;
    // Starting at alpha 0 lets the 0.2 s animation fade it in to 1. The block holds its own
    // reference to the badge view.
    badgeView_->setAlpha(0);
    QZPerformUIViewAnimation(
        0.2, [badge = badgeView_] { badge->setAlpha(1); }, nullptr);
}

void QZToolSelectionViewCell::layoutSubviews()
{
    QZHorizontalTableViewCell::layoutSubviews();
    // Example for bounds 74 high: r is 66 high starting at y 4, the icon area takes the top 49.5
    // and the label strip 16.5. The icon is inset by 5 on every side, and the label is lifted 4
    // points into the gap. The badge centre sits 12 points plus half its width in from the right
    // edge and 7 points below r's top (y 11).
    CGRect r = CGRectInset(bounds(), 0, 4);
    CGRect iconArea, labelArea;
    CGRectDivide(r, &iconArea, &labelArea, r.size.height * 0.75f, CGRectMinYEdge);
    CGRect icon = CGRectInset(iconArea, 5, 5);
    // The base imageView gets the same frame as iconView_, so the two overlap exactly.
    imageView()->setFrame(icon);
    iconView_->setFrame(icon);
    label_->setFrame(CGRectOffset(labelArea, 0, -4));
    if (badgeView_) {
        CGSize size = badgeView_->bounds().size;
        badgeView_->setCenter(CGPointMake(CGRectGetMaxX(r) - (size.width / 2 + 12), CGRectGetMinY(r) + 7));
    }
}

}  // namespace tessel
