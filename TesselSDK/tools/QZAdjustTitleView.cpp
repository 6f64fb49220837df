/*
 * Builds the adjust title from two identical labels: one centred and one waiting outside the
 * clipped bounds. Every animated title change swaps their roles. prepareView must run first, since
 * every setter uses both labels. setTitle(title, style) fills the spare label through the plain
 * setTitle and places it just past one edge. It then animates that label to the centre while the
 * shown label leaves by the opposite edge, and swaps the two pointers so titleLabel_ always names
 * the label on show. The colour setters change both labels alike, so a swap never changes the
 * look.
 */
#include "TesselSDK/tools/QZAdjustTitleView.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

#include "UIKit/UIFont.h"

#include <cctype>

namespace tessel {

namespace {

// Length of the combined slide and fade in setTitle(title, style).
constexpr double kSlideSeconds = 0.2;

}  // namespace

std::shared_ptr<UILabel> QZAdjustTitleView::makeLabel() const
{
    // Zero frame: the shown label is sized by sizeToFit, and the spare label stays unsized until
    // its first setTitle.
    auto label = UIView::viewWithFrame<UILabel>(CGRectZero);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::boldSystemFontOfSize(20));
    label->setTextColor(UIColor::darkGrayColor());
    label->setShadowColor(UIColor::whiteColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setBackgroundColor(UIColor::clearColor());
    // Flexible margins keep the label where it is relative to the centre as the view resizes.
    label->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    return label;
}

void QZAdjustTitleView::prepareView()
{
    QZView::prepareView();
    titleLabel_ = makeLabel();
    titleLabel_->setText(QZLocalizedString("Adjust"));
    titleLabel_->sizeToFit();
    // Centred and rounded to whole points, so the text does not sit on fractional pixels.
    titleLabel_->setFrame(QZCGRectCenterInRectIntegral(titleLabel_->frame(), bounds(), true));
    addSubview(titleLabel_);
    // The spare label starts with no text and a zero frame.
    offscreenTitleLabel_ = makeLabel();
    addSubview(offscreenTitleLabel_);
    // Clipping hides the spare label and any label that is sliding past the edges.
    setClipsToBounds(true);
}

void QZAdjustTitleView::setTitle(const std::string& title)
{
    std::string capitalised = title;
    // Only the first byte is upper-cased, cast to unsigned char as toupper requires; an empty
    // title stays empty.
    if (!capitalised.empty()) capitalised[0] = char(std::toupper(static_cast<unsigned char>(capitalised[0])));
    offscreenTitleLabel_->setText(capitalised);
    // Only the size is set here; the animated setTitle places the label.
    offscreenTitleLabel_->sizeToFit();
}

void QZAdjustTitleView::setTitle(const std::string& title, QZAdjustTitleViewAnimationStyle style)
{
    setTitle(title);
    const CGRect bounds = this->bounds();
    const CGPoint centre = QZCGRectGetCenter(bounds);
    const CGSize incomingSize = offscreenTitleLabel_->frame().size;
    const CGSize outgoingSize = titleLabel_->frame().size;
    CGPoint start = centre;
    CGPoint end = centre;
    switch (style) {
    case QZAdjustTitleViewAnimationStyleRight:
        // Right: the new label starts half its width past the right edge, so fully outside. For
        // example, bounds 200 wide at x 0 and a 60-point label give a start x of 230. The old
        // label leaves to the left.
        start = CGPointMake(CGRectGetMaxX(bounds) + incomingSize.width / 2, centre.y);
        end = CGPointMake(CGRectGetMinX(bounds) - outgoingSize.width / 2, centre.y);
        break;
    case QZAdjustTitleViewAnimationStyleLeft:
        start = CGPointMake(CGRectGetMinX(bounds) - incomingSize.width / 2, centre.y);
        end = CGPointMake(CGRectGetMaxX(bounds) + outgoingSize.width / 2, centre.y);
        break;
    case QZAdjustTitleViewAnimationStyleTop:
        // Top enters from above and leaves downward; no style enters from below.
        start = CGPointMake(centre.x, CGRectGetMinY(bounds) - incomingSize.height / 2);
        end = CGPointMake(centre.x, CGRectGetMaxY(bounds) + outgoingSize.height / 2);
        break;
    // Any other value leaves start and end at the centre, so the labels only cross-fade in place.
    default: break;
    }
    // The block captures these copies rather than the members, which are swapped at the end of
    // this method.
    std::shared_ptr<UILabel> incoming = offscreenTitleLabel_;
    std::shared_ptr<UILabel> outgoing = titleLabel_;
    incoming->setAlpha(0);
    incoming->setCenter(start);
    // Rounded after centring, so the start frame lies on whole points.
    incoming->setFrame(CGRectIntegral(incoming->frame()));
    UIView::animateWithDuration(kSlideSeconds, [incoming, outgoing, centre, end] {
        outgoing->setCenter(end);
        outgoing->setAlpha(0);
        incoming->setCenter(centre);
        incoming->setAlpha(1);
    });
    // After the swap, title() returns the new text at once, and the outgoing label becomes the
    // spare for the next call.
    titleLabel_ = incoming;
    offscreenTitleLabel_ = outgoing;
}

void QZAdjustTitleView::setTextColor(std::shared_ptr<UIColor> color)
{
    // Null falls back to the same dark grey that makeLabel sets.
    if (!color) color = UIColor::darkGrayColor();
    titleLabel_->setTextColor(color);
    offscreenTitleLabel_->setTextColor(color);
}

void QZAdjustTitleView::setTextShadowColor(std::shared_ptr<UIColor> color)
{
    // Null gives black, although makeLabel starts the shadow white.
    if (!color) color = UIColor::blackColor();
    titleLabel_->setShadowColor(color);
    offscreenTitleLabel_->setShadowColor(color);
}

}  // namespace tessel
