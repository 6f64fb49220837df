/*
 * Runs the strip of installed packs. Each section is one pack from the
 * currentInstalledContentPacks snapshot, and section 0 also holds a made-up Original item at row
 * 0, which shifts that pack's items down one row. Index paths are mapped to items and back, so
 * selecting can check readiness, warn when the store no longer offers a pack, switch back to
 * Original on a second tap and move the active highlight. A cell flies in only when its section
 * matches shouldAnimateSection_. Apply posts a notification for a real item, and analytics report
 * selections and applies.
 */
#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewController.h"

#include "TesselSDK/packs/QZContentAppliedNotification.h"
#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/UIAlertView.h"

namespace tessel {

namespace {
// Seconds between the fly-ins of a section's cells.
constexpr double kFlyInStep = 0.15;
// The identifier given to the made-up Original item.
constexpr const char* kOriginalIdentifier = "original";
}  // namespace

// ---- Items and their places ----

std::shared_ptr<QZContentPack> QZContentPackUnifiedSelectionViewController::installedPackAtIndex(NSInteger index) const
{
    // A negative or past-the-end index gives null.
    const Packs& packs = currentInstalledContentPacks();
    return index >= 0 && std::size_t(index) < packs.size() ? packs[std::size_t(index)] : nullptr;
}

bool QZContentPackUnifiedSelectionViewController::isReady(const std::shared_ptr<QZContentPack>& pack)
{
    // A null pack counts as not ready.
    return pack && pack->assetsAvailableForHighResUse();
}

const QZContentPackUnifiedSelectionViewController::Item&
QZContentPackUnifiedSelectionViewController::originalContentPackItem()
{
    // The item is cached once made; if making it fails, each later call tries again.
    if (originalContentPackItem_) return originalContentPackItem_;
    std::shared_ptr<const QZManagedObjectClass> itemType = contentPackItemType();
    std::shared_ptr<NSManagedObjectContext> context = contentManager()->contentPackManagedObjectContext();
    if (itemType && context) {
        // Original is given index -1 and the display name "Original".
        const Value original =
            Value::dictionary({{"identifier", kOriginalIdentifier}, {"displayName", "Original"}, {"index", -1}});
        originalContentPackItem_ =
            std::dynamic_pointer_cast<QZContentPackItem>(contentManager()->recordMadeOnce(*itemType, original));
    }
    // On failure this logs and returns the null member.
    if (!originalContentPackItem_)
        NSLog("%s %@", "-[QZContentPackUnifiedSelectionViewController originalContentPackItem]",
              "Expected non-nil 'original' effect pack item.");
    return originalContentPackItem_;
}

QZContentPackUnifiedSelectionViewController::Item
QZContentPackUnifiedSelectionViewController::contentPackItemForIndexPath(const Path& indexPath)
{
    if (!indexPath) return nullptr;
    std::shared_ptr<QZContentPack> pack = installedPackAtIndex(indexPath->section());
    if (!pack) return nullptr;
    NSInteger row = indexPath->row();
    // (0,0) is Original, (0,3) is pack 0's item 2, and (1,3) is pack 1's item 3.
    if (indexPath->section() == 0) {
        if (row == 0) return originalContentPackItem();
        --row;
    }
    const std::vector<Item> items = pack->orderedItems();
    return row >= 0 && std::size_t(row) < items.size() ? items[std::size_t(row)] : nullptr;
}

QZContentPackUnifiedSelectionViewController::Path
QZContentPackUnifiedSelectionViewController::indexPathForContentPackItem(const Item& item)
{
    if (!item) return nullptr;
    // Original always maps to (0,0), whatever the packs are.
    if (isOriginalItem(item)) return NSIndexPath::indexPathForRowInSection(0, 0);
    const Packs& packs = currentInstalledContentPacks();
    // This is a linear search of every pack and the first match wins; pack 0's item at index 2
    // gives row 3, section 0.
    for (std::size_t section = 0; section < packs.size(); ++section) {
        const std::vector<Item> items = packs[section]->orderedItems();
        for (std::size_t row = 0; row < items.size(); ++row)
            if (items[row] == item)
                return NSIndexPath::indexPathForRowInSection(NSInteger(row) + (section == 0 ? 1 : 0),
                                                             NSInteger(section));
    }
    return nullptr;
}

std::shared_ptr<QZContentPackUnifiedSelectionViewCell>
QZContentPackUnifiedSelectionViewController::visibleCellAtIndexPath(const Path& indexPath) const
{
    // The cast gives null when the returned cell is not of this cell class.
    if (!indexPath || !selectionView()) return nullptr;
    return std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(
        selectionView()->tableView()->cellForRowAtIndexPath(indexPath));
}

// ---- Choosing ----

void QZContentPackUnifiedSelectionViewController::selectRowAtIndexPath(const Path& indexPath)
{
    if (!indexPath) return;
    // The pack at the path's section as it stands in the snapshot: with an "Original" section
    // first, (0, 0) asks about the first pack, which is not ready, so nothing is chosen at first.
    // No pack there (an emptied store) chooses nothing.
    if (!isReady(installedPackAtIndex(indexPath->section()))) return;
    // The table row is selected before its item is looked up.
    if (selectionView())
        selectionView()->tableView()->selectRowAtIndexPath(indexPath, true, UITableViewScrollPositionNone);
    Item item = contentPackItemForIndexPath(indexPath);
    if (!item) return;
    // Original skips the check that the store still offers the pack.
    if (!isOriginalItem(item) && alertsThatPackIsGone(installedPackAtIndex(indexPath->section()))) return;
    didSelectContentPackItem(item);
}

bool QZContentPackUnifiedSelectionViewController::alertsThatPackIsGone(const std::shared_ptr<QZContentPack>& pack)
{
    if (!pack) return false;
    if (contentManager()->storeStillOffersPack(pack->identifier())) return false;
    // The alert replaces any earlier one held in packGoneAlertView_.
    packGoneAlertView_ =
        UIAlertView::make(pack->localizedDisplayName(), QZLocalizedString("This pack is no longer available."), {},
                          QZLocalizedString("OK"));
    packGoneAlertView_->show();
    return true;
}

void QZContentPackUnifiedSelectionViewController::didSelectContentPackItem(const Item& item)
{
    if (!item) return;
    // Tapping a selected item selects Original, and tapping Original again does nothing.
    if (item == selectedItem_) {
        // A second tap on an item goes back to the unedited picture.
        if (!isOriginalItem(item)) {
            const Item& original = originalContentPackItem();
            setSelectedItem(original);
            // If Original could not be made, the selection becomes null and no preview is shown.
            if (original) displayPreviewForContentPackItem(original);
        }
    } else {
        setSelectedItem(item);
        displayPreviewForContentPackItem(item);
    }
    // An event named after the selected item's identifier is reported only when something ends up
    // selected.
    if (selectedItem_)
        QZAnalytics::reportEvent(NSStringWithFormat("%@ :selected", selectedItem_->identifier()), Value());
}

void QZContentPackUnifiedSelectionViewController::setSelectedItem(Item item)
{
    // The old cell must be found before selectedItem_ changes, because the lookup reads
    // selectedItem_; cells that are not visible are skipped.
    if (auto cell = visibleCellAtIndexPath(indexPathForContentPackItem(selectedItem_))) cell->setActive(false, true);
    if (auto cell = visibleCellAtIndexPath(indexPathForContentPackItem(item))) cell->setActive(true, true);
    selectedItem_ = std::move(item);
}

// ---- The strip ----

NSInteger QZContentPackUnifiedSelectionViewController::numberOfSectionsInSelectionView(QZContentPackSelectionView*)
{
    // One section per pack in the snapshot.
    return NSInteger(currentInstalledContentPacks().size());
}

NSInteger QZContentPackUnifiedSelectionViewController::selectionViewNumberOfRowsInSection(QZContentPackSelectionView*,
                                                                                          NSInteger section)
{
    std::shared_ptr<QZContentPack> pack = installedPackAtIndex(section);
    // Sections with no pack have no rows.
    if (!pack) return 0;
    // Counted, not read: a section's items are read when its cells are made.
    return NSInteger(pack->itemCount()) + (section == 0 ? 1 : 0);
}

std::shared_ptr<UITableViewCell> QZContentPackUnifiedSelectionViewController::itemCellAtIndexPath(const Path& indexPath)
{
    Item item = contentPackItemForIndexPath(indexPath);
    if (!item) return nullptr;
    std::shared_ptr<QZContentPackUnifiedSelectionViewCell> cell = cellForContentPackItem(item);
    // The delay is (row + 1) × 0.15 s: row 0 flies in at 0.15 s and row 3 at 0.6 s.
    if (cell && indexPath->section() == shouldAnimateSection_)
        cell->animateInWithDelay(double(indexPath->row() + 1) * kFlyInStep);
    return cell;
}

std::shared_ptr<UITableViewCell>
QZContentPackUnifiedSelectionViewController::selectionViewSelectionViewCellForRowAtIndexPath(
    QZContentPackSelectionView*, const Path& indexPath)
{
    return itemCellAtIndexPath(indexPath);
}

void QZContentPackUnifiedSelectionViewController::selectionViewDidSelectRowAtIndexPath(QZContentPackSelectionView*,
                                                                                       const Path& indexPath)
{
    if (Item item = contentPackItemForIndexPath(indexPath)) didSelectContentPackItem(item);
}

bool QZContentPackUnifiedSelectionViewController::selectionViewHasHeaderInSection(QZContentPackSelectionView*,
                                                                                  NSInteger section)
{
    // Only section 0, which holds Original, has no header.
    return section != 0;
}

std::string QZContentPackUnifiedSelectionViewController::selectionViewHeaderTitleForSection(QZContentPackSelectionView*,
                                                                                            NSInteger section)
{
    std::shared_ptr<QZContentPack> pack = installedPackAtIndex(section);
    // The header reads the raw displayName key, not localizedDisplayName.
    return pack ? pack->valueForKey("displayName").stringValue() : std::string();
}

void QZContentPackUnifiedSelectionViewController::selectionViewDidEndScrollingAnimation(QZContentPackSelectionView*)
{
    // Once a scroll animation ends, no further cells fly in.
    shouldAnimateSection_ = kNoSection;
}

// ---- The tool ----

void QZContentPackUnifiedSelectionViewController::loadView()
{
    // The snapshot is taken before the base loadView, which may query the section and row counts.
    setCurrentInstalledContentPacks(installedContentPacks());
    setCurrentOfferedContentPacks({});
    shouldAnimateSection_ = kNoSection;
    QZContentPackIAPSelectionViewController::loadView();
}

void QZContentPackUnifiedSelectionViewController::viewWillAppear(bool animated)
{
    QZContentPackIAPSelectionViewController::viewWillAppear(animated);
    // Each appearance tries to select (0,0).
    selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
}

void QZContentPackUnifiedSelectionViewController::applyButtonPressed()
{
    // Only an Apply that the base acts on announces the content: not a second press while one
    // waits, nor one after Back.
    const bool applies = !wasBackButtonPressed() && !successfullyApplied() && applyType() == 0;
    // Choosing Original posts nothing.
    if (applies && selectedItem_ && !isOriginalItem(selectedItem_)) {
        std::shared_ptr<QZContentPack> pack = selectedItem_->pack();
        // If the item has no pack, the pack type and identifier are sent as empty strings.
        NSNotificationCenter::defaultCenter()->postNotificationName(
            QZContentAppliedNotification, nullptr,
            Value::dictionary({{kQZContentPackType, pack ? pack->packType() : std::string()},
                               {kQZContentPackIdentifier, pack ? pack->identifier() : std::string()},
                               {kQZContentItemIdentifier, selectedItem_->identifier()}}));
    }
    // The base is called whether or not a notification was posted.
    QZContentPackIAPSelectionViewController::applyButtonPressed();
}

void QZContentPackUnifiedSelectionViewController::reportApplied()
{
    // With nothing selected, the item is reported as "unknown" and the pack as "originalImage".
    const std::string item = selectedItem_ ? selectedItem_->identifier() : std::string("unknown");
    std::shared_ptr<QZContentPack> pack = selectedItem_ ? selectedItem_->pack() : nullptr;
    QZAnalytics::reportEvent(NSStringWithFormat("%@ :applied", item), Value());
    // A second event is keyed by the descriptor and carries the pack's codeName and the item.
    QZAnalytics::reportEvent(
        NSStringWithFormat("%@ :applied", contentPackDescriptor()),
        Value::dictionary({{"pack", pack ? pack->valueForKey("codeName").stringValue() : std::string("originalImage")},
                           {"item", item}}));
}

}  // namespace tessel
