/*
 * Runs one tool screen from creation to its single finishing status. Init marks the tool ready and
 * gives it an empty output module. loadView builds the overlays, navigation buttons, progress HUD
 * and bar background, and appearing or disappearing animates the shared canvas transform. Apply
 * goes through setApplyType, which locks all input, then finishApplying. If the tool is not ready,
 * the progress HUD stays up until setReadyToApply(true) completes the apply. Back cancels the
 * servers and reports a cancel. backButtonPressed_ and successfullyApplied_ guard every path, so
 * the delegate hears one status and analytics gets the matching event.
 */
#include "TesselSDK/shell/QZToolViewController.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZOverlayView.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"

#include "TesselSDKImaging/Modules/QZToolModule.h"
#include "TesselSDKImaging/QZBitmapImageServer.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchClock.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIImageView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tessel {

namespace {

// The HUD hides itself this long after a display with hideAutomatically. A later such display
// restarts the countdown.
constexpr double kHUDAutoHideSeconds = 1.2;
// Length of the canvas transform animations on appear and disappear.
constexpr double kCanvasAnimationSeconds = 0.3;
// The HUD is square, and displayHUDView centres a box of this side in the static overlay.
constexpr CGFloat kHUDSide = 100;

// Both overlay hooks of the base return this factory, which makes a plain QZOverlayView of the
// given frame. Subclasses return their own factory to change the overlay type.
QZOverlayViewFactory plainOverlay()
{
    return [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZOverlayView>(frame); };
}

}  // namespace

bool QZToolViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    if (!init()) return false;
    glInstance_ = glInstance;
    // Ready by default, so an Apply press finishes at once unless a subclass clears readiness
    // while it works.
    setReadyToApply(true);
    lowResScaleFactor_ = 0.3f;
    // An empty tool module is the output until a subclass sets one.
    outputModule_ = QZToolModule::make();
    shouldWaitForGLCommit_ = false;
    willHandleImageViewResizing_ = false;
    return true;
}

bool QZToolViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance, Value settings,
                                              bool quickLaunch)
{
    // The one-argument init runs first, so settings and the quick-launch flag are added on top of
    // its defaults.
    if (!initWithGLInstance(glInstance)) return false;
    settings_ = std::move(settings);
    quickLaunch_ = quickLaunch;
    return true;
}

QZOverlayViewFactory QZToolViewController::scrollableOverlayViewClass() const
{
    return plainOverlay();
}
QZOverlayViewFactory QZToolViewController::staticOverlayViewClass() const
{
    return plainOverlay();
}
CGAffineTransform QZToolViewController::imageViewTransform() const
{
    return CGAffineTransformIdentity;
}

Value QZToolViewController::customizationOptionForKey(const std::string& key) const
{
    // With the base key path "editor.tool" and the key "accentColor", this reads
    // "editor.tool.accentColor". Subclasses change only the prefix.
    return QZPhotoEditorCustomization::optionValueForKey(customizationKeyPath() + "." + key);
}

// ---- View lifecycle ----

void QZToolViewController::loadView()
{
    QZViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    CGRect frame = view->frame();
    // The view keeps its origin and width but takes targetViewHeight_, so the owner sets that
    // before the view loads.
    frame.size.height = targetViewHeight_;
    view->setFrame(frame);

    // Both overlays are made at overlayRect_ here, so setOverlayRect must come before the view
    // loads. This method adds neither of them to a view.
    staticOverlayView_ = staticOverlayViewClass()(overlayRect_);
    scrollableOverlayView_ = scrollableOverlayViewClass()(overlayRect_);

    const std::shared_ptr<QZNavigationItem>& item = customNavigationItem();
    // The quick-launch flag styles the item here, and createNavButtons reads the same flag to pick
    // the buttons' titles and styles.
    item->setQuickLaunchStyle(quickLaunch_);
    item->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor"));
    item->setTextShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor"));
    createNavButtons();

    // Made once per view load. applyButtonPressed shows it, without auto-hide, while the tool is
    // not ready.
    progressHUDView_ = UIView::viewWithFrame<QZProgressHUDView>(CGRectMake(0, 0, kHUDSide, kHUDSide));

    std::shared_ptr<UIImage> background = QZSDKResources::imageNamed("toolBar.png");
    // The bar image is stretched with zero cap insets over the view's bounds and follows width
    // changes. A missing image gives an empty image view.
    auto backgroundView = UIImageView::imageViewWithImage(
        background ? background->resizableImageWithCapInsets(UIEdgeInsets{0, 0, 0, 0}) : nullptr);
    backgroundView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    backgroundView->setContentMode(UIViewContentModeScaleToFill);
    backgroundView->setFrame(view->bounds());
    view->addSubview(backgroundView);
}

void QZToolViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    // The preview server is made from the GL instance once the view exists. renderModule runs
    // modules on it, and cancelServers stops it.
    highResolutionServer_ = QZBitmapImageServer::makeWithGLInstance(glInstance());
}

void QZToolViewController::viewWillAppear(bool animated)
{
    QZViewController::viewWillAppear(animated);
    // Tools without the static image view leave the canvas and overlay untouched on appear.
    if (!usesStaticImageView()) return;
    if (auto overlay = staticOverlayView()) overlay->setUserInteractionEnabled(true);
    auto canvas = scrollableImageView();
    if (!canvas) return;
    const CGAffineTransform transform = imageViewTransform();
    // Moves the canvas to this tool's transform and zooms it out. The lambda holds the canvas
    // strongly for the length of the animation.
    QZPerformUIViewAnimation(
        kCanvasAnimationSeconds,
        [canvas, transform] {
            canvas->setTransform(transform);
            canvas->zoomOutAnimated(false);
        },
        nullptr);
}

void QZToolViewController::viewDidAppear(bool animated)
{
    QZViewController::viewDidAppear(animated);
    // Opened is reported each time the view appears.
    reportOpened();
}

void QZToolViewController::viewWillDisappear(bool animated)
{
    QZViewController::viewWillDisappear(animated);
    // The servers stop and the canvas returns to identity when the user backed out, or when the
    // tool does not handle the image view resizing itself.
    const bool restore = backButtonPressed_ || !willHandleImageViewResizing_;
    if (restore) cancelServers();
    if (!usesStaticImageView()) return;
    auto canvas = scrollableImageView();
    // The overlay is held weakly, so the completion does not keep it alive. It stops taking
    // touches only once the animation has ended.
    std::weak_ptr<QZView> overlay = staticOverlayView();
    QZPerformUIViewAnimation(
        kCanvasAnimationSeconds,
        [canvas, restore] {
            if (canvas && restore) canvas->setTransform(CGAffineTransformIdentity);
        },
        [overlay](bool) {
            if (auto view = overlay.lock()) view->setUserInteractionEnabled(false);
        });
}

void QZToolViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZViewController::willRotateToInterfaceOrientation(orientation, duration);
    // rotating_ is true only between the two rotation callbacks, and subclasses read it through
    // isRotating.
    rotating_ = true;
}

void QZToolViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZViewController::didRotateFromInterfaceOrientation(orientation);
    rotating_ = false;
}

// ---- Navigation buttons ----

void QZToolViewController::createNavButtons()
{
    backButton_ = createBackButtonQuickLaunched(quickLaunch_);
    customNavigationItem()->setLeftBarButtonItem(backButton_);
    applyButton_ = createApplyButtonQuickLaunched(quickLaunch_);
    customNavigationItem()->setRightBarButtonItem(applyButton_);
    // In quick launch, the navigation item also sends its Edit action to editButtonPressed.
    if (quickLaunch_)
        customNavigationItem()->addTarget(self<QZToolViewController>(), &QZToolViewController::editButtonPressed);
}

std::shared_ptr<UIBarButtonItem> QZToolViewController::createBackButtonQuickLaunched(bool quickLaunched)
{
    // Quick launch gives a Cancel-styled "Cancel" button, otherwise a Back-styled "Editor" button.
    // Both call backButtonPressed.
    auto button = QZNavigationItemButton::buttonWithTitle(
        QZLocalizedString(quickLaunched ? "Cancel" : "Editor"),
        quickLaunched ? QZNavigationItemButtonStyleCancel : QZNavigationItemButtonStyleBack,
        self<QZToolViewController>(), &QZToolViewController::backButtonPressed);
    return UIBarButtonItem::makeWithCustomView(button);
}

std::shared_ptr<UIBarButtonItem> QZToolViewController::createApplyButtonQuickLaunched(bool quickLaunched)
{
    // In quick launch the title is the localised option "editor.rightNavigationBarButtonTitle",
    // otherwise "Apply".
    const std::string title =
        quickLaunched
            ? QZLocalizedString(
                  QZPhotoEditorCustomization::optionValueForKey("editor.rightNavigationBarButtonTitle").stringValue())
            : QZLocalizedString("Apply");
    auto button =
        QZNavigationItemButton::buttonWithTitle(title, QZNavigationItemButtonStyleApply, self<QZToolViewController>(),
                                                &QZToolViewController::applyButtonPressed);
    return UIBarButtonItem::makeWithCustomView(button);
}

// ---- Canvas ----

float QZToolViewController::zoomScale() const
{
    auto canvas = scrollableImageView();
    if (!canvas) return 1;
    // Shifts the zoom so that fully zoomed out reads 1. For example, a minimum of 0.5 and a zoom
    // of 1.25 give 1.25 - 0.5 + 1 = 1.75.
    return canvas->zoomScale() - canvas->calculatedMinimumZoomScale() + 1;
}

void QZToolViewController::setZoomEnabled(bool enabled)
{
    zoomEnabled_ = enabled;
    // Zoom off locks the canvas position and lets the scrollable overlay take touches. Zoom on
    // reverses both.
    if (auto canvas = scrollableImageView()) canvas->setPositionLocked(!enabled);
    if (auto overlay = scrollableOverlayView()) overlay->setUserInteractionEnabled(!enabled);
}

void QZToolViewController::setCanvasInteraction(bool enabled)
{
    if (auto canvas = scrollableImageView()) canvas->setUserInteractionEnabled(enabled);
}

void QZToolViewController::cancelServers()
{
    // Either server may be absent. This class never sets the low-resolution one itself.
    if (lowResolutionServer_) lowResolutionServer_->cancelProcessing();
    if (highResolutionServer_) highResolutionServer_->cancelProcessing();
}

// ---- Apply, cancel and finish ----

void QZToolViewController::applyButtonPressed()
{
    // Ignored after a cancel or a finish, so a second tap cannot start another apply.
    if (backButtonPressed_ || successfullyApplied_) return;
    setApplyType(quickLaunch_ ? QZToolViewControllerApplyTypeQuickLaunchDone : QZToolViewControllerApplyTypeStandard);
    // When the tool is not ready, the HUD stays up until setReadyToApply(true) calls
    // finishApplying.
    if (readyToApply_)
        finishApplying();
    else
        displayHUDView(progressHUDView_, false);
}

void QZToolViewController::setApplyType(QZToolViewControllerApplyType applyType)
{
    // 0 means not applying. Setting it logs a message but the value is still stored.
    if (applyType == 0) NSLog("%s %@", "-[QZToolViewController setApplyType:]", "Don't unset this property!");
    applyType_ = applyType;
    // All input is locked, including the apply button, while back is re-enabled so a slow apply
    // can still be cancelled.
    if (isViewLoaded()) view()->setUserInteractionEnabled(false);
    if (auto overlay = staticOverlayView()) overlay->setUserInteractionEnabled(false);
    if (auto overlay = scrollableOverlayView()) overlay->setUserInteractionEnabled(false);
    setCanvasInteraction(false);
    if (applyButton_) applyButton_->setEnabled(false);
    if (backButton_) backButton_->setEnabled(true);
}

void QZToolViewController::setReadyToApply(bool ready)
{
    readyToApply_ = ready;
    // Completes an apply that has waited since applyButtonPressed. It needs a non-zero apply type,
    // readiness, and no earlier finish or cancel.
    if (applyType_ != 0 && ready && !backButtonPressed_ && !successfullyApplied_) finishApplying();
}

void QZToolViewController::finishApplying()
{
    if (backButtonPressed_ || successfullyApplied_) return;
    // Tools that set shouldWaitForGLCommit skip this commit.
    if (!shouldWaitForGLCommit_)
        if (auto gl = glInstance()) gl->commitChanges();
    updateUIAndNotifyDelegateOfFinish();
}

void QZToolViewController::updateUIAndNotifyDelegateOfFinish()
{
    if (backButtonPressed_ || successfullyApplied_) return;
    hideHUDView();
    setCanvasInteraction(true);
    // Set before the delegate call, so any call back into the tool finds it finished and returns.
    successfullyApplied_ = true;
    const QZToolViewControllerStatus status =
        applyType_ == QZToolViewControllerApplyTypeStandard ? QZToolViewControllerStatusApplied : applyType_;
    if (auto delegate = this->delegate()) delegate->toolControllerFinishedWithStatus(this, status);
    reportApplied();
}

void QZToolViewController::backButtonPressed()
{
    // One status per tool: a tool that finished is not cancelled after.
    if (backButtonPressed_ || successfullyApplied_) return;
    // Set first, so the guards in finishApplying and setReadyToApply drop a render that finishes
    // later.
    backButtonPressed_ = true;
    if (backButton_) backButton_->setEnabled(false);
    cancelServers();
    hideHUDView();
    setCanvasInteraction(true);
    const QZToolViewControllerStatus status =
        quickLaunch_ ? QZToolViewControllerStatusQuickLaunchCancelled : QZToolViewControllerStatusCancelled;
    if (auto delegate = this->delegate()) delegate->toolControllerFinishedWithStatus(this, status);
    reportCancelled();
}

void QZToolViewController::editButtonPressed()
{
    if (backButtonPressed_ || successfullyApplied_) return;
    // Without a prompt, the edit applies at once with the QuickLaunchEdit type.
    if (!editButttonShouldPrompt()) {
        setApplyType(QZToolViewControllerApplyTypeQuickLaunchEdit);
        finishApplying();
        return;
    }
    // The alert is kept so that its dismissal can be matched to it. This controller is its
    // delegate.
    quickLaunchAlertView_ =
        UIAlertView::make(QZLocalizedString("Edit this Photo"), QZLocalizedString(editButtonConfirmationPrompt()),
                          std::static_pointer_cast<UIAlertViewDelegate>(self<QZToolViewController>()),
                          QZLocalizedString("Cancel"), {QZLocalizedString("OK")});
    quickLaunchAlertView_->show();
}

void QZToolViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alert, NSInteger buttonIndex)
{
    // Only this controller's current alert counts. Its cancel button leaves the tool as it was.
    if (!alert || alert != quickLaunchAlertView_.get() || buttonIndex == alert->cancelButtonIndex()) return;
    setApplyType(QZToolViewControllerApplyTypeQuickLaunchEdit);
    finishApplying();
    // Cleared after the finish, so a later dismissal no longer matches.
    quickLaunchAlertView_ = nullptr;
}

void QZToolViewController::setTopBarButtonsEnabled(bool enabled)
{
    if (backButton_) backButton_->setEnabled(enabled);
    if (applyButton_) applyButton_->setEnabled(enabled);
}

// ---- HUD ----

void QZToolViewController::displayHUDView(const std::shared_ptr<QZHUDView>& hud, bool hideAutomatically)
{
    if (!hud) return;
    // Switching HUDs hides and removes the current one without animation, then centres the new
    // one. An overlay of 320x240 puts a 100-point HUD at (110, 70), and flexible margins keep it
    // centred as the overlay resizes.
    if (hud != hudView()) {
        if (auto current = hudView()) {
            current->setVisible(false, false);
            current->removeFromSuperview();
        }
        hud->setVisible(false, false);
        hudView_ = hud;
        const std::shared_ptr<QZView> overlay = staticOverlayView();
        const CGRect bounds = overlay ? overlay->bounds() : CGRectZero;
        hud->setFrame(
            CGRectIntegral(CGRectMake(bounds.origin.x + (bounds.size.width - kHUDSide) / 2,
                                      bounds.origin.y + (bounds.size.height - kHUDSide) / 2, kHUDSide, kHUDSide)));
        hud->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    }
    // Added back to the static overlay only when detached, since hideHUDView removes it once its
    // fade ends.
    if (!hud->superview())
        if (auto overlay = staticOverlayView()) overlay->addSubview(hud);
    hud->setVisible(true, true);
    if (hideAutomatically) {
        // Any running timer is invalidated first, so only the newest display's 1.2 s countdown
        // hides the HUD.
        if (hudTimer_) hudTimer_->invalidate();
        std::weak_ptr<QZToolViewController> weak = weakSelf<QZToolViewController>();
        // The timer holds the controller weakly, so a released tool is neither kept alive nor
        // touched.
        hudTimer_ = NSTimer::scheduledTimerWithTimeInterval(kHUDAutoHideSeconds, false,
                                                            [weak](const std::shared_ptr<NSTimer>&) {
                                                                if (auto self = weak.lock()) self->hideHUDView();
                                                            });
    }
}

void QZToolViewController::hideHUDView()
{
    // Any pending auto-hide is dropped. hudView_ stays set, so showing the same HUD again skips
    // the repositioning.
    if (hudTimer_) hudTimer_->invalidate();
    hudTimer_ = nullptr;
    auto hud = hudView();
    if (!hud) return;
    std::weak_ptr<QZHUDView> hiding = hud;
    // Removed from its superview only when the fade ends, and only if the HUD still exists then.
    hud->setVisible(false, true, [hiding] {
        if (auto view = hiding.lock()) view->removeFromSuperview();
    });
}

// ---- Rendering and comparing ----

void QZToolViewController::renderModule(const std::shared_ptr<QZModule>& module, QZRenderingResolution,
                                        RenderCompletion completion)
{
    // Processing on both servers stops before a new module runs.
    cancelServers();
    auto gl = glInstance();
    if (module && highResolutionServer_) {
        // The tool's border setting is copied onto each module before it runs.
        module->setBordersEnabled(bordersEnabled_);
        highResolutionServer_->runModule(module);
    }
    if (!gl) {
        // Nothing can be read back; the caller still hears once.
        if (completion) dispatch_async(dispatch_get_main_queue(), [completion] { completion(nullptr); });
        return;
    }
    gl->presentRenderbuffer();
    if (!completion) return;
    // Whatever queue the read-back answers on, the completion is posted to the main queue.
    gl->getOutputImageFromLastRender([completion](std::shared_ptr<UIImage> image) {
        dispatch_async(dispatch_get_main_queue(), [completion, image] { completion(image); });
    });
}

void QZToolViewController::showOriginal()
{
    // The event name here is fixed and the tool key goes in as an attribute, unlike the prefixed
    // names from reportEvent.
    QZAnalytics::reportEvent("tool prepost: pressed", Value::dictionary({{"tool", analyticsKey_}}));
    // Shows the current image on the GL view. showCurrent goes back to the last render.
    if (auto gl = glInstance()) gl->showCurrentImageWithCompletion(nullptr);
}

void QZToolViewController::showCurrent()
{
    if (auto gl = glInstance()) gl->showLastRenderedImageWithCompletion(nullptr);
}

// ---- Render timing ----

void QZToolViewController::setRenderStartDate()
{
    // Both stamps come from the same clock as seconds. renderTime needs both of them.
    renderStartDate_ = DispatchClock::nowSeconds();
}
void QZToolViewController::setRenderEndDate()
{
    renderEndDate_ = DispatchClock::nowSeconds();
}

double QZToolViewController::renderTime() const
{
    if (!renderStartDate_ || !renderEndDate_) return 0;
    // A start of 10.2 and an end of 12.9 give 2.7, which rounds to 3. A 0.4 difference rounds to
    // 0, and reportAppliedWithRenderTime then leaves it out.
    const float seconds = std::roundf(float(*renderEndDate_ - *renderStartDate_));
    // A negative or NaN result is logged and still returned.
    if (seconds < 0 || std::isnan(seconds))
        NSLog("%s %@", "-[QZToolViewController renderTime]", "Invalid render duration");
    return seconds;
}

float QZToolViewController::lowResScale() const
{
    if (!inputImage_) return 1;
    // The default factor of 0.3 gives a square side of 307.2. A scale above 1 is capped at 1.
    const CGFloat side = lowResScaleFactor_ * 1024;
    CGFloat scale = 1;
    QZCGSizeScaleToMaxSize(inputImage_->size(), CGSizeMake(side, side), &scale);
    return std::min<CGFloat>(scale, 1);
}

// ---- Analytics ----

void QZToolViewController::reportEvent(const std::string& name, const Value& attributes)
{
    // Every tool event is named "<analyticsKey>: <name>", so key "crop" gives "crop: opened".
    QZAnalytics::reportEvent(analyticsKey_ + ": " + name, attributes);
}

void QZToolViewController::reportOpened()
{
    reportEvent("opened");
}
void QZToolViewController::reportCancelled()
{
    reportEvent("cancelled");
}
void QZToolViewController::reportApplied()
{
    // No extra attributes are passed, but the measured render time is still added.
    reportApplied(Value());
}
void QZToolViewController::reportApplied(const Value& attributes)
{
    reportAppliedWithRenderTime(renderTime(), attributes);
}

void QZToolViewController::reportAppliedWithRenderTime(double seconds, const Value& attributes)
{
    Value merged = Value::dictionary();
    // A zero or negative time, including the 0 for a missing stamp, adds no key.
    if (seconds > 0) {
        std::ostringstream text;
        // Streamed as text, so 3 becomes "3".
        text << seconds;
        merged.setObject(text.str(), "renderTime");
    }
    // Given attributes are copied after renderTime, so a given "renderTime" replaces the measured
    // one. Attributes that are not a dictionary add nothing.
    if (const Value::Dictionary* given = attributes.asDictionary())
        for (const auto& [key, value] : *given) merged.setObject(value, key);
    reportEvent("applied", merged);
}

}  // namespace tessel
