/*
 * Runs a generic slider tool whose slider spans -100 to 100 between minus and plus images. Each
 * value goes into a processor made on first use and renders on the high-resolution server. Renders
 * never overlap: a value that arrives mid-render only marks one more pass, which then uses the
 * latest displayed value. Apply is enabled only once a render ends with nothing pending. The
 * output module carries the processor itself into the session's processor list.
 */
#include "TesselSDK/tools/QZSliderViewController.h"
#include "TesselSDK/tools/QZToneToolCanvas.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/QZImageServer.h"

#include "Dispatch/Dispatch.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIImageView.h"

namespace tessel {

namespace {

constexpr CGFloat kContainerSideInset = 3;
constexpr CGFloat kEndImageWidth = 20;
constexpr CGFloat kSliderVerticalInset = 20;
// The slider runs from -kSliderRange to +kSliderRange, so 0 sits at the centre.
constexpr CGFloat kSliderRange = 100;

// The end-cap image is centred in its frame, and the mask keeps it pinned to its side as the
// container widens.
std::shared_ptr<UIImageView> endImageView(const char* name, CGRect frame, UIViewAutoresizing mask)
{
    auto view = UIImageView::imageViewWithImage(QZSDKResources::imageNamed(name));
    view->setFrame(frame);
    view->setContentMode(UIViewContentModeCenter);
    view->setAutoresizingMask(mask);
    return view;
}

}  // namespace

bool QZSliderViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    if (!QZToolViewController::initWithGLInstance(glInstance)) return false;
    currentlyProcessing_ = false;
    return true;
}

QZSliderViewController::ProcessorFactory QZSliderViewController::processorClass() const
{
    return [] { return QZProcessor::make(); };
}

const std::shared_ptr<QZProcessor>& QZSliderViewController::processor()
{
    // The processor is made on first use from processorClass, so a subclass override picks the
    // type. Later calls return the same instance, which outputModule also captures.
    if (!processor_) processor_ = processorClass()();
    return processor_;
}

// slider is an out-parameter that receives the new slider, which is also added to the returned
// container. For example, a 60-point-high container gives a 20-point-high, full-width slider, with
// the 20-point end images lying over its ends.
std::shared_ptr<QZView> QZSliderViewController::makeSliderContainer(CGRect frame, std::shared_ptr<QZSlider>& slider)
{
    auto container = UIView::viewWithFrame<QZView>(frame);
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    const CGRect bounds = container->bounds();
    const CGFloat height = bounds.size.height;
    container->addSubview(
        endImageView("minus.png", CGRectMake(0, 0, kEndImageWidth, height), UIViewAutoresizingFlexibleRightMargin));
    container->addSubview(endImageView("plus.png",
                                       CGRectMake(CGRectGetMaxX(bounds) - kEndImageWidth, 0, kEndImageWidth, height),
                                       UIViewAutoresizingFlexibleLeftMargin));

    slider = UIView::viewWithFrame<QZSlider>(
        UIEdgeInsetsInsetRect(bounds, UIEdgeInsetsMake(kSliderVerticalInset, 0, kSliderVerticalInset, 0)));
    slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    slider->setMaximumValue(kSliderRange);
    slider->setMinimumValue(-kSliderRange);
    slider->addTarget(self<QZSliderViewController>(), &QZSliderViewController::sliderChanged,
                      UIControlEventValueChanged);
    container->addSubview(slider);
    return container;
}

void QZSliderViewController::loadView()
{
    QZToolViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    // The container spans the view's full height, inset 3 points on each side.
    sliderContainerView_ = makeSliderContainer(
        UIEdgeInsetsInsetRect(view->bounds(), UIEdgeInsetsMake(0, kContainerSideInset, 0, kContainerSideInset)),
        slider_);
    view->addSubview(sliderContainerView_);
}

void QZSliderViewController::viewDidLoad()
{
    QZToolViewController::viewDidLoad();
    // Scale-up follows the tone-tool setting while shown; viewWillDisappear turns it back off.
    if (auto canvas = scrollableImageView()) canvas->setAllowsScaleUp(QZToneToolScalesCanvasUp());
}

void QZSliderViewController::viewWillDisappear(bool animated)
{
    QZToolViewController::viewWillDisappear(animated);
    // Both servers' pending processing is cancelled before the canvas zooms back out.
    if (highResolutionServer()) highResolutionServer()->cancelProcessing();
    if (lowResolutionServer()) lowResolutionServer()->cancelProcessing();
    if (auto canvas = scrollableImageView()) {
        canvas->setAllowsScaleUp(false);
        canvas->zoomOutAnimated(true);
    }
}

void QZSliderViewController::sliderChanged(QZSlider* slider)
{
    if (slider) handleUpdatedValue(slider->value());
}

void QZSliderViewController::handleUpdatedValue(float value)
{
    // Only while applyType is 0; otherwise neither the displayed value nor the processor changes.
    if (applyType() != 0) return;
    displayedValue_ = value;
    renderModuleWithValue(value);
}

void QZSliderViewController::renderModuleWithValue(float value)
{
    // While a render is in flight, this only flags one more pass. The rendered block then runs it
    // with displayedValue_, so several changes mid-render collapse into one render of the newest
    // value.
    if (currentlyProcessing_) {
        requiresFurtherRender_ = true;
        return;
    }
    currentlyProcessing_ = true;
    // Apply stays disabled until a render ends with no further pass pending.
    setReadyToApply(false);
    adjustProcessorWithValue(value);

    // The screen is held weakly; if it is gone when the render ends, the block does nothing.
    std::weak_ptr<QZSliderViewController> weak = weakSelf<QZSliderViewController>();
    dispatch_block_t rendered = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->currentlyProcessing_ = false;
        if (screen->requiresFurtherRender_) {
            screen->requiresFurtherRender_ = false;
            screen->renderModuleWithValue(screen->displayedValue_);
        } else {
            screen->setReadyToApply(true);
        }
    };
    const std::shared_ptr<QZImageServer>& server = highResolutionServer();
    if (!server) {
        // Nothing to render on (no view yet): the value is in the processor all the same.
        dispatch_async(dispatch_get_main_queue(), std::move(rendered));
        return;
    }
    // The processor runs first. The block queued after it presents the renderbuffer through the
    // weakly held GL instance, then runs rendered on the main queue.
    server->runProcessor(processor());
    std::weak_ptr<QZOpenGLInstance> gl = glInstance();
    server->runBlock([gl, rendered = std::move(rendered)] {
        if (auto instance = gl.lock()) instance->presentRenderbufferFromGLQueue();
        dispatch_async(dispatch_get_main_queue(), rendered);
    });
}

void QZSliderViewController::applyButtonPressed()
{
    // A render is started or queued when no finished render covers the current value, unless back
    // was pressed, the apply already succeeded, or applyType is nonzero.
    if (!isReadyToApply() && applyType() == 0 && !wasBackButtonPressed() && !successfullyApplied())
        renderModuleWithValue(displayedValue_);
    QZToolViewController::applyButtonPressed();
}

std::shared_ptr<QZModule> QZSliderViewController::outputModule()
{
    // The processor itself, not the screen: the session replays the module after the screen is gone.
    std::shared_ptr<QZProcessor> processor = this->processor();
    // The processor is appended to whatever list the session supplies; a null processor adds
    // nothing.
    return QZBlockModule::moduleWithBlock([processor](QZProcessorList& processors) {
        if (processor) processors.push_back(processor);
    });
}

}  // namespace tessel
