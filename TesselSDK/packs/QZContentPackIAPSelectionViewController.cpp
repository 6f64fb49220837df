/*
 * Adds a store to a content pack selection strip. Packs come from the content manager's managed
 * object context through a lazily built fetched results controller. A shelf view sits under the
 * strip's table, whose header is sized to the shelf's tray and whose footer pads the content to a
 * screen's length. Key-value observations of the table's offset, size and frame keep the tray's
 * position, the footer and the open store in step. Taps and shelf callbacks open list or detail
 * store screens, which slide down from the top on phone or appear as a form sheet on pad,
 * optionally over a dimmer. Notifications drive download progress and failure alerts, and a
 * welcome prompt is offered at most once per pack descriptor, as recorded in user defaults.
 */
#include "TesselSDK/packs/QZContentPackIAPSelectionViewController.h"

#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"
#include "TesselSDK/remote/downloads/QZDownloadOperation.h"
#include "TesselSDK/remote/store/QZContentPackUpdate.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {
// Seconds the dimmer takes to fade, after a delay of kDimmerDelay seconds; presenting and
// retracting use the same pair.
constexpr double kDimmerFade = 0.2;
constexpr double kDimmerDelay = 0.1;
// Alpha of the black the dimmer reaches while a store screen is shown.
constexpr CGFloat kDimmerAlpha = 0.6f;
// Seconds the phone store sheet takes to slide in, and also to slide back out.
constexpr double kPhoneSlide = 0.4;
// Duration of the animation that wraps the scroll back to the start after a tap on the tray.
constexpr double kTrayReturn = 0.1;
// The tray's length that may stay in view once the strip has scrolled past it.
constexpr CGFloat kTrayPeek = 85;

// Any idiom other than phone counts here, so every non-phone device takes the form-sheet path.
bool isPad()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPhone;
}

// A null pack gives an empty string, so the analytics event text still formats.
std::string codeName(const std::shared_ptr<QZContentPack>& pack)
{
    return pack ? pack->valueForKey("codeName").stringValue() : std::string();
}
}  // namespace

// Undoes every registration made elsewhere: notification observers, the key-value tokens on the
// table (held weakly, so a table that is already gone is skipped), and the fetched results
// delegate, so the controller can no longer call back into this object.
QZContentPackIAPSelectionViewController::~QZContentPackIAPSelectionViewController()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (auto table = observedTable_.lock())
        for (unsigned long token : tableObservations_) table->removeObserver(token);
    tableObservations_.clear();
    if (fetchedResultsController_) fetchedResultsController_->setDelegate({});
}

// Notifications are registered only after the base initialisation succeeds; on failure nothing is
// registered and false is returned.
bool QZContentPackIAPSelectionViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance,
                                                                 Value settings, bool quickLaunch)
{
    if (!QZContentPackSelectionViewController::initWithGLInstance(glInstance, std::move(settings), quickLaunch))
        return false;
    registerForNotifcations();
    return true;
}

// The three observers map the content manager's resource updates to resourcesUpdated, provider
// failures to downloadDidFail, and pack availability to newPacksAvailableNotification; the
// destructor removes all of them.
void QZContentPackIAPSelectionViewController::registerForNotifcations()
{
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<QZContentPackIAPSelectionViewController>();
    center->addObserver(me, &QZContentPackIAPSelectionViewController::resourcesUpdated,
                        QZTesselContentManagerResourcesUpdatedNotification);
    center->addObserver(me, &QZContentPackIAPSelectionViewController::downloadDidFail, kQZResourceProviderDidFail);
    center->addObserver(me, &QZContentPackIAPSelectionViewController::newPacksAvailableNotification,
                        QZPhotoEditorControllerContentPackAvailabilityNotification);
}

// The class the fetch is built on; newPacksAvailableNotification compares announced classes
// against this value.
std::shared_ptr<const QZManagedObjectClass> QZContentPackIAPSelectionViewController::contentPackClass() const
{
    return QZManagedObjectClass::classNamed("QZContentPack");
}

std::shared_ptr<QZTesselContentManager> QZContentPackIAPSelectionViewController::contentManager() const
{
    return QZTesselContentManager::sharedManager();
}

// ---- Packs ----

std::shared_ptr<NSFetchedResultsController> QZContentPackIAPSelectionViewController::fetchedResultsController()
{
    // Built once and then reused; the delegate and the fetch below run only on the first call.
    if (fetchedResultsController_) return fetchedResultsController_;
    std::shared_ptr<const QZManagedObjectClass> packClass = contentPackClass();
    const std::shared_ptr<const QZManagedObjectClass> basePackClass = QZManagedObjectClass::classNamed("QZContentPack");
    // The subclass check only logs a message; the fetch is still built when it fails.
    const bool isPackClass = packClass && basePackClass && packClass->recordClass() &&
                             packClass->recordClass()->isSubclassOfClass(*basePackClass->recordClass());
    if (!isPackClass)
        NSLog("%s %@", "-[QZContentPackIAPSelectionViewController fetchedResultsController]",
              "Expected subclass of QZContentPack.");
    // If no class resolves, the entity name "Pack" is used instead.
    auto request = NSFetchRequest::fetchRequestWithEntityName(packClass ? packClass->entityName() : "Pack");
    // Sorted by index ascending, with identifier ascending breaking ties, so the order is stable
    // for packs that share an index.
    request->setSortDescriptors({NSSortDescriptor::sortDescriptorWithKey("index", true),
                                 NSSortDescriptor::sortDescriptorWithKey("identifier", true)});
    fetchedResultsController_ =
        NSFetchedResultsController::make(request, contentManager()->contentPackManagedObjectContext());
    // The delegate is set before the fetch, so changes made after the initial fetch reach this
    // controller.
    fetchedResultsController_->setDelegate(
        std::static_pointer_cast<NSFetchedResultsControllerDelegate>(self<QZContentPackIAPSelectionViewController>()));
    std::shared_ptr<NSError> error;
    // A failed fetch is only logged; the controller is returned anyway.
    if (!fetchedResultsController_->performFetch(&error))
        NSLog("%s %@", "-[QZContentPackIAPSelectionViewController fetchedResultsController]",
              NSStringWithFormat("Error fetching packs: %@", error));
    return fetchedResultsController_;
}

// Keeps the fetch order, drops objects that are not QZContentPack, and drops packs that are not
// available for display.
QZContentPackIAPSelectionViewController::Packs QZContentPackIAPSelectionViewController::installedContentPacks()
{
    Packs installed;
    for (const auto& object : fetchedResultsController()->fetchedObjects())
        if (auto pack = std::dynamic_pointer_cast<QZContentPack>(object); pack && pack->availableForDisplay())
            installed.push_back(pack);
    return installed;
}

std::shared_ptr<QZContentPack>
QZContentPackIAPSelectionViewController::packWithIdentifier(const std::string& identifier)
{
    // Every match is collected so that duplicates can be logged; with two packs whose identifier
    // is "a", the message is logged and the one later in sort order is returned.
    Packs matches;
    for (const auto& pack : installedContentPacks())
        if (pack->identifier() == identifier) matches.push_back(pack);
    if (matches.size() > 1)
        NSLog("%s %@", "-[QZContentPackIAPSelectionViewController packWithIdentifier:]",
              "Expected zero or one matches");
    return matches.empty() ? nullptr : matches.back();
}

// Refreshes in this order: the base strip, then the shelf's offered packs, then the footer, then
// any open store screens.
void QZContentPackIAPSelectionViewController::updateContentPacks()
{
    contentPacksDidUpdate();
    if (iapShelfView_) iapShelfView_->setOfferedContentPacks(currentOfferedContentPacks_);
    updateSelectionViewFooter();
    updateIAPViewControllers();
}

void QZContentPackIAPSelectionViewController::updateIAPViewControllers()
{
    // The list screen is given a fresh filtered pack list, while the detail screen only reloads
    // its data.
    if (listIAPViewController_) listIAPViewController_->updatePacks(installedContentPacks());
    if (detailIAPViewController_) detailIAPViewController_->reloadData();
}

void QZContentPackIAPSelectionViewController::newPacksAvailableNotification(
    const std::shared_ptr<NSNotification>& notification)
{
    // The match compares shared pointers, so it works by object identity, not by class name; a
    // missing class is ignored.
    auto announced =
        notification->userInfo()[kQZPhotoEditorControllerContentPackAvailabiltyClass].object<QZManagedObjectClass>();
    if (announced && announced == contentPackClass()) updateContentPacks();
}

// ---- View lifecycle ----

void QZContentPackIAPSelectionViewController::viewDidLoad()
{
    QZContentPackSelectionViewController::viewDidLoad();
    // Thumbnails are requested before the shelf is built, which happens only if the strip exists.
    QZContentPackUpdate::sharedUpdate()->downloadThumbnailsIfNeeded();
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    // Without a strip there is no shelf and no observation, and the later methods that guard on
    // iapShelfView_ return early.
    if (!strip) return;

    // The shelf takes the strip's frame and is inserted below it, with the table header sized to
    // the tray sitting over it.
    iapShelfView_ = QZContentPackShelfView::make(strip->frame(), contentPackDescriptor());
    iapShelfView_->setLeftAligned(true);
    iapShelfView_->setOfferedContentPacks(currentOfferedContentPacks_);
    iapShelfView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    iapShelfView_->setDelegate(
        std::static_pointer_cast<QZContentPackShelfViewDelegate>(self<QZContentPackIAPSelectionViewController>()));
    view()->insertSubviewBelowSubview(iapShelfView_, strip.get());

    // The header is set first, so the content size already includes the tray when the footer is
    // computed.
    updateSelectionViewHeaderAnimated(false);
    updateSelectionViewFooter();
    // The strip starts scrolled so that only kTrayPeek of the tray shows. A 200-point tray gives
    // an offset of 115, while a 60-point tray clamps to 0.
    strip->tableView()->setContentOffset(
        CGPointMake(0, std::max(CGFloat(0), iapShelfView_->leftTrayWidth() - kTrayPeek)));

    const std::shared_ptr<QZTableView> table = strip->tableView();
    // The tap waits for the table's pan to fail, so a scroll is never taken as a tap. It also
    // leaves touches uncancelled, so the cells still receive them.
    tapRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(
        self<QZContentPackIAPSelectionViewController>(),
        &QZContentPackIAPSelectionViewController::selectionViewPressed);
    tapRecognizer_->requireGestureRecognizerToFail(table->panGestureRecognizer());
    tapRecognizer_->setCancelsTouchesInView(false);
    table->addGestureRecognizer(tapRecognizer_);

    // The observer block holds a weak reference, so the table's observations do not keep this
    // controller alive.
    std::weak_ptr<QZContentPackIAPSelectionViewController> weakSelf = self<QZContentPackIAPSelectionViewController>();
    auto observe = [weakSelf](const std::string& key, bool prior) {
        if (auto tool = weakSelf.lock()) tool->observeValueForKeyPath(key, prior);
    };
    // The table is held weakly, so the destructor can remove the tokens only while the table still
    // exists.
    observedTable_ = table;
    for (const char* key : {"contentOffset", "contentSize", "frame"})
        tableObservations_.push_back(table->addObserverForKey(key, observe));
    // The tray for the offset the strip starts at: no change of it may follow to place it.
    contentOffsetDidChange();
}

// A pending launch pack is taken out and cleared, so it opens only once, and the strip is moved to
// its start before the store appears. Otherwise the welcome prompt is considered.
void QZContentPackIAPSelectionViewController::viewDidAppear(bool animated)
{
    QZContentPackSelectionViewController::viewDidAppear(animated);
    if (packToLaunch_) {
        std::shared_ptr<QZContentPack> pack = std::move(packToLaunch_);
        packToLaunch_.reset();
        scrollStripToStart(false);
        presentDetailIAPViewControllerWithContentPack(pack, true);
    } else {
        presentFirstDownloadMessageIfNecessary();
    }
    // Set last: until now, content size and frame changes are ignored by observeValueForKeyPath.
    viewInitialized_ = true;
}

void QZContentPackIAPSelectionViewController::viewWillDisappear(bool animated)
{
    QZContentPackSelectionViewController::viewWillDisappear(animated);
    // Unsaved pack changes are written when the view leaves the screen; a failure is only logged.
    auto context = contentManager()->contentPackManagedObjectContext();
    if (!context || !context->hasChanges()) return;
    std::shared_ptr<NSError> error;
    if (!context->save(&error))
        NSLog("%s %@", "-[QZContentPackIAPSelectionViewController viewWillDisappear:]",
              NSStringWithFormat("content pack save failed with error: %@",
                                 error ? error->localizedDescription() : std::string()));
}

// ---- The strip, its tray and the shelf ----

CGFloat QZContentPackIAPSelectionViewController::stripOffset() const
{
    // The table's y offset is the position used against the tray width throughout this file; it is
    // 0 when there is no strip.
    return selectionView() ? selectionView()->tableView()->contentOffset().y : 0;
}

CGFloat QZContentPackIAPSelectionViewController::stripContentLength() const
{
    // The table's content height, including the tray header and the footer; 0 when there is no
    // strip.
    return selectionView() ? selectionView()->tableView()->contentSize().height : 0;
}

void QZContentPackIAPSelectionViewController::scrollStripToStart(bool animated)
{
    if (selectionView()) selectionView()->tableView()->setContentOffset(CGPointMake(0, 0), animated);
}

void QZContentPackIAPSelectionViewController::setStripTakesTouches(bool takes)
{
    // Switched off while the dimmer is fully shown and back on in retractIAPViewController.
    if (selectionView()) selectionView()->setUserInteractionEnabled(takes);
}

void QZContentPackIAPSelectionViewController::updateSelectionViewHeaderAnimated(bool animated)
{
    // The header spans the strip's height across and the tray width along. Reassigning it makes
    // the table lay out again, and the change is animated inside begin/end updates only when the
    // length moves by more than 0.01.
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!strip || !iapShelfView_) return;
    const std::shared_ptr<QZTableView> table = strip->tableView();
    const CGFloat across = strip->bounds().size.height;
    const CGFloat length = iapShelfView_->leftTrayWidth();
    // Created once with zero length; later calls only resize it.
    if (!headerView_) headerView_ = UIView::viewWithFrame<QZView>(CGRectMake(0, 0, across, 0));
    const bool changes = std::fabs(headerView_->frame().size.height - length) > 0.01f;
    headerView_->setFrame(CGRectMake(0, 0, across, length));
    if (changes && animated) {
        table->beginUpdates();
        table->setTableHeaderView(headerView_);
        table->endUpdates();
    } else {
        table->setTableHeaderView(headerView_);
    }
}

// Pads the content with a footer so that the items plus the footer cover at least one screen
// length, letting the strip scroll the tray away. With content 900, tray 200 and current footer
// 100, the items are 600, so a screen of 1024 gives a footer of 424.
void QZContentPackIAPSelectionViewController::updateSelectionViewFooter()
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!strip || !iapShelfView_) return;
    const std::shared_ptr<QZTableView> table = strip->tableView();
    const CGFloat contentLength = table->contentSize().height;
    // Before the table has any content there is nothing to measure, so the footer is left as it
    // is.
    if (contentLength < 0.0001f) return;
    CGFloat screenLength = 0;
    // The screen length is the window's width in portrait and its height in landscape; with no key
    // window it stays 0, which makes the footer 0.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) {
        const UIInterfaceOrientation orientation = UIApplication::sharedApplication()->statusBarOrientation();
        const bool portrait =
            orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
        screenLength = portrait ? window->bounds().size.width : window->bounds().size.height;
    }
    // The current footer is subtracted, so repeated calls compute the same length instead of
    // piling up.
    const CGFloat currentFooter = footerView_ ? footerView_->frame().size.height : 0;
    const CGFloat items = contentLength - iapShelfView_->leftTrayWidth() - currentFooter;
    const CGFloat footer = std::max(CGFloat(0), screenLength - items);
    if (!footerView_) footerView_ = UIView::viewWithFrame<QZView>();
    footerView_->setFrame(CGRectMake(0, 0, strip->bounds().size.height, footer));
    table->setTableFooterView(footerView_);
    shouldShowRightGetMore_ = false;
}

// For "contentSize" the prior notification only snapshots the old size, which the later
// notification compares against; prior notifications for the other keys are ignored.
void QZContentPackIAPSelectionViewController::observeValueForKeyPath(const std::string& keyPath, bool prior)
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!strip) return;
    if (keyPath == "contentSize") {
        const CGSize size = strip->tableView()->contentSize();
        if (prior) {
            contentSizeBeforeChange_ = size;
            return;
        }
        // Size changes before the first appearance do nothing beyond the snapshot.
        if (!viewInitialized_) return;
        // The shift is requested by contentPackShelfDidUpdateContentPacks and applied to one size
        // change only.
        if (shouldShiftForContentSize_) {
            contentSizeDidChangeWithOldValue(contentSizeBeforeChange_);
            shouldShiftForContentSize_ = false;
        }
        // The footer is recomputed on a later main-queue pass, after the current change has
        // settled. Setting the footer changes the size again, but because the footer is computed
        // net of itself, the repeat pass computes the same length.
        if (!CGSizeEqualToSize(size, contentSizeBeforeChange_)) {
            std::weak_ptr<QZContentPackIAPSelectionViewController> weakSelf =
                self<QZContentPackIAPSelectionViewController>();
            dispatch_async(dispatch_get_main_queue(), [weakSelf] {
                if (auto tool = weakSelf.lock()) tool->updateSelectionViewFooter();
            });
        }
    } else if (prior) {
        return;
    } else if (keyPath == "contentOffset") {
        contentOffsetDidChange();
    } else if (keyPath == "frame" && viewInitialized_) {
        updateSelectionViewFooter();
        contentOffsetDidChange();
    }
}

// Keeps the visible packs in place when content grows ahead of them: with offset 50, old height
// 1000 and new height 1100, the offset becomes 150. A strip at its start (0.1 or less) is left
// there.
void QZContentPackIAPSelectionViewController::contentSizeDidChangeWithOldValue(CGSize oldSize)
{
    const CGFloat offset = stripOffset();
    if (offset <= 0.1f || !selectionView()) return;
    const CGFloat growth = stripContentLength() - oldSize.height;
    selectionView()->tableView()->setContentOffset(
        CGPointMake(selectionView()->tableView()->contentOffset().x, offset + growth));
}

void QZContentPackIAPSelectionViewController::contentOffsetDidChange()
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!strip || !iapShelfView_) return;
    const CGFloat offset = stripOffset();
    const CGFloat tray = iapShelfView_->leftTrayWidth();
    // While part of the tray is in view, the strip gets the remaining width, overscroll past the
    // start becomes the shelf's bounce, and the shelf moves left with the scroll. With tray 200
    // and offset 50, the tray width is 150 and the shelf's x is -50; with offset -20, the tray
    // width is 220, the bounce is 20 and x is 0.
    if (tray > offset) {
        strip->setCurrentTrayWidth(tray - offset);
        iapShelfView_->setBounceOffset(offset < 0 ? -offset : 0);
        currentTrayOffset_ = offset > 0 ? -offset : 0;
        if (tapRecognizer_) tapRecognizer_->setEnabled(true);
        iapShelfView_->setLeftAligned(true);
    } else {
        strip->setCurrentTrayWidth(0);
        const bool beforeMiddle = offset + strip->bounds().size.width / 2 < stripContentLength() / 2;
        currentTrayOffset_ = beforeMiddle ? -tray : iapShelfView_->rightTrayWidth();
        if (tapRecognizer_) tapRecognizer_->setEnabled(false);
    }
    updateTrayOffset();
    // An open store closes once the strip is scrolled to the peek point. With a 200-point tray,
    // any offset of 115 or more retracts it, but only while the shelf is left-aligned.
    if (offset >= tray - std::min(kTrayPeek, tray) && IAPNavController_ && iapShelfView_->isLeftAligned())
        retractIAPViewController();
}

void QZContentPackIAPSelectionViewController::updateTrayOffset()
{
    if (!iapShelfView_) return;
    CGRect frame = iapShelfView_->frame();
    // The shelf's horizontal origin follows the value worked out in contentOffsetDidChange.
    frame.origin.x = currentTrayOffset_;
    iapShelfView_->setFrame(frame);
}

void QZContentPackIAPSelectionViewController::selectionViewPressed(UITapGestureRecognizer* recognizer)
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!strip || !iapShelfView_ || !recognizer) return;
    // A touch counts as on the tray when its x lies within the tray's still visible length (tray
    // width minus offset). The shelf receives it in its own coordinates, and the strip then
    // scrolls back to its start if it had moved.
    const CGPoint touch = recognizer->locationInView(strip.get());
    const CGFloat offset = stripOffset();
    if (iapShelfView_->isLeftAligned() && iapShelfView_->leftTrayWidth() - offset > touch.x) {
        iapShelfView_->recievedTouchAtPoint(strip->convertPointToView(touch, iapShelfView_.get()));
        if (offset > 0.1f) {
            auto table = strip->tableView();
            UIView::animateWithDuration(kTrayReturn, [&] { table->setContentOffset(CGPointMake(0, 0), true); });
        }
    } else if (IAPNavController_) {
        retractIAPViewController();
    }
}

// ---- The store ----

std::shared_ptr<UIView> QZContentPackIAPSelectionViewController::storeHostView()
{
    // The store covers the delegate's view when the delegate is a view controller, otherwise this
    // view's window. With neither, null is returned and the presentation is abandoned.
    if (auto screen = std::dynamic_pointer_cast<UIViewController>(delegate())) return screen->view();
    return isViewLoaded() ? std::static_pointer_cast<UIView>(view()->window()) : nullptr;
}

void QZContentPackIAPSelectionViewController::presentIAPViewController(
    const std::shared_ptr<UIViewController>& controller, bool withDimmer)
{
    std::shared_ptr<UIView> host = storeHostView();
    if (!controller || !host) return;
    // The dimmer starts clear over the whole host and fades to black, and a tap on it retracts the
    // store. When the fade ends, the strip stops taking touches only if this dimmer has not been
    // removed in the meantime.
    if (withDimmer) {
        auto dimmer = UIView::viewWithFrame<QZView>(host->bounds());
        dimmer->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
        dimmer->setBackgroundColor(UIColor::clearColor());
        dimmer->addGestureRecognizer(UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(
            self<QZContentPackIAPSelectionViewController>(),
            &QZContentPackIAPSelectionViewController::dimmerViewTapped));
        host->addSubview(dimmer);
        // Recorded so that retractIAPViewController can fade it out and so the completion above
        // can tell whether it still applies.
        listIAPViewDimmerView_ = dimmer;
        std::weak_ptr<QZContentPackIAPSelectionViewController> weakSelf =
            self<QZContentPackIAPSelectionViewController>();
        UIView::animateWithDuration(
            kDimmerFade, kDimmerDelay, UIViewAnimationOptionCurveEaseIn,
            [&] { dimmer->setBackgroundColor(UIColor::colorWithWhite(0, kDimmerAlpha)); },
            [weakSelf](bool) {
                auto tool = weakSelf.lock();
                if (tool && tool->listIAPViewDimmerView_) tool->setStripTakesTouches(false);
            });
    }
    if (isPad())
        presentIAPViewController_iPad(controller);
    else
        presentIAPViewController_iPhone(controller);
}

namespace {
// Wraps the store screen with a stretchable bar image; the 1-point side insets keep those edge
// columns unstretched.
std::shared_ptr<UINavigationController> storeNavigationController(const std::shared_ptr<UIViewController>& root)
{
    auto navigation = UINavigationController::makeWithRootViewController(root);
    navigation->navigationBar()->setBackgroundImage(
        QZSDKResources::stretchableImageNamed("navBar.png", UIEdgeInsetsMake(0, 1, 0, 1)), UIBarMetricsDefault);
    return navigation;
}
}  // namespace

// The phone sheet is the host's bounds shortened by kStripClearance (clamped at 0). It starts
// fully above the top and slides down, and it ignores touches until the slide ends.
void QZContentPackIAPSelectionViewController::presentIAPViewController_iPhone(
    const std::shared_ptr<UIViewController>& controller)
{
    std::shared_ptr<UIView> host = storeHostView();
    if (!host) return;
    auto navigation = storeNavigationController(controller);
    IAPNavController_ = navigation;
    const std::shared_ptr<UIView>& sheet = navigation->view();
    CGRect shown = host->bounds();
    shown.size.height = std::max(CGFloat(0), shown.size.height - kStripClearance);
    sheet->setFrame(CGRectOffset(shown, 0, -shown.size.height));
    sheet->setUserInteractionEnabled(false);
    host->addSubview(sheet);
    // The store is this tool's child: its screens hear that they appear, as a presentation tells them.
    navigation->viewWillAppear(true);
    UIView::animateWithDuration(
        kPhoneSlide, 0, UIViewAnimationOptionCurveEaseOut, [&] { sheet->setFrame(shown); },
        [navigation](bool) {
            navigation->view()->setUserInteractionEnabled(true);
            // The completion holds the navigation controller strongly, so it stays alive until the
            // slide finishes.
            navigation->viewDidAppear(true);
        });
}

void QZContentPackIAPSelectionViewController::presentIAPViewController_iPad(
    const std::shared_ptr<UIViewController>& controller)
{
    auto navigation = storeNavigationController(controller);
    IAPNavController_ = navigation;
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    // On pad the store is a form-sheet modal, so UIKit handles appearance and the dimmer only
    // covers the host behind it.
    presentViewController(navigation, true);
}

void QZContentPackIAPSelectionViewController::retractIAPViewController()
{
    // The dimmer fades out and is removed. The recorded one is cleared only if it is still this
    // dimmer, so one added by a new presentation during the fade survives.
    if (auto dimmer = listIAPViewDimmerView_) {
        std::weak_ptr<QZContentPackIAPSelectionViewController> weakSelf =
            self<QZContentPackIAPSelectionViewController>();
        UIView::animateWithDuration(
            kDimmerFade, kDimmerDelay, UIViewAnimationOptionCurveEaseIn,
            [&] { dimmer->setBackgroundColor(UIColor::clearColor()); },
            [weakSelf, dimmer](bool) {
                dimmer->removeFromSuperview();
                auto tool = weakSelf.lock();
                if (tool && tool->listIAPViewDimmerView_ == dimmer) tool->listIAPViewDimmerView_.reset();
            });
    }
    // Clears the shelf's highlighted pack, hands off to the platform's own retraction, and then
    // returns touches to the strip.
    if (iapShelfView_) iapShelfView_->cancelCellSelection();
    if (isPad())
        retractIAPViewController_iPad();
    else
        retractIAPViewController_iPhone();
    setStripTakesTouches(true);
}

void QZContentPackIAPSelectionViewController::retractIAPViewController_iPhone()
{
    // Cleared first: whatever the slide meets meanwhile finds no store.
    listIAPViewController_.reset();
    detailIAPViewController_.reset();
    // Moved out and cleared, so a second retract finds nothing and returns here.
    std::shared_ptr<UINavigationController> navigation = std::move(IAPNavController_);
    IAPNavController_.reset();
    if (!navigation) return;
    const std::shared_ptr<UIView>& sheet = navigation->view();
    navigation->viewWillDisappear(true);
    // The sheet slides up by its own height, and it is removed and told it disappeared only after
    // the slide.
    const CGRect away = CGRectOffset(sheet->frame(), 0, -sheet->frame().size.height);
    UIView::animateWithDuration(
        kPhoneSlide, [&] { sheet->setFrame(away); },
        [navigation](bool) {
            navigation->view()->removeFromSuperview();
            navigation->viewDidDisappear(true);
        });
}

void QZContentPackIAPSelectionViewController::retractIAPViewController_iPad()
{
    // Dismisses only when the presented controller is this store, so nothing else presented from
    // here is closed.
    if (IAPNavController_ && presentedViewController() == IAPNavController_) dismissViewControllerAnimated(true);
    listIAPViewController_.reset();
    IAPNavController_.reset();
    detailIAPViewController_.reset();
}

void QZContentPackIAPSelectionViewController::dimmerViewTapped(UITapGestureRecognizer* recognizer)
{
    // Only a finished tap closes the store.
    if (recognizer && recognizer->state() == UIGestureRecognizerStateEnded) retractIAPViewController();
}

std::shared_ptr<QZContentPackDetailIAPViewController>
QZContentPackIAPSelectionViewController::loadDetailIAPViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // Detail screens opened from here always use the featured type.
    return QZContentPackDetailIAPViewController::makeWithType(QZContentPackDetailIAPViewControllerTypeFeatured, pack);
}

std::shared_ptr<QZContentPackListIAPViewController>
QZContentPackIAPSelectionViewController::loadListIAPViewControllerWithPacks(Packs packs)
{
    return QZContentPackListIAPViewController::makeWithPacks(std::move(packs));
}

void QZContentPackIAPSelectionViewController::presentDetailIAPViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack, bool withDimmer)
{
    // A shelf pick (no dimmer) replaces an open detail screen by retracting it first; calls with a
    // dimmer do not.
    if (detailIAPViewController_ && !withDimmer) retractIAPViewController();
    auto page = loadDetailIAPViewControllerWithContentPack(pack);
    if (!page) return;
    page->setDelegate(std::static_pointer_cast<QZContentPackDetailIAPViewControllerDelegate>(
        self<QZContentPackIAPSelectionViewController>()));
    detailIAPViewController_ = page;
    presentIAPViewController(page, withDimmer);
    // The pack's code name goes into the event, empty for a null pack.
    QZAnalytics::reportEvent(NSStringWithFormat("Featured(%@) :opened", codeName(pack)), Value());
}

void QZContentPackIAPSelectionViewController::presentDetaiIAPViewControllerOnAppearanceWithContentPack(
    std::shared_ptr<QZContentPack> pack)
{
    if (!pack) return;
    // In a window the store opens at once; otherwise the base class defers it until the view
    // appears.
    if (isViewLoaded() && view()->window()) {
        // To the start first: the strip moving while the store is out would take it back in.
        scrollStripToStart(false);
        presentDetailIAPViewControllerWithContentPack(pack, true);
        return;
    }
    QZContentPackSelectionViewController::presentDetaiIAPViewControllerOnAppearanceWithContentPack(std::move(pack));
}

void QZContentPackIAPSelectionViewController::selectionViewDidPressGetMoreSide(UIView*, NSInteger side)
{
    const std::string descriptor = contentPackDescriptor();
    // A list already open is left alone; any other open store is closed before the list opens with
    // a dimmer.
    if (!listIAPViewController_) {
        if (IAPNavController_) retractIAPViewController();
        auto list = loadListIAPViewControllerWithPacks(installedContentPacks());
        if (list) {
            list->setDelegate(std::static_pointer_cast<QZContentPackListIAPViewControllerDelegate>(
                self<QZContentPackIAPSelectionViewController>()));
            listIAPViewController_ = list;
            presentIAPViewController(list, true);
            QZAnalytics::reportEvent(NSStringWithFormat("ListView(%@) :opened", descriptor), Value());
        }
    }
    // Reported on every press, including when the list was already open. Side 1 reads "Left" and
    // any other value "Right".
    QZAnalytics::reportEvent(NSStringWithFormat("%@GetMore%@ :selected", side == 1 ? "Left" : "Right", descriptor),
                             Value());
}

// ---- Shelf and store screens ----

void QZContentPackIAPSelectionViewController::contentPackShelfDidSelectGetMore(QZContentPackShelfView* shelf)
{
    // A left-aligned shelf reports side 1, and anything else, including a null shelf, reports 0.
    selectionViewDidPressGetMoreSide(shelf, shelf && shelf->isLeftAligned() ? 1 : 0);
}

void QZContentPackIAPSelectionViewController::contentPackShelfDidSelectContentPack(
    QZContentPackShelfView*, const std::shared_ptr<QZContentPack>& pack)
{
    presentDetailIAPViewControllerWithContentPack(pack, false);
}

void QZContentPackIAPSelectionViewController::contentPackShelfDidCancelSelection(QZContentPackShelfView*)
{
    retractIAPViewController();
}

void QZContentPackIAPSelectionViewController::contentPackShelfDidUpdateContentPacks(QZContentPackShelfView*)
{
    // The next content size change shifts the offset, and the header grows animated only when the
    // strip is at its start.
    shouldShiftForContentSize_ = true;
    updateSelectionViewHeaderAnimated(stripOffset() < 0.1f);
}

void QZContentPackIAPSelectionViewController::listIAPViewControllerFinished(QZContentPackListIAPViewController*)
{
    retractIAPViewController();
}

void QZContentPackIAPSelectionViewController::detailIAPControllerFinished(QZContentPackDetailIAPViewController*)
{
    retractIAPViewController();
}

void QZContentPackIAPSelectionViewController::listIAPViewControllerBeganInstallingPack(
    QZContentPackListIAPViewController*, const std::shared_ptr<QZContentPack>& pack)
{
    // Both store screens start downloads through the same path, so the flag and retraction rules
    // apply to each.
    beginDownloadingContentPack(pack);
}

void QZContentPackIAPSelectionViewController::detailIAPViewControllerBeganInstalling(
    QZContentPackDetailIAPViewController*, const std::shared_ptr<QZContentPack>& pack)
{
    beginDownloadingContentPack(pack);
}

// ---- Downloads ----

void QZContentPackIAPSelectionViewController::beginDownloadingContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    if (!pack) return;
    // Marks a download begun from here; downloadDidFail shows an alert only while this is set.
    downloading_ = true;
    pack->highResolutionResourceProvider()->downloadResources();
    if (detailIAPViewController_) detailIAPViewController_->beganDownloading();
    if (listIAPViewController_) listIAPViewController_->beganDownloadingPack(pack);
    // The detail screen closes once its download starts, while the list stays open to show
    // progress.
    if (detailIAPViewController_) retractIAPViewController();
}

void QZContentPackIAPSelectionViewController::resourcesUpdated(const std::shared_ptr<NSNotification>& notification)
{
    // The provider is the notification's object. Its pack is looked up among the installed,
    // displayable packs, and events for any other pack are ignored.
    auto provider = std::dynamic_pointer_cast<QZContentPackResourceProvider>(notification->object());
    if (!provider) return;
    std::shared_ptr<QZContentPack> pack = packWithIdentifier(provider->contentPackIdentifier());
    if (!pack) return;
    const std::string keyPath = notification->userInfo()["keyPath"].stringValue();
    // A state change refreshes progress and, on reaching the downloaded state, completes the pack;
    // a progress change only refreshes.
    if (keyPath == "state") {
        updateDownloadProgressForContentPack(pack);
        if (provider->state() == QZContentPackResourceProviderStateDownloaded) didFinishDownloadingContentPack(pack);
    } else if (keyPath == "downloadProgress") {
        updateDownloadProgressForContentPack(pack);
    }
}

void QZContentPackIAPSelectionViewController::updateDownloadProgressForContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    if (listIAPViewController_) listIAPViewController_->updatedDownloadProgressForContentPack(pack);
    if (detailIAPViewController_) detailIAPViewController_->finishedDownloading();
    if (!selectionView()) return;
    // Only visible unified cells are refreshed; others update when they are next displayed.
    for (const auto& cell : selectionView()->tableView()->visibleCells())
        if (auto packCell = std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(cell)) packCell->update();
}

void QZContentPackIAPSelectionViewController::didFinishDownloadingContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // Tells each open store screen that the pack's download has finished.
    if (listIAPViewController_) listIAPViewController_->finishedDownloadingContentPack(pack);
    if (detailIAPViewController_) detailIAPViewController_->finishedDownloading();
}

void QZContentPackIAPSelectionViewController::downloadDidFail(const std::shared_ptr<NSNotification>& notification)
{
    // An alert is shown only for high-resolution failures of a download begun here. The flag is
    // cleared on every failure notification, so later failures stay silent until a new download
    // starts.
    if (downloading_ && notification->userInfo()[kQZResourceProvierHighRes].boolValue()) {
        auto provider = std::dynamic_pointer_cast<QZContentPackResourceProvider>(notification->object());
        const std::shared_ptr<NSError> error = provider ? provider->lastDownloadError() : nullptr;
        NSLog("%s %@", "-[QZContentPackIAPSelectionViewController downloadDidFail:]",
              NSStringWithFormat("The download of pack %@ failed: %@",
                                 provider ? provider->contentPackIdentifier() : std::string("?"),
                                 error ? error->localizedDescription() : std::string("unknown error")));
        // The service answered, with a status other than success: the connection is not to blame.
        const bool serviceRefused = error && error->domain() == kQZDownloadStatusErrorDomain;
        // No title; the message depends on whether the error came from the download status domain.
        downloadFailedAlertView_ = UIAlertView::make(
            "",
            serviceRefused
                ? QZLocalizedString("Your pack could not be downloaded from the content service. Please try again later.")
                : QZLocalizedString("Your pack was unable to finish downloading. Please check your internet connection "
                                    "and try again."),
            {}, QZLocalizedString("OK"));
        downloadFailedAlertView_->show();
    }
    downloading_ = false;
}

// ---- The welcome prompt ----

void QZContentPackIAPSelectionViewController::presentFirstDownloadMessageIfNecessary()
{
    // At most once per descriptor: the descriptor is recorded in a defaults dictionary before the
    // packs are checked, so later appearances skip the prompt even when none was shown.
    if (!firstLaunchRequiresDownload()) return;
    const std::string descriptor = contentPackDescriptor();
    auto defaults = NSUserDefaults::standardUserDefaults();
    Value launched = defaults->objectForKey(kQZToolControllerHasLaunchedDictionary);
    if (launched.isDictionary() && !launched[descriptor].isNil()) return;
    // Copies the existing dictionary, or starts an empty one, then marks this descriptor true and
    // writes it back.
    Value record = launched.isDictionary() ? launched : Value::dictionary();
    record.setObject(Value(true), descriptor);
    defaults->setObject(record, kQZToolControllerHasLaunchedDictionary);
    defaults->synchronize();

    const Packs installed = installedContentPacks();
    if (installed.empty()) return;
    // Only the first pack in fetch order is considered for the prompt.
    const std::shared_ptr<QZContentPack>& first = installed.front();
    // A pack that needs no download works already: it reads "not downloaded" only because its
    // provider counts the downloaded archive alone.
    if (first->assetsAvailableForHighResUse()) return;
    // The prompt appears only if that pack's download has not started.
    if (first->highResolutionResourceProvider()->state() != QZContentPackResourceProviderStateNotDownloaded) return;
    // Cancel is button 0 and OK is button 1; the choice arrives in alertViewClickedButtonAtIndex.
    welcomeAlertView_ = UIAlertView::make(
        QZLocalizedString(firstLaunchTitle()), QZLocalizedString(firstLaunchText()),
        std::static_pointer_cast<UIAlertViewDelegate>(self<QZContentPackIAPSelectionViewController>()),
        QZLocalizedString("Cancel"), {QZLocalizedString("OK")});
    welcomeAlertView_->show();
}

void QZContentPackIAPSelectionViewController::alertViewClickedButtonAtIndex(UIAlertView* alert, NSInteger buttonIndex)
{
    // Alerts other than the welcome prompt, including a null one, go to the base class.
    if (!alert || alert != welcomeAlertView_.get()) {
        QZContentPackSelectionViewController::alertViewClickedButtonAtIndex(alert, buttonIndex);
        return;
    }
    // Cleared first, so a later click cannot be taken as an answer to this prompt again.
    welcomeAlertView_.reset();
    const std::string descriptor = contentPackDescriptor();
    // OK downloads the first installed pack; any other button only reports the cancellation.
    if (buttonIndex == 1) {
        // The list may have emptied while the prompt was up: then there is nothing to offer.
        const Packs installed = installedContentPacks();
        if (installed.empty()) return;
        beginDownloadingContentPack(installed.front());
        QZAnalytics::reportEvent(NSStringWithFormat("Welcome to %@: installed", descriptor), Value::dictionary());
        return;
    }
    QZAnalytics::reportEvent(NSStringWithFormat("Welcome to %@: cancelled", descriptor), Value::dictionary());
}

}  // namespace tessel
