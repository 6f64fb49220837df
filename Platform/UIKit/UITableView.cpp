/*
 * Implements a table view that keeps row counts from its data source, turns them into per-section
 * vertical offsets, and at each layout shows cells only for the rows inside the bounds. counts_ is
 * filled by reloadData or applyUpdates, and rebuildGeometry then derives sections_ from it.
 * layoutSubviews reads sections_ to choose rows, sends cells that leave to per-identifier pools,
 * asks the data source for the new ones and places section header and footer views near the
 * bounds. Touches and the select methods change selected_ and the cells' selected state. Batched
 * inserts and deletes are checked against fresh counts, then the surviving cells and selection are
 * renumbered through mapSurvivors.
 */
#include "UIKit/UITableView.h"

#include "Foundation/NSException.h"

#include <algorithm>

namespace tessel {

namespace {

// Where each old index goes when `deleted` (old indices) go and `inserted` (new indices) come:
// the survivors fill the new indices left free, in order. -1 for those deleted.
std::vector<NSInteger> mapSurvivors(NSInteger oldCount, const std::set<NSInteger>& deleted,
                                    const std::set<NSInteger>& inserted, NSInteger newCount)
{
    // The new indices not taken by insertions, in ascending order; survivors take them in turn.
    // Example: 4 old, deleted {1}, inserted {0}, 4 new gives free slots 1,2,3 and map 0→1, 1→-1,
    // 2→2, 3→3.
    std::vector<NSInteger> freeSlots;
    for (NSInteger i = 0; i < newCount; ++i)
        if (!inserted.count(i)) freeSlots.push_back(i);
    // A negative old count gives an empty map; survivors beyond the free slots (counts that do not
    // add up) stay -1.
    std::vector<NSInteger> map(size_t(std::max<NSInteger>(oldCount, 0)), -1);
    size_t next = 0;
    for (NSInteger i = 0; i < oldCount; ++i)
        if (!deleted.count(i) && next < freeSlots.size()) map[size_t(i)] = freeSlots[next++];
    return map;
}

}  // namespace

bool UITableView::initWithFrame(CGRect frame)
{
    // Fails as the base fails, before any table setting is applied.
    if (!UIScrollView::initWithFrame(frame)) return false;
    setAlwaysBounceVertical(true);
    setBackgroundColor(UIColor::whiteColor());
    return true;
}

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // The counts are not asked here: the reload waits for the next layoutSubviews.
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate)
{
    // The same delegate is kept for table callbacks and passed to the scroll view for its own.
    delegate_ = delegate;
    UIScrollView::setDelegate(delegate);
}

void UITableView::setRowHeight(CGFloat height)
{
    rowHeight_ = height;
    // Before the first reload the geometry is built anyway; after it, the row tops must be redone
    // now so they use the new default height.
    if (!needsReload_) rebuildGeometry();
}

void UITableView::setBackgroundView(std::shared_ptr<UIView> view)
{
    // The inequality keeps a view set twice from being removed; it is reinserted at index 0 below.
    if (backgroundView_ && backgroundView_ != view) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view)
{
    if (tableHeaderView_ && tableHeaderView_ != view) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height shifts every section down, so the offsets are rebuilt.
    if (!needsReload_) rebuildGeometry();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view)
{
    if (tableFooterView_ && tableFooterView_ != view) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) rebuildGeometry();
}

// ---- Data ----

NSInteger UITableView::numberOfRowsInSection(NSInteger section) const
{
    // Out-of-range sections count as 0 rows; counts_ and sections_ have the same size once
    // rebuildGeometry has run.
    return section >= 0 && section < numberOfSections() ? counts_[size_t(section)] : 0;
}

void UITableView::reloadData()
{
    // Cleared first, so layoutSubviews and applyUpdates stop deferring to a reload.
    needsReload_ = false;
    recycleAll();
    selected_.clear();
    touchedRow_.reset();
    counts_.clear();
    if (auto source = dataSource_.lock()) {
        // No implementation means one section; a negative count gives none. With no data source
        // counts_ stays empty.
        NSInteger sections = source->numberOfSectionsInTableView(this).value_or(1);
        for (NSInteger s = 0; s < sections; ++s)
            counts_.push_back(std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(this, s)));
    }
    rebuildGeometry();
}

void UITableView::rebuildGeometry()
{
    auto delegate = delegate_.lock();
    // The old sections' views are detached before sections_ is replaced, and shownSectionViews_ is
    // emptied so layOutSectionViews asks for them again.
    for (const auto& section : sections_) {
        if (section.headerView) section.headerView->removeFromSuperview();
        if (section.footerView) section.footerView->removeFromSuperview();
    }
    shownSectionViews_.clear();
    sections_.assign(counts_.size(), Section{});
    // Sections start under the table header view.
    CGFloat y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    for (size_t s = 0; s < counts_.size(); ++s) {
        Section& section = sections_[s];
        NSInteger index = NSInteger(s);
        if (delegate) {
            section.headerHeight = delegate->tableViewHeightForHeaderInSection(this, index).value_or(0);
            section.footerHeight = delegate->tableViewHeightForFooterInSection(this, index).value_or(0);
        }
        section.headerTop = y;
        y += section.headerHeight;
        // Example: no table header, header height 20, rowHeight 44, 2 rows gives headerTop 0,
        // rowTops {20, 64, 108}, footer from 108.
        for (NSInteger r = 0; r < counts_[s]; ++r) {
            section.rowTops.push_back(y);
            CGFloat height = rowHeight_;
            if (delegate)
                height = delegate->tableViewHeightForRowAtIndexPath(this, pathOf({index, r})).value_or(rowHeight_);
            // Negative heights become 0, which keeps rowTops non-decreasing, as the binary
            // searches in rowAt, layoutSubviews and sectionsNear need.
            y += std::max(CGFloat(0), height);
        }
        section.rowTops.push_back(y);
        y += section.footerHeight;
    }
    // Where the table footer view is placed by layoutSubviews.
    footerTop_ = y;
    if (tableFooterView_) y += tableFooterView_->frame().size.height;
    // Content width follows the bounds; height is the sum of every part.
    setContentSize(CGSizeMake(bounds().size.width, y));
    setNeedsLayout();
}

bool UITableView::isRow(Row row) const
{
    // counts_ is indexed only after the section is checked.
    return row.first >= 0 && row.first < numberOfSections() && row.second >= 0 &&
           row.second < counts_[size_t(row.first)];
}

CGRect UITableView::rectOf(Row row) const
{
    // Precondition: isRow(row); nothing is checked here. The height is the next top minus this
    // one.
    const auto& tops = sections_[size_t(row.first)].rowTops;
    CGFloat top = tops[size_t(row.second)];
    return CGRectMake(0, top, bounds().size.width, tops[size_t(row.second) + 1] - top);
}

std::optional<UITableView::Row> UITableView::rowAt(CGPoint point) const
{
    // Points left or right of the table hit no row.
    if (point.x < 0 || point.x > bounds().size.width) return std::nullopt;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const auto& tops = sections_[s].rowTops;
        // Sections without rows and points in a header or footer are skipped.
        if (tops.size() < 2 || point.y < tops.front() || point.y >= tops.back()) continue;
        // The last top not above y is the row; with tops {20, 64, 108}, y 64 gives index 2 minus
        // 1, row 1. Zero-height rows share a top with the next and are never hit.
        auto after = std::upper_bound(tops.begin(), tops.end(), point.y);
        return Row{NSInteger(s), NSInteger(after - tops.begin()) - 1};
    }
    return std::nullopt;
}

// ---- Cells ----

void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell)
{
    cell->removeFromSuperview();
    // Cells without an identifier are dropped, not pooled.
    if (!cell->reuseIdentifier().empty()) pools_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::recycleAll()
{
    for (const auto& [row, cell] : visible_) recycle(cell);
    visible_.clear();
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = pools_.find(identifier);
    if (it == pools_.end() || it->second.empty()) return nullptr;
    // The pool is used last in, first out.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    // The first layout after a data source change does the deferred reload.
    if (needsReload_) reloadData();
    CGRect b = bounds();
    CGFloat width = b.size.width;
    // Only the width is updated when the bounds change width; row offsets are not rebuilt.
    if (contentSize().width != width) setContentSize(CGSizeMake(width, contentSize().height));
    if (backgroundView_) {
        backgroundView_->setFrame(b);
        // Kept behind the cells, which are inserted just above it.
        sendSubviewToBack(backgroundView_.get());
    }
    if (tableHeaderView_) tableHeaderView_->setFrame(CGRectMake(0, 0, width, tableHeaderView_->frame().size.height));
    if (tableFooterView_)
        tableFooterView_->setFrame(CGRectMake(0, footerTop_, width, tableFooterView_->frame().size.height));
    const auto [firstSection, endSection] = sectionsNear(b);
    layOutSectionViews(firstSection, endSection);

    // The rows that intersect the bounds.
    std::set<Row> wanted;
    // Only sections near the bounds are scanned, and their rows are still filtered by the bounds.
    for (size_t s = firstSection; s < endSection; ++s) {
        const auto& tops = sections_[s].rowTops;
        auto first = std::upper_bound(tops.begin(), tops.end(), CGRectGetMinY(b));
        // Starts at the row holding the top edge. Example: tops {20, 64, 108}, bounds 50 to 100:
        // start row 0, and rows 0 and 1 are wanted.
        size_t r = first == tops.begin() ? 0 : size_t(first - tops.begin()) - 1;
        // A row ending exactly at the top edge, or of zero height, gets no cell.
        for (; r + 1 < tops.size() && tops[r] < CGRectGetMaxY(b); ++r)
            if (tops[r + 1] > CGRectGetMinY(b) && tops[r + 1] > tops[r]) wanted.insert({NSInteger(s), NSInteger(r)});
    }
    // Rows leaving go to their pools before new rows are asked for, so the new can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    auto source = dataSource_.lock();
    for (const Row& row : wanted) {
        // Rows already shown keep their cell; with no data source, no new cells are asked.
        if (visible_.count(row) || !source) continue;
        auto cell = source->tableViewCellForRowAtIndexPath(this, pathOf(row));
        if (!cell)
            NSException::raise(NSInternalInconsistencyException,
                               "UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath:");
        // A reused cell takes the selection state of its new row.
        cell->setSelected(selected_.count(row) != 0);
        // Cells go low in the subview order, so section and table header and footer views, added
        // with addSubview, draw over them.
        if (backgroundView_)
            insertSubviewAboveSubview(cell, backgroundView_.get());
        else
            insertSubviewAtIndex(cell, 0);
        visible_[row] = cell;
    }
    // Every visible cell is reframed, as the offsets may have changed since it was placed.
    for (const auto& [row, cell] : visible_) cell->setFrame(rectOf(row));
}

std::pair<size_t, size_t> UITableView::sectionsNear(CGRect bounds) const
{
    // Half a screen either side: the views of a section scrolling in are there before it shows.
    const CGFloat margin = bounds.size.height / 2;
    // Example: bounds 100 to 500 gives the window -100 to 700.
    const CGFloat top = CGRectGetMinY(bounds) - margin, bottom = CGRectGetMaxY(bounds) + margin;
    // The lower_bound comparator: a section comes before the window when its rows and footer end
    // at or above its top. rowTops is never empty, as rebuildGeometry always pushes the end.
    auto endsAfterTop = [](const Section& section, CGFloat y) {
        return section.rowTops.back() + section.footerHeight <= y;
    };
    auto first = std::lower_bound(sections_.begin(), sections_.end(), top, endsAfterTop);
    auto end = first;
    while (end != sections_.end() && end->headerTop < bottom) ++end;
    return {size_t(first - sections_.begin()), size_t(end - sections_.begin())};
}

void UITableView::layOutSectionViews(size_t first, size_t end)
{
    // Only the sections near the bounds have header and footer views; the others give theirs up,
    // so a table of many sections holds views for the screen, not for every section.
    for (size_t s : std::set<size_t>(shownSectionViews_)) {
        // Sections still in the window keep their views; indexes past sections_ are just
        // forgotten.
        if (s >= first && s < end && s < sections_.size()) continue;
        if (s < sections_.size()) {
            Section& section = sections_[s];
            if (section.headerView) section.headerView->removeFromSuperview();
            if (section.footerView) section.footerView->removeFromSuperview();
            section.headerView.reset();
            section.footerView.reset();
        }
        shownSectionViews_.erase(s);
    }
    auto delegate = delegate_.lock();
    const CGFloat width = bounds().size.width;
    for (size_t s = first; s < end; ++s) {
        Section& section = sections_[s];
        // Asked once per stay in the window; a section is marked even when the delegate answers
        // null, so it is not asked again until it leaves. Without a delegate nothing is marked.
        if (!shownSectionViews_.count(s) && delegate) {
            // Zero-height headers and footers are never asked for.
            if (section.headerHeight > 0)
                section.headerView = delegate->tableViewViewForHeaderInSection(this, NSInteger(s));
            if (section.footerHeight > 0)
                section.footerView = delegate->tableViewViewForFooterInSection(this, NSInteger(s));
            if (section.headerView) addSubview(section.headerView);
            if (section.footerView) addSubview(section.footerView);
            shownSectionViews_.insert(s);
        }
        // Reframed at each layout, as width or offsets may have changed.
        if (section.headerView)
            section.headerView->setFrame(CGRectMake(0, section.headerTop, width, section.headerHeight));
        if (section.footerView)
            section.footerView->setFrame(CGRectMake(0, section.rowTops.back(), width, section.footerHeight));
    }
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
{
    if (!indexPath) return nullptr;
    // Only rows with a cell in visible_ are found.
    auto it = visible_.find({indexPath->section(), indexPath->row()});
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const
{
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& [row, cell] : visible_) cells.push_back(cell);
    return cells;
}

NSIndexPaths UITableView::indexPathsForVisibleRows() const
{
    NSIndexPaths paths;
    for (const auto& [row, cell] : visible_) paths.push_back(pathOf(row));
    return paths;
}

std::shared_ptr<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const
{
    // A linear search by pointer over the visible cells.
    for (const auto& [row, visible] : visible_)
        if (visible.get() == cell) return pathOf(row);
    return nullptr;
}

std::shared_ptr<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const
{
    auto row = rowAt(point);
    return row ? pathOf(*row) : nullptr;
}

CGRect UITableView::rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
{
    // Null or out-of-range paths give CGRectZero.
    if (!indexPath || !isRow({indexPath->section(), indexPath->row()})) return CGRectZero;
    return rectOf({indexPath->section(), indexPath->row()});
}

// ---- Selection ----

void UITableView::selectRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition scrollPosition)
{
    std::optional<Row> row;
    // A null or invalid path leaves row empty: all rows are deselected and nothing is selected.
    if (indexPath && isRow({indexPath->section(), indexPath->row()})) row = Row{indexPath->section(), indexPath->row()};
    // A copy, since rows are erased while iterating.
    for (const Row& old : std::set<Row>(selected_)) {
        if (row && old == *row) continue;
        selected_.erase(old);
        if (auto cell = cellForRowAtIndexPath(pathOf(old))) cell->setSelected(false, animated);
    }
    if (!row) return;
    selected_.insert(*row);
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
    // Only a position other than None scrolls.
    if (scrollPosition != UITableViewScrollPositionNone) scrollToRowAtIndexPath(indexPath, scrollPosition, animated);
}

void UITableView::deselectRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath, bool animated)
{
    // erase returns 0 for rows not selected, so nothing changes for them.
    if (!indexPath || !selected_.erase({indexPath->section(), indexPath->row()})) return;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

std::shared_ptr<NSIndexPath> UITableView::indexPathForSelectedRow() const
{
    // With several selected, the first in section-then-row order.
    return selected_.empty() ? nullptr : pathOf(*selected_.begin());
}

NSIndexPaths UITableView::indexPathsForSelectedRows() const
{
    NSIndexPaths paths;
    for (const Row& row : selected_) paths.push_back(pathOf(row));
    return paths;
}

void UITableView::scrollToRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath,
                                         UITableViewScrollPosition position, bool animated)
{
    if (!indexPath || !isRow({indexPath->section(), indexPath->row()})) return;
    CGRect r = rectOf({indexPath->section(), indexPath->row()});
    CGFloat height = bounds().size.height;
    UIEdgeInsets insets = contentInset();
    CGPoint offset = contentOffset();
    // top puts the row's top under the top inset; bottom puts its bottom above the bottom inset.
    // Example: row at 500, 44 high, bounds 400 high, no insets: top 500, bottom 144.
    CGFloat top = r.origin.y - insets.top, bottom = CGRectGetMaxY(r) - height + insets.bottom;
    switch (position) {
    // With the example row, offset.y becomes 500.
    case UITableViewScrollPositionTop: offset.y = top; break;
    case UITableViewScrollPositionMiddle: offset.y = CGRectGetMidY(r) - height / 2; break;
    case UITableViewScrollPositionBottom: offset.y = bottom; break;
    // With the example, offset 0 moves to 144 and offset 600 to 500; between them nothing moves.
    default:
        // The least move that shows the whole row.
        if (offset.y > top)
            offset.y = top;
        else if (offset.y < bottom)
            offset.y = bottom;
        break;
    }
    setContentOffset(clampOffset(offset, contentSize()), animated);
}

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // Only the first touch is followed; others that begin meanwhile are ignored.
    if (touchedRow_) return;
    touchedRow_ = rowAt(touches.front()->locationInView(this));
    if (!touchedRow_) return;
    // Rows without a visible cell are tracked but not highlighted.
    if (auto cell = cellForRowAtIndexPath(pathOf(*touchedRow_))) cell->setHighlighted(true);
}

void UITableView::touchesMoved(const UITouchSet&, UIEvent*) {}

void UITableView::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (!touchedRow_) return;
    Row row = *touchedRow_;
    touchedRow_.reset();
    auto keep = self<UITableView>();
    if (auto cell = cellForRowAtIndexPath(pathOf(row))) cell->setHighlighted(false);
    // The highlight is removed even for a row that no longer exists; only an existing row is
    // selected.
    if (!isRow(row)) return;
    auto delegate = delegate_.lock();
    // Each other selected row is deselected and reported before the new one; lifting on the
    // already selected row still reports a select.
    for (const Row& old : std::set<Row>(selected_)) {
        if (old == row) continue;
        selected_.erase(old);
        if (auto cell = cellForRowAtIndexPath(pathOf(old))) cell->setSelected(false);
        if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(this, pathOf(old));
    }
    selected_.insert(row);
    if (auto cell = cellForRowAtIndexPath(pathOf(row))) cell->setSelected(true);
    if (delegate) delegate->tableViewDidSelectRowAtIndexPath(this, pathOf(row));
}

void UITableView::touchesCancelled(const UITouchSet&, UIEvent*)
{
    if (!touchedRow_) return;
    // A cancel unhighlights without selecting.
    if (auto cell = cellForRowAtIndexPath(pathOf(*touchedRow_))) cell->setHighlighted(false);
    touchedRow_.reset();
}

// ---- Updates ----

UITableView::Updates& UITableView::openUpdates()
{
    // Made on first use and shared by nested beginUpdates calls until applied.
    if (!updates_) updates_ = Updates{};
    return *updates_;
}

void UITableView::beginUpdates()
{
    // Nesting is counted; only the outermost endUpdates applies the batch.
    ++updateDepth_;
    openUpdates();
}

void UITableView::endUpdates()
{
    // An endUpdates without a matching begin is ignored.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    closeSingleUpdate();
}

void UITableView::closeSingleUpdate()
{
    // Inside a batch this waits; outside one each call applies at once.
    if (updateDepth_ > 0 || !updates_) return;
    // The pending batch is cleared before applying, so a batch that fails its checks does not
    // linger.
    Updates updates = std::move(*updates_);
    updates_.reset();
    applyUpdates(std::move(updates));
}

void UITableView::insertRowsAtIndexPaths(const NSIndexPaths& indexPaths, UITableViewRowAnimation)
{
    auto& u = openUpdates();
    // Rows to insert are stored in their new numbering; deleted and reloaded rows in their old
    // one.
    for (const auto& p : indexPaths) u.insertedRows.insert({p->section(), p->row()});
    closeSingleUpdate();
}

void UITableView::deleteRowsAtIndexPaths(const NSIndexPaths& indexPaths, UITableViewRowAnimation)
{
    auto& u = openUpdates();
    for (const auto& p : indexPaths) u.deletedRows.insert({p->section(), p->row()});
    closeSingleUpdate();
}

void UITableView::reloadRowsAtIndexPaths(const NSIndexPaths& indexPaths, UITableViewRowAnimation)
{
    auto& u = openUpdates();
    for (const auto& p : indexPaths) u.reloadedRows.insert({p->section(), p->row()});
    closeSingleUpdate();
}

void UITableView::insertSections(const std::vector<NSInteger>& sections, UITableViewRowAnimation)
{
    openUpdates().insertedSections.insert(sections.begin(), sections.end());
    closeSingleUpdate();
}

void UITableView::deleteSections(const std::vector<NSInteger>& sections, UITableViewRowAnimation)
{
    openUpdates().deletedSections.insert(sections.begin(), sections.end());
    closeSingleUpdate();
}

void UITableView::reloadSections(const std::vector<NSInteger>& sections, UITableViewRowAnimation)
{
    openUpdates().reloadedSections.insert(sections.begin(), sections.end());
    closeSingleUpdate();
}

void UITableView::applyUpdates(Updates u)
{
    // Before the first reload there is nothing to renumber: the counts are just asked.
    if (needsReload_) return reloadData();  // nothing shown yet: the counts are simply asked
    auto source = dataSource_.lock();
    auto invalid = [](const std::string& reason) {
        NSException::raise(NSInternalInconsistencyException, "Invalid update: %@", reason);
    };
    NSInteger oldSections = numberOfSections();
    // With no data source the new table has no sections.
    NSInteger newSections = source ? source->numberOfSectionsInTableView(this).value_or(1) : 0;
    for (NSInteger s : u.deletedSections)
        if (s < 0 || s >= oldSections) invalid(NSStringWithFormat("section %d to delete does not exist", s));
    for (NSInteger s : u.reloadedSections)
        if (s < 0 || s >= oldSections) invalid(NSStringWithFormat("section %d to reload does not exist", s));
    for (NSInteger s : u.insertedSections)
        if (s < 0 || s >= newSections) invalid(NSStringWithFormat("section %d to insert is past the end", s));
    // Example: 3 old sections, delete {1}, insert {0, 3}: the data source must now answer 4.
    NSInteger inserted = NSInteger(u.insertedSections.size()), deleted = NSInteger(u.deletedSections.size());
    if (oldSections - deleted + inserted != newSections)
        invalid(NSStringWithFormat("invalid number of sections. The number of sections after the update (%d) must be "
                                   "equal to the number before the update (%d), plus or minus the number of sections "
                                   "inserted or deleted (%d inserted, %d deleted).",
                                   newSections, oldSections, inserted, deleted));
    // For the example, old 0→1, 1→-1, 2→2.
    auto sectionMap = mapSurvivors(oldSections, u.deletedSections, u.insertedSections, newSections);
    // The new row counts are asked for every new section, clamped at 0 like reloadData.
    std::vector<NSInteger> newCounts;
    for (NSInteger s = 0; s < newSections; ++s)
        newCounts.push_back(source ? std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(this, s)) : 0);

    // Per surviving section, where its old rows go.
    std::map<NSInteger, std::vector<NSInteger>> rowMaps;
    for (NSInteger os = 0; os < oldSections; ++os) {
        NSInteger ns = sectionMap[size_t(os)];
        // Deleted and reloaded sections get no row map, so their cells are recycled and their rows
        // unselected.
        if (ns < 0 || u.reloadedSections.count(os)) continue;
        std::set<NSInteger> gone, added;
        for (const Row& r : u.deletedRows) {
            if (r.first != os) continue;
            if (r.second < 0 || r.second >= counts_[size_t(os)])
                invalid(NSStringWithFormat("row %d of section %d to delete does not exist", r.second, os));
            gone.insert(r.second);
        }
        for (const Row& r : u.reloadedRows)
            if (r.first == os && (r.second < 0 || r.second >= counts_[size_t(os)]))
                invalid(NSStringWithFormat("row %d of section %d to reload does not exist", r.second, os));
        for (const Row& r : u.insertedRows) {
            // Insertions are matched by the section's new index.
            if (r.first != ns) continue;
            if (r.second < 0 || r.second >= newCounts[size_t(ns)])
                invalid(NSStringWithFormat("row %d to insert in section %d is past the end", r.second, ns));
            added.insert(r.second);
        }
        // Example: 5 rows, delete {0}, insert {2}: the data source must answer 5.
        NSInteger before = counts_[size_t(os)], after = newCounts[size_t(ns)];
        NSInteger expected = before - NSInteger(gone.size()) + NSInteger(added.size());
        if (after != expected)
            invalid(
                NSStringWithFormat("invalid number of rows in section %d. The number of rows in an existing section "
                                   "after the update (%d) must be equal to the number before the update (%d), plus "
                                   "or minus the number of rows inserted or deleted (%d inserted, %d deleted).",
                                   ns, after, before, NSInteger(added.size()), NSInteger(gone.size())));
        rowMaps[os] = mapSurvivors(before, gone, added, after);
    }
    // A row keeps its cell and selection only when its section survives unreloaded and it was
    // neither reloaded nor deleted; other rows get cells anew at the next layout.
    auto moved = [&](Row r) -> std::optional<Row> {
        auto it = rowMaps.find(r.first);
        // Rows past the map are treated as gone.
        if (it == rowMaps.end() || u.reloadedRows.count(r) || size_t(r.second) >= it->second.size())
            return std::nullopt;
        NSInteger row = it->second[size_t(r.second)];
        if (row < 0) return std::nullopt;
        return Row{sectionMap[size_t(r.first)], row};
    };
    std::map<Row, std::shared_ptr<UITableViewCell>> stillVisible;
    for (const auto& [row, cell] : visible_) {
        // Surviving cells are keyed by their new positions; the rest go back to their pools.
        if (auto to = moved(row))
            stillVisible[*to] = cell;
        else
            recycle(cell);
    }
    std::set<Row> stillSelected;
    for (const Row& row : selected_)
        if (auto to = moved(row)) stillSelected.insert(*to);
    visible_ = std::move(stillVisible);
    selected_ = std::move(stillSelected);
    // A tracked touch is dropped, since row numbering has changed.
    touchedRow_.reset();
    counts_ = std::move(newCounts);
    // The offsets are rebuilt from the new counts, and the layout it schedules asks cells for
    // inserted rows.
    rebuildGeometry();
}

}  // namespace tessel
