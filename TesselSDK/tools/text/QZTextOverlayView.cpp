/*
 * Runs the text tool's overlay around one QZTextView box, which prepareView creates and which is
 * held only weakly. The delegate supplies the image and canvas rectangles. Once
 * startObservingKeyboard has been called, keyboard will-show saves where the box is and animates
 * it straight into the area left visible above the keyboard. Will-hide animates it back. Did-hide
 * turns dragging and turning back on. When the device turns, willRotate records the box's centre
 * relative to the image and fades the box out. didRotate maps that centre onto the new image
 * rectangle and fades the box back in with its old scale and turn.
 */
#include "TesselSDK/tools/text/QZTextOverlayView.h"

#include "TesselSDKFoundation/QZViewAnimation.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// Side of the square the box starts in, before sizeToFit fits it to its text.
constexpr CGFloat kBoxSide = 200;
// Seconds for each half of the fade while the device turns.
constexpr double kRotationFade = 0.1;

// A rectangle the box's place can be kept proportional in.
bool hasArea(CGRect rect)
{
    // A zero, negative or non-finite width or height has no area.
    return std::isfinite(rect.size.width) && std::isfinite(rect.size.height) && rect.size.width > 0 &&
           rect.size.height > 0;
}

double durationOf(const std::shared_ptr<NSNotification>& notification)
{
    // The keyboard's own animation duration, so the box moves in step with the keyboard.
    return notification->userInfo()[UIKeyboardAnimationDurationUserInfoKey].doubleValue();
}

}  // namespace

void QZTextOverlayView::keepBoxWithin(CGRect image)
{
    auto box = textView();
    if (!box) return;
    // The photo's rectangle, or the whole overlay before there is one.
    const CGRect within = hasArea(image) ? image : bounds();
    // A zero size tells QZTextView there is no limit: it does not wrap, and shrinkWithin returns
    // 1.
    box->setPlacedSizeLimit(hasArea(within) ? within.size : CGSizeMake(0, 0));
}

void QZTextOverlayView::keepBoxWithinImage()
{
    auto d = delegate();
    // With no delegate, CGRectZero makes keepBoxWithin fall back to the overlay's bounds.
    keepBoxWithin(d ? d->rectForImageInTextOverlayView(this) : CGRectZero);
}

QZTextOverlayView::~QZTextOverlayView()
{
    // Only when startObservingKeyboard registered this view and stopObservingKeyboard has not
    // undone it.
    if (observingKeyboard_) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void QZTextOverlayView::prepareView()
{
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    const CGRect b = bounds();
    // The square is centred on integral coordinates. sizeToFit then resizes the box, so it is
    // centred again.
    auto box =
        UIView::viewWithFrame<QZTextView>(QZCGRectCenterInRectIntegral(CGRectMake(0, 0, kBoxSide, kBoxSide), b, true));
    box->textField()->setAutocapitalizationType(UITextAutocapitalizationTypeSentences);
    box->sizeToFit();
    box->setCenter(QZCGRectGetCenter(b));
    addSubview(box);
    // The box is held weakly. Every use locks it and does nothing if it is gone.
    textView_ = box;
    // A tap anywhere over the overlay reaches deselectTextView.
    addGestureRecognizer(UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(
        self<QZTextOverlayView>(), &QZTextOverlayView::deselectTextView));
    setUserInteractionEnabled(true);
}

std::shared_ptr<UIColor> QZTextOverlayView::foregroundColor() const
{
    auto box = textView();
    return box ? box->textField()->textColor() : nullptr;
}

std::shared_ptr<UIColor> QZTextOverlayView::textBackgroundColor() const
{
    auto box = textView();
    return box ? box->textField()->textBorderColor() : nullptr;
}

CGFloat QZTextOverlayView::rotation() const
{
    auto box = textView();
    return box ? box->rotation() : 0;
}

CGFloat QZTextOverlayView::placedRotation() const
{
    auto box = textView();
    if (!box) return 0;
    return keyboardShowing_ ? savedRotation_ : box->rotation();
}

void QZTextOverlayView::setKeyboardShowing(bool showing)
{
    keyboardShowing_ = showing;
    if (auto box = textView()) {
        box->setDraggingEnabled(!showing);
        box->setRotationEnabled(!showing);
    }
}

void QZTextOverlayView::deselectTextView(UITapGestureRecognizer* recognizer)
{
    // Only a finished tap acts.
    if (recognizer->state() != UIGestureRecognizerStateEnded) return;
    auto box = textView();
    if (!box) return;
    // While typing, a tap ends editing, and the keyboard hiding follows. Otherwise the tap
    // deselects the box.
    if (keyboardShowing_)
        box->endEditing(true);
    else
        box->setSelectionState(QZTextViewUnselectedState);
}

void QZTextOverlayView::startEditing()
{
    if (auto box = textView()) box->startEditing();
}

void QZTextOverlayView::setInputAccessoryView(std::shared_ptr<UIView> view)
{
    if (auto box = textView()) box->setInputAccessoryView(std::move(view));
}

CGRect QZTextOverlayView::rectForTextInViewScale(const UIView& view, CGFloat)
{
    auto box = textView();
    if (!box) return CGRectZero;
    // While the keyboard is up the box stands above the keyboard, so the centre saved before
    // editing is used instead.
    return keyboardShowing_ ? box->rectForTextInView(view, savedCenter_) : box->rectForTextInView(view);
}

void QZTextOverlayView::drawTextInRect(CGRect rect)
{
    if (auto box = textView()) box->drawTextInRect(rect, placedRotation());
}

// ---- The keyboard ----

void QZTextOverlayView::startObservingKeyboard()
{
    // Registering twice would deliver each notification twice, so a second call returns early.
    if (observingKeyboard_) return;
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<QZTextOverlayView>();
    center->addObserver(me, &QZTextOverlayView::keyboardWillShow_QZ, UIKeyboardWillShowNotification);
    center->addObserver(me, &QZTextOverlayView::keyboardWillHide_QZ, UIKeyboardWillHideNotification);
    center->addObserver(me, &QZTextOverlayView::keyboardDidHide_QZ, UIKeyboardDidHideNotification);
    observingKeyboard_ = true;
}

void QZTextOverlayView::stopObservingKeyboard()
{
    if (!observingKeyboard_) return;
    auto center = NSNotificationCenter::defaultCenter();
    // Removes only the three keyboard notifications that were added.
    center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
    center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
    center->removeObserver(this, UIKeyboardDidHideNotification, nullptr);
    observingKeyboard_ = false;
}

void QZTextOverlayView::keyboardWillShow_QZ(const std::shared_ptr<NSNotification>& notification)
{
    auto box = textView();
    if (!box) return;
    // The image rectangle may have changed since the limit was last set, so it is refreshed before
    // the box's state is saved.
    keepBoxWithinImage();
    savedCenter_ = box->center();
    savedScale_ = box->scale();
    savedRotation_ = box->rotation();
    savedBounds_ = box->bounds();
    CGRect keyboard = CGRectNull;
    if (auto end = notification->userInfo()[UIKeyboardFrameEndUserInfoKey].object<NSValue>())
        keyboard = convertRectFromView(end->CGRectValue(), UIApplication::sharedApplication()->keyWindow().get());
    const CGRect b = bounds();
    // How far the keyboard reaches up into the overlay. For example, bounds height 800 at y 0 and
    // keyboard top 500 give overlap 300 and a visible height of 500. No keyboard rectangle gives
    // 0.
    const CGFloat overlap =
        CGRectIsNull(keyboard) ? 0 : std::max<CGFloat>(0, CGRectGetMaxY(b) - CGRectGetMinY(keyboard));
    const CGRect visible =
        CGRectMake(b.origin.x, b.origin.y, b.size.width, std::max<CGFloat>(0, b.size.height - overlap));
    // The overlay reaches up behind the navigation bar: the box is shown only where the canvas is.
    auto d = delegate();
    const CGRect canvas = d ? d->rectForCanvasInTextOverlayView(this) : CGRectNull;
    const CGRect canvasVisible = hasArea(canvas) ? CGRectIntersection(visible, canvas) : visible;
    // A canvas that misses the visible part entirely leaves the area as the whole visible part.
    const CGRect shown = hasArea(canvasVisible) ? canvasVisible : visible;
    // The handle cannot resize the box while typing. The will-hide completion turns scaling back
    // on.
    box->setScalingEnabled(false);
    if (d) d->textOverlayViewDidBeginEditing(this);
    QZPerformUIViewAnimation(
        durationOf(notification),
        [box, visible, shown] {
            box->setRotation(0);
            // However long the line typed grows, the box stays in sight: centred above the
            // keyboard where it fits, else moved and shrunk into the visible canvas; at its own
            // size again once the keyboard goes.
            box->setShownArea(shown, QZCGRectGetCenter(visible));
            box->handle()->setAlpha(0);
        },
        nullptr);
    // Set only after the animation starts, so from here on placedRotation and
    // rectForTextInViewScale use the saved turn and centre.
    setKeyboardShowing(true);
}

void QZTextOverlayView::keyboardWillHide_QZ(const std::shared_ptr<NSNotification>& notification)
{
    auto box = textView();
    if (!box) return;
    // Weak captures, so a pending completion does not keep the overlay or the box alive.
    std::weak_ptr<QZTextOverlayView> weakOverlay = weakSelf<QZTextOverlayView>();
    std::weak_ptr<QZTextView> weakBox = box;
    // Copied now, so a later keyboard-show that overwrites the saved values cannot change this
    // animation's target.
    const CGPoint centre = savedCenter_;
    const CGFloat rotation = savedRotation_;
    QZPerformUIViewAnimation(
        durationOf(notification),
        [box, centre, rotation] {
            // CGRectZero has no area, so the box leaves the shown area and gets back its
            // placed-size transform.
            box->setShownArea(CGRectZero, centre);
            box->setCenter(centre);
            box->setRotation(rotation);
            box->handle()->setAlpha(1);
        },
        [weakOverlay, weakBox](bool finished) {
            auto overlay = weakOverlay.lock();
            auto textView = weakBox.lock();
            // Cut short by the keyboard coming back, the box stays as typing keeps it.
            if (overlay && textView && (finished || !overlay->keyboardShowing_)) textView->setScalingEnabled(true);
        });
    // keyboardShowing_ stays true until did-hide, so dragging and turning remain off during the
    // hide animation.
    if (auto d = delegate()) d->textOverlayViewDidEndEditing(this);
}

void QZTextOverlayView::keyboardDidHide_QZ(const std::shared_ptr<NSNotification>&)
{
    setKeyboardShowing(false);
}

// ---- Turning the device ----

void QZTextOverlayView::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZView::willRotateToInterfaceOrientation(orientation, duration);
    auto box = textView();
    if (!box) return;
    auto d = delegate();
    // Without a delegate the image is CGRectZero, and the stored centre is simply the box's own
    // centre.
    const CGRect image = d ? d->rectForImageInTextOverlayView(this) : CGRectZero;
    preRotationImageRect_ = image;
    preRotationTextCenter_ = CGPointMake(box->center().x - image.origin.x, box->center().y - image.origin.y);
    preRotationTextScale_ = box->scale();
    preRotationTextRotation_ = box->rotation();
    // The box is faded out at scale 1 with no turn, so the layout during the turn works on a plain
    // box.
    QZPerformUIViewAnimation(
        kRotationFade,
        [box] {
            box->setAlpha(0);
            box->setScale(1);
            box->setRotation(0);
        },
        nullptr);
}

void QZTextOverlayView::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZView::didRotateFromInterfaceOrientation(orientation);
    auto box = textView();
    if (!box) return;
    auto d = delegate();
    const CGRect image = d ? d->rectForImageInTextOverlayView(this) : CGRectZero;
    // Without an image rectangle before or after (no image view yet) there is no proportion to
    // keep: the box stays where it is rather than taking 0 / 0.
    keepBoxWithin(image);
    // The centre keeps its proportion of the image. For example, an old image 300×400 with the
    // centre at (150,100) from its origin, and a new image at (50,0) sized 600×300, give (350,75).
    if (hasArea(preRotationImageRect_) && hasArea(image)) {
        const CGRect old = preRotationImageRect_;
        box->setCenter(
            CGPointMake(preRotationTextCenter_.x / old.size.width * image.size.width + CGRectGetMinX(image),
                        preRotationTextCenter_.y / old.size.height * image.size.height + CGRectGetMinY(image)));
    }
    setNeedsLayout();
    const CGFloat scale = preRotationTextScale_, rotation = preRotationTextRotation_;
    // The box fades back in with the scale and turn it had before the device turned.
    QZPerformUIViewAnimation(
        kRotationFade,
        [box, scale, rotation] {
            box->setAlpha(1);
            box->setScale(scale);
            box->setRotation(rotation);
        },
        nullptr);
}

}  // namespace tessel
