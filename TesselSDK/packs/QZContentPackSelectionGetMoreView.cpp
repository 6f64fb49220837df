/*
 * Draws a clear strip entry with a square button and a small white "Get More" label, both turned a
 * quarter turn to match the strip's cells. Layout sizes the button from the view's height and
 * places the label left of centre, moved up or down by the header flag. A press calls the stored
 * action on the target, but only while the target still exists.
 */
#include "TesselSDK/packs/QZContentPackSelectionGetMoreView.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

#include <algorithm>

namespace tessel {

namespace {
// Exactly a quarter turn, as the strip's cells are turned.
const CGAffineTransform kQuarterTurn = CGAffineTransformMake(0, 1, -1, 0, 0, 0);
// The label moves up by this much in a header and down by this much otherwise.
constexpr CGFloat kHeaderNudge = 1.5f;
}  // namespace

void QZContentPackSelectionGetMoreView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    button_ = UIButton::buttonWithType(UIButtonTypeCustom);
    button_->setTransform(kQuarterTurn);
    button_->addTarget(self<QZContentPackSelectionGetMoreView>(), &QZContentPackSelectionGetMoreView::getMorePressed,
                       UIControlEventTouchUpInside);
    label_ = UIView::viewWithFrame<UILabel>();
    label_->setText(QZLocalizedString("Get More"));
    label_->setFont(UIFont::boldSystemFontOfSize(10));
    label_->setTextColor(UIColor::whiteColor());
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setShadowOffset(CGSizeMake(0, 1));
    label_->setShadowColor(UIColor::blackColor());
    label_->setTransform(kQuarterTurn);
    addSubview(button_);
    addSubview(label_);
}

void QZContentPackSelectionGetMoreView::setHeader(bool header)
{
    header_ = header;
    setNeedsLayout();
}

void QZContentPackSelectionGetMoreView::layoutSubviews()
{
    QZView::layoutSubviews();
    const CGRect b = bounds();
    // Clamped at 0 for very short views. A height of 60 gives a 56 × 56 button.
    const CGFloat side = std::max(CGFloat(0), b.size.height - 4);
    button_->setBounds(CGRectMake(0, 0, side, side));
    button_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
    const CGSize text = label_->sizeThatFits(CGSizeZero);
    label_->setBounds(CGRectMake(0, 0, text.width, text.height));
    // Example: a width of 90 puts the label's centre at 45 − (30 + 3) = 12.
    label_->setCenter(CGPointMake(CGRectGetMidX(b) - (b.size.width / 3 + 3),
                                  CGRectGetMidY(b) + (header_ ? -kHeaderNudge : kHeaderNudge)));
}

void QZContentPackSelectionGetMoreView::getMorePressed()
{
    auto target = target_.lock();
    // The target is held weakly. Nothing happens once it is gone or when no action is set.
    if (target && action_) action_(*target, this);
}

}  // namespace tessel
