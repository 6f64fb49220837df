/*
 * Builds the centre-zero slider from image views: five fixed track pieces, four fills (normal and
 * active on each side), and a knob container carrying a pan and a zero-length long press, plus a
 * double tap on the centre mark. layoutSubviews splits the track into caps, bodies and centre,
 * then calls updateSliderHandleAndGooAnimated, which places knob and fills from sliderPosition_
 * and rewrites the accessibility label. The pan writes sliderPosition_ directly and sends value
 * changed. The long press fades the active fills in and out and sends touch up inside on release.
 * The double tap resets the value through setValue.
 */
#include "TesselSDKFoundation/QZSlider.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

namespace tessel {

namespace {

// The width of the fill images' cap next to the centre.
constexpr CGFloat kFillCapWidth = 46;

// Loads a bundled image into a view with the given content mode; layoutSubviews sets the frame
// later.
std::shared_ptr<UIImageView> trackView(const char* image, UIViewContentMode mode)
{
    auto view = UIImageView::imageViewWithImage(QZSDKResources::imageNamed(image));
    view->setContentMode(mode);
    return view;
}

// Only the part outside the cap stretches, so the kFillCapWidth columns next to the centre keep
// their shape. A missing image gives a view with no image instead of a call through null.
std::shared_ptr<UIImageView> fillView(const char* image, UIEdgeInsets caps)
{
    auto picture = QZSDKResources::imageNamed(image);
    return UIImageView::imageViewWithImage(picture ? picture->resizableImageWithCapInsets(caps) : nullptr);
}

}  // namespace

// prepareView runs only once the base init has succeeded.
bool QZSlider::initWithFrame(CGRect frame)
{
    if (!UIControl::initWithFrame(frame)) return false;
    prepareView();
    return true;
}

void QZSlider::prepareView()
{
    setBackgroundColor(UIColor::clearColor());

    centerImageView_ = trackView("sliderCenter.png", UIViewContentModeCenter);
    rightStretchableImageView_ = trackView("sliderStretchableImage.png", UIViewContentModeScaleToFill);
    rightCapImageView_ = trackView("sliderRightCap.png", UIViewContentModeCenter);
    leftStretchableImageView_ = trackView("sliderStretchableImage.png", UIViewContentModeScaleToFill);
    leftCapImageView_ = trackView("sliderLeftCap.png", UIViewContentModeCenter);
    // Subviews added later draw over earlier ones: the fills go over the track, and the knob
    // container, added last, goes over both.
    for (const auto& view : {centerImageView_, rightStretchableImageView_, rightCapImageView_,
                             leftStretchableImageView_, leftCapImageView_})
        addSubview(view);

    rightGooImageViewActive_ = fillView("sliderRightCore-active.png", UIEdgeInsetsMake(0, kFillCapWidth, 0, 0));
    rightGooImageView_ = fillView("sliderRightCore.png", UIEdgeInsetsMake(0, kFillCapWidth, 0, 0));
    leftGooImageViewActive_ = fillView("sliderLeftCore-active.png", UIEdgeInsetsMake(0, 0, 0, kFillCapWidth));
    leftGooImageView_ = fillView("sliderLeftCore.png", UIEdgeInsetsMake(0, 0, 0, kFillCapWidth));
    rightGooImageViewActive_->setClipsToBounds(true);
    rightGooImageView_->setClipsToBounds(true);
    leftGooImageViewActive_->setClipsToBounds(true);
    // An unscaled image is wider than a short fill: clipped, it cannot show past the knob.
    leftGooImageView_->setClipsToBounds(true);
    for (const auto& view : {rightGooImageViewActive_, rightGooImageView_, leftGooImageViewActive_, leftGooImageView_})
        addSubview(view);

    // The container is 55 wide and takes the slider's height at init. Its centre is set by
    // updateSliderHandleAndGooAnimated, and the knob image sits centred in it.
    handleContainerView_ = UIView::viewWithFrame<QZView>(QZCGRectWithSize(CGSizeMake(55, bounds().size.height)));
    addSubview(handleContainerView_);
    auto knob = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("sliderKnob.png"));
    knob->setFrame(handleContainerView_->bounds());
    knob->setContentMode(UIViewContentModeCenter);
    handleContainerView_->addSubview(knob);

    // self<QZSlider>() is the shared pointer each recogniser holds as target and delegate. The
    // delegate's simultaneous-recognition answer lets the pan and the long press both run on the
    // knob.
    auto me = self<QZSlider>();
    auto pan = UIGestureRecognizer::recognizerWithTarget<UIPanGestureRecognizer>(me, &QZSlider::panDetected);
    pan->setDelegate(me);
    handleContainerView_->addGestureRecognizer(pan);

    auto press =
        UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(me, &QZSlider::longPressDetected);
    press->setDelegate(me);
    // A zero duration and unlimited movement make the long press begin on touch-down and last
    // until the finger lifts, however far it drags, so it spans the whole touch for the active
    // fill.
    press->setMinimumPressDuration(0);
    press->setAllowableMovement(FLT_MAX);
    handleContainerView_->addGestureRecognizer(press);

    auto reset = UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(me, &QZSlider::doubleTapDetected);
    reset->setDelegate(me);
    reset->setNumberOfTapsRequired(kQZSliderTapsRequiredForReset);
    centerImageView_->addGestureRecognizer(reset);
    // Image views ignore touches by default, so the centre mark needs interaction enabled for the
    // double tap to fire.
    centerImageView_->setUserInteractionEnabled(true);
}

void QZSlider::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect b = bounds();
    // The track is 56 high, centred vertically, with 32 off each side: a 300 by 80 slider gets
    // insets of 12 top and bottom and a 236 by 56 track.
    CGRect track =
        UIEdgeInsetsInsetRect(b, UIEdgeInsetsMake((b.size.height - 56) * 0.5f, 32, (b.size.height - 56) * 0.5f, 32));
    CGFloat w = track.size.width;
    CGRect left, rest, center, right, leftCap, leftBody, rightBody, rightCap;
    // The left part ends 15 before the middle, the 30-wide centre follows, and each side gives 10
    // to its outer cap. With w = 236 this gives a left part of 103 (cap 10, body 93), a centre of
    // 30, and a right part of 103 (body 93, cap 10).
    CGRectDivide(track, &left, &rest, w * 0.5f - 15, CGRectMinXEdge);
    CGRectDivide(rest, &center, &right, 30, CGRectMinXEdge);
    CGRectDivide(left, &leftCap, &leftBody, 10, CGRectMinXEdge);
    CGRectDivide(right, &rightBody, &rightCap, right.size.width - 10, CGRectMinXEdge);
    centerImageView_->setFrame(center);
    leftCapImageView_->setFrame(leftCap);
    leftStretchableImageView_->setFrame(leftBody);
    rightCapImageView_->setFrame(rightCap);
    rightStretchableImageView_->setFrame(rightBody);
    updateSliderHandleAndGooAnimated(false);
}

void QZSlider::updateSliderHandleAndGooAnimated(bool)
{
    CGRect b = bounds();
    // Uses the full height instead of the 56 band, but only the midpoint and the width are used,
    // and both match the band's.
    CGRect track = CGRectInset(b, 32, 0);
    CGFloat w = track.size.width;
    CGPoint c = CGPointMake(CGRectGetMidX(track), CGRectGetMidY(track));
    // The fill images are coloured across their whole width, so each fill's frame runs from the
    // centre mark to the knob: nothing shows at 0.
    CGRect base = QZCGRectCenterInRect(CGRectMake(0, 0, 30, 56), b);
    // Both fills take the centre mark's 56-high band and start at zero width on the centre x.
    CGRect rightFill = CGRectMake(c.x, base.origin.y, 0, base.size.height);
    CGRect leftFill = rightFill;

    CGFloat p = sliderPosition_;
    // The knob travels at most w/2 - 7 from the centre. With w = 236 and p = 0.5, shift = 0.5 ×
    // 111 = 55.5, so the knob sits 55.5 right of the mark and the right fill is 55.5 wide.
    CGFloat shift = std::fabs(p) * (w * 0.5f - 7);
    CGFloat knobX;
    // p of exactly 0 takes the else branch with a shift of 0, so both fills are zero wide and the
    // left pair is the one not hidden.
    if (p > 0) {
        knobX = c.x + shift;
        rightFill.size.width = shift;
    } else {
        knobX = c.x - shift;
        // The left fill grows leftward: its origin moves left by shift, so its right edge stays on
        // the centre x.
        leftFill.origin.x -= shift;
        leftFill.size.width = shift;
    }
    // A fill no wider than the cap shows its image unscaled, anchored next to the centre.
    UIViewContentMode rightMode =
        rightFill.size.width > kFillCapWidth ? UIViewContentModeScaleToFill : UIViewContentModeLeft;
    UIViewContentMode leftMode =
        leftFill.size.width <= kFillCapWidth ? UIViewContentModeRight : UIViewContentModeScaleToFill;
    rightGooImageView_->setContentMode(rightMode);
    rightGooImageViewActive_->setContentMode(rightMode);
    leftGooImageView_->setContentMode(leftMode);
    leftGooImageViewActive_->setContentMode(leftMode);

    handleContainerView_->setCenter(CGPointMake(knobX, c.y));
    rightGooImageView_->setFrame(rightFill);
    rightGooImageViewActive_->setFrame(rightFill);
    leftGooImageView_->setFrame(leftFill);
    leftGooImageViewActive_->setFrame(leftFill);
    // Only the side the knob is on shows. The active views follow the same rule, and their alpha
    // is set by setActiveFillsAlpha.
    rightGooImageView_->setHidden(!(p > 0));
    rightGooImageViewActive_->setHidden(!(p > 0));
    leftGooImageView_->setHidden(p > 0);
    leftGooImageViewActive_->setHidden(p > 0);
    // What the knob reads, for a screen reader and a script's expect: "+100", "-30", "0".
    // Appended in place: "+" + a moved string draws GCC 12's false out-of-bounds warning.
    const long shown = std::lround(value());
    // A value of 29.6 rounds to 30 and reads "+30". A value of -30 reads "-30" from to_string's
    // own sign. Anything that rounds to 0, such as -0.4, reads "0".
    std::string reads = shown > 0 ? "+" : "";
    reads += std::to_string(shown);
    setAccessibilityLabel(std::move(reads));
}

CGFloat QZSlider::value() const
{
    // With a range of -100..100, a position of 0.5 gives -100 + 200 × 1.5 × 0.5 = 50, -1 gives the
    // minimum and 1 the maximum. With both bounds at their default 0, every position reads 0.
    return minimumValue_ + (maximumValue_ - minimumValue_) * (sliderPosition_ + 1) * 0.5f;
}

void QZSlider::setValue(CGFloat value)
{
    // This is the inverse of value(): in -100..100, setValue(50) gives 150 / 200 × 2 - 1 = 0.5.
    CGFloat range = maximumValue_ - minimumValue_;
    // An empty range has no position for any value (the quotient is not a number); value()
    // already reads minimumValue there.
    if (range != 0) sliderPosition_ = (value - minimumValue_) / range * 2 - 1;
    updateSliderHandleAndGooAnimated(false);
}

void QZSlider::panDetected(UIPanGestureRecognizer* recognizer)
{
    // The pan begins on the first motion past its slop: that motion moves the knob too, so a
    // quick jump right after the press is not lost.
    const UIGestureRecognizerState state = recognizer->state();
    if (state != UIGestureRecognizerStateBegan && state != UIGestureRecognizerStateChanged) return;
    CGPoint touch = recognizer->locationInView(this);
    // Touches map over the bounds inset 36 per side. On a 300-wide slider the band is 228 wide
    // with its middle at 150, so x = 264 gives 114 / 114 = 1 and x = 93 gives -0.5. Touches past
    // the band clamp to ±1.
    CGRect band = CGRectInset(bounds(), 36, 0);
    CGFloat position = (touch.x - CGRectGetMidX(band)) / (band.size.width * 0.5f);
    position = std::max(std::min(position, CGFloat(1)), CGFloat(-1));
    sliderPosition_ = position;
    updateSliderHandleAndGooAnimated(false);
    // Value changed is sent on every step, even when the clamped position stayed the same.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void QZSlider::setActiveFillsAlpha(CGFloat alpha)
{
    // The block holds the slider weakly, so the animation does not keep it alive.
    std::weak_ptr<QZSlider> weak = self<QZSlider>();
    UIView::animateWithDuration(0.25, [weak, alpha] {
        if (auto me = weak.lock()) {
            me->rightGooImageViewActive_->setAlpha(alpha);
            me->leftGooImageViewActive_->setAlpha(alpha);
        }
    });
}

void QZSlider::longPressDetected(UILongPressGestureRecognizer* recognizer)
{
    // Began fades the active fills in over 0.25 s. Every other state except Changed, ended and
    // cancelled included, fades them out and sends touch up inside.
    switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan: setActiveFillsAlpha(1); break;
    case UIGestureRecognizerStateChanged: break;
    default:
        setActiveFillsAlpha(0);
        sendActionsForControlEvents(UIControlEventTouchUpInside);
        break;
    }
}

void QZSlider::doubleTapDetected(UITapGestureRecognizer* recognizer)
{
    // This resets the value, not the position. In -100..100 a value of 0 is position 0. In 0..100
    // it is position -1, and in 10..100 it lies past the left end.
    if (recognizer->state() == UIGestureRecognizerStateEnded) setValue(0);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace tessel
