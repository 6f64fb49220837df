/*
 * A strip cell whose frames are all worked out from its bounds: labelFrame puts the name at the
 * bottom, previewFrame puts a 60-point square above it, and pillFrame puts the pill just above the
 * name. layoutSubviews applies these frames through place. setContentPack and setContentPackItem
 * each clear the other and reset the title. setActive moves the preview and fades the pill, and
 * animateInWithDelay grows all three views from zero scale. active_ is read both by layout and by
 * the fly-in, so neither undoes a raised preview or a visible pill.
 */
#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewCell.h"

#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {
constexpr CGFloat kVerticalInset = 4;
constexpr CGFloat kLabelHeight = 20;
constexpr CGFloat kPreviewDrop = 4;
constexpr CGFloat kPreviewSide = 60;
constexpr CGFloat kRise = 6;
constexpr CGFloat kPillWidth = 36;
constexpr CGFloat kPillHeight = 8;
// With animation, the preview moves in one 0.1 s step and the pill fades in over four steps after
// half a step.
constexpr double kActiveStep = 0.1;
constexpr double kFlyIn = 0.2;

// Frames go through bounds and centre: the fly-in scales the views to nothing meanwhile.
void place(UIView& view, CGRect frame)
{
    view.setBounds(CGRectMake(0, 0, frame.size.width, frame.size.height));
    view.setCenter(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
}
}  // namespace

bool QZContentPackUnifiedSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                          const std::string& reuseIdentifier)
{
    // If the base initialiser fails, nothing else is built.
    if (!QZHorizontalTableViewCell::initWithStyle(style, reuseIdentifier)) return false;
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::clearColor());
    label_ = UIView::viewWithFrame<UILabel>();
    label_->setFont(UIFont::boldSystemFontOfSize(11));
    // The text and shadow colours come from the editor customisation keys, not fixed values.
    label_->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setShadowOffset(CGSizeMake(0, 1));
    label_->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
    activeImageView_ = UIView::viewWithFrame<UIImageView>();
    // The 5-point caps keep the pill's ends intact when it is stretched to 36 points wide.
    activeImageView_->setImage(QZSDKResources::stretchableImageNamed("activePill.png", UIEdgeInsetsMake(0, 5, 0, 5)));
    activeImageView_->setContentMode(UIViewContentModeScaleToFill);
    // The pill stays invisible until setActive or the fly-in shows it.
    activeImageView_->setAlpha(0);
    previewContainerView_ = UIView::viewWithFrame<QZView>();
    previewContainerView_->setBackgroundColor(UIColor::clearColor());
    addSubview(label_);
    addSubview(activeImageView_);
    // The preview is added last, so it draws above the label and the pill.
    addSubview(previewContainerView_);
    return true;
}

void QZContentPackUnifiedSelectionViewCell::setTitle(std::string title)
{
    title_ = std::move(title);
    label_->setText(title_);
    setNeedsLayout();
}

void QZContentPackUnifiedSelectionViewCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    contentPack_ = std::move(pack);
    contentPackItem_.reset();
    // A null pack gives an empty title.
    setTitle(contentPack_ ? contentPack_->localizedDisplayName() : std::string());
}

void QZContentPackUnifiedSelectionViewCell::setContentPackItem(std::shared_ptr<QZContentPackItem> item)
{
    contentPackItem_ = std::move(item);
    contentPack_.reset();
    setTitle(contentPackItem_ ? contentPackItem_->localizedDisplayName() : std::string());
}

CGRect QZContentPackUnifiedSelectionViewCell::labelFrame() const
{
    // For bounds 72 by 100, the inset spans y 4 to 96, so the label sits at y 76 with height 20.
    CGRect inset = CGRectInset(bounds(), 0, kVerticalInset);
    return CGRectIntegral(
        CGRectMake(inset.origin.x, CGRectGetMaxY(inset) - kLabelHeight, inset.size.width, kLabelHeight));
}

CGRect QZContentPackUnifiedSelectionViewCell::previewFrame(bool active) const
{
    CGRect inset = CGRectInset(bounds(), 0, kVerticalInset);
    // The area starts 4 points below the inset top and is the inset height less the label height;
    // with bounds of 100 that is y 8 and height 72. The height clamps at 0 for very short cells.
    CGRect area = CGRectMake(inset.origin.x, inset.origin.y + kPreviewDrop, inset.size.width,
                             std::max(CGFloat(0), inset.size.height - kLabelHeight));
    CGRect preview = QZCGRectCenterInRect(CGRectMake(0, 0, kPreviewSide, kPreviewSide), area);
    return active ? CGRectOffset(preview, 0, -kRise) : preview;
}

CGRect QZContentPackUnifiedSelectionViewCell::pillFrame() const
{
    // For a cell 72 wide with the label at y 76, the pill is at x round((72-36)/2) = 18, y 70.
    return CGRectMake(std::round((bounds().size.width - kPillWidth) / 2), labelFrame().origin.y - kRise, kPillWidth,
                      kPillHeight);
}

void QZContentPackUnifiedSelectionViewCell::layoutSubviews()
{
    QZHorizontalTableViewCell::layoutSubviews();
    place(*label_, labelFrame());
    place(*activeImageView_, pillFrame());
    // Using active_ here keeps a relayout from dropping a raised preview.
    place(*previewContainerView_, previewFrame(active_));
    // The text is set again on each layout as well as in setTitle.
    label_->setText(title_);
}

void QZContentPackUnifiedSelectionViewCell::setActive(bool active, bool animated)
{
    active_ = active;
    // Without animation the duration is 0, so the change is immediate.
    const double step = animated ? kActiveStep : 0;
    const CGRect preview = previewFrame(active);
    auto container = previewContainerView_;
    auto pill = activeImageView_;
    // Deactivating lowers the preview and hides the pill in a single step.
    if (!active) {
        UIView::animateWithDuration(step, [&] {
            place(*container, preview);
            pill->setAlpha(0);
        });
        return;
    }
    UIView::animateWithDuration(step, [&] { place(*container, preview); });
    // Activating fades the pill in over 0.4 s, starting 0.05 s in; both values are 0 when not
    // animated.
    UIView::animateWithDuration(step * 4, step / 2, UIViewAnimationOptionLayoutSubviews, [&] { pill->setAlpha(1); });
}

void QZContentPackUnifiedSelectionViewCell::animateInWithDelay(double seconds)
{
    const CGAffineTransform nothing = CGAffineTransformMakeScale(0, 0);
    // The collapsed start state is set outside any animation, so only the growth back is animated.
    UIView::performWithoutAnimation([&] {
        for (const auto& view :
             {std::static_pointer_cast<UIView>(previewContainerView_), std::static_pointer_cast<UIView>(label_),
              std::static_pointer_cast<UIView>(activeImageView_)}) {
            view->setTransform(nothing);
            view->setAlpha(0);
        }
    });
    // The pill returns to the alpha that matches active_ at the time of the call.
    const bool active = active_;
    // Ease-out over 0.2 s after the delay, overriding any duration and curve inherited from an
    // enclosing animation.
    UIView::animateWithDuration(kFlyIn, seconds,
                                UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionOverrideInheritedDuration |
                                    UIViewAnimationOptionOverrideInheritedCurve,
                                [&] {
                                    for (const auto& view : {std::static_pointer_cast<UIView>(previewContainerView_),
                                                             std::static_pointer_cast<UIView>(label_),
                                                             std::static_pointer_cast<UIView>(activeImageView_)})
                                        view->setTransform(CGAffineTransformIdentity);
                                    previewContainerView_->setAlpha(1);
                                    label_->setAlpha(1);
                                    activeImageView_->setAlpha(active ? 1 : 0);
                                });
}

}  // namespace tessel
