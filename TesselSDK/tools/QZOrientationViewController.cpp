/*
 * A tool that rotates, flips and straightens the photo. Two momentary segmented controls make
 * quarter turns and flips, and the straighten overlay sends a slider value. Each action animates
 * the canvas layer and also builds up exact affine matrices: transform_ for the module's
 * orientation and straightenBaselineTransform_ for the layer's resting pose. rotateReversed_ and
 * flipReversed_ record whether the layer's axes show mirrored or swapped. setRender copies
 * orientation, straighten angle and scale into the orientation module and clears ready-to-apply.
 * Apply then renders that module on the high-resolution server, and a queued block presents,
 * commits and animates the canvas to the new image.
 */
#include "TesselSDK/tools/QZOrientationViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

#include "TesselSDKImaging/QZStraightenedSize.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSValue.h"
#include "GLES/EAGLContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// Extra inset on each side, used on a tablet only.
constexpr CGFloat kPadInset = 70;
constexpr CGFloat kControlTop = 12;
constexpr CGFloat kControlHeight = 64;
constexpr CGFloat kLabelInset = 8;
constexpr CGFloat kLabelGap = 16;
// Length of one turn or flip animation; the canvas animations at Apply use kCanvasSeconds.
constexpr double kTurnSeconds = 0.2;
constexpr double kCanvasSeconds = 0.3;
// How long the canvas and overlay take to fade out before a device rotation and to reappear after
// it.
constexpr double kRotationHideSeconds = 0.1;
constexpr double kRotationShowSeconds = 0.2;
// The flip swings through depth on its way.
constexpr CGFloat kFlipPerspective = -1.0f / 300;
constexpr CGFloat kHalfPi = CGFloat(M_PI_2);

// Quarter turns and flips as exact matrices: built with cos and sin, each would leave an error of
// about 4e-8, and a few hundred taps would drift past what the orientation lookup accepts.
CGAffineTransform quarterTurn(bool clockwise)
{
    // The clockwise matrix maps (1, 0) to (0, 1): right becomes down in the y-down view space.
    // Every entry is 0 or ±1, so any product of these matrices stays exact.
    return clockwise ? CGAffineTransformMake(0, 1, -1, 0, 0, 0) : CGAffineTransformMake(0, -1, 1, 0, 0, 0);
}
CGAffineTransform mirror(bool horizontal)
{
    // The horizontal mirror negates x and the vertical one negates y.
    return horizontal ? CGAffineTransformMake(-1, 0, 0, 1, 0, 0) : CGAffineTransformMake(1, 0, 0, -1, 0, 0);
}

// Boxes a 3D transform for the keyframe and basic animations' values.
Value transformValue(const CATransform3D& t)
{
    return NSValue::valueWithCATransform3D(t);
}

}  // namespace

bool QZOrientationViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance,
                                                     Value settings, bool quickLaunch)
{
    if (!QZToolViewController::initWithGLInstance(glInstance, std::move(settings), quickLaunch)) return false;
    transform_ = CGAffineTransformIdentity;
    // The screen sizes and animates the canvas itself once the render is done (see beginRender).
    setWillHandleImageViewResizing(true);
    orientationModule_ = QZOrientationModule::make();
    return true;
}

QZOverlayViewFactory QZOrientationViewController::staticOverlayViewClass() const
{
    return
        [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZStraightenOverlayView>(frame); };
}

std::string QZOrientationViewController::customizationKeyPath() const
{
    return QZToolViewController::customizationKeyPath() + ".orientation";
}

std::shared_ptr<QZStraightenOverlayView> QZOrientationViewController::straightenOverlay() const
{
    // Null when the static overlay is missing or is of another type; every caller checks for that.
    return std::dynamic_pointer_cast<QZStraightenOverlayView>(staticOverlayView());
}

// ---- Layout ----

void QZOrientationViewController::loadView()
{
    QZToolViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    const CGRect bounds = view->bounds();
    const CGFloat p = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? kPadInset : 0;
    const CGFloat width = bounds.size.width;
    // Each control takes half the width inside the insets, rounded down. On a 320-point phone each
    // is 160 wide, and the flip control starts where the rotate control ends.
    const CGFloat c = std::floor((width - 2 * p) * 0.5f);
    auto me = std::static_pointer_cast<QZSegmentedControlDelegate>(self<QZOrientationViewController>());

    rotateControl_ =
        QZSegmentedControl::make(CGRectMake(p, kControlTop, c, kControlHeight), {"rotate_l.png", "rotate_r.png"},
                                 {"rotate_l-active.png", "rotate_r-active.png"});
    // Momentary, so a segment does not stay selected and the same button can be tapped again and
    // again.
    rotateControl_->setMomentary(true);
    rotateControl_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin |
                                        UIViewAutoresizingFlexibleHeight);
    rotateControl_->setDelegate(me);
    view->addSubview(rotateControl_);

    flipControl_ =
        QZSegmentedControl::make(CGRectMake(CGRectGetMaxX(rotateControl_->frame()), kControlTop, c, kControlHeight),
                                 {"flip_v.png", "flip_h.png"}, {"flip_v-active.png", "flip_h-active.png"});
    flipControl_->setMomentary(true);
    flipControl_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleHeight);
    flipControl_->setDelegate(me);
    view->addSubview(flipControl_);

    const char* segmentLabels[2][2] = {{"Rotate left", "Rotate right"}, {"Flip vertical", "Flip horizontal"}};
    const std::shared_ptr<QZSegmentedControl>* controls[2] = {&rotateControl_, &flipControl_};
    for (int control = 0; control < 2; ++control) {
        // Guarded by the button count, so a control built with fewer buttons gets fewer labels.
        const auto& buttons = (*controls[control])->buttons();
        for (std::size_t i = 0; i < buttons.size() && i < 2; ++i)
            buttons[i]->setAccessibilityLabel(QZLocalizedString(segmentLabels[control][i]));
    }

    // On a 320-point phone each label is floor(160 - 16) = 144 wide. Label 0 starts at 8 and label
    // 1 starts at 8 + 160 = 168, one control width further on.
    const CGFloat labelWidth = std::floor((width - 2 * p) / 2 - kLabelGap);
    const CGFloat controlMaxY = CGRectGetMaxY(rotateControl_->frame());
    const char* titles[2] = {"Rotate", "Flip"};
    for (int i = 0; i < 2; ++i) {
        auto label = UIView::viewWithFrame<UILabel>(CGRectZero);
        label->setText(QZLocalizedString(titles[i]));
        label->setFont(UIFont::boldSystemFontOfSize(12));
        label->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setBackgroundColor(UIColor::clearColor());
        const CGFloat h = label->sizeThatFits(CGSizeMake(labelWidth, 10000)).height;
        // v puts each label's bottom at the middle of the space below the controls, counted from
        // the controls' bottom edge.
        const CGFloat v = (CGRectGetMaxY(bounds) - controlMaxY) * 0.5f - h;
        label->setFrame(CGRectIntegral(
            CGRectMake(p + kLabelInset + CGFloat(i) * (labelWidth + kLabelGap), v + controlMaxY, labelWidth, h)));
        label->setAutoresizingMask(i == 0 ? UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin
                                          : UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth);
        view->addSubview(label);
        controlLabels_.push_back(label);
    }

    // The straighten state starts neutral. The turn, flip and straighten code all read these three
    // values.
    currentStraightenRotation_ = 0;
    currentStraightenScale_ = 1;
    straightenBaselineTransform_ = CGAffineTransformIdentity;
    setZoomEnabled(true);
}

// ---- Appearing ----

void QZOrientationViewController::viewWillAppear(bool animated)
{
    // The canvas is zoomed out before the base class's appearance work runs.
    if (auto canvas = scrollableImageView()) canvas->zoomOutAnimated(true);
    QZToolViewController::viewWillAppear(animated);
}

void QZOrientationViewController::viewDidAppear(bool animated)
{
    QZToolViewController::viewDidAppear(animated);
    // Recorded after appearing: beginRender sets the canvas back to this transform before
    // animating it to identity.
    if (auto canvas = scrollableImageView()) originalTransform_ = canvas->transform();
    // The slider frame can be taken only once the canvas and overlay have been laid out.
    setOverlayImageFrame();
    if (auto overlay = straightenOverlay())
        overlay->setDelegate(
            std::static_pointer_cast<QZStraightenOverlayDelegate>(self<QZOrientationViewController>()));
    QZAnalytics::reportScreen("Orientation");
}

CGAffineTransform QZOrientationViewController::imageViewTransform() const
{
    auto canvas = scrollableImageView();
    const std::shared_ptr<QZView>& overlay = staticOverlayView();
    // Without the views, the last computed transform is returned. straightenWithValue also reads
    // it.
    if (!canvas || !overlay || !canvas->imageView()) return currentImageViewTransform_;
    const std::shared_ptr<UIImageView>& imageView = canvas->imageView();
    // The image view's frame in the overlay's coordinates: the size the photo is shown at now.
    const CGRect r = overlay->convertRectFromView(imageView->frame(), imageView->superview().get());
    const CGFloat longest = std::max(r.size.width, r.size.height);
    const CGRect room = CGRectInset(overlay->bounds(), 5, 50);
    const CGFloat s = std::min(room.size.width, room.size.height) / longest;
    // The room is the overlay shrunk by 5 points at the sides and 50 at top and bottom. A photo
    // that already fits is just scaled to 0.94. For example, an overlay of 320x400 gives a room of
    // 310x300; a 320-wide frame gives s = 300 / 320 = 0.9375, so the scale is about 0.881.
    const CGFloat scale = s > 1 ? 0.94f : s * 0.94f;
    // Cached as a side effect, even in this const method, for straightenWithValue's layer
    // transform.
    currentImageViewTransform_ = CGAffineTransformMakeScale(scale, scale);
    return currentImageViewTransform_;
}

CGAffineTransform QZOrientationViewController::rotatingImageViewTransform() const
{
    auto gl = glInstance();
    const std::shared_ptr<QZView>& overlay = staticOverlayView();
    if (!gl || !overlay) return CGAffineTransformIdentity;
    const CGSize room = overlay->bounds().size;
    // The photo fitted into the overlay, then shrunk so its diagonal fits too. For example, a
    // 320x400 overlay and a 4000x3000 photo give a fitted 320x240 and a 400 diagonal; k = min(0.8,
    // 1.0, 1) = 0.8, so the scale is 0.95 * sqrt(0.8), about 0.85.
    const CGSize fitted = QZCGSizeScaleToMaxSize(gl->currentImageSize(), room, nullptr);
    const CGFloat diagonal = std::sqrt(fitted.width * fitted.width + fitted.height * fitted.height);
    const CGFloat k = std::min({room.width / diagonal, room.height / diagonal, CGFloat(1)});
    const CGFloat scale = 0.95f * std::sqrt(k);
    return CGAffineTransformMakeScale(scale, scale);
}

// ---- Turns and flips ----

void QZOrientationViewController::animateCanvasLayer(const std::shared_ptr<CAAnimation>& animation,
                                                     const CATransform3D& to)
{
    auto canvas = scrollableImageView();
    if (!canvas) return;
    // The screen is the delegate, so animationDidStopFinished shows the overlay again when the
    // move ends.
    animation->setDelegate(std::static_pointer_cast<CAAnimationDelegate>(self<QZOrientationViewController>()));
    canvas->layer()->addAnimation(animation, "transform");
    // The model transform is set to the end value as well, so the layer stays there once the
    // animation is removed.
    canvas->layer()->setTransform(to);
}

void QZOrientationViewController::rotateClockwise(bool clockwise)
{
    const CGAffineTransform turn = quarterTurn(clockwise);
    // The baseline builds up every turn and flip, without straightening, for straightenWithValue
    // and the device-rotation layout.
    straightenBaselineTransform_ = CGAffineTransformConcat(straightenBaselineTransform_, turn);

    if (auto canvas = scrollableImageView()) {
        const CATransform3D from = canvas->layer()->transform();
        // After an odd number of flips the layer's own turn shows mirrored.
        const bool effective = clockwise != rotateReversed_;
        const CGFloat k = rotateReversed_ ? -1 : 1;
        // The straightening is taken out in the same turn.
        const CGFloat a = (effective ? kHalfPi : -kHalfPi) - k * currentStraightenRotation_;
        // The middle keyframes add the diagonal-fit shrink, so the photo dips in size while it
        // turns.
        const CATransform3D safe = CATransform3DMakeAffineTransform(rotatingImageViewTransform());
        const CATransform3D q1 = CATransform3DConcat(CATransform3DRotate(from, a * 0.25f, 0, 0, 1), safe);
        const CATransform3D q3 = CATransform3DConcat(CATransform3DRotate(from, a * 0.75f, 0, 0, 1), safe);
        const CGFloat unzoom = 1 / currentStraightenScale_;
        // The end pose also divides out the straighten zoom, because resetStraighten runs right
        // after this move.
        const CATransform3D to = CATransform3DScale(CATransform3DRotate(from, a, 0, 0, 1), unzoom, unzoom, 1);

        auto turning = CAKeyframeAnimation::animationWithKeyPath("transform");
        turning->setValues({transformValue(from), transformValue(q1), transformValue(q3), transformValue(to)});
        turning->setKeyTimes({0, 0.25, 0.75, 1.0});
        turning->setDuration(kTurnSeconds);
        turning->setCalculationMode(kCAAnimationCubicPaced);
        animateCanvasLayer(turning, to);
    }

    // transform_ gets the same exact matrix, so setRender can look up the orientation from it.
    transform_ = CGAffineTransformConcat(transform_, turn);
    // After a quarter turn the picture's horizontal lies along the layer's vertical, so the
    // meaning of a flip swaps.
    flipReversed_ = !flipReversed_;
}

void QZOrientationViewController::flipHorizontal(bool horizontal)
{
    const CGAffineTransform flip = mirror(horizontal);
    straightenBaselineTransform_ = CGAffineTransformConcat(straightenBaselineTransform_, flip);

    if (auto canvas = scrollableImageView()) {
        const CATransform3D from = canvas->layer()->transform();
        // After an odd number of quarter turns the picture's horizontal is the layer's vertical.
        const bool effective = horizontal != flipReversed_;
        const CGFloat k = rotateReversed_ ? -1 : 1;
        // The flip is a half turn about the layer's y axis (left-right mirror) or x axis (up-down
        // mirror).
        CATransform3D to = effective ? CATransform3DRotate(from, CGFloat(M_PI), 0, 1, 0)
                                     : CATransform3DRotate(from, CGFloat(M_PI), 1, 0, 0);
        // The turn about z, signed by rotateReversed_, and the unzoom below take the straightening
        // out in the same move. This matches the resetStraighten that follows in the tap handler.
        to = CATransform3DRotate(to, k * currentStraightenRotation_, 0, 0, 1);
        const CGFloat unzoom = 1 / currentStraightenScale_;
        to = CATransform3DScale(to, unzoom, unzoom, 1);
        CATransform3D swing = to;
        // Only the animated end value gets perspective; the model transform set in
        // animateCanvasLayer stays flat.
        swing.m34 = kFlipPerspective;

        auto flipping = CABasicAnimation::animationWithKeyPath("transform");
        flipping->setFromValue(transformValue(from));
        flipping->setToValue(transformValue(swing));
        flipping->setDuration(kTurnSeconds);
        flipping->setFillMode(kCAFillModeForwards);
        animateCanvasLayer(flipping, to);
    }

    transform_ = CGAffineTransformConcat(transform_, flip);
    // A flip mirrors the picture, so the visible direction of the next quarter turn reverses.
    rotateReversed_ = !rotateReversed_;
}

void QZOrientationViewController::segmentedControlDidSelectItemAtIndex(QZSegmentedControl* control, NSInteger index)
{
    // The overlay is hidden while the canvas moves; animationDidStopFinished brings it back.
    if (auto overlay = straightenOverlay()) overlay->setOverlayVisible(false, false);
    if (control == rotateControl_.get()) {
        // Index 1 is the right-hand segment (clockwise, horizontal) and index 0 the left-hand one.
        if (index == 1) rotateClockwise(true);
        if (index == 0) rotateClockwise(false);
    } else if (control == flipControl_.get()) {
        if (index == 1) flipHorizontal(true);
        if (index == 0) flipHorizontal(false);
    }
    // Straightening is cleared after every turn or flip, and setRender then records the new
    // orientation with zero angle and unit scale.
    resetStraighten();
    setRender();
}

void QZOrientationViewController::animationDidStopFinished(CAAnimation*, bool)
{
    // Both arguments are ignored, so the overlay comes back even when the animation did not
    // finish.
    if (auto overlay = straightenOverlay()) overlay->setOverlayVisible(true, true);
}

// ---- Straightening ----

void QZOrientationViewController::straightenWithValue(float value)
{
    auto overlay = straightenOverlay();
    if (!overlay) return;
    // The slider's value is a fraction of a quarter turn. The zoom depends only on the angle's
    // size; the turn keeps its sign.
    const CGRect f = overlay->imageFrame();
    const CGFloat longer = std::max(f.size.width, f.size.height), shorter = std::min(f.size.width, f.size.height);
    const CGFloat angle = value * kHalfPi;
    const CGFloat alpha = std::fabs(angle);

    // The frame's top edge, centred on the origin, and the same edge turned by the angle: where
    // they cross says how far the turned picture falls short of the frame's corner.
    const CGPoint a = CGPointMake(-longer / 2, shorter / 2), b = CGPointMake(longer / 2, shorter / 2);
    const CGAffineTransform turn = CGAffineTransformMakeRotation(alpha);
    const QZCGLine edge{a, b};
    const QZCGLine turned{CGPointApplyAffineTransform(a, turn), CGPointApplyAffineTransform(b, turn)};
    CGPoint crossing;
    // Parallel at no angle: nothing falls short.
    const CGFloat h = QZCGLineIntersection(edge, turned, &crossing) ? QZCGLineLength(QZCGLine{crossing, a}) : 0;
    // A frame with no height gives no zoom instead of dividing by zero.
    const CGFloat scale = shorter > 0 ? 1 + 2 * std::sin(alpha) * h / shorter : 1;

    if (auto canvas = scrollableImageView()) {
        // Applied in order: the fit scale from imageViewTransform, the turns and flips so far,
        // then the straighten zoom and the signed angle.
        CGAffineTransform shown = CGAffineTransformConcat(currentImageViewTransform_, straightenBaselineTransform_);
        shown = CGAffineTransformConcat(shown, CGAffineTransformMakeScale(scale, scale));
        shown = CGAffineTransformConcat(shown, CGAffineTransformMakeRotation(angle));
        canvas->layer()->setTransform(CATransform3DMakeAffineTransform(shown));
    }
    // Kept for setRender and for the next turn or flip, which takes them out of the layer.
    currentStraightenRotation_ = angle;
    currentStraightenScale_ = scale;
    setRender();
}

void QZOrientationViewController::resetStraighten()
{
    setOverlayImageFrame();
    if (auto overlay = straightenOverlay()) overlay->resetHandle();
    currentStraightenRotation_ = 0;
    currentStraightenScale_ = 1;
}

void QZOrientationViewController::setOverlayImageFrame()
{
    auto canvas = scrollableImageView();
    auto overlay = straightenOverlay();
    if (!canvas || !overlay || !canvas->imageView()) return;
    const std::shared_ptr<UIImageView>& imageView = canvas->imageView();
    // The image view's bounds in overlay space, clipped to the overlay, give the frame the
    // straighten slider works over.
    const CGRect frame = overlay->convertRectFromView(imageView->bounds(), imageView.get());
    overlay->setImageSliderFrame(CGRectIntersection(frame, overlay->bounds()));
}

void QZOrientationViewController::setRender()
{
    // The orientation comes from the exact matrix built up from turns and flips.
    // setBasedOnCurrentOrientation(false) is passed with it.
    orientationModule_->setOrientation(QZUIImageOrientationForTransform(transform_));
    orientationModule_->setBasedOnCurrentOrientation(false);
    orientationModule_->setRotation(currentStraightenRotation_);
    orientationModule_->setScale(currentStraightenScale_);
    // Any change means Apply must run a new render instead of using what the preview shows.
    setReadyToApply(false);
}

// ---- Apply ----

void QZOrientationViewController::applyButtonPressed()
{
    // A tap is ignored after Back, after a successful apply, or while an apply is already under
    // way.
    if (wasBackButtonPressed() || successfullyApplied() || applyType() != 0) return;
    if (isReadyToApply()) {
        std::weak_ptr<QZScrollingImageView> canvas = scrollableImageView();
        // When ready, the canvas is eased back to identity and zoomed out while the base class
        // applies.
        QZPerformUIViewAnimation(
            kCanvasSeconds,
            [canvas] {
                if (auto view = canvas.lock()) {
                    view->setTransform(CGAffineTransformIdentity);
                    view->zoomOutAnimated(false);
                }
            },
            nullptr);
        QZToolViewController::applyButtonPressed();
        return;
    }
    // The status the root screen hears, the locked inputs and the guard against a second render
    // all come from the apply type.
    setApplyType(isQuickLaunch() ? QZToolViewControllerApplyTypeQuickLaunchDone
                                 : QZToolViewControllerApplyTypeStandard);
    beginRender();
}

void QZOrientationViewController::finishApplying()
{
    // Waiting for the GL commit is forced only for the base finish; the caller's setting is put
    // back after it.
    const bool waiting = shouldWaitForGLCommit();
    setShouldWaitForGLCommit(true);
    QZToolViewController::finishApplying();
    setShouldWaitForGLCommit(waiting);
}

void QZOrientationViewController::beginRender()
{
    setRenderStartDate();
    const std::shared_ptr<QZImageServer>& server = highResolutionServer();
    std::shared_ptr<QZOpenGLInstance> gl = glInstance();
    // Without a server or GL instance the tool finishes at once, with nothing rendered.
    if (!server || !gl) {
        NSLog("%s %@", "-[QZOrientationViewController beginRender]", "No image server to render on");
        QZToolViewController::finishApplying();
        return;
    }
    const CGSize size = server->size();
    CGSize out = QZStraightenedSize(size, currentStraightenScale_);
    // A quarter-turned result swaps width and height, e.g. a 4000x3000 straightened size becomes
    // 3000x4000.
    if (QZImageOrientationIsTurned(QZUIImageOrientationForTransform(transform_)))
        out = CGSizeMake(out.height, out.width);
    // The destination is sized and cleared before the module runs, so the render lands at the new
    // size.
    gl->setDestinationImageSizeAndClear(out);
    orientationModule_->setOriginalSize(size);
    server->runModule(orientationModule_, false, nullptr);
    orientationModule_->setIsHiRes(true);

    // Queued before the root screen hears the finish, and committing on the GL queue: a
    // quick-launched root reads the image back at once, behind this block.
    std::weak_ptr<QZOrientationViewController> weak = weakSelf<QZOrientationViewController>();
    std::weak_ptr<QZScrollingImageView> weakCanvas = scrollableImageView();
    const CGAffineTransform original = originalTransform_;
    server->runBlock([weak, weakCanvas, gl, out, original] {
        gl->presentRenderbufferFromGLQueue();
        gl->commitChangesFromGLQueue();
        // The lambda captures by reference; this holds only because the main-thread call is
        // synchronous and ends before the block returns.
        EAGLContext::dispatchSyncToMainHandingOverCurrentContext([&] {
            if (auto canvas = weakCanvas.lock()) {
                // The canvas takes the new image size, snaps to the transform recorded on appear,
                // and then eases to identity.
                canvas->setImageSize(out, false);
                canvas->setTransform(original);
                QZPerformUIViewAnimation(
                    kCanvasSeconds,
                    [canvas] {
                        canvas->setTransform(CGAffineTransformIdentity);
                        canvas->zoomOutAnimated(false);
                    },
                    nullptr);
            }
            // The orientation is now part of the image, so the preview shows it with no module on
            // top.
            gl->renderIdentityImageWithCompletion(nullptr);
            if (auto screen = weak.lock()) screen->setRenderEndDate();
        });
    });

    // The base class waits for the GL commit that the block above performs, then the flag is
    // turned back off.
    setShouldWaitForGLCommit(true);
    QZToolViewController::finishApplying();
    setShouldWaitForGLCommit(false);
}

// ---- Device rotation ----

void QZOrientationViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZToolViewController::willRotateToInterfaceOrientation(orientation, duration);
    auto overlay = straightenOverlay();
    // Input to the overlay stops while the device turns.
    if (overlay) overlay->setUserInteractionEnabled(false);
    std::weak_ptr<QZStraightenOverlayView> weakOverlay = overlay;
    std::weak_ptr<QZScrollingImageView> weakCanvas = scrollableImageView();
    // The canvas fades out and drops its turns and flips before the layout changes.
    QZPerformUIViewAnimation(
        kRotationHideSeconds,
        [weakOverlay, weakCanvas] {
            if (auto view = weakOverlay.lock()) {
                view->setOverlayVisible(false, false);
                view->endEditing();
            }
            if (auto canvas = weakCanvas.lock()) {
                canvas->setAlpha(0);
                canvas->setTransform(CGAffineTransformIdentity);
            }
        },
        nullptr);
}

void QZOrientationViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                            double duration)
{
    QZToolViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    auto canvas = scrollableImageView();
    if (!canvas) return;
    canvas->setAlpha(1);
    canvas->zoomOutAnimated(false);
    // The canvas is redrawn with the new fit scale and the turns and flips, but without
    // straightening.
    canvas->setTransform(CGAffineTransformConcat(imageViewTransform(), straightenBaselineTransform_));
}

void QZOrientationViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZToolViewController::didRotateFromInterfaceOrientation(orientation);
    // The turn redrew the canvas without the straightening; the module must not keep it either,
    // or Apply would cut a region the person no longer sees.
    const bool wasStraightened = currentStraightenRotation_ != 0 || currentStraightenScale_ != 1;
    resetStraighten();
    std::weak_ptr<QZStraightenOverlayView> weakOverlay = straightenOverlay();
    QZPerformUIViewAnimation(
        kRotationShowSeconds,
        [weakOverlay] {
            if (auto view = weakOverlay.lock()) view->setOverlayVisible(true, false);
        },
        nullptr);
    if (auto overlay = straightenOverlay()) overlay->setUserInteractionEnabled(false);
    // A re-render is marked only if the straightening changed, so an unstraightened tool that was
    // ready to apply stays ready.
    if (wasStraightened) setRender();
}

}  // namespace tessel
