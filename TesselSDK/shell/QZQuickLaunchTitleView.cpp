/*
 * Builds the editor's title area: a title view (a label, or the logo image when the title is nil)
 * and an Edit button, stacked 30 points apart in a view that clips its bounds. prepareView makes
 * the button and parks it 30 points above the centre of the 30-point-high view, outside the
 * visible area. setEditButtonHidden moves both views together to swap which one shows.
 * centerSubviews keeps both horizontally centred on every layout pass. The colour accessors act
 * only while the title view is a label.
 */
#include "TesselSDK/shell/QZQuickLaunchTitleView.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "UIKit/UIImageView.h"

namespace tessel {

namespace {
// The fixed size sizeThatFits reports, whatever it is offered.
constexpr CGFloat kWidth = 200;
constexpr CGFloat kHeight = 30;
// The slide equals the height, so the view leaving the centre moves a full view-height out of the
// clipped bounds.
constexpr CGFloat kSlide = 30;
constexpr double kSlideDuration = 0.3;
}  // namespace

void QZQuickLaunchTitleView::prepareView()
{
    QZView::prepareView();
    // Clipping is what hides whichever of the two views is slid away from the centre.
    setClipsToBounds(true);
    // editButtonTitle_ is whatever it holds at this point; setEditButtonTitle updates the button
    // later.
    editButton_ = QZNavigationItemButton::buttonWithTitle(editButtonTitle_, QZNavigationItemButtonStyleCancel);
    addSubview(editButton_);
    // Not animated, so the button starts out of sight with no visible motion; titleView_ may still
    // be null here, which the placement step allows for.
    setEditButtonHidden(true, false);
}

std::shared_ptr<UILabel> QZQuickLaunchTitleView::titleLabel() const
{
    // Null while the title view is the logo image or absent, which is what makes every colour
    // accessor a no-op then.
    return std::dynamic_pointer_cast<UILabel>(titleView_);
}

void QZQuickLaunchTitleView::setTitle(std::optional<std::string> title)
{
    title_ = std::move(title);
    // Any title, the empty one included, wants a label, and so does the case of no title view yet.
    // So a nil title on the first call gets an empty label, and only a later nil title switches to
    // the logo.
    const bool wantsLabel = title_.has_value() || !titleView_;
    const bool hasLabel = titleLabel() != nullptr;
    // The view is rebuilt only when none exists or its kind must change, so a series of titles
    // reuses the same label.
    if (!titleView_ || wantsLabel != hasLabel) {
        if (titleView_) titleView_->removeFromSuperview();
        if (wantsLabel) {
            auto label = UIView::viewWithFrame<UILabel>();
            label->setTextAlignment(NSTextAlignmentCenter);
            label->setFont(UIFont::boldSystemFontOfSize(20));
            // Colours come from the customization options, the same keys the root screen's
            // navigation item uses.
            label->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor"));
            label->setShadowColor(
                QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor"));
            label->setShadowOffset(CGSizeMake(0, 1));
            label->setBackgroundColor(UIColor::clearColor());
            titleView_ = label;
        } else {
            titleView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("tessel.png"));
        }
        addSubview(titleView_);
    }
    if (auto label = titleLabel()) {
        // A nil title that reaches here (the first call) writes an empty string.
        label->setText(title_.value_or(""));
        label->sizeToFit();
    }
    CGRect b = titleView_->bounds();
    // The width comes from sizeToFit or the logo's own size, while the height is forced to 30.
    titleView_->setBounds(CGRectMake(b.origin.x, b.origin.y, b.size.width, kHeight));
    // The new view is centred; the Edit button keeps whatever position it had.
    titleView_->setCenter(QZCGRectGetCenter(bounds()));
}

void QZQuickLaunchTitleView::setEditButtonTitle(std::string title)
{
    editButtonTitle_ = std::move(title);
    editButton_->setTitle(editButtonTitle_);
    // Both views are re-centred horizontally after the button's title changes.
    centerSubviews();
}

void QZQuickLaunchTitleView::setEditButtonHidden(bool hidden, bool animated)
{
    // The centre is read once, before any animation starts, so both positions are relative to the
    // current bounds.
    const CGPoint c = QZCGRectGetCenter(bounds());
    auto place = [this, hidden, c] {
        // Example: in a 200 x 30 view the centre is (100, 15). Hidden puts the button at (100,
        // -15) and the title at (100, 15); shown puts the button at (100, 15) and the title at
        // (100, 45).
        editButton_->setCenter(hidden ? CGPointMake(c.x, c.y - kSlide) : c);
        if (titleView_) titleView_->setCenter(hidden ? c : CGPointMake(c.x, c.y + kSlide));
    };
    // Animated moves get no completion block.
    if (animated)
        QZPerformUIViewAnimation(kSlideDuration, place, nullptr);
    else
        place();
}

std::shared_ptr<UIColor> QZQuickLaunchTitleView::textColor() const
{
    auto label = titleLabel();
    return label ? label->textColor() : nullptr;
}

void QZQuickLaunchTitleView::setTextColor(std::shared_ptr<UIColor> color)
{
    if (auto label = titleLabel()) label->setTextColor(std::move(color));
}

std::shared_ptr<UIColor> QZQuickLaunchTitleView::shadowColor() const
{
    auto label = titleLabel();
    return label ? label->shadowColor() : nullptr;
}

void QZQuickLaunchTitleView::setShadowColor(std::shared_ptr<UIColor> color)
{
    if (auto label = titleLabel()) label->setShadowColor(std::move(color));
}

void QZQuickLaunchTitleView::removeAllTargets()
{
    // A null target and action drop every target-action pair for all events, including those added
    // through addTarget.
    editButton_->removeTarget(nullptr, nullptr, UIControlEventAllEvents);
}

CGSize QZQuickLaunchTitleView::sizeThatFits(CGSize) const
{
    // The size offered is ignored.
    return CGSizeMake(kWidth, kHeight);
}

void QZQuickLaunchTitleView::layoutSubviews()
{
    QZView::layoutSubviews();
    // Runs after the base layout so the horizontal centring is the last word.
    centerSubviews();
}

void QZQuickLaunchTitleView::centerSubviews()
{
    const CGFloat middle = CGRectGetMidX(bounds());
    // Only x changes, so the vertical slide set by setEditButtonHidden survives every layout pass.
    for (const auto& view : {titleView_, std::static_pointer_cast<UIView>(editButton_)})
        if (view) view->setCenter(CGPointMake(middle, view->center().y));
}

}  // namespace tessel
