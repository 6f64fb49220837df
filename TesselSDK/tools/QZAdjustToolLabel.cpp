/*
 * Shows a sub-tool's name as a white label over a stretched box image, and fades the whole view in
 * and out through its alpha. prepareView builds both subviews and starts the view at alpha 0.
 * Every change goes through setVisible. An unanimated or undelayed call cancels any pending timer
 * and running animations. A delayed call holds its fade in an NSTimer, which clears itself when it
 * fires. setTemporarilyVisible chains an immediate fade-in with a fade-out queued one second
 * later.
 */
#include "TesselSDK/tools/QZAdjustToolLabel.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace tessel {

namespace {

// Duration of each alpha fade.
constexpr double kFadeSeconds = 0.2;
// Delay before the queued fade-out, counted from the call, so the 0.2 s fade-in has long ended.
constexpr double kShownSeconds = 1.0;

}  // namespace

void QZAdjustToolLabel::prepareView()
{
    QZView::prepareView();
    auto box = QZSDKResources::imageNamed("adjust_box.png");
    // Cap insets of 12 keep the box corners unstretched; a missing image leaves the image view
    // empty.
    imageView_ =
        UIImageView::imageViewWithImage(box ? box->resizableImageWithCapInsets(QZSquareUIEdgeInsets(12)) : nullptr);
    imageView_->setFrame(bounds());
    imageView_->setContentMode(UIViewContentModeScaleToFill);
    addSubview(imageView_);

    label_ = UIView::viewWithFrame<UILabel>(bounds());
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setFont(UIFont::boldSystemFontOfSize(16));
    label_->setTextColor(UIColor::whiteColor());
    label_->setShadowColor(UIColor::blackColor());
    label_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(label_);
    // Hidden until setVisible or one of its shortcuts shows it.
    setAlpha(0);
}

void QZAdjustToolLabel::setTitle(std::string title)
{
    // Ignored until prepareView has made the label.
    if (label_) label_->setText(std::move(title));
}

void QZAdjustToolLabel::setTemporarilyVisible()
{
    // The undelayed call cancels a fade still pending from an earlier switch, so each switch
    // restarts the one-second wait.
    setVisible(true, true, 0);
    setVisible(false, true, kShownSeconds);
}

void QZAdjustToolLabel::setInvisible()
{
    // Also cancels a queued change, so nothing shows the box again afterwards.
    setVisible(false, true, 0);
}

void QZAdjustToolLabel::setVisible(bool visible, bool animated, double delay)
{
    if (!animated) {
        if (delayedChange_) delayedChange_->invalidate();
        delayedChange_ = nullptr;
        // Stops a running fade so the alpha set next is final.
        layer()->removeAllAnimations();
        setAlpha(visible ? 1 : 0);
        return;
    }
    if (delay <= 0) {
        if (delayedChange_) delayedChange_->invalidate();
        delayedChange_ = nullptr;
        layer()->removeAllAnimations();
        animateAlpha(visible);
        return;
    }
    // A delayed animation would start from what is shown at the call, so the fade-out queued right
    // behind a fade-in would keep the box hidden: the change itself waits for its time instead.
    if (delayedChange_) delayedChange_->invalidate();
    // Held weakly, so a timer that fires after the view is gone does nothing.
    std::weak_ptr<QZAdjustToolLabel> weak = weakSelf<QZAdjustToolLabel>();
    delayedChange_ =
        NSTimer::scheduledTimerWithTimeInterval(delay, false, [weak, visible](const std::shared_ptr<NSTimer>&) {
            auto label = weak.lock();
            if (!label) return;
            // Cleared before animating, so a later call does not invalidate a timer that has
            // already fired.
            label->delayedChange_ = nullptr;
            label->animateAlpha(visible);
        });
}

void QZAdjustToolLabel::animateAlpha(bool visible)
{
    std::weak_ptr<QZAdjustToolLabel> weak = weakSelf<QZAdjustToolLabel>();
    UIView::animateWithDuration(kFadeSeconds, [weak, visible] {
        if (auto label = weak.lock()) label->setAlpha(visible ? 1 : 0);
    });
}

}  // namespace tessel
