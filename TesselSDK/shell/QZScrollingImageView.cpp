/*
 * The editor canvas wires a long-press and a tap recogniser whose reports go to a weakly held
 * delegate, together with the scroll view's zoom and drag callbacks. Both recognisers are enabled
 * only while zoomed out with listening on, and every zoom change re-checks that. Size and inset
 * changes always recompute the zoom limits before zooming out, so the zoomed-out image fits the
 * new room.
 */
#include "TesselSDK/shell/QZScrollingImageView.h"

#include "CoreGraphics/CGPath.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

namespace {
// A 0.05 s minimum press lets touch-down be reported almost as soon as a finger lands.
constexpr double kPressDuration = 0.05;
constexpr double kZoomBack = 0.1;
// A scale within 0.0001 above the minimum counts as zoomed out.
constexpr float kZoomedOutTolerance = 0.0001f;
}  // namespace

void QZScrollingImageView::setup()
{
    // The base setup runs first. Both recognisers start disabled, and configureTouchListening
    // turns them on.
    QZZoomableImageView::setup();
    setDecelerationRate(UIScrollViewDecelerationRateFast);
    setMultipleTouchEnabled(true);
    allowsScaleUp_ = false;

    auto me = self<QZScrollingImageView>();
    longPress_ =
        UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(me, &QZScrollingImageView::handlePress);
    longPress_->setMinimumPressDuration(kPressDuration);
    longPress_->setNumberOfTouchesRequired(1);
    addGestureRecognizer(longPress_);
    longPress_->setEnabled(false);
    tap_ = UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(me, &QZScrollingImageView::handleTap);
    tap_->setNumberOfTouchesRequired(1);
    addGestureRecognizer(tap_);
    tap_->setEnabled(false);
}

// ---- Image and size ----

void QZScrollingImageView::setImageSize(CGSize size, bool zoomOut)
{
    // The image view's centre is saved and restored because changing its bounds resizes it about
    // that centre.
    const CGPoint centre = imageView()->center();
    imageView()->setBounds(CGRectMake(0, 0, size.width, size.height));
    imageView()->setCenter(centre);
    openGLView()->setFrame(imageView()->bounds());
    setContentSize(size);
    // The limits are recomputed before zooming out, so the zoom-out uses the new size.
    recalculateAndSetZoomBoundaries();
    if (zoomOut) zoomOutAnimated(false);
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewDidResizeOpenGLView(this, openGLView().get());
}

void QZScrollingImageView::setImageOverlayView(std::shared_ptr<QZView> view)
{
    // Only the same non-null view returns early; a null always removes the current overlay.
    if (view && view == imageOverlayView_) return;
    if (imageOverlayView_) imageOverlayView_->removeFromSuperview();
    imageOverlayView_ = std::move(view);
    if (!imageOverlayView_) return;
    imageOverlayView_->setFrame(imageView()->bounds());
    // The overlay sits inside the image view, so it zooms and scrolls with the image.
    imageView()->addSubview(imageOverlayView_);
}

// ---- Zoom ----

void QZScrollingImageView::setAllowsScaleUp(bool allows)
{
    // Setting the flag to its current value skips the recomputation.
    if (allows == allowsScaleUp_) return;
    allowsScaleUp_ = allows;
    recalculateAndSetZoomBoundaries();
}

void QZScrollingImageView::zoomOutAnimated(bool animated)
{
    QZZoomableImageView::zoomOutAnimated(animated);
    // After zooming out the scale is at its minimum, so the recognisers are re-checked.
    configureTouchListening();
}

void QZScrollingImageView::setMinimumImageRect(CGRect rect, bool animated)
{
    QZZoomableImageView::setMinimumImageRect(rect);
    // For the zero rectangle, the content is zoomed to the content size offset by the current
    // insets, and only then are the insets cleared.
    if (CGRectEqualToRect(rect, CGRectZero)) {
        auto zoomBack = [this] {
            const UIEdgeInsets insets = contentInset();
            const CGSize content = contentSize();
            zoomToRect(CGRectMake(insets.left, insets.top, content.width, content.height), false);
        };
        if (animated)
            QZPerformUIViewAnimation(kZoomBack, zoomBack, nullptr);
        else
            zoomBack();
        setContentInset(UIEdgeInsetsZero);
    } else {
        const CGRect b = bounds();
        // Each inset is the distance from a bounds edge to the rectangle's edge. With bounds
        // (0,0,320,480) and rect (10,64,300,300), the insets are top 64, left 10, bottom 116 and
        // right 10.
        setContentInset(UIEdgeInsetsMake(CGRectGetMinY(rect) - CGRectGetMinY(b), CGRectGetMinX(rect) - CGRectGetMinX(b),
                                         CGRectGetMaxY(b) - CGRectGetMaxY(rect),
                                         CGRectGetMaxX(b) - CGRectGetMaxX(rect)));
    }
    recalculateAndSetZoomBoundaries();
    zoomOutAnimated(animated);
}

void QZScrollingImageView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation, double)
{
    recalculateAndSetZoomBoundaries();
    // A rotation recomputes the limits and zooms out with animation.
    zoomOutAnimated(true);
}

// ---- Touch listening ----

bool QZScrollingImageView::isZoomedOut() const
{
    // A scale below the minimum also counts, because the difference is then negative.
    return zoomScale() - minimumZoomScale() < kZoomedOutTolerance;
}

void QZScrollingImageView::setTouchListeningEnabled(bool enabled)
{
    // The flag takes effect at once, as far as the current zoom allows.
    touchListening_ = enabled;
    configureTouchListening();
}

void QZScrollingImageView::configureTouchListening()
{
    const bool listen = isZoomedOut() && touchListening_;
    if (longPress_) longPress_->setEnabled(listen);
    if (tap_) tap_->setEnabled(listen);
}

void QZScrollingImageView::handlePress(UILongPressGestureRecognizer* recognizer)
{
    // Touch-down and touch-up are reported only while zoomed out, but the touch location is
    // recorded on every callback.
    if (isZoomedOut()) {
        const UIGestureRecognizerState state = recognizer->state();
        if (state == UIGestureRecognizerStateBegan)
            reportTouchDown();
        else if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled)
            reportTouchUp();
    }
    currentTouchLocation_ = recognizer->locationInView(this);
}

void QZScrollingImageView::handleTap(UITapGestureRecognizer* recognizer)
{
    // A tap reports down and up back to back.
    if (!isZoomedOut() || recognizer->state() == UIGestureRecognizerStateCancelled) return;
    reportTouchDown();
    reportTouchUp();
}

void QZScrollingImageView::reportTouchDown()
{
    // With no delegate left, touches are simply dropped.
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewDidReceiveTouchDown(this);
}

void QZScrollingImageView::reportTouchUp()
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewDidReceiveTouchUp(this);
}

// ---- Views ----

void QZScrollingImageView::layoutSubviews()
{
    QZZoomableImageView::layoutSubviews();
    centerImageViewInSize(availableSize());
    // The shadow path is the image view's bounds, rebuilt on every layout and released after being
    // handed to the layer.
    CGPathRef shadow = CGPathCreateWithRect(imageView()->bounds(), nullptr);
    imageView()->layer()->setShadowPath(shadow);
    CGPathRelease(shadow);
    if (imageOverlayView_)
        imageOverlayView_->setFrame(QZCGRectCenterInRect(imageOverlayView_->frame(), imageView()->bounds()));
    recalculateAndSetZoomBoundaries();
    // Touches reach the content at once instead of waiting to see whether the scroll view should
    // take them.
    setDelaysContentTouches(false);
}

bool QZScrollingImageView::pointInside(CGPoint point, const UIEvent* event) const
{
    // The delegate's answer wins when it gives one; nullopt falls through to the scroll view's own
    // test.
    if (auto delegate = canvasDelegate_.lock())
        if (std::optional<bool> inside =
                delegate->imageViewIsPointInsideEvent(const_cast<QZScrollingImageView*>(this), point, event))
            return *inside;
    return UIScrollView::pointInside(point, event);
}

void QZScrollingImageView::scrollViewWillBeginZoomingWithView(UIScrollView*, UIView*)
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewBeganZooming(this);
}

void QZScrollingImageView::scrollViewDidEndZoomingWithViewAtScale(UIScrollView*, UIView*, CGFloat)
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewStoppedZooming(this);
}

void QZScrollingImageView::scrollViewWillBeginDragging(UIScrollView*)
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewBeganDragging(this);
}

void QZScrollingImageView::scrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool)
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewStoppedDragging(this);
}

void QZScrollingImageView::scrollViewDidZoom(UIScrollView*)
{
    if (auto delegate = canvasDelegate_.lock()) delegate->imageViewDidZoom(this);
    // After every zoom step the recognisers are re-checked, so zooming in turns them off.
    configureTouchListening();
}

}  // namespace tessel
