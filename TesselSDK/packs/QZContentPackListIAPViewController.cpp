/*
 * The store list's controller: the view it loads is a dropdown container holding a table whose
 * data source and delegate are the list itself, and whose rows are the packs, preceded by one
 * loading row while tableHasLoadingRow_ is set. Choosing a row builds a list-type store page,
 * keeps it in detailViewController_ and pushes it. Install presses from a row or from that page
 * both go to the list's delegate, which starts the download. That delegate later calls updatePacks
 * and the three download-event methods, which reach the kept page and the pack's visible row.
 */
#include "TesselSDK/packs/QZContentPackListIAPViewController.h"

#include "TesselSDK/packs/QZContentPackListIAPViewLoadingCell.h"
#include "TesselSDK/packs/QZContentPackStoreStyle.h"
#include "TesselSDK/packs/QZDropdownIAPContainerView.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

#include <algorithm>

namespace tessel {

namespace {
// The first system whose tables take separator insets.
constexpr double kSeparatorInsetsFoundationVersion = NSFoundationVersionNumber_iOS_6_1;

// The pack's "codeName" value, or an empty string for a null pack; it only names the analytics
// events.
std::string codeName(const std::shared_ptr<QZContentPack>& pack)
{
    return pack ? pack->valueForKey("codeName").stringValue() : std::string();
}
}  // namespace

bool QZContentPackListIAPViewController::initWithPacks(Packs packs)
{
    // Packs are stored only once the base init succeeds; no table exists yet, so loadView later
    // builds its rows from packs_.
    if (!init()) return false;
    packs_ = std::move(packs);
    return true;
}

std::shared_ptr<QZContentPackDetailIAPViewController>
QZContentPackListIAPViewController::loadDetailViewControllerWithContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    // Each row opens a page of the list type; a subclass can override this to return its own page
    // class.
    return QZContentPackDetailIAPViewController::makeWithType(QZContentPackDetailIAPViewControllerTypeList, pack);
}

void QZContentPackListIAPViewController::loadView()
{
    // The container takes the main screen's bounds; the table is created with no frame and handed
    // to the container below.
    auto container = UIView::viewWithFrame<QZDropdownIAPContainerView>(UIScreen::mainScreen()->bounds());
    setView(container);
    tableView_ = UIView::viewWithFrame<UITableView>();
    auto list = self<QZContentPackListIAPViewController>();
    tableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(list));
    tableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(list));
    // Separator insets are zeroed only when the system is newer than the threshold and the
    // "editor.usingIOS6SDK" customization option is off.
    if (NSFoundationVersionNumber() > kSeparatorInsetsFoundationVersion &&
        !QZPhotoEditorCustomization::optionValueForKey("editor.usingIOS6SDK").boolValue())
        tableView_->setSeparatorInset(UIEdgeInsetsZero);
    auto background = UIView::viewWithFrame<QZView>();
    background->setBackgroundColor(QZStoreBackgroundColor());
    tableView_->setBackgroundView(background);
    // The table's first row count follows the fetching flag as it stands now; after this, the flag
    // reaches the table only through updatePacks.
    tableHasLoadingRow_ = displayingFetchingMessage_;
    container->setTableView(tableView_);
}

void QZContentPackListIAPViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    // For example, a typeDescriptor of "Effects" gives the title "Effects" followed by the
    // localized "Store".
    setTitle(typeDescriptor() + " " + QZLocalizedString("Store"));
    const auto& item = customNavigationItem();
    item->setTitle(title());
    item->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor"));
    item->setTextShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor"));
    auto button = QZNavigationItemButton::buttonWithTitle(QZLocalizedString("Close"), QZNavigationItemButtonStyleCancel,
                                                          self<QZContentPackListIAPViewController>(),
                                                          &QZContentPackListIAPViewController::doneButtonPressed);
    closeButton_ = UIBarButtonItem::makeWithCustomView(button);
    item->setLeftBarButtonItem(closeButton_);
}

std::shared_ptr<QZContentPack> QZContentPackListIAPViewController::packForRow(NSInteger row) const
{
    // Maps a table row to a pack, allowing for the loading row. With the loading row, row 0 gives
    // index -1 and null, and row 3 gives packs_[2]. Without it, row 3 gives packs_[3]. Any index
    // outside packs_ gives null.
    const NSInteger index = row - (tableHasLoadingRow_ ? 1 : 0);
    if (index < 0 || index >= NSInteger(packs_.size())) return nullptr;
    return packs_[std::size_t(index)];
}

NSInteger QZContentPackListIAPViewController::tableViewNumberOfRowsInSection(UITableView*, NSInteger)
{
    return NSInteger(packs_.size()) + (tableHasLoadingRow_ ? 1 : 0);
}

std::shared_ptr<UITableViewCell>
QZContentPackListIAPViewController::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                   const std::shared_ptr<NSIndexPath>& indexPath)
{
    std::shared_ptr<QZContentPack> pack = packForRow(indexPath->row());
    // A row with no pack can only be the loading row, so it gets the loading cell.
    if (!pack) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kQZContentPackListLoadingCellIdentifier);
        if (!cell)
            cell = UITableViewCell::cellWithStyle<QZContentPackListIAPViewLoadingCell>(
                UITableViewCellStyleDefault, kQZContentPackListLoadingCellIdentifier);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QZContentPackListIAPViewProductCell>(
        tableView->dequeueReusableCellWithIdentifier(kQZContentPackListProductCellIdentifier));
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZContentPackListIAPViewProductCell>(
            UITableViewCellStyleSubtitle, kQZContentPackListProductCellIdentifier);
    // The delegate is set again on every reused cell, so each row's install button reports to this
    // list.
    cell->setDelegate(std::static_pointer_cast<QZContentPackListIAPViewProductCellDelegate>(
        self<QZContentPackListIAPViewController>()));
    // Background colour alternates with row parity (0 or 1); with the loading row present, the
    // first pack sits on row 1.
    cell->setCellColor(indexPath->row() % 2);
    cell->setContentPack(pack);
    return cell;
}

void QZContentPackListIAPViewController::tableViewDidSelectRowAtIndexPath(UITableView*,
                                                                          const std::shared_ptr<NSIndexPath>& indexPath)
{
    std::shared_ptr<QZContentPack> pack = packForRow(indexPath->row());
    // Selecting the loading row does nothing.
    if (!pack) return;
    auto page = loadDetailViewControllerWithContentPack(pack);
    if (!page) {
        NSLog("%s %@", "-[QZContentPackListIAPViewController tableView:didSelectRowAtIndexPath:]",
              "expected non-nil detail IAP View controller");
        return;
    }
    page->setDelegate(std::static_pointer_cast<QZContentPackDetailIAPViewControllerDelegate>(
        self<QZContentPackListIAPViewController>()));
    // Keeping the page lets updatePacks and the download events reach it; any page chosen earlier
    // is replaced.
    detailViewController_ = page;
    // The page is pushed only if the list sits in a navigation controller; otherwise it is still
    // kept.
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
    QZAnalytics::reportEvent(NSStringWithFormat("ListView(%@) :selected", codeName(pack)), Value());
}

void QZContentPackListIAPViewController::doneButtonPressed()
{
    // The delegate is weak: if it is gone, only the close event is reported.
    if (auto delegate = delegate_.lock()) delegate->listIAPViewControllerFinished(this);
    QZAnalytics::reportEvent(NSStringWithFormat("ListView(%@) :closed", typeDescriptor()), Value());
}

void QZContentPackListIAPViewController::listIAPCellBeganInstalling(QZContentPackListIAPViewProductCell*,
                                                                    const std::shared_ptr<QZContentPack>& pack)
{
    // The cell's pack is passed on; the list starts no download itself.
    if (auto delegate = delegate_.lock()) delegate->listIAPViewControllerBeganInstallingPack(this, pack);
    QZAnalytics::reportEvent(NSStringWithFormat("ListView(%@) :Installed", codeName(pack)), Value());
}

void QZContentPackListIAPViewController::detailIAPViewControllerBeganInstalling(
    QZContentPackDetailIAPViewController*, const std::shared_ptr<QZContentPack>& pack)
{
    // A pushed page's install goes to the same delegate call as a row's, so the tool handles both
    // alike.
    if (auto delegate = delegate_.lock()) delegate->listIAPViewControllerBeganInstallingPack(this, pack);
}

void QZContentPackListIAPViewController::updatePacks(Packs packs)
{
    // Before the view has loaded there is no table to animate, so the packs are just stored.
    if (!tableView_) {
        packs_ = std::move(packs);
        return;
    }
    const bool oldLoading = tableHasLoadingRow_;
    const bool newLoading = displayingFetchingMessage_;
    const std::size_t oldCount = packs_.size();
    const std::size_t newCount = packs.size();
    const std::size_t common = std::min(oldCount, newCount);
    const auto path = [](NSInteger row) { return NSIndexPath::indexPathForRowInSection(row, 0); };
    NSIndexPaths reloaded, deleted, inserted;
    // Deletions and reloads name rows as they were, insertions as they will be.
    for (std::size_t i = 0; i < common; ++i) reloaded.push_back(path(NSInteger(i) + (oldLoading ? 1 : 0)));
    for (std::size_t i = common; i < oldCount; ++i) deleted.push_back(path(NSInteger(i) + (oldLoading ? 1 : 0)));
    for (std::size_t i = common; i < newCount; ++i) inserted.push_back(path(NSInteger(i) + (newLoading ? 1 : 0)));
    if (oldLoading && !newLoading) deleted.push_back(path(0));
    if (!oldLoading && newLoading) inserted.push_back(path(0));

    tableView_->beginUpdates();
    if (!deleted.empty()) tableView_->deleteRowsAtIndexPaths(deleted, UITableViewRowAnimationMiddle);
    if (!inserted.empty()) tableView_->insertRowsAtIndexPaths(inserted, UITableViewRowAnimationMiddle);
    if (!reloaded.empty()) tableView_->reloadRowsAtIndexPaths(reloaded, UITableViewRowAnimationNone);
    // The model is changed between beginUpdates and endUpdates, so the table reads the new counts
    // when it applies the batch; otherwise its row count check would not match.
    packs_ = std::move(packs);
    tableHasLoadingRow_ = newLoading;
    tableView_->endUpdates();
    // The kept page reloads as well, because its pack's data may have changed.
    if (detailViewController_) detailViewController_->reloadData();
}

std::shared_ptr<QZContentPackListIAPViewProductCell>
QZContentPackListIAPViewController::productCellForContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    if (!pack || !tableView_) return nullptr;
    for (std::size_t i = 0; i < packs_.size(); ++i) {
        // A pack matches by pointer or by identifier, and the first match wins. The row includes
        // the loading-row shift, and cellForRowAtIndexPath gives null for rows that are off
        // screen.
        if (packs_[i] != pack && packs_[i]->identifier() != pack->identifier()) continue;
        return std::dynamic_pointer_cast<QZContentPackListIAPViewProductCell>(
            tableView_->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(rowForPackIndex(i), 0)));
    }
    return nullptr;
}

void QZContentPackListIAPViewController::beganDownloadingPack(const std::shared_ptr<QZContentPack>& pack)
{
    // The kept page is told of the event whichever pack it concerns; only the matching visible row
    // refreshes.
    if (detailViewController_) detailViewController_->beganDownloading();
    if (auto cell = productCellForContentPack(pack)) cell->refresh();
}

void QZContentPackListIAPViewController::updatedDownloadProgressForContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    if (detailViewController_) detailViewController_->updateDownloadProgress();
    if (auto cell = productCellForContentPack(pack)) cell->refresh();
}

void QZContentPackListIAPViewController::finishedDownloadingContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    if (detailViewController_) detailViewController_->finishedDownloading();
    if (auto cell = productCellForContentPack(pack)) cell->refresh();
}

}  // namespace tessel
