/*
 * A tool screen that builds its own selection strip when the view loads and becomes that strip's
 * delegate, unless it was initialised to be handed one instead. A store pack requested before
 * appearance is only stored in packToLaunch_.
 */
#include "TesselSDK/packs/QZContentPackSelectionViewController.h"

#include "TesselSDK/remote/store/QZContentPack.h"

namespace tessel {

namespace {
constexpr double kStripFade = 0.3;
}  // namespace

bool QZContentPackSelectionViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    // This is the default path, where loadView builds the strip.
    return initWithGLInstance(glInstance, true);
}

bool QZContentPackSelectionViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance,
                                                              bool selectionView)
{
    // If the base tool's init fails, the flag stays at its default of true.
    if (!QZToolViewController::initWithGLInstance(glInstance)) return false;
    shouldAllocateSelectionView_ = selectionView;
    return true;
}

void QZContentPackSelectionViewController::setSelectionView(std::shared_ptr<QZContentPackSelectionView> view)
{
    selectionView_ = std::move(view);
    if (selectionView_)
        selectionView_->setDelegate(
            std::static_pointer_cast<QZContentPackSelectionViewDelegate>(self<QZContentPackSelectionViewController>()));
}

void QZContentPackSelectionViewController::presentDetaiIAPViewControllerOnAppearanceWithContentPack(
    std::shared_ptr<QZContentPack> pack)
{
    packToLaunch_ = std::move(pack);
}

void QZContentPackSelectionViewController::loadView()
{
    QZToolViewController::loadView();
    const std::shared_ptr<UIView>& view = this->view();
    view->setBackgroundColor(UIColor::clearColor());
    // Without allocation, no strip exists until setSelectionView is called with one made
    // elsewhere.
    if (!shouldAllocateSelectionView_) return;
    CGRect frame = view->bounds();
    // A zero-height view gets the target height, so the strip is never built with no height.
    if (frame.size.height == 0) frame.size.height = targetViewHeight();
    auto strip = UIView::viewWithFrame<QZContentPackSelectionView>(frame);
    strip->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(strip);
    setSelectionView(strip);
}

void QZContentPackSelectionViewController::viewWillDisappear(bool animated)
{
    QZToolViewController::viewWillDisappear(animated);
    if (selectionView_) {
        auto table = selectionView_->tableView();
        // Only the table fades; the strip's background stays as it is.
        UIView::animateWithDuration(kStripFade, [&] { table->setAlpha(0); });
    }
    // The zoom out runs only when a scrollable canvas exists.
    if (auto canvas = scrollableImageView()) canvas->zoomOutAnimated(true);
}

}  // namespace tessel
