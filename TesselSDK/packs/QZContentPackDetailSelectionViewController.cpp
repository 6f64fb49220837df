/*
 * Implements the page for a single pack that sits inside another tool. The canvas getters and the
 * render-timing calls first ask delegateTool(), and they fall back to the inherited behaviour only
 * when the delegate is not a QZToolViewController. Initialisation stores the pack and takes the
 * title and analytics key from it. viewDidLoad then labels the back button from the weakly held
 * list controller and ends by calling the derived page's loadContentPackItemSelectionView hook.
 * Strip rows map one to one onto the pack's orderedItems, and every row callback goes through the
 * bounds-checked itemAtIndexPath before it reaches the two item hooks.
 */
#include "TesselSDK/packs/QZContentPackDetailSelectionViewController.h"

#include "TesselSDK/packs/QZContentPackListSelectionViewController.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"

namespace tessel {

bool QZContentPackDetailSelectionViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance,
                                                                    std::shared_ptr<QZContentPack> pack,
                                                                    bool selectionView)
{
    // This calls the inherited two-argument overload, which the using declaration makes visible.
    // If it fails, the method returns before the pack is stored.
    if (!initWithGLInstance(glInstance, selectionView)) return false;
    contentPack_ = std::move(pack);
    // A null pack is accepted. The page then keeps the inherited title and analytics key, and the
    // strip has zero rows.
    if (contentPack_) {
        setTitle(contentPack_->localizedDisplayName());
        setAnalyticsKey(contentPack_->valueForKey("codeName").stringValue());
    }
    return true;
}

std::shared_ptr<QZToolViewController> QZContentPackDetailSelectionViewController::delegateTool() const
{
    // The cast is null when there is no delegate or when the delegate is not a tool. In that case
    // each forwarder below uses the base implementation.
    return std::dynamic_pointer_cast<QZToolViewController>(delegate());
}

// ---- The shared canvas ----

std::shared_ptr<QZView> QZContentPackDetailSelectionViewController::staticOverlayView() const
{
    auto tool = delegateTool();
    // Both levels must answer with the same view, so the delegate's wins whenever it exists.
    return tool ? tool->staticOverlayView() : QZContentPackSelectionViewController::staticOverlayView();
}

std::shared_ptr<QZView> QZContentPackDetailSelectionViewController::scrollableOverlayView() const
{
    auto tool = delegateTool();
    return tool ? tool->scrollableOverlayView() : QZContentPackSelectionViewController::scrollableOverlayView();
}

std::shared_ptr<QZScrollingImageView> QZContentPackDetailSelectionViewController::scrollableImageView() const
{
    auto tool = delegateTool();
    return tool ? tool->scrollableImageView() : QZContentPackSelectionViewController::scrollableImageView();
}

void QZContentPackDetailSelectionViewController::setRenderStartDate()
{
    // Start and end are forwarded together, so the list tool times the whole render.
    if (auto tool = delegateTool())
        tool->setRenderStartDate();
    else
        QZContentPackSelectionViewController::setRenderStartDate();
}

void QZContentPackDetailSelectionViewController::setRenderEndDate()
{
    if (auto tool = delegateTool())
        tool->setRenderEndDate();
    else
        QZContentPackSelectionViewController::setRenderEndDate();
}

// ---- View lifecycle ----

void QZContentPackDetailSelectionViewController::viewDidLoad()
{
    QZContentPackSelectionViewController::viewDidLoad();
    // The left item may be missing, and its custom view may be of another class. Both cases leave
    // the title untouched.
    const std::shared_ptr<UIBarButtonItem>& back = customNavigationItem()->leftBarButtonItem();
    auto button = back ? std::dynamic_pointer_cast<QZNavigationItemButton>(back->customView()) : nullptr;
    // This is a weak reference. It is null if the list controller was never set or has since gone
    // away, and then the back button keeps its own title.
    auto list = listViewController();
    if (button && list) button->setTitle(list->title());
    // The hook runs last, so a derived page finds both the strip and the back button already set
    // up.
    loadContentPackItemSelectionView();
}

void QZContentPackDetailSelectionViewController::viewWillDisappear(bool animated)
{
    // This calls QZViewController's version directly and skips
    // QZContentPackSelectionViewController's override.
    QZViewController::viewWillDisappear(animated);
}

void QZContentPackDetailSelectionViewController::backButtonPressed()
{
    // The image view is reset before the status is sent, so the delegate's handling already sees
    // it empty.
    setScrollableImageView({});
    // Unlike delegateTool(), this accepts a delegate of any class. With no delegate, the press
    // does nothing.
    if (auto list = delegate()) list->toolControllerFinishedWithStatus(this, QZToolViewControllerStatusCancelled);
}

void QZContentPackDetailSelectionViewController::applyButtonPressed()
{
    if (auto list = delegate()) list->toolControllerFinishedWithStatus(this, QZToolViewControllerStatusApplied);
}

// The page's own view holds nothing but its strip: the turn goes to the strip.
void QZContentPackDetailSelectionViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                                  double duration)
{
    QZContentPackSelectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The strip is turned after the page's own handling. selectionView() may still be null before
    // the view loads.
    if (selectionView()) selectionView()->willRotateToInterfaceOrientation(orientation, duration);
}

void QZContentPackDetailSelectionViewController::willAnimateRotationToInterfaceOrientation(
    UIInterfaceOrientation orientation, double duration)
{
    QZContentPackSelectionViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (selectionView()) selectionView()->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZContentPackDetailSelectionViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZContentPackSelectionViewController::didRotateFromInterfaceOrientation(orientation);
    if (selectionView()) selectionView()->didRotateFromInterfaceOrientation(orientation);
}

// ---- The strip ----

std::shared_ptr<QZContentPackItem>
QZContentPackDetailSelectionViewController::itemAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
{
    // A negative row is rejected here, before the conversion to size_t would turn it into a huge
    // index.
    if (!contentPack_ || !indexPath || indexPath->row() < 0) return nullptr;
    const auto items = contentPack_->orderedItems();
    const auto row = std::size_t(indexPath->row());
    // For example, with three items row 2 gives the last item and row 3 gives null.
    return row < items.size() ? items[row] : nullptr;
}

NSInteger QZContentPackDetailSelectionViewController::selectionViewNumberOfRowsInSection(QZContentPackSelectionView*,
                                                                                         NSInteger)
{
    // The section argument is ignored, because the strip has a single section.
    return contentPack_ ? NSInteger(contentPack_->orderedItems().size()) : 0;
}

std::shared_ptr<UITableViewCell>
QZContentPackDetailSelectionViewController::selectionViewSelectionViewCellForRowAtIndexPath(
    QZContentPackSelectionView*, const std::shared_ptr<NSIndexPath>& indexPath)
{
    // An out-of-range row reaches the hook with a null item. The base hook returns no cell either
    // way, so a derived page must override it.
    return selectionViewCellForContentPackItem(itemAtIndexPath(indexPath));
}

void QZContentPackDetailSelectionViewController::selectionViewDidSelectRowAtIndexPath(
    QZContentPackSelectionView*, const std::shared_ptr<NSIndexPath>& indexPath)
{
    // A row without an item is dropped here, whereas the cell callback passes the null item on.
    if (auto item = itemAtIndexPath(indexPath)) selectionViewDidSelectContentPackItem(item);
}

std::shared_ptr<UITableViewCell> QZContentPackDetailSelectionViewController::selectionViewCellForContentPackItem(
    const std::shared_ptr<QZContentPackItem>&)
{
    return nullptr;
}

void QZContentPackDetailSelectionViewController::selectionViewDidSelectContentPackItem(
    const std::shared_ptr<QZContentPackItem>&)
{
}

}  // namespace tessel
