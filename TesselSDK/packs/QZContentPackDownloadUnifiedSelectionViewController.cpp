/*
 * Puts a download-aware strip on top of the unified selection controller. Every index path is
 * translated between the table's sections and the plain strip's, using currentSectionShift() as
 * the offset. A pack that is not ready collapses to one row, built by the cellForContentPack hook,
 * and a tap on it goes through didSelectContentPack. Ready packs use the base's rows and cells.
 * hasSectionForOriginalItem is set before the base lays out the strip, and it changes only inside
 * the table update of didFinishDownloadingContentPack, where the section count must match the
 * table's edits.
 */
#include "TesselSDK/packs/QZContentPackDownloadUnifiedSelectionViewController.h"

#include "TesselSDK/packs/QZContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "Foundation/NSLog.h"

#include <algorithm>

namespace tessel {

bool QZContentPackDownloadUnifiedSelectionViewController::requiresSectionForOriginalItem()
{
    const Packs& packs = currentInstalledContentPacks();
    // With packs [A not ready, B ready] the result is true. With [A ready, …], or with A alone and
    // not ready (an empty range for any_of), it is false. An empty list never reaches front().
    return !packs.empty() && !isReady(packs.front()) && std::any_of(packs.begin() + 1, packs.end(), isReady);
}

std::shared_ptr<QZContentPack>
QZContentPackDownloadUnifiedSelectionViewController::contentPackForIndexPath(const Path& indexPath) const
{
    // For example, with a shift of 1 table section 1 is pack 0, and the Original section becomes
    // index -1, which is left to installedPackAtIndex.
    return indexPath ? installedPackAtIndex(indexPath->section() - currentSectionShift()) : nullptr;
}

void QZContentPackDownloadUnifiedSelectionViewController::didSelectContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // A null pack is ignored.
    if (pack) presentDetailIAPViewControllerWithContentPack(pack);
}

// ---- Places: the plain strip's, moved down one section behind an "Original" section ----

QZContentPackDownloadUnifiedSelectionViewController::Item
QZContentPackDownloadUnifiedSelectionViewController::contentPackItemForIndexPath(const Path& indexPath)
{
    if (!indexPath) return nullptr;
    const NSInteger shift = currentSectionShift();
    // Only row 0 of the Original section holds an item.
    if (shift && indexPath->section() == 0) return indexPath->row() == 0 ? originalContentPackItem() : nullptr;
    // For example, row 3 of table section 2 with a shift of 1 asks the base for row 3 of section
    // 1.
    return QZContentPackUnifiedSelectionViewController::contentPackItemForIndexPath(
        NSIndexPath::indexPathForRowInSection(indexPath->row(), indexPath->section() - shift));
}

QZContentPackDownloadUnifiedSelectionViewController::Path
QZContentPackDownloadUnifiedSelectionViewController::indexPathForContentPackItem(const Item& item)
{
    // The original item always maps to (0, 0). Without its own section, that is the first row of
    // the first pack.
    if (isOriginalItem(item)) return NSIndexPath::indexPathForRowInSection(0, 0);
    Path plain = QZContentPackUnifiedSelectionViewController::indexPathForContentPackItem(item);
    // An item the base cannot place yields null rather than a shifted path.
    if (!plain) return nullptr;
    return NSIndexPath::indexPathForRowInSection(plain->row(), plain->section() + currentSectionShift());
}

// ---- The strip ----

NSInteger
QZContentPackDownloadUnifiedSelectionViewController::numberOfSectionsInSelectionView(QZContentPackSelectionView*)
{
    // For example, three packs plus the Original section give four sections.
    return NSInteger(currentInstalledContentPacks().size()) + currentSectionShift();
}

NSInteger QZContentPackDownloadUnifiedSelectionViewController::selectionViewNumberOfRowsInSection(
    QZContentPackSelectionView* view, NSInteger section)
{
    const NSInteger shift = currentSectionShift();
    if (shift && section == 0) return 1;
    std::shared_ptr<QZContentPack> pack = installedPackAtIndex(section - shift);
    if (!pack) return 0;
    // A pack that is not ready shows a single download row.
    if (!isReady(pack)) return 1;
    return QZContentPackUnifiedSelectionViewController::selectionViewNumberOfRowsInSection(view, section - shift);
}

std::shared_ptr<UITableViewCell>
QZContentPackDownloadUnifiedSelectionViewController::selectionViewSelectionViewCellForRowAtIndexPath(
    QZContentPackSelectionView*, const Path& indexPath)
{
    if (!indexPath) return nullptr;
    if (currentSectionShift() && indexPath->section() == 0) {
        const Item& original = originalContentPackItem();
        std::shared_ptr<QZContentPackUnifiedSelectionViewCell> cell =
            original ? cellForContentPackItem(original) : nullptr;
        // The Original cell flies in only while section 0 is the one marked for animation.
        if (cell && shouldAnimateSection() == 0) cell->animateInWithDelay(0);
        return cell;
    }
    std::shared_ptr<QZContentPack> pack = contentPackForIndexPath(indexPath);
    if (!pack) return nullptr;
    if (isReady(pack)) return itemCellAtIndexPath(indexPath);
    // This may be null, because the base hook makes no cell.
    return cellForContentPack(pack);
}

void QZContentPackDownloadUnifiedSelectionViewController::selectionViewDidSelectRowAtIndexPath(
    QZContentPackSelectionView*, const Path& indexPath)
{
    if (!indexPath) return;
    if (currentSectionShift() && indexPath->section() == 0) {
        if (const Item& original = originalContentPackItem()) didSelectContentPackItem(original);
        return;
    }
    std::shared_ptr<QZContentPack> pack = contentPackForIndexPath(indexPath);
    if (!pack) return;
    // When the alert is shown, the selection goes no further.
    if (alertsThatPackIsGone(pack)) return;
    // Only row 0 of a pack that is not ready opens the store page. Any other row is treated as an
    // item.
    if (isReady(pack) || indexPath->row() > 0) {
        if (Item item = contentPackItemForIndexPath(indexPath)) didSelectContentPackItem(item);
        return;
    }
    didSelectContentPack(pack);
}

std::string QZContentPackDownloadUnifiedSelectionViewController::selectionViewHeaderTitleForSection(
    QZContentPackSelectionView* view, NSInteger section)
{
    // Titles use the plain strip's numbering, so with a shift the Original section asks for
    // section -1.
    return QZContentPackUnifiedSelectionViewController::selectionViewHeaderTitleForSection(
        view, section - currentSectionShift());
}

// ---- The tool ----

void QZContentPackDownloadUnifiedSelectionViewController::viewDidLoad()
{
    // Known before the base's loading lays the strip out: the layout depends on it.
    setHasSectionForOriginalItem(requiresSectionForOriginalItem());
    QZContentPackUnifiedSelectionViewController::viewDidLoad();
}

void QZContentPackDownloadUnifiedSelectionViewController::viewWillAppear(bool animated)
{
    QZContentPackUnifiedSelectionViewController::viewWillAppear(animated);
    // The button is set after the base's appearance handling, so this choice is the one left on
    // the navigation item.
    updateApplyButton();
}

void QZContentPackDownloadUnifiedSelectionViewController::updateApplyButton()
{
    const Packs& packs = currentInstalledContentPacks();
    const bool anyReady = std::any_of(packs.begin(), packs.end(), isReady);
    // Null removes the Apply button.
    customNavigationItem()->setRightBarButtonItem(anyReady ? applyButton() : nullptr);
}

void QZContentPackDownloadUnifiedSelectionViewController::didFinishDownloadingContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // The button is updated first, even for a pack the strip does not know.
    updateApplyButton();
    const Packs& packs = currentInstalledContentPacks();
    const auto found = std::find(packs.begin(), packs.end(), pack);
    if (found == packs.end()) {
        NSLog("%s %@", "-[QZContentPackDownloadUnifiedSelectionViewController didFinishDownloadingContentPack:]",
              "ContentPack not found");
        // The strip stays as it is; the store screens still hear that the download finished.
        QZContentPackUnifiedSelectionViewController::didFinishDownloadingContentPack(pack);
        return;
    }
    // This index is in the plain strip's numbering, without the shift.
    const NSInteger index = NSInteger(found - packs.begin());
    if (const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView()) {
        const std::shared_ptr<QZTableView> table = strip->tableView();
        const bool needsOriginalSection = requiresSectionForOriginalItem();
        const bool has = hasSectionForOriginalItem();
        // Deletions and reloads name sections as they were, insertions as they will be.
        table->beginUpdates();
        // For example, with [A, B] both not ready, B finishing inserts the new section 0 while old
        // sections 0 (A) and 1 (B) are reloaded.
        if (!has && needsOriginalSection) {
            table->insertSections({0}, UITableViewRowAnimationMiddle);
            table->reloadSections({0}, UITableViewRowAnimationMiddle);
            setHasSectionForOriginalItem(true);
            table->reloadSections({index}, UITableViewRowAnimationMiddle);
        } else if (has && !needsOriginalSection) {
            // For example, when the first pack's download makes "Original" unneeded, old section 1
            // (that pack) is deleted and old section 0 is reloaded in its place.
            table->deleteSections({1}, UITableViewRowAnimationMiddle);
            table->reloadSections({0}, UITableViewRowAnimationMiddle);
            setHasSectionForOriginalItem(false);
        } else {
            // For example, index 2 with a shift of 1 reloads section 3.
            table->reloadSections({index + currentSectionShift()}, UITableViewRowAnimationMiddle);
        }
        // The shift is read after the flag has changed, so this is the pack's new section: in the
        // insert example, B is marked as section 2.
        setShouldAnimateSection(index + currentSectionShift());
        table->endUpdates();
        // The update ends once its cells are made: the pack's fly in, later ones do not.
        table->layoutIfNeeded();
        setShouldAnimateSection(kNoSection);
    }
    // With nothing selected, the first row is chosen, which may be the Original section's only
    // row.
    if (!selectedItem()) selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    // The base hears of the download last, after the strip has settled.
    QZContentPackUnifiedSelectionViewController::didFinishDownloadingContentPack(pack);
}

}  // namespace tessel
