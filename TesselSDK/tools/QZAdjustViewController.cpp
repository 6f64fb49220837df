/*
 * Drives the adjust tool. loadView lays out two slider strips (one on screen, one parked far to
 * the right), a row of four sub-tool buttons and the floating name box. A button tap saves the
 * slider value into the outgoing sub-tool and the processor, selects the new wrapper, and then
 * swaps the strips and their sliders. After the swap, sliderContainerView() and slider() always
 * name the strip on screen. Slider moves reach adjustProcessorWithValue, which stores the value in
 * the selected wrapper and writes it to the processor. reportApplied turns each wrapper's value
 * into a changed flag.
 */
#include "TesselSDK/tools/QZAdjustViewController.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

#include "Foundation/NSLog.h"
#include "UIKit/UIGeometry.h"

#include <algorithm>
#include <cctype>

namespace tessel {

namespace {

// Button order from left to right; index 0 is the sub-tool selected at load.
constexpr const char* kProcessorKeys[] = {"brightness", "contrast", "warmth", "saturation"};
constexpr CGFloat kContainerSideInset = 3;
// The strip sits this many points higher than the view's bounds.
constexpr CGFloat kContainerLift = 20;
constexpr CGFloat kButtonRowHeight = 41;
constexpr double kSlideSeconds = 0.2;
constexpr CGFloat kToolLabelWidth = 150;
constexpr CGFloat kToolLabelHeight = 50;

}  // namespace

QZSliderViewController::ProcessorFactory QZAdjustViewController::processorClass() const
{
    return []() -> std::shared_ptr<QZProcessor> { return QZAdjustProcessor::make(); };
}

void QZAdjustViewController::loadView()
{
    QZSliderViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    const CGRect bounds = view->bounds();
    // For example, bounds of 320 by 100 give a strip at (3, -20), sized 314 by 100.
    const CGRect onScreen =
        CGRectOffset(UIEdgeInsetsInsetRect(bounds, UIEdgeInsetsMake(0, kContainerSideInset, 0, kContainerSideInset)), 0,
                     -kContainerLift);
    sliderContainerView()->setFrame(onScreen);

    // The second strip takes the same frame, parked kOffscreenDistance to the right.
    offscreenSliderContainerView_ =
        makeSliderContainer(CGRectOffset(onScreen, kOffscreenDistance, 0), offscreenSlider_);
    view->addSubview(offscreenSliderContainerView_);

    CGRect remainder = CGRectMake(0, bounds.size.height - kButtonRowHeight, bounds.size.width, kButtonRowHeight);
    // Each button takes a quarter of the width, which CGRectDivide cuts off the left of what
    // remains; 320 wide gives slices at x 0, 80, 160 and 240.
    const CGFloat buttonWidth = bounds.size.width / 4;
    const std::size_t count = std::size(kProcessorKeys);
    for (std::size_t i = 0; i < count; ++i) {
        CGRect slice;
        CGRectDivide(remainder, &slice, &remainder, buttonWidth, CGRectMinXEdge);
        // The end buttons get the left and right shapes; the inner ones get the middle shape.
        const QZAdjustButtonType type =
            i == 0 ? QZAdjustButtonTypeLeft : (i == count - 1 ? QZAdjustButtonTypeRight : QZAdjustButtonTypeMiddle);
        auto button = QZAdjustButton::make(slice, kProcessorKeys[i], type);
        button->addTarget(self<QZAdjustViewController>(), &QZAdjustViewController::processorButtonTapped,
                          UIControlEventTouchUpInside);
        button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin);
        view->addSubview(button);
        toolWrappers_.push_back(QZAdjustToolWrapper::make(kProcessorKeys[i], button));
    }
    // The first sub-tool starts selected.
    selectedTool_ = toolWrappers_.front();
    selectedTool_->setSelected(true);

    const std::shared_ptr<QZView>& overlay = staticOverlayView();
    // Centred in the overlay; with no overlay it is placed around the origin and never added to a
    // view.
    toolLabel_ = UIView::viewWithFrame<QZAdjustToolLabel>(QZCGRectCenterInRect(
        CGRectMake(0, 0, kToolLabelWidth, kToolLabelHeight), overlay ? overlay->bounds() : CGRectZero));
    toolLabel_->setTitle(titleForProcessorKey(kProcessorKeys[0]));
    toolLabel_->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    if (overlay) overlay->addSubview(toolLabel_);
    // Shows the first sub-tool's name for a second at load.
    toolLabel_->setTemporarilyVisible();
}

void QZAdjustViewController::processorButtonTapped(QZAdjustButton* button)
{
    // Tapping the selected button, or tapping before loadView, does nothing.
    if (!button || !selectedTool_ || button == selectedTool_->button().get()) return;
    auto target = std::find_if(toolWrappers_.begin(), toolWrappers_.end(),
                               [button](const auto& wrapper) { return wrapper->button().get() == button; });
    if (target == toolWrappers_.end()) {
        NSLog("%s %@", "-[QZAdjustViewController processorButtonTapped:]", "couldnt find tool wrapper");
        return;
    }
    // Index of the outgoing wrapper; together with `to`, it sets the slide direction.
    const auto from =
        NSUInteger(std::find(toolWrappers_.begin(), toolWrappers_.end(), selectedTool_) - toolWrappers_.begin());
    const auto to = NSUInteger(target - toolWrappers_.begin());

    // The newest value may still wait behind a render in flight: it belongs to the outgoing
    // sub-tool, never to the incoming one that a coalesced render or an Apply would give it.
    selectedTool_->setValue(displayedValue());
    setProcessorValue(selectedTool_->processorKey(), displayedValue());
    selectedTool_->setSelected(false);

    selectedTool_ = *target;
    selectedTool_->setSelected(true);
    // The incoming sub-tool's kept value becomes the displayed value before the strips swap.
    setDisplayedValue(selectedTool_->value());
    swapSliderFromIndex(from, to);
    swapTitleFromIndex(from, to);

    // slider() now names the incoming strip's slider, so this sets the strip that has just slid
    // in.
    slider()->setValue(selectedTool_->value());
    toolLabel_->setTitle(titleForProcessorKey(selectedTool_->processorKey()));
    toolLabel_->setTemporarilyVisible();
}

void QZAdjustViewController::swapSliderFromIndex(NSUInteger from, NSUInteger to)
{
    std::shared_ptr<QZView> outgoing = sliderContainerView();
    std::shared_ptr<QZView> incoming = offscreenSliderContainerView_;
    const CGRect onScreen = outgoing->frame();
    const CGFloat width = onScreen.size.width;
    // A higher index brings the new strip in from the right and sends the old one left. For
    // example, a 314-wide strip at x 3 going from index 0 to 2 starts the new strip at 317 and
    // ends the old one at -311.
    const CGFloat side = from < to ? width : -width;
    const CGRect end = CGRectOffset(onScreen, -side, 0);
    incoming->setFrame(CGRectOffset(onScreen, side, 0));

    std::shared_ptr<QZSlider> outgoingSlider = slider();
    // Roles swap before the animation, so slider() already returns the incoming slider.
    setSliderContainerView(incoming);
    setSlider(offscreenSlider_);
    offscreenSliderContainerView_ = outgoing;
    offscreenSlider_ = outgoingSlider;

    // Each slide gets a number, so only the latest slide's completion parks its strip and a quick
    // second tap keeps its own frames.
    const unsigned slide = ++slideCount_;
    std::weak_ptr<QZAdjustViewController> weak = weakSelf<QZAdjustViewController>();
    UIView::animateWithDuration(
        kSlideSeconds,
        [incoming, outgoing, onScreen, end] {
            incoming->setFrame(onScreen);
            outgoing->setFrame(end);
        },
        [weak, slide, outgoing, onScreen](bool) {
            // K moved by a strip's width still shows its edge on a wider window: park it far away.
            auto screen = weak.lock();
            // Also skips the park when the outgoing strip is no longer the spare one.
            if (!screen || screen->slideCount_ != slide || screen->offscreenSliderContainerView_ != outgoing) return;
            // Parked at the fixed distance right of the on-screen frame, whichever side it left
            // by.
            outgoing->setFrame(CGRectOffset(onScreen, kOffscreenDistance, 0));
        });
}

void QZAdjustViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                       double duration)
{
    QZSliderViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (!offscreenSliderContainerView_ || !isViewLoaded()) return;
    CGRect frame = offscreenSliderContainerView_->frame();
    // For example, a spare strip at -311 with a maxX of 480 moves to -791, while a parked strip at
    // 1048579 is held at kOffscreenDistance.
    const CGFloat maxX = CGRectGetMaxX(view()->frame());
    // Moved further off by the view's new width, but never past the parking distance: a position
    // that grows with every turn would end in a width lost to rounding, or infinity.
    if (frame.origin.x < 0)
        frame.origin.x = std::max(frame.origin.x - maxX, -kOffscreenDistance);
    else
        frame.origin.x = std::min(frame.origin.x + maxX, kOffscreenDistance);
    offscreenSliderContainerView_->setFrame(frame);
}

void QZAdjustViewController::swapTitleFromIndex(NSUInteger from, NSUInteger to)
{
    if (titleView_) {
        // The first change drops the title in from the top; later changes slide the same way the
        // strips do.
        const QZAdjustTitleViewAnimationStyle style =
            !changedTitle_ ? QZAdjustTitleViewAnimationStyleTop
                           : (from < to ? QZAdjustTitleViewAnimationStyleRight : QZAdjustTitleViewAnimationStyleLeft);
        titleView_->setTitle(toolWrappers_[to]->processorKey(), style);
    }
    changedTitle_ = true;
}

void QZAdjustViewController::showToolName()
{
    // Only the first call shows the name; a later call, or any call after a switch, does nothing.
    if (changedTitle_) return;
    if (titleView_) titleView_->setTitle(kProcessorKeys[0], QZAdjustTitleViewAnimationStyleTop);
    changedTitle_ = true;
}

std::string QZAdjustViewController::titleForProcessorKey(const std::string& key)
{
    std::string title = key;
    // Capitalised before the lookup, so "brightness" is looked up as "Brightness".
    if (!title.empty()) title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
    return QZLocalizedString(title);
}

void QZAdjustViewController::setProcessorValue(const std::string& key, float value)
{
    // Does nothing when the processor is absent or is not a QZAdjustProcessor; the key "warmth" is
    // written as "warmthValue".
    if (auto adjust = std::dynamic_pointer_cast<QZAdjustProcessor>(processor()))
        adjust->setValue(Value(value), key + "Value");
}

void QZAdjustViewController::adjustProcessorWithValue(float value)
{
    // Any slider move hides the name box at once.
    if (toolLabel_) toolLabel_->setInvisible();
    if (!selectedTool_) return;
    selectedTool_->setValue(value);
    setProcessorValue(selectedTool_->processorKey(), value);
}

void QZAdjustViewController::reportApplied()
{
    Value flags = Value::dictionary();
    // A sub-tool is flagged only when its kept value is nonzero.
    for (const auto& wrapper : toolWrappers_) flags.setObject(Value(wrapper->value() != 0), wrapper->processorKey());
    QZSliderViewController::reportApplied(flags);
}

}  // namespace tessel
