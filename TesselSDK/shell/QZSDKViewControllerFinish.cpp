// The root screen's end of an edit (Done, Cancel with its confirmation), the before/after touch and
// the reset button, the side panels with the feedback mail, and the in-app message on appearing.
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDK/shell/QZDeveloperInfoView.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"
#include "TesselSDK/shell/QZPhotoEditorContext.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/messages/QZMessageView.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKImaging/QZOpenGLManager.h"

#include "Foundation/NSDelayedPerform.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITouch.h"

#include <mutex>

namespace tessel {

namespace {

// Ours to choose: where feedback goes and what it is called.
constexpr const char* kQZFeedbackSubject = "Photo Editor Feedback";
constexpr const char* kQZFeedbackRecipient = "feedback@example.com";
constexpr const char* kQZSDKVersion = "3.3.11";

// The editor holds its delegate weakly, so a delegate the host let go (a temporary handed to
// setDelegate) would miss Done or Cancel in silence: said once, with what to do.
std::shared_ptr<QZPhotoEditorControllerDelegate>
delegateToTell(const std::weak_ptr<QZPhotoEditorControllerDelegate>& delegate, const char* message)
{
    std::shared_ptr<QZPhotoEditorControllerDelegate> host = delegate.lock();
    const std::weak_ptr<QZPhotoEditorControllerDelegate> never;
    const bool wasGiven = delegate.owner_before(never) || never.owner_before(delegate);
    if (!host && wasGiven) {
        static std::once_flag said;
        std::call_once(said, [message] {
            NSLogWarning("%s %@", "-[QZSDKViewController delegate]",
                         std::string("The delegate was released before it could hear ") + message +
                             ". The editor holds its delegate weakly: keep the delegate alive (a member of the host, "
                             "say) for as long as the editor is open.");
        });
    }
    return host;
}

}  // namespace

// ---- Done and Cancel ----

void QZSDKViewController::doneButtonPressed()
{
    QZAnalytics::reportEvent("corvend: saved", Value());
    dismissEditorSuccessfully();
}

void QZSDKViewController::dismissEditorSuccessfully()
{
    if (navigationBar_) navigationBar_->setUserInteractionEnabled(false);
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    auto finish = [weakSelf](std::shared_ptr<UIImage> image) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto host = delegateToTell(self->delegate_, "photoEditor:finishedWithImage:"))
            host->photoEditorFinishedWithImage(self.get(), std::move(image));
        self->session_->setOpen(false);
    };
    // Without GL (none made, or released) the canvas keeps the plain image.
    if (!glInstance_ || (scrollableImageView_ && scrollableImageView_->image())) {
        finish(resizedImage_);
        return;
    }
    glInstance_->getOutputImage(finish);
    if (scrollableImageView_) glInstance_->destroyRenderbufferFromOpenGLView(scrollableImageView_->openGLView());
}

// An edit counts as changed if the session already changes the photo, or if an open tool has an
// output module that would change the image. Cancel uses this to decide whether to ask first.
bool QZSDKViewController::hasChangesToLose() const
{
    if (session_ && session_->changesThePhoto()) return true;
    const std::shared_ptr<QZModule> pending = toolViewController_ ? toolViewController_->outputModule() : nullptr;
    return pending && pending->changesTheImage();
}

// With confirmation switched off, or with nothing to lose, Cancel quits at once. Otherwise a
// two-button overlay appears: index 0 (Retake Photo) cancels and index 1 (Restore Original)
// restores. The bar, the strip and the canvas are locked meanwhile, and the tap recognizer is
// turned on so that a tap outside closes the overlay.
void QZSDKViewController::cancelButtonPressed()
{
    if (!shouldConfirmCancel_ || !hasChangesToLose()) {
        cancelSDK();
        return;
    }
    QZAnalytics::reportEvent("reset confirmation: shown", Value());
    auto overlay = QZResetOverlayView::overlayViewWithFirstButtonTitle(
        QZLocalizedString("Retake Photo"), QZLocalizedString("Restore Original"),
        std::static_pointer_cast<QZResetOverlayViewDelegate>(self()));
    overlay->layoutForPosition(QZResetOverlayViewPositionUpTwoButtons);
    const CGRect bounds = overlay->twoButtonsUpBounds();
    // The overlay is centred in its two-button bounds and pushed down by the margin. For bounds of
    // 300 by 120 the centre is (150, 60 + margin).
    overlay->setCenter(
        CGPointMake(bounds.size.width * 0.5f, bounds.size.height * 0.5f + kQZResetButtonContainerYMargin));
    view()->addSubview(overlay);
    resetContainerView_ = overlay;
    isShowingConfirmation_ = true;
    if (navigationBar_) navigationBar_->setUserInteractionEnabled(false);
    if (toolSelectionView_) toolSelectionView_->setUserInteractionEnabled(false);
    if (scrollableImageView_) scrollableImageView_->setUserInteractionEnabled(false);
    resetGestureRecognizer_->setEnabled(true);
}

// Every context and the GL instance are told to stop rendering, so no late result arrives after
// Cancel.
void QZSDKViewController::cancelPendingProcessing()
{
    for (const auto& context : session_->contexts()) context->cancelRendering();
    if (glInstance_) glInstance_->cancelRendering();
}

// The order is: stop rendering, close the session and mark it cancelled, queue the renderbuffer's
// release, then tell the host. Analytics reports the cancel first.
void QZSDKViewController::cancelSDK()
{
    QZAnalytics::reportEvent("corvend: cancelled", Value());
    cancelPendingProcessing();
    session_->setOpen(false);
    session_->setCancelled(true);
    if (glInstance_ && scrollableImageView_) {
        // A one-shot queue: destroyed at once, its block still runs.
        auto manager = QZOpenGLManager::sharedOpenGLManager();
        const int queue = manager->generateQueueWithType(QZQueueTypeDestroy);
        // The block captures its own copies of the instance and the GL view, so both stay alive
        // until the queue runs it.
        manager->addBlock(
            [instance = glInstance_, glView = scrollableImageView_->openGLView()] {
                instance->destroyRenderbufferFromOpenGLViewFromGLQueue(glView);
            },
            queue);
        manager->destroyQueueWithIdentifier(queue);
    }
    // The host hears of the cancel last, after the session is already closed and marked cancelled.
    if (auto host = delegateToTell(delegate_, "photoEditorCanceled:")) host->photoEditorCanceled(this);
}

void QZSDKViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alert, NSInteger)
{
    // Only the setup-failure alert ends the editor. The mail alerts are made without a delegate,
    // so they never reach here.
    if (alert == setupFailureAlert_.get()) cancelSDK();
}

// ---- The confirmation ----

void QZSDKViewController::resetOverlayPressedButtonAtIndex(QZResetOverlayView*, NSInteger index)
{
    // Any index other than 0 or 1 only closes the overlay.
    if (index == 0) {
        QZAnalytics::reportEvent("reset confirmation: retake", Value());
        cancelSDK();
    } else if (index == 1) {
        QZAnalytics::reportEvent("reset confirmation: resetOriginal", Value());
        restoreOriginal();
    }
    removeResetContainer();
}

void QZSDKViewController::handleTapGesture()
{
    QZAnalytics::reportEvent("reset confirmation: dismissed", Value());
    removeResetContainer();
}

// Escape, as a tap outside it.
bool QZSDKViewController::resetOverlayDismissed(QZResetOverlayView*)
{
    // Returning false tells the caller that no confirmation was showing, so the key was not used
    // here.
    if (!isShowingConfirmation_) return false;
    handleTapGesture();
    return true;
}

// The flag and the tap recognizer switch off at once. The bar, the strip and the canvas only
// unlock when the fade completes.
void QZSDKViewController::removeResetContainer()
{
    isShowingConfirmation_ = false;
    // Fading out, it answers nothing more.
    if (resetContainerView_) resetContainerView_->setUserInteractionEnabled(false);
    resetGestureRecognizer_->setEnabled(false);
    // The overlay is captured by value, so the completion removes the overlay that was fading. It
    // clears the member only if no newer overlay has replaced it since.
    std::shared_ptr<UIView> overlay = resetContainerView_;
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    UIView::animateWithDuration(
        kQZResetButtonContainerAnimationDuration,
        [overlay] {
            if (overlay) overlay->setAlpha(0);
        },
        [weakSelf, overlay](bool) {
            if (overlay) overlay->removeFromSuperview();
            auto self = weakSelf.lock();
            if (!self) return;
            if (self->resetContainerView_ == overlay) self->resetContainerView_ = nullptr;
            if (self->navigationBar_) self->navigationBar_->setUserInteractionEnabled(true);
            if (self->toolSelectionView_) self->toolSelectionView_->setUserInteractionEnabled(true);
            if (self->scrollableImageView_) self->scrollableImageView_->setUserInteractionEnabled(true);
        });
}

// Touches on navigation item buttons never reach the tap recognizer, so those buttons keep their
// own taps. A missing touch or view counts as received.
std::optional<bool> QZSDKViewController::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer*, UITouch* touch)
{
    UIView* touched = touch ? touch->view().get() : nullptr;
    return dynamic_cast<QZNavigationItemButton*>(touched) == nullptr;
}

// ---- Before/after and the reset button ----

void QZSDKViewController::scheduleResetAction(void (QZSDKViewController::*action)(), double delay)
{
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    const auto& target = action == &QZSDKViewController::presentResetButton ? presentResetTarget_ : removeResetTarget_;
    NSPerformAfterDelay(
        target,
        [weakSelf, action](NSObject&) {
            if (auto self = weakSelf.lock()) ((*self).*action)();
        },
        delay);
}

// Only pending removals of the reset button are cancelled here.
void QZSDKViewController::cancelResetActions()
{
    NSCancelPreviousPerformRequests(removeResetTarget_);
}

// A touch on the canvas first closes a showing confirmation and does nothing else. Inside a tool,
// the tool may show its own original. On the root screen, an unmodified session shows nothing.
void QZSDKViewController::imageViewDidReceiveTouchDown(QZScrollingImageView*)
{
    if (isShowingConfirmation_) {
        removeResetContainer();
        return;
    }
    if (toolViewController_) {
        if (toolViewController_->supportsViewOriginalWithTouch()) toolViewController_->showOriginal();
        return;
    }
    if (!session_->isModified()) return;
    QZAnalytics::reportEvent("prepost: pressed", Value());
    if (navigationBar_) navigationBar_->setUserInteractionEnabled(false);
    if (toolSelectionView_) toolSelectionView_->setUserInteractionEnabled(false);
    // The canvas takes the source size. When that differs from the current size, the canvas is
    // hidden until GL has drawn the source, so it never shows at the wrong size.
    if (glInstance_ && scrollableImageView_) {
        scrollableImageView_->setImageSize(glInstance_->sourceImageSize(), true);
        if (!CGSizeEqualToSize(glInstance_->currentImageSize(), glInstance_->sourceImageSize())) {
            scrollableImageView_->setHidden(true);
            std::weak_ptr<QZScrollingImageView> canvas = scrollableImageView_;
            glInstance_->showSourceImageWithCompletion([canvas] {
                if (auto view = canvas.lock()) view->setHidden(false);
            });
        } else {
            glInstance_->showSourceImageWithCompletion(nullptr);
        }
    }
    // A pending removal is cancelled and the reset button is scheduled. Holding the touch past the
    // delay shows Restore Original; lifting it sooner cancels that at touch-up.
    NSCancelPreviousPerformRequests(removeResetTarget_);
    scheduleResetAction(&QZSDKViewController::presentResetButton, kQZResetPresentationDelayDuration);
}

// Touch-up undoes touch-down: it unlocks the bar and the strip, shows the edited image, schedules
// the reset button's removal, and cancels its pending presentation.
void QZSDKViewController::imageViewDidReceiveTouchUp(QZScrollingImageView*)
{
    if (toolViewController_) {
        if (toolViewController_->supportsViewOriginalWithTouch()) toolViewController_->showCurrent();
        return;
    }
    if (navigationBar_) navigationBar_->setUserInteractionEnabled(true);
    if (toolSelectionView_) toolSelectionView_->setUserInteractionEnabled(true);
    showCurrentImage();
    scheduleResetAction(&QZSDKViewController::removeResetButton, kQZResetDismissalDelayDuration);
    NSCancelPreviousPerformRequests(presentResetTarget_);
}

// This mirrors the before view: the canvas is hidden while GL draws only when the current and
// source sizes differ.
void QZSDKViewController::showCurrentImage()
{
    if (!glInstance_ || !scrollableImageView_) return;
    scrollableImageView_->setImageSize(glInstance_->currentImageSize(), true);
    if (!CGSizeEqualToSize(glInstance_->currentImageSize(), glInstance_->sourceImageSize())) {
        scrollableImageView_->setHidden(true);
        std::weak_ptr<QZScrollingImageView> canvas = scrollableImageView_;
        glInstance_->showCurrentImageWithCompletion([canvas] {
            if (auto view = canvas.lock()) view->setHidden(false);
        });
    } else {
        glInstance_->showCurrentImageWithCompletion(nullptr);
    }
}

void QZSDKViewController::presentResetButton()
{
    // The flag keeps repeated presentations from re-adding targets or re-reporting the event.
    if (isShowingReset_) return;
    isShowingReset_ = true;
    QZAnalytics::reportEvent("reset button: shown", Value());
    auto item = customNavigationItem();
    // The edit button's old targets are dropped, so a press runs resetButtonPressed alone.
    item->removeAllTargets();
    item->addTarget(self(), &QZSDKViewController::resetButtonPressed);
    item->setEditButtonTitle(QZLocalizedString("Restore Original"));
    item->setEditButtonHidden(false, true);
}

void QZSDKViewController::removeResetButton()
{
    isShowingReset_ = false;
    customNavigationItem()->setEditButtonHidden(true, true);
}

void QZSDKViewController::resetButtonPressed()
{
    QZAnalytics::reportEvent("reset button: pressed", Value());
    restoreOriginal();
}

void QZSDKViewController::restoreOriginal()
{
    // Asked inside a tool (its window closed there), the tool's unapplied change goes as well: what
    // the canvas then shows, the original, is what Done writes.
    if (toolViewController_ && !toolViewController_->isQuickLaunch()) toolViewController_->backButtonPressed();
    // Pending removals are cancelled first, so a scheduled removal cannot hide the button again
    // after this. Then every module is removed from the session.
    cancelResetActions();
    removeResetButton();
    session_->removeAllModules();
    if (navigationBar_) navigationBar_->setUserInteractionEnabled(true);
    if (toolSelectionView_) toolSelectionView_->setUserInteractionEnabled(true);
    // Without GL there is nothing to redraw. With GL, the source is reset to the cached original
    // and the canvas is redrawn at the current size once that completes.
    if (!glInstance_) return;
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    glInstance_->resetCurrentSourceImageToCachedWithCompletion([weakSelf] {
        if (auto self = weakSelf.lock()) self->showCurrentImage();
    });
}

// ---- Appearing ----

void QZSDKViewController::viewDidAppear(bool animated)
{
    QZViewController::viewDidAppear(animated);
    // The setup-failure alert is made once; the null check keeps later appearances from showing it
    // again. Dismissing it cancels the editor.
    if (!setupFailure_.empty() && !setupFailureAlert_) {
        setupFailureAlert_ =
            UIAlertView::make(QZLocalizedString("Photo Editor"), setupFailure_,
                              std::static_pointer_cast<UIAlertViewDelegate>(self()), QZLocalizedString("Cancel"));
        setupFailureAlert_->show();
    }
    QZAnalytics::reportEvent("corvend: opened", Value());
    QZAnalytics::reportScreen("SDK Home");
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    // The bar and strip containers animate back to the identity transform over 0.2 seconds.
    QZPerformUIViewAnimation(
        0.2,
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            if (self->navigationContainerView_) self->navigationContainerView_->setTransform(CGAffineTransformIdentity);
            if (self->toolSelectionContainerView_)
                self->toolSelectionContainerView_->setTransform(CGAffineTransformIdentity);
        },
        nullptr);
    // An in-app message shows only when messaging is on and both a message and its view exist. The
    // view is kept in messageView_ and reports its action back here.
    if (!attemptMessaging_) return;
    auto message = QZMessage::messageToDisplay();
    if (!message) return;
    auto messageView = QZMessageView::messageViewWithMessage(message);
    if (!messageView) return;
    messageView->setActionBlock([weakSelf](const std::string& action) {
        if (auto self = weakSelf.lock()) self->messageDismissedWithAction(action);
    });
    messageView->presentInView(view());
    messageView_ = messageView;
}

void QZSDKViewController::messageDismissedWithAction(const std::string& action)
{
    // The action is JSON. For example {"action":"store","pack":"p"} opens the tool for pack p. Any
    // other action, or a pack the content manager does not know, is ignored.
    const Value parsed = Value::fromJSON(action);
    if (parsed["action"].stringValue() != "store") return;
    auto pack = QZTesselContentManager::sharedManager()->packWithIdentifier(parsed["pack"].stringValue());
    if (pack) presentToolForPack(pack, false);
}

void QZSDKViewController::newContentAvailable(const std::shared_ptr<NSNotification>&)
{
    // New content only reloads the tool strip, with animation.
    if (toolSelectionView_) toolSelectionView_->reloadDataAnimated(true);
}

// ---- Panels ----

void QZSDKViewController::presentPanel(const std::shared_ptr<QZAboutView>& panel)
{
    // A full-size dimmer at 70% black starts transparent. The panel starts transparent at 1.2
    // times its size, and both fade and shrink in over 0.2 seconds.
    const std::shared_ptr<UIView>& root = view();
    aboutDimmerView_ = UIView::viewWithFrame<QZView>(root->bounds());
    aboutDimmerView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    aboutDimmerView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.7f));
    aboutDimmerView_->setAlpha(0);
    root->addSubview(aboutDimmerView_);

    panel->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    // The panel reports its dismissal to aboutViewDismissed through this delegate.
    panel->setDelegate(std::static_pointer_cast<QZAboutViewDelegate>(self()));
    panel->sizeToFit();
    panel->setCenter(QZCGRectGetCenter(root->bounds()));
    panel->setAlpha(0);
    panel->setTransform(CGAffineTransformMakeScale(1.2f, 1.2f));
    root->addSubview(panel);
    aboutView_ = panel;

    auto dimmer = aboutDimmerView_;
    UIView::animateWithDuration(0.2, [dimmer, panel] {
        dimmer->setAlpha(1);
        panel->setAlpha(1);
        panel->setTransform(CGAffineTransformIdentity);
    });
}

void QZSDKViewController::poweredByTesselPressed()
{
    presentPanel(UIView::viewWithFrame<QZDeveloperInfoView>(CGRectZero));
}

void QZSDKViewController::presentFeedbackView()
{
    auto panel = UIView::viewWithFrame<QZFeedbackView>(CGRectZero);
    panel->setFeedbackDelegate(std::static_pointer_cast<QZFeedbackViewDelegate>(self()));
    presentPanel(panel);
}

void QZSDKViewController::aboutViewDismissed(QZAboutView*)
{
    // The reverse animation works on copies of the panel and the dimmer. The members are cleared
    // only if they still point to those copies, so a panel presented meanwhile survives.
    auto panel = aboutView_;
    auto dimmer = aboutDimmerView_;
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    UIView::animateWithDuration(
        0.2,
        [panel, dimmer] {
            if (panel) {
                panel->setAlpha(0);
                panel->setTransform(CGAffineTransformMakeScale(1.2f, 1.2f));
            }
            if (dimmer) dimmer->setAlpha(0);
        },
        [weakSelf, panel, dimmer](bool) {
            if (panel) panel->removeFromSuperview();
            if (dimmer) dimmer->removeFromSuperview();
            auto self = weakSelf.lock();
            if (!self) return;
            if (self->aboutView_ == panel) self->aboutView_ = nullptr;
            if (self->aboutDimmerView_ == dimmer) self->aboutDimmerView_ = nullptr;
        });
}

// On a desktop the message goes straight to the person's own mail program, which they write it in
// and send it from: a composer of ours could only hand it over there after the typing.
void QZSDKViewController::feedbackViewRequestedSendFeedback(QZFeedbackView* panel)
{
    // The alert has no delegate, so dismissing it leaves the editor open.
    if (!MFMailComposeViewController::canSendMail()) {
        // A desktop has no Settings app to send the person to.
        UIAlertView::make(QZLocalizedString("Set up Mail"),
                          QZLocalizedString("No mail program is set up on this computer."), {},
                          QZLocalizedString("Okay"))
            ->show();
        return;
    }
    MFMailMessage message;
    message.subject = kQZFeedbackSubject;
    message.toRecipients = {kQZFeedbackRecipient};
    // The HTML body leaves room for typing above a line, then fills the five %@ slots in order:
    // model, OS, bundle identifier, SDK version and locale.
    message.body =
        NSStringWithFormat("<br/><br/><br/>_____________________________<br/>Please type your feedback above the "
                           "line.<br/><br/>Device Info:<br/>Model: %@<br/>OS: %@<br/>Bundle identifier: %@ <br/>SDK "
                           "Version: %@<br/>Language: %@",
                           PlatformSettings::machineName(), NSProcessInfo::operatingSystemVersionString(),
                           PlatformSettings::bundleIdentifier(), std::string(kQZSDKVersion),
                           NSLocale::currentLocale()->localeIdentifier());
    message.isHTML = true;
    // A send error is shown and the panel stays open; only a successful hand-over closes it.
    if (std::shared_ptr<NSError> error = MFMailComposeViewController::sendWithDesktopMailProgram(message)) {
        UIAlertView::make(QZLocalizedString("Send Feedback"), error->localizedDescription(), {},
                          QZLocalizedString("Okay"))
            ->show();
        return;
    }
    aboutViewDismissed(panel);
}

void QZSDKViewController::mailComposeControllerDidFinishWithResultError(MFMailComposeViewController* controller,
                                                                        MFMailComposeResult,
                                                                        const std::shared_ptr<NSError>&)
{
    // The composer is dismissed whatever the result or error.
    if (controller) controller->dismissViewControllerAnimated(true);
}

}  // namespace tessel
