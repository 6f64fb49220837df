/*
 * Builds the reset callout. The factories make the view with a zero frame and one or two tagged
 * buttons wired to buttonPressed. layoutForPosition later sizes it and assembles its background
 * from stretchable image pieces around the buttons. Sizes come from the first button's bounds
 * grown by the position's insets, or, for the two-button up position, from both buttons and the
 * gap. Presses, Escape and Return all go through the weak delegate, locked on each use, so a
 * delegate that has gone away receives nothing.
 */
#include "TesselSDK/shell/QZResetOverlayView.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIImageView.h"

namespace tessel {

std::shared_ptr<QZResetOverlayView>
QZResetOverlayView::overlayViewWithTitle(const std::string& title, std::weak_ptr<QZResetOverlayViewDelegate> delegate)
{
    // The frame stays zero until layoutForPosition sets the bounds.
    auto overlay = UIView::viewWithFrame<QZResetOverlayView>(CGRectZero);
    // Buttons are made but not added as subviews here; layoutForPosition places and adds them.
    overlay->button_ = overlay->makeButton(title, kQZResetButtonOneIndex);
    overlay->delegate_ = std::move(delegate);
    return overlay;
}

std::shared_ptr<QZResetOverlayView>
QZResetOverlayView::overlayViewWithFirstButtonTitle(const std::string& firstTitle, const std::string& secondTitle,
                                                    std::weak_ptr<QZResetOverlayViewDelegate> delegate)
{
    // Reuses the one-button factory so the first button and the delegate are set the same way,
    // then adds the second button with tag 1.
    auto overlay = overlayViewWithTitle(firstTitle, std::move(delegate));
    overlay->button2_ = overlay->makeButton(secondTitle, kQZResetButtonTwoIndex);
    return overlay;
}

std::shared_ptr<QZNavigationItemButton> QZResetOverlayView::makeButton(const std::string& title, NSInteger tag)
{
    // Each button targets this overlay's buttonPressed; the tag set below is what the delegate
    // later receives as the index.
    auto button = QZNavigationItemButton::buttonWithTitle(
        title, QZNavigationItemButtonStyleCancel, self<QZResetOverlayView>(), &QZResetOverlayView::buttonPressed);
    button->setTag(tag);
    return button;
}

void QZResetOverlayView::buttonPressed(UIControl* sender)
{
    // A null sender is ignored.
    if (!sender) return;
    // The delegate gets the sender's tag, so the first button reports 0 and the second 1.
    if (auto delegate = delegate_.lock()) delegate->resetOverlayPressedButtonAtIndex(this, sender->tag());
}

bool QZResetOverlayView::accessibilityPerformEscape()
{
    // An overlay that no longer takes touches refuses Escape and answers false.
    if (!isUserInteractionEnabled()) return false;
    auto delegate = delegate_.lock();
    // No delegate, or a delegate that declines, answers false.
    return delegate && delegate->resetOverlayDismissed(this);
}

bool QZResetOverlayView::performDefaultAnswer()
{
    // Without an enabled first button Return does nothing; otherwise it acts exactly like a tap on
    // that button, delegate call included.
    if (!isUserInteractionEnabled() || !button_ || !button_->isEnabled()) return false;
    buttonPressed(button_.get());
    return true;
}

CGRect QZResetOverlayView::downBounds() const
{
    // Example: a 100 x 30 button grown by the bottom insets (20, 15, 20, 15) gives 130 x 70.
    return QZCGRectBoundsForInnerRectAndInsets(button_->bounds(), kQZResetButtonInsetBottom);
}

CGRect QZResetOverlayView::leftBounds() const
{
    // With the left insets (20, 12, 20, 20) the same 100 x 30 button gives 132 x 70.
    return QZCGRectBoundsForInnerRectAndInsets(button_->bounds(), kQZResetButtonInsetLeft);
}

CGRect QZResetOverlayView::rightBounds() const
{
    return QZCGRectBoundsForInnerRectAndInsets(button_->bounds(), kQZResetButtonInsetRight);
}

CGRect QZResetOverlayView::twoButtonsViewBounds() const
{
    CGSize first = button_->bounds().size;
    // With no second button its width counts as zero, and the gap is still added.
    CGFloat second = button2_ ? button2_->bounds().size.width : 0;
    // Example: buttons 80 and 60 wide and 30 high give 80 + 5 + 60 = 145 x 30; the height is the
    // first button's.
    return CGRectMake(0, 0, first.width + kQZResetTwoButtonsGap + second, first.height);
}

CGRect QZResetOverlayView::twoButtonsUpBounds() const
{
    // The pair is grown by the right-position insets (20, 20, 20, 12): 145 x 30 becomes 177 x 70.
    return QZCGRectBoundsForInnerRectAndInsets(twoButtonsViewBounds(), kQZResetButtonInsetRight);
}

void QZResetOverlayView::addPiece(const std::string& imageName, UIEdgeInsets caps, CGRect frame)
{
    auto piece = UIView::viewWithFrame<UIImageView>(frame);
    // Stretchable with the given caps, so a piece can span any width without distorting its ends.
    piece->setImage(QZSDKResources::stretchableImageNamed(imageName, caps));
    addSubview(piece);
}

void QZResetOverlayView::layoutForPosition(QZResetOverlayViewPosition position)
{
    // An unknown position leaves the size zero.
    CGRect size = CGRectZero;
    switch (position) {
    case QZResetOverlayViewPositionLeft: size = leftBounds(); break;
    case QZResetOverlayViewPositionRight: size = rightBounds(); break;
    case QZResetOverlayViewPositionDown: size = downBounds(); break;
    case QZResetOverlayViewPositionUpTwoButtons: size = twoButtonsUpBounds(); break;
    }
    setBounds(size);
    const CGFloat W = size.size.width, H = size.size.height;

    // The full-size background goes in first so everything later sits on top of it; only Left and
    // Right give it an image, while Down and Up draw the bubble from pieces.
    auto background = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, W, H));
    addSubview(background);
    CGFloat buttonX = 0;
    switch (position) {
    case QZResetOverlayViewPositionLeft:
        background->setImage(
            QZSDKResources::stretchableImageNamed("restoreBackgroundRight.png", UIEdgeInsetsMake(20, 14, 20, 20)));
        // 12 is the left inset of the left-position size, so the button fits exactly inside it.
        buttonX = 12;
        break;
    case QZResetOverlayViewPositionRight:
        background->setImage(
            QZSDKResources::stretchableImageNamed("restoreBackgroundLeft.png", UIEdgeInsetsMake(20, 20, 20, 14)));
        // 20 is the left inset of the right-position size.
        buttonX = 20;
        break;
    case QZResetOverlayViewPositionDown: {
        // A missing image counts as zero size, so the two side pieces then fill the whole width.
        auto centre = QZSDKResources::imageNamed("restoreBackgroundBottomCenter.png");
        CGSize w = centre ? centre->size() : CGSizeZero;
        auto centreView = UIImageView::imageViewWithImage(centre);
        // The centre image keeps its natural size and is centred in the bubble.
        centreView->setFrame(QZCGRectCenterInRect(QZCGRectWithSize(w), bounds()));
        addSubview(centreView);
        // Example: a 130-point bubble with a 30-point centre image leaves 50 points for each side
        // piece.
        CGFloat side = (W - w.width) / 2;
        addPiece("restoreBackgroundBottomLeft.png", UIEdgeInsetsMake(0, 15, 0, 0), CGRectMake(0, 0, side, H));
        addPiece("restoreBackgroundBottomRight.png", UIEdgeInsetsMake(0, 0, 0, 15), CGRectMake(W - side, 0, side, H));
        // 15 is the bottom insets' left value.
        buttonX = 15;
        break;
    }
    case QZResetOverlayViewPositionUpTwoButtons: {
        auto arrow = QZSDKResources::imageNamed("restoreBackgroundTopCenter.png");
        CGSize w = arrow ? arrow->size() : CGSizeZero;
        auto arrowView = UIImageView::imageViewWithImage(arrow);
        // The top image sits 15 points in from the left at the top edge, at its natural size.
        arrowView->setFrame(CGRectMake(kQZResetPositionUpArrowPosition, 0, w.width, w.height));
        addSubview(arrowView);
        addPiece("restoreBackgroundBottomLeft.png", UIEdgeInsetsMake(0, 15, 0, 0),
                 CGRectMake(0, 0, kQZResetPositionUpArrowPosition, H));
        // The right piece starts where the top image ends and fills the rest: a 20-point image in
        // a 177-point bubble leaves it 142 points from x = 35.
        CGFloat right = kQZResetPositionUpArrowPosition + w.width;
        addPiece("restoreBackgroundBottomRight.png", UIEdgeInsetsMake(0, 0, 0, 15), CGRectMake(right, 0, W - right, H));
        CGRect inner = twoButtonsViewBounds();
        // At 15 points, where the other positions put their button, though the size allowed 20:
        // 17 points remain right of the second button.
        auto container = UIView::viewWithFrame(CGRectMake(15, 20, inner.size.width, inner.size.height));
        CGSize first = button_->bounds().size;
        // The first button is reset to the container's origin, whatever frame it had.
        button_->setFrame(QZCGRectWithSize(first));
        container->addSubview(button_);
        if (button2_) {
            // The second button starts after the first button's width plus the 5-point gap.
            button2_->setFrame(CGRectMake(first.width + kQZResetTwoButtonsGap, 0, button2_->bounds().size.width,
                                          button2_->bounds().size.height));
            container->addSubview(button2_);
        }
        addSubview(container);
        // The buttons are already placed in their container, so this position returns before the
        // single-button placement below.
        return;
    }
    // An unknown position gets only the zero-size background and no button.
    default: return;
    }
    CGSize first = button_->bounds().size;
    // Every single-button position puts its button at y = 20, the top inset, and at the x chosen
    // above.
    button_->setFrame(CGRectMake(buttonX, 20, first.width, first.height));
    addSubview(button_);
}

}  // namespace tessel
