/*
 * Runs the focus tool's screen, where gestures on the overlay move, resize and turn a sharp zone
 * and the picker chooses its style. Each setter clamps its value, stores it, updates the overlay's
 * guide and asks updateGLView for a preview. Only one render runs at a time on the high-resolution
 * server. A change made during a render is remembered and rendered from previewRendered once the
 * hop back to the main queue arrives, and only then does the screen become ready to apply. The
 * guide is shown on a touch or a style choice, and a delayed fade hides it; showGuide and
 * viewWillDisappear cancel that fade.
 */
#include "TesselSDK/tools/QZTiltShiftViewController.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/QZImageServer.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSDelayedPerform.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessel {

namespace {

// On a phone the picker is this fixed width; on a tablet it takes half the view's width instead.
constexpr CGFloat kPickerWidth = 200;
constexpr CGFloat kPickerTop = 12;
constexpr CGFloat kPickerHeight = 64;
// Keeps the caption area this far in from each side of the picker, so a 200-wide picker leaves 184
// for its one caption.
constexpr CGFloat kCaptionInset = 8;
constexpr CGFloat kCaptionFontSize = 12;
// The initial zone: a share of the overlay's shorter half-side, never wider than this.
constexpr CGFloat kInitialRadiusShare = 0.9f;
constexpr CGFloat kInitialRadiusCap = 200;
// The smallest radius is this fraction of the overlay's shorter side; the largest, half of it.
constexpr CGFloat kMinimumRadiusDivisor = 15;
// Seconds the guide stays up after a style choice (or on appearing), and after a gesture or touch
// ends, before the 0.2 s fade starts.
constexpr double kGuideShownAfterChoice = 1.0;
constexpr double kGuideShownAfterTouch = 0.2;
constexpr double kGuideFadeSeconds = 0.2;

// Any style other than linear is named radial; the name is both the prefix of the choice event and
// the analytics attribute.
const char* styleName(QZTiltShiftStyle style)
{
    return style == QZTiltShiftStyleLinear ? "linear" : "radial";
}

}  // namespace

QZOverlayViewFactory QZTiltShiftViewController::scrollableOverlayViewClass() const
{
    // The base makes its scrollable overlay from this factory, which is what lets
    // tiltShiftOverlayView's cast find this type.
    return [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZTiltShiftOverlayView>(frame); };
}

std::shared_ptr<QZTiltShiftOverlayView> QZTiltShiftViewController::tiltShiftOverlayView() const
{
    // Null when there is no overlay or it is of another type; every caller here checks for that or
    // tolerates it.
    return std::dynamic_pointer_cast<QZTiltShiftOverlayView>(scrollableOverlayView());
}

// ---- Lifecycle ----

void QZTiltShiftViewController::viewDidLoad()
{
    QZToolViewController::viewDidLoad();
    layoutStylePicker();
    setZoomEnabled(false);
    if (auto overlay = tiltShiftOverlayView()) {
        // The guide starts fully visible; viewWillAppear schedules its first fade.
        overlay->setGuideAlpha(1);
        overlay->setDelegate(
            std::static_pointer_cast<QZTiltShiftOverlayViewDelegate>(self<QZTiltShiftViewController>()));
    }
}

void QZTiltShiftViewController::layoutStylePicker()
{
    const std::shared_ptr<UIView>& view = this->view();
    const CGRect bounds = view->bounds();
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // On a tablet 768 wide the picker is 384; on a phone it is always 200, so on a 320-wide view
    // it starts at x = 60.
    const CGFloat pickerWidth = pad ? bounds.size.width * 0.5f : kPickerWidth;

    // The image order has to follow the style values, because a selected index is cast straight to
    // QZTiltShiftStyle.
    segmentedControl_ = QZSegmentedControl::make(
        CGRectMake((bounds.size.width - pickerWidth) * 0.5f, kPickerTop, pickerWidth, kPickerHeight),
        {"focus_radial.png", "focus_linear.png"}, {"focus_radial-active.png", "focus_linear-active.png"});
    // Radial shows chosen before anyone listens, so opening reports no choice.
    segmentedControl_->pressButtonAtIndex(QZTiltShiftStyleRadial);
    segmentedControl_->setDelegate(
        std::static_pointer_cast<QZSegmentedControlDelegate>(self<QZTiltShiftViewController>()));
    // One style always stays chosen, which is why the deselect callback can do nothing.
    segmentedControl_->setAllowsDeselection(false);
    segmentedControl_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleRightMargin);
    // The buttons draw icons only; these are what a screen reader (and a script) finds them by.
    const char* const segmentNames[] = {"Radial", "Linear"};
    const auto& buttons = segmentedControl_->buttons();
    // Bounded by both counts, so extra buttons get no label and fewer buttons read no name past
    // the end.
    for (std::size_t i = 0; i < buttons.size() && i < std::size(segmentNames); ++i)
        buttons[i]->setAccessibilityLabel(QZLocalizedString(segmentNames[i]));
    view->addSubview(segmentedControl_);

    const std::string captions[] = {QZLocalizedString("Shapes")};
    // The picker's inner width is shared evenly among the captions: (200 - 16) / 1 = 184 on a
    // phone.
    const CGFloat captionWidth = (pickerWidth - 2 * kCaptionInset) / CGFloat(std::size(captions));
    const CGRect pickerFrame = segmentedControl_->frame();
    const CGFloat pickerBottom = CGRectGetMaxY(pickerFrame);
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        auto label = UIView::viewWithFrame<UILabel>(CGRectZero);
        label->setText(captions[i]);
        label->setFont(UIFont::boldSystemFontOfSize(kCaptionFontSize));
        label->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
        label->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
        // The tall height leaves the text free to take whatever height it needs at the caption
        // width.
        const CGFloat textHeight = label->sizeThatFits(CGSizeMake(captionWidth, 10000)).height;
        // The caption's bottom sits half-way between the picker and the bottom of the view.
        const CGFloat y = pickerBottom + (CGRectGetMaxY(bounds) - pickerBottom) * 0.5f - textHeight;
        // With the picker bottom at 76 and the view 176 tall, y = 76 + 50 - h, so the caption ends
        // at 126; CGRectIntegral rounds the frame to whole points.
        label->setFrame(CGRectIntegral(CGRectMake(
            CGRectGetMinX(pickerFrame) + kCaptionInset + CGFloat(i) * captionWidth, y, captionWidth, textHeight)));
        view->addSubview(label);
        captionLabels_.push_back(label);
    }
}

void QZTiltShiftViewController::viewWillAppear(bool animated)
{
    QZToolViewController::viewWillAppear(animated);
    // Order matters: the gestures exist before the zone is placed, placing the zone renders it,
    // and the fade is queued last.
    setupGestureRecognizers();
    setupOverlayInitialView();
    scheduleFade(kGuideShownAfterChoice);
}

void QZTiltShiftViewController::viewWillDisappear(bool animated)
{
    QZToolViewController::viewWillDisappear(animated);
    // A pending fade holds the screen; none runs on a screen that has gone.
    NSCancelPreviousPerformRequests(this);
}

void QZTiltShiftViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    // Enabled before the base handles the turn and disabled again only after the base has finished
    // it.
    setZoomEnabled(true);
    QZToolViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void QZTiltShiftViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZToolViewController::didRotateFromInterfaceOrientation(orientation);
    setZoomEnabled(false);
}

void QZTiltShiftViewController::setupGestureRecognizers()
{
    auto overlay = tiltShiftOverlayView();
    // Without the overlay the screen gets no gestures at all.
    if (!overlay) return;
    // Set up again, the screen keeps one of each.
    for (const UIGestureRecognizer* old : {static_cast<UIGestureRecognizer*>(panRecognizer_.get()),
                                           static_cast<UIGestureRecognizer*>(pinchRecognizer_.get()),
                                           static_cast<UIGestureRecognizer*>(rotationRecognizer_.get())})
        if (old) overlay->removeGestureRecognizer(old);

    auto me = self<QZTiltShiftViewController>();
    // A weak delegate, so the recognizers do not keep the screen alive.
    const std::weak_ptr<UIGestureRecognizerDelegate> delegate =
        std::static_pointer_cast<UIGestureRecognizerDelegate>(me);
    panRecognizer_ =
        UIGestureRecognizer::recognizerWithTarget<UIPanGestureRecognizer>(me, &QZTiltShiftViewController::panDetected);
    pinchRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UIPinchGestureRecognizer>(
        me, &QZTiltShiftViewController::pinchDetected);
    rotationRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UIRotationGestureRecognizer>(
        me, &QZTiltShiftViewController::rotationDetected);
    // The shared_ptr copies only upcast the three members so one loop can hook each up.
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer :
         {std::shared_ptr<UIGestureRecognizer>(panRecognizer_), std::shared_ptr<UIGestureRecognizer>(pinchRecognizer_),
          std::shared_ptr<UIGestureRecognizer>(rotationRecognizer_)}) {
        recognizer->setDelegate(delegate);
        overlay->addGestureRecognizer(recognizer);
    }
}

void QZTiltShiftViewController::setupOverlayInitialView()
{
    auto overlay = tiltShiftOverlayView();
    const CGRect bounds = overlay ? overlay->bounds() : CGRectZero;
    // The centre and the rotation then change without rendering; only the radius step below
    // renders, and it uses the new centre and rotation.
    suppressesRender_ = true;
    setCenter(QZCGRectGetCenter(bounds));
    setRotation(0);
    // On a 320 by 480 overlay this is min(240, 160) * 0.9 = 144; on 768 by 1024 it is 345.6, which
    // the cap cuts to 200.
    const CGFloat radius = std::min(std::min(bounds.size.height * 0.5f, bounds.size.width * 0.5f) * kInitialRadiusShare,
                                    kInitialRadiusCap);
    // Cleared before setRadius, but setRadius renders only when the radius actually changes, so a
    // caller that needs a render at the same size has to ask for one itself.
    suppressesRender_ = false;
    setRadius(radius);
}

// ---- The zone ----

void QZTiltShiftViewController::setCenter(CGPoint center)
{
    // Non-finite points are dropped rather than clamped, leaving the centre where it was.
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
    auto overlay = tiltShiftOverlayView();
    const CGRect bounds = overlay ? overlay->bounds() : CGRectZero;
    // The edges are included, and with no overlay every centre collapses to (0, 0).
    const CGPoint clamped = CGPointMake(std::clamp(center.x, CGRectGetMinX(bounds), CGRectGetMaxX(bounds)),
                                        std::clamp(center.y, CGRectGetMinY(bounds), CGRectGetMaxY(bounds)));
    // An unchanged centre neither touches the overlay nor renders.
    if (CGPointEqualToPoint(clamped, center_)) return;
    center_ = clamped;
    if (overlay) {
        overlay->setTiltShiftCenter(clamped);
        overlay->updateGuide();
    }
    updateGLView();
}

void QZTiltShiftViewController::setRadius(CGFloat radius)
{
    if (!std::isfinite(radius)) return;
    auto overlay = tiltShiftOverlayView();
    const CGRect bounds = overlay ? overlay->bounds() : CGRectZero;
    const CGFloat shorter = std::min(bounds.size.height, bounds.size.width);
    // On a 320-wide shorter side the range is 21.33 to 160: a request of 500 gives 160 and one of
    // 10 gives 21.33; with no overlay the result is 0.
    const CGFloat clamped =
        radius > shorter * 0.5f ? shorter * 0.5f : std::max(shorter / kMinimumRadiusDivisor, radius);
    if (clamped == radius_) return;
    radius_ = clamped;
    if (overlay) {
        overlay->setRadius(clamped);
        overlay->updateGuide();
    }
    updateGLView();
}

void QZTiltShiftViewController::setRotation(CGFloat rotation)
{
    // Rotation is neither clamped nor wrapped, so it keeps whatever total the gestures build up.
    if (!std::isfinite(rotation) || rotation == rotation_) return;
    rotation_ = rotation;
    if (auto overlay = tiltShiftOverlayView()) {
        overlay->setRotation(rotation);
        overlay->updateGuide();
    }
    updateGLView();
}

void QZTiltShiftViewController::setTiltShiftStyle(QZTiltShiftStyle style)
{
    // Stored before the zone is reset, so any render made along the way already uses the new
    // style, even when the same style is chosen again.
    tiltShiftStyle_ = style;
    auto overlay = tiltShiftOverlayView();
    if (overlay) overlay->setTiltShiftStyle(style);
    setupOverlayInitialView();
    if (overlay) overlay->updateGuide();
    // Needed because setupOverlayInitialView may not render: at an unchanged radius, setRadius
    // returns early.
    updateGLView();
    showGuide();
    scheduleFade(kGuideShownAfterChoice);
    // Reported after the style is stored, so the attributes carry the new style.
    reportEvent(std::string(styleName(style)) + " selected", overlayStyleAnalyticsAttributes());
}

// ---- Gestures and touches ----

void QZTiltShiftViewController::panDetected(UIPanGestureRecognizer* recognizer)
{
    if (!recognizer) return;
    const UIGestureRecognizerState state = recognizer->state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged) {
        // The pan begins on the first motion past its slop, already as far as the pointer went:
        // that motion moves the disc too.
        if (state == UIGestureRecognizerStateBegan) {
            reportEvent("moved", overlayStyleAnalyticsAttributes());
            originalCenter_ = center_;
        }
        auto overlay = tiltShiftOverlayView();
        // The translation is the total since the pan began, so it is added to the starting centre,
        // not the current one: from (100, 100), a translation of (30, -10) gives (130, 90).
        setCenter(QZCGPointTranslate(originalCenter_, recognizer->translationInView(overlay.get())));
    } else {
        scheduleFade(kGuideShownAfterTouch);
        // Ended, cancelled or failed: the next pan starts from wherever the zone now is.
        originalCenter_ = center_;
    }
}

void QZTiltShiftViewController::pinchDetected(UIPinchGestureRecognizer* recognizer)
{
    if (!recognizer) return;
    const UIGestureRecognizerState state = recognizer->state();
    if (state == UIGestureRecognizerStateBegan) {
        reportEvent("pinched", overlayStyleAnalyticsAttributes());
    } else if (state == UIGestureRecognizerStateChanged) {
        // The scale is relative to the pinch's start: at a radius of 100, a scale of 1.5 asks for
        // 150, which setRadius may then clamp.
        setRadius(recognizer->scale() * originalRadius_);
    } else {
        scheduleFade(kGuideShownAfterTouch);
    }
    // Every state but Changed, Began included, stores the current radius as the base for the next
    // pinch.
    if (state != UIGestureRecognizerStateChanged) originalRadius_ = radius_;
}

void QZTiltShiftViewController::rotationDetected(UIRotationGestureRecognizer* recognizer)
{
    if (!recognizer) return;
    const UIGestureRecognizerState state = recognizer->state();
    if (state == UIGestureRecognizerStateChanged) {
        // An angle of 0.3 on a zone turned by 0.5 when the gesture began asks for 0.8.
        setRotation(recognizer->rotation() + originalRotation_);
    } else if (state != UIGestureRecognizerStateBegan) {
        scheduleFade(kGuideShownAfterTouch);
    }
    if (state != UIGestureRecognizerStateChanged) originalRotation_ = rotation_;
}

void QZTiltShiftViewController::tiltShiftOverlayTouchedDown(QZTiltShiftOverlayView*)
{
    // A finger on the overlay cancels any pending fade, so the guide stays up while it is held.
    showGuide();
}

void QZTiltShiftViewController::tiltShiftOverlayTouchedUp(QZTiltShiftOverlayView*)
{
    scheduleFade(kGuideShownAfterTouch);
}

void QZTiltShiftViewController::segmentedControlDidChangeValue()
{
    if (!segmentedControl_) return;
    const NSInteger index = segmentedControl_->selectedIndex();
    // Any other index, none selected included, changes nothing.
    if (index == QZTiltShiftStyleRadial || index == QZTiltShiftStyleLinear) setTiltShiftStyle(QZTiltShiftStyle(index));
}

void QZTiltShiftViewController::segmentedControlDidSelectItemAtIndex(QZSegmentedControl*, NSInteger index)
{
    if (index == QZTiltShiftStyleRadial || index == QZTiltShiftStyleLinear) setTiltShiftStyle(QZTiltShiftStyle(index));
}

void QZTiltShiftViewController::showGuide()
{
    // Cancels every delayed request for this screen, which here is the pending fade.
    NSCancelPreviousPerformRequests(this);
    if (auto overlay = tiltShiftOverlayView()) overlay->setGuideAlpha(1);
}

void QZTiltShiftViewController::scheduleFade(double delay)
{
    NSPerformAfterDelay(self<QZTiltShiftViewController>(), &QZTiltShiftViewController::fadeOutOverlay, delay);
}

void QZTiltShiftViewController::fadeOutOverlay()
{
    auto overlay = tiltShiftOverlayView();
    if (!overlay) return;
    // The overlay is captured strongly, so it lives until the animation block has run.
    UIView::animateWithDuration(kGuideFadeSeconds, [overlay] { overlay->setGuideAlpha(0); });
}

// ---- Preview and output ----

const std::shared_ptr<QZTiltShiftProcessor>& QZTiltShiftViewController::processor()
{
    if (processor_) return processor_;
    processor_ = makeProcessor();
    // The preview runs at low resolution; outputModule makes its own high-resolution copy.
    processor_->setIsHires(false);
    auto gl = glInstance();
    processor_->setGlInstance(gl);
    // The mask is as large as the GL image, which only the GL queue knows. It is read on the main
    // thread only after a render's hop back, which orders this write before that read.
    if (gl) {
        std::weak_ptr<QZOpenGLInstance> weakGL = gl;
        // The processor is held strongly and the GL instance weakly, so a torn-down GL instance
        // skips the size update.
        gl->enqueueBlockOnGLThread([processor = processor_, weakGL] {
            if (auto instance = weakGL.lock()) processor->setMaskSize(instance->currentImageSize());
        });
    }
    return processor_;
}

void QZTiltShiftViewController::updateGLView()
{
    // Set only while setupOverlayInitialView moves the centre and the rotation.
    if (suppressesRender_) return;
    // Cancelled or applied: the canvas belongs to the editor again.
    if (wasBackButtonPressed() || successfullyApplied()) return;
    // However many changes arrive during one render, they cause only one more render, made with
    // the newest values.
    if (currentlyRendering_) {
        requiresFurtherRender_ = true;
        return;
    }
    const std::shared_ptr<QZImageServer>& server = highResolutionServer();
    // Without a server nothing renders, and neither the in-flight flag nor the readiness changes.
    if (!server) return;
    currentlyRendering_ = true;
    const std::shared_ptr<QZTiltShiftProcessor>& preview = processor();
    preview->setCenterPoint(center_);
    preview->setSigmaR(float(radius_));
    // The angle goes in negated, as it does in outputModule, so the preview and the output agree.
    preview->setAngle(float(-rotation_));
    preview->setStyle(tiltShiftStyle_);
    setRenderStartDate();
    // Not ready until previewRendered finds no change waiting.
    setReadyToApply(false);
    server->runProcessor(preview);
    // Only the present happens on the GL queue; every flag is the main thread's.
    std::weak_ptr<QZOpenGLInstance> weakGL = glInstance();
    std::weak_ptr<QZTiltShiftViewController> weak = weakSelf<QZTiltShiftViewController>();
    // Both the GL instance and the screen are held weakly, so a screen that is gone only skips the
    // present and the callback.
    server->runBlock([weakGL, weak] {
        if (auto instance = weakGL.lock()) instance->presentRenderbufferFromGLQueue();
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto screen = weak.lock()) screen->previewRendered();
        });
    });
}

void QZTiltShiftViewController::previewRendered()
{
    // Cleared first so the follow-up updateGLView below is not itself deferred.
    currentlyRendering_ = false;
    setRenderEndDate();
    if (requiresFurtherRender_) {
        // The zone changed while that render ran: show the newest values before Apply may finish.
        requiresFurtherRender_ = false;
        updateGLView();
        return;
    }
    // Reached only by a render that had no newer change waiting behind it.
    setReadyToApply(true);
}

std::shared_ptr<QZModule> QZTiltShiftViewController::outputModule()
{
    // Each call makes a new processor with the zone as it stands at that moment.
    auto output = QZTiltShiftProcessor::make();
    output->setCenterPoint(center_);
    output->setSigmaR(float(radius_));
    output->setAngle(float(-rotation_));
    output->setStyle(tiltShiftStyle_);
    // Full resolution, unlike the preview.
    output->setIsHires(true);
    // Not processor(): making the preview here would race its mask-size block.
    output->setMaskSize(processor_ ? processor_->maskSize() : CGSizeZero);
    // The processor, not the screen: the session replays the module after the screen is gone.
    return QZBlockModule::moduleWithBlock([output](QZProcessorList& processors) { processors.push_back(output); });
}

// ---- Analytics ----

Value QZTiltShiftViewController::overlayStyleAnalyticsAttributes() const
{
    // A one-entry dictionary, for example tiltShiftStyle = "linear".
    return Value::dictionary({{"tiltShiftStyle", styleName(tiltShiftStyle_)}});
}

void QZTiltShiftViewController::reportOpened()
{
    reportEvent("opened", overlayStyleAnalyticsAttributes());
}

void QZTiltShiftViewController::reportCancelled()
{
    reportEvent("cancelled", overlayStyleAnalyticsAttributes());
}

void QZTiltShiftViewController::reportApplied()
{
    // The base's apply report is given the style attribute as well.
    QZToolViewController::reportApplied(overlayStyleAnalyticsAttributes());
}

}  // namespace tessel
