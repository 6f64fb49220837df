/*
 * Fills the strip from a snapshot of the installed packs, maps strip rows to packs and back, and
 * turns a chosen pack into either an in-tool detail page or its store page. The detail page is
 * made through the factory from detailViewControllerClass, wired to this tool as its delegate, and
 * slid in beside the list view, while both levels' buttons stay off for the length of the slide.
 * contentPackDetailViewController_ is the one record of a shown page: present refuses while it is
 * set, and dismiss and a successful apply clear it. The page's finish comes back through
 * toolControllerFinishedWithStatus, where Cancelled slides the page out and Applied keeps the
 * page's module and ends the tool.
 */
#include "TesselSDK/packs/QZContentPackListSelectionViewController.h"

#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"

#include <algorithm>

namespace tessel {

namespace {

// Gives the name used in the analytics event texts; a null pack gives an empty name.
std::string codeName(const std::shared_ptr<QZContentPack>& pack)
{
    return pack ? pack->valueForKey("codeName").stringValue() : std::string();
}

// Either button may be absent, so each is checked. This locks a page's own buttons while it slides
// in or out.
void setPageButtonsEnabled(QZToolViewController& page, bool enabled)
{
    if (page.applyButton()) page.applyButton()->setEnabled(enabled);
    if (page.backButton()) page.backButton()->setEnabled(enabled);
}

}  // namespace

// Makes plain detail pages; createDetailViewControllerWithPack calls whatever factory an override
// returns here.
QZContentPackDetailViewControllerFactory QZContentPackListSelectionViewController::detailViewControllerClass() const
{
    return [](const std::shared_ptr<QZOpenGLInstance>& glInstance, const std::shared_ptr<QZContentPack>& pack,
              bool ownSelectionView) {
        return QZContentPackDetailSelectionViewController::makeWithGLInstance(glInstance, pack, ownSelectionView);
    };
}

// ---- Packs in the strip ----

std::shared_ptr<UITableViewCell>
QZContentPackListSelectionViewController::cellForContentPack(const std::shared_ptr<QZContentPack>&)
{
    // Gives no cell, so the strip rows stay empty until an override supplies configured cells.
    return nullptr;
}

std::shared_ptr<NSIndexPath>
QZContentPackListSelectionViewController::indexPathForContentPack(const std::shared_ptr<QZContentPack>& pack) const
{
    // Packs are matched by pointer, so only the very object held in the snapshot is found. For a
    // snapshot [A, B, C], B gives row 1 in section 0.
    const Packs& packs = currentInstalledContentPacks();
    auto it = std::find(packs.begin(), packs.end(), pack);
    if (!pack || it == packs.end()) return nullptr;
    return NSIndexPath::indexPathForRowInSection(NSInteger(it - packs.begin()), 0);
}

std::shared_ptr<QZContentPack>
QZContentPackListSelectionViewController::contentPackForIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
{
    const Packs& packs = currentInstalledContentPacks();
    // A negative row is refused before the cast to size_t, which would otherwise wrap it to a huge
    // index. With 3 packs, row 3 gives null.
    if (!indexPath || indexPath->row() < 0 || std::size_t(indexPath->row()) >= packs.size()) return nullptr;
    return packs[std::size_t(indexPath->row())];
}

void QZContentPackListSelectionViewController::didSelectContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    if (!pack) return;
    // true asks the page to own its selection view.
    if (pack->assetsAvailableForHighResUse())
        presentDetailSelectionViewControllerWithContentPack(pack, true);
    else
        presentDetailIAPViewControllerWithContentPack(pack);
}

NSInteger QZContentPackListSelectionViewController::selectionViewNumberOfRowsInSection(QZContentPackSelectionView*,
                                                                                       NSInteger)
{
    // The section is ignored because the strip has exactly one.
    return NSInteger(currentInstalledContentPacks().size());
}

std::shared_ptr<UITableViewCell>
QZContentPackListSelectionViewController::selectionViewSelectionViewCellForRowAtIndexPath(
    QZContentPackSelectionView*, const std::shared_ptr<NSIndexPath>& indexPath)
{
    // A row past the snapshot passes a null pack on to cellForContentPack.
    auto cell = cellForContentPack(contentPackForIndexPath(indexPath));
    // Only cells of the unified class are animated, all with no delay.
    if (shouldAnimateCells_)
        if (auto packCell = std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(cell))
            packCell->animateInWithDelay(0);
    return cell;
}

void QZContentPackListSelectionViewController::selectionViewDidSelectRowAtIndexPath(
    QZContentPackSelectionView*, const std::shared_ptr<NSIndexPath>& indexPath)
{
    didSelectContentPack(contentPackForIndexPath(indexPath));
}

// ---- View lifecycle ----

void QZContentPackListSelectionViewController::loadView()
{
    // Both lists are set before the base's loadView runs, so anything that reads them during it
    // finds them. The offered list is empty because this level shows installed packs only.
    setCurrentInstalledContentPacks(installedContentPacks());
    setCurrentOfferedContentPacks({});
    QZContentPackIAPSelectionViewController::loadView();
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    // With no strip there is nowhere to put the spinner.
    if (!strip) return;
    indicatorView_ = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
    indicatorView_->setCenter(QZCGRectGetCenter(strip->bounds()));
    // Flexible margins keep the spinner centred when the strip is resized.
    indicatorView_->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    strip->addSubview(indicatorView_);
    // An empty strip is not always waiting for anything: with no update running there is
    // nothing to wait for, and the shelf's Get More is the way on.
    if (currentInstalledContentPacks().empty() && contentManager() && contentManager()->isUpdatingAssets()) {
        indicatorView_->startAnimating();
        // Starts the polling that stops the spinner once the update ends.
        stopSpinnerWhenLoaded();
    }
}

void QZContentPackListSelectionViewController::stopSpinnerWhenLoaded()
{
    // A spinner that has already stopped ends the polling chain.
    if (!indicatorView_ || !indicatorView_->isAnimating()) return;
    if (!contentManager() || !contentManager()->isUpdatingAssets()) {
        indicatorView_->stopAnimating();
        return;
    }
    // The timer holds only a weak reference, so a pending check neither keeps a released tool
    // alive nor runs on it. The delay is given in nanoseconds: 500'000'000 ns is 0.5 s.
    std::weak_ptr<QZContentPackListSelectionViewController> weakSelf = self<QZContentPackListSelectionViewController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 500'000'000), dispatch_get_main_queue(), [weakSelf] {
        if (auto tool = weakSelf.lock()) tool->stopSpinnerWhenLoaded();
    });
}

void QZContentPackListSelectionViewController::viewWillAppear(bool animated)
{
    QZContentPackIAPSelectionViewController::viewWillAppear(animated);
    // Zoom stays off while this tool shows; the rotation calls turn it on at 214 and off again at
    // 232.
    setZoomEnabled(false);
    // The list level has no Apply: the page's applies.
    customNavigationItem()->setRightBarButtonItem(nullptr);
}

void QZContentPackListSelectionViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                                double duration)
{
    setZoomEnabled(true);
    QZContentPackIAPSelectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    if (contentPackDetailViewController_)
        contentPackDetailViewController_->willRotateToInterfaceOrientation(orientation, duration);
}

void QZContentPackListSelectionViewController::willAnimateRotationToInterfaceOrientation(
    UIInterfaceOrientation orientation, double duration)
{
    QZContentPackIAPSelectionViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // Rotation changes the width, so the list and the page are offset again by the new width.
    layoutSelectionViews();
    if (contentPackDetailViewController_)
        contentPackDetailViewController_->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZContentPackListSelectionViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZContentPackIAPSelectionViewController::didRotateFromInterfaceOrientation(orientation);
    setZoomEnabled(false);
    if (contentPackDetailViewController_)
        contentPackDetailViewController_->didRotateFromInterfaceOrientation(orientation);
}

void QZContentPackListSelectionViewController::layoutSelectionViews()
{
    // A local copy keeps the page alive for the whole layout. With no page, or with no view yet,
    // the list stays where the base put it.
    const std::shared_ptr<QZContentPackDetailSelectionViewController> page = contentPackDetailViewController_;
    if (!page || !isViewLoaded()) return;
    const std::shared_ptr<UIView>& listView = view();
    CGRect frame = listView->frame();
    // Example: with a width of 320 the list moves to x = -320, and the page's x is the list's max
    // X, -320 + 320 = 0.
    frame.origin.x = -frame.size.width;
    listView->setFrame(frame);
    // The list's subviews are laid out at once, before the page is placed next to it.
    listView->layoutIfNeeded();
    page->view()->setFrame(CGRectMake(CGRectGetMaxX(frame), frame.origin.y, frame.size.width, frame.size.height));
    if (page->selectionView()) page->selectionView()->layoutIfNeeded();
}

// ---- The page ----

std::shared_ptr<QZContentPackDetailSelectionViewController>
QZContentPackListSelectionViewController::createDetailViewControllerWithPack(const std::shared_ptr<QZContentPack>& pack,
                                                                             bool ownSelectionView)
{
    // The factory makes pages of the detail class only, so there is no other class to refuse.
    const QZContentPackDetailViewControllerFactory factory = detailViewControllerClass();
    // A null factory or a factory that makes nothing gives no page, and the present that asked for
    // it then does nothing.
    std::shared_ptr<QZContentPackDetailSelectionViewController> page =
        factory ? factory(glInstance(), pack, ownSelectionView) : nullptr;
    if (!page) return nullptr;
    // The loaded view's height is used when there is one; before loading, the stored target height
    // is used.
    page->setTargetViewHeight(isViewLoaded() ? float(view()->bounds().size.height) : targetViewHeight());
    page->setStylesheet(stylesheet());
    page->setBordersEnabled(bordersEnabled());
    // The overlays need no copy: the page's getters answer this tool's.
    page->setScrollableImageView(scrollableImageView());
    // Being the page's delegate routes its finish back into toolControllerFinishedWithStatus.
    auto me = self<QZContentPackListSelectionViewController>();
    page->setListViewController(me);
    page->setDelegate(std::static_pointer_cast<QZToolViewControllerDelegate>(me));
    return page;
}

void QZContentPackListSelectionViewController::presentDetailSelectionViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack, bool)
{
    const std::shared_ptr<UIView>& listView = view();
    const std::shared_ptr<UIView> container = listView->superview();
    // The page needs the list's superview to live in. A second present while a page is shown is
    // ignored.
    if (!container || contentPackDetailViewController_) return;
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    auto page = createDetailViewControllerWithPack(pack, true);
    if (!page) return;
    // The strip stays off for as long as the page is shown; only the dismiss completion turns it
    // back on.
    if (strip) strip->setUserInteractionEnabled(false);
    contentPackDetailViewController_ = page;

    const std::shared_ptr<UIView>& pageView = page->view();
    // The tool's Back stays off until the dismiss completion, and the page's buttons stay off
    // until the slide-in ends.
    if (backButton()) backButton()->setEnabled(false);
    setPageButtonsEnabled(*page, false);
    pageView->setUserInteractionEnabled(false);
    const CGRect listFrame = listView->frame();
    // The page starts one width to the right. With a width of 320 the page goes from x = 320 to 0
    // and the list from 0 to -320.
    pageView->setFrame(CGRectOffset(listFrame, listFrame.size.width, 0));
    pageView->setAutoresizingMask(listView->autoresizingMask());
    container->addSubview(pageView);
    // The platform does not forward appearance calls, so this tool makes them itself around the
    // slide.
    page->viewWillAppear(true);

    auto bar = navigationBar();
    UIView::animateWithDuration(
        kSlideDuration,
        [&] {
            if (bar) bar->pushNavigationItem(page->navigationItem(), true);
            pageView->setFrame(listFrame);
            listView->setFrame(CGRectOffset(listFrame, -listFrame.size.width, 0));
        },
        [page](bool) {
            page->view()->setUserInteractionEnabled(true);
            setPageButtonsEnabled(*page, true);
            page->viewDidAppear(true);
        });
    QZAnalytics::reportEvent(NSStringWithFormat("%@ : opened", codeName(pack)), Value());
}

void QZContentPackListSelectionViewController::dismissDetailSelectionViewController()
{
    // A local copy, because the member is cleared at 327 while the slide-out and its completion
    // still need the page.
    const std::shared_ptr<QZContentPackDetailSelectionViewController> page = contentPackDetailViewController_;
    if (!page) return;
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (strip) strip->setUserInteractionEnabled(false);
    setPageButtonsEnabled(*page, false);
    const std::shared_ptr<UIView>& pageView = page->view();
    pageView->setUserInteractionEnabled(false);
    // Brought to the front so the page slides out over the list.
    if (auto container = pageView->superview()) container->bringSubviewToFront(pageView.get());
    std::shared_ptr<QZTableView> pageTable = page->selectionView() ? page->selectionView()->tableView() : nullptr;
    if (pageTable) {
        // Stopped where it is: a strip still decelerating would move under the slide.
        pageTable->setContentOffset(pageTable->contentOffset(), false);
        pageTable->setScrollEnabled(false);
    }
    page->viewWillDisappear(true);
    // Cleared before the slide, so layoutSelectionViews, backButtonPressed and a new present no
    // longer see a shown page.
    contentPackDetailViewController_.reset();

    const std::shared_ptr<UIView>& listView = view();
    const CGRect pageFrame = pageView->frame();
    auto bar = navigationBar();
    std::weak_ptr<QZContentPackListSelectionViewController> weakSelf = self<QZContentPackListSelectionViewController>();
    UIView::animateWithDuration(
        kSlideDuration,
        [&] {
            if (pageTable) pageTable->setAlpha(0);
            pageView->setFrame(CGRectOffset(pageFrame, pageFrame.size.width, 0));
            listView->setFrame(pageFrame);
            if (bar) bar->popNavigationItemAnimated(true);
        },
        [weakSelf, page](bool) {
            page->view()->removeFromSuperview();
            page->viewDidDisappear(true);
            auto tool = weakSelf.lock();
            if (!tool) return;
            if (tool->backButton()) tool->backButton()->setEnabled(true);
            if (tool->selectionView()) tool->selectionView()->setUserInteractionEnabled(true);
        });
}

void QZContentPackListSelectionViewController::backButtonPressed()
{
    // The page's Back runs first, then the tool's own Back.
    if (const std::shared_ptr<QZContentPackDetailSelectionViewController> page = contentPackDetailViewController_)
        page->backButtonPressed();
    QZContentPackIAPSelectionViewController::backButtonPressed();
}

void QZContentPackListSelectionViewController::toolControllerFinishedWithStatus(QZToolViewController* tool,
                                                                                QZToolViewControllerStatus status)
{
    const std::shared_ptr<QZContentPackDetailSelectionViewController> page = contentPackDetailViewController_;
    // When a page is shown, a finish from another controller is only logged and then goes on to
    // act on the shown page.
    if (tool != page.get()) {
        NSLog("%s %@", "-[QZContentPackListSelectionViewController toolController:finishedWithStatus:]",
              "Unknown category controller");
        // Without a shown page there is nothing to finish: applying would end the tool with no
        // module and report a pack that was never opened.
        if (!page) return;
    }
    if (auto canvas = scrollableImageView()) canvas->setAllowsScaleUp(false);
    const std::string code = codeName(page->contentPack());
    if (status == QZToolViewControllerStatusCancelled) {
        // The canvas is told to render its identity image before the page slides out.
        if (auto gl = glInstance()) gl->renderIdentityImageWithCompletion(nullptr);
        dismissDetailSelectionViewController();
        QZAnalytics::reportEvent(NSStringWithFormat("%@ :cancelled", code), Value());
    } else if (status == QZToolViewControllerStatusApplied) {
        // The delegate is cleared so that no later finish from this page reaches the tool.
        page->setDelegate({});
        // Stored before finishApplying, because outputModule() returns this field.
        contentPackDetailViewControllerOutputModule_ = page->outputModule();
        if (auto bar = navigationBar()) {
            // This tool's own item is taken off the bar without animation; std::erase removes
            // every item equal to it.
            std::vector<std::shared_ptr<UINavigationItem>> items = bar->items();
            std::erase(items, navigationItem());
            bar->setItems(items, false);
        }
        // Apply locks this tool's inputs as the tool base's Apply does.
        setApplyType(isQuickLaunch() ? QZToolViewControllerApplyTypeQuickLaunchDone
                                     : QZToolViewControllerApplyTypeStandard);
        // Subclasses see the applying page before the tool finishes.
        detailControllerApplied(page.get());
        finishApplying();
        QZAnalytics::reportEvent(NSStringWithFormat("%@ :applied", code), Value());
    }
}

void QZContentPackListSelectionViewController::finishApplying()
{
    QZContentPackIAPSelectionViewController::finishApplying();
    // After a failed apply the page stays shown and stays recorded.
    if (!successfullyApplied()) return;
    const std::shared_ptr<QZContentPackDetailSelectionViewController> page = contentPackDetailViewController_;
    contentPackDetailViewController_.reset();
    // A page whose view never loaded has nothing to remove.
    if (!page || !page->isViewLoaded()) return;
    // Not animated: the tool is ending, and the appearance calls are made by hand as everywhere
    // else here.
    page->viewWillDisappear(false);
    page->view()->removeFromSuperview();
    page->viewDidDisappear(false);
}

}  // namespace tessel
