/*
 * Three one-tap enhance modes sit in a segmented control, with a name label under each. Selecting
 * a segment cancels both servers, renders that mode's module at high resolution, and makes the
 * tool ready to apply once the image comes back. Deselecting clears the mode and renders the
 * identity image. One index is shared by modules_, moduleKeyNames_, the control's images and the
 * labels. selectedIndex_ is NSNotFound while no mode is chosen, and both outputModule and
 * reportApplied read this state.
 */
#include "TesselSDK/tools/QZEnhanceViewController.h"
#include "TesselSDK/tools/QZToneToolCanvas.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZAnalytics.h"

#include "TesselSDKImaging/Modules/QZLabCorrectModule.h"
#include "TesselSDKImaging/Modules/QZLocalContrastEnhanceModule.h"
#include "TesselSDKImaging/Modules/QZNightEnhanceModule.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"

namespace tessel {

namespace {

// Both the control and the labels start this far in from the view's sides.
constexpr CGFloat kControlInset = 12;
constexpr CGFloat kControlHeight = 64;
constexpr CGFloat kLabelInset = 20;
// Extra inset on each side on a tablet only; on a phone the extra inset is zero.
constexpr CGFloat kPadInset = 70;

}  // namespace

bool QZEnhanceViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance, Value settings,
                                                 bool quickLaunch)
{
    if (!QZToolViewController::initWithGLInstance(glInstance, std::move(settings), quickLaunch)) return false;
    // Kept parallel with moduleKeyNames_ and with the control's image order: index 0 is clarity, 1
    // is night, 2 is balance.
    modules_ = {QZLocalContrastEnhanceModule::make(), QZNightEnhanceModule::make(), QZLabCorrectModule::make()};
    moduleKeyNames_ = {"clarity", "night", "balance"};
    // No mode is chosen until a segment is tapped, so Apply would hand over nothing.
    selectedIndex_ = NSNotFound;
    return true;
}

std::string QZEnhanceViewController::customizationKeyPath() const
{
    return QZToolViewController::customizationKeyPath() + ".enhance";
}

void QZEnhanceViewController::loadView()
{
    QZToolViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    const CGRect bounds = view->bounds();
    const CGFloat e = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? kPadInset : 0;

    // The control spans the width less both insets on each side. On a 320-point phone that is 320
    // - 24 = 296 points wide; on a 768-point tablet it is 768 - 2 * 82 = 604.
    segmentedControl_ = QZSegmentedControl::make(
        CGRectMake(kControlInset + e, kControlInset, bounds.size.width - 2 * (kControlInset + e), kControlHeight),
        {"hidef.png", "illuminate.png", "colorfix.png"},
        {"hidef-active.png", "illuminate-active.png", "colorfix-active.png"});
    // The control holds the screen as its delegate through a cast of the shared self, so taps
    // reach the select and deselect handlers below.
    segmentedControl_->setDelegate(
        std::static_pointer_cast<QZSegmentedControlDelegate>(self<QZEnhanceViewController>()));
    segmentedControl_->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    // Deselection is what lets a second tap on the chosen mode turn it off.
    segmentedControl_->setAllowsDeselection(true);
    view->addSubview(segmentedControl_);

    const std::string names[] = {QZLocalContrastEnhanceModule::name(), QZNightEnhanceModule::name(),
                                 QZLabCorrectModule::name()};
    const CGFloat count = CGFloat(std::size(names));
    // The labels split the width inside their insets evenly. On a 320-point phone: (320 - 40) / 3
    // is about 93.3 points each.
    const CGFloat itemWidth = (bounds.size.width - 2 * (e + kLabelInset)) / count;
    const CGFloat controlMaxY = CGRectGetMaxY(segmentedControl_->frame());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        auto label = UIView::viewWithFrame<UILabel>(CGRectZero);
        label->setText(names[i]);
        label->setFont(UIFont::boldSystemFontOfSize(12));
        label->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor"));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textShadowColor"));
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setBackgroundColor(UIColor::clearColor());
        label->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
        const CGFloat textHeight = label->sizeThatFits(CGSizeMake(itemWidth, 10000)).height;
        // The label's bottom sits at the middle of the space between the control and the view's
        // bottom. For example, a control ending at 76, a view ending at 176 and 15-point text give
        // y = 76 + 50 - 15 = 111.
        const CGFloat y = controlMaxY + (CGRectGetMaxY(bounds) - controlMaxY) / 2 - textHeight;
        // CGRectIntegral grows the frame to whole points, so the text is not drawn on half pixels.
        label->setFrame(CGRectIntegral(CGRectMake(e + kLabelInset + CGFloat(i) * itemWidth, y, itemWidth, textHeight)));
        view->addSubview(label);
        nameLabels_.push_back(label);
    }
}

void QZEnhanceViewController::viewDidLoad()
{
    QZToolViewController::viewDidLoad();
    // Whether the canvas may scale a small photo up follows the tone tools' shared setting;
    // viewWillDisappear turns it off again.
    if (auto canvas = scrollableImageView()) canvas->setAllowsScaleUp(QZToneToolScalesCanvasUp());
}

void QZEnhanceViewController::viewDidAppear(bool animated)
{
    QZToolViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Enhance");
}

void QZEnhanceViewController::viewWillDisappear(bool animated)
{
    QZToolViewController::viewWillDisappear(animated);
    // The home canvas never scales a photo up, whichever tool ran last (the slider tools leave it
    // the same way): on a tablet a small photo would otherwise switch between 1:1 and fit.
    if (auto canvas = scrollableImageView()) {
        canvas->setAllowsScaleUp(false);
        canvas->zoomOutAnimated(true);
    }
}

void QZEnhanceViewController::cancelServers()
{
    if (highResolutionServer()) highResolutionServer()->cancelProcessing();
    if (lowResolutionServer()) lowResolutionServer()->cancelProcessing();
}

void QZEnhanceViewController::segmentedControlDidSelectItemAtIndex(QZSegmentedControl*, NSInteger index)
{
    // An index outside the three modes is ignored, so the previous choice and preview stay as they
    // were.
    if (index < 0 || NSUInteger(index) >= modules_.size()) return;
    selectedIndex_ = NSUInteger(index);
    // Stops any processing still running for the previous mode on both servers before the new
    // mode's render starts.
    cancelServers();
    activeModule_ = modules_[selectedIndex_];
    // Held weakly, so a render that finishes after the screen is gone does nothing.
    std::weak_ptr<QZEnhanceViewController> weak = weakSelf<QZEnhanceViewController>();
    setRenderStartDate();
    // Apply becomes possible only after the chosen mode's image has been shown; the completion
    // also hides the HUD and closes the timing started above.
    renderModule(activeModule_, QZRenderingResolutionHigh, [weak](std::shared_ptr<UIImage> image) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->setOutputImage(std::move(image));
        screen->hideHUDView();
        screen->setRenderEndDate();
        screen->setReadyToApply(true);
    });
}

void QZEnhanceViewController::segmentedControlDidDeselectItemAtIndex(QZSegmentedControl*, NSInteger)
{
    // What Apply records is what the preview shows: the photo without a mode.
    selectedIndex_ = NSNotFound;
    activeModule_ = nullptr;
    cancelServers();
    // The identity render puts the unmodified photo back on the preview, which matches the nil
    // that outputModule now returns.
    if (auto gl = glInstance()) gl->renderIdentityImageWithCompletion(nullptr);
}

void QZEnhanceViewController::reportApplied()
{
    // The out-of-range check guards the key lookup; both cases report with an empty value.
    if (selectedIndex_ == NSNotFound || selectedIndex_ >= moduleKeyNames_.size()) {
        QZToolViewController::reportApplied(Value());
        return;
    }
    QZToolViewController::reportApplied(Value::dictionary({{"filter", moduleKeyNames_[selectedIndex_]}}));
}

}  // namespace tessel
