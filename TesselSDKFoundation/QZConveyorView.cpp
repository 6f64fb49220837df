/*
 * Drives a strip of cells through a turned table view made in prepareView, acting as that table's
 * data source and delegate and passing its questions on to the conveyor's own delegate. Side views
 * pad both ends, and layoutSubviews sets negative insets so the padding ends where the first or
 * last cell sits at the centre. While the strip moves, scroll callbacks report the row under the
 * centre. Once it rests, that row is selected through selectItemAtIndex, the same path that taps
 * and the owner's calls take.
 */
#include "TesselSDKFoundation/QZConveyorView.h"

#include "TesselSDKFoundation/QZViewAnimation.h"

#include <cmath>

namespace tessel {

namespace {

// Filler tiles on each side, in cells.
constexpr CGFloat kSideCells = 20;

double durationFor(QZConveyorRecenterSpeed speed)
{
    switch (speed) {
    case QZConveyorRecenterSpeedSlow: return 0.4;
    case QZConveyorRecenterSpeedFast: return 0.1;
    default: return 0;
    }
}

}  // namespace

// setCellWidth uses the table, so prepareView must have made it by now. selectedIndex_ starts at
// NSNotFound, so the first selection has no old cell to clear.
bool QZConveyorView::initWithFrame(CGRect frame, CGFloat cellWidth)
{
    if (!QZView::initWithFrame(frame)) return false;
    setCellWidth(cellWidth);
    selectedIndex_ = NSNotFound;
    return true;
}

void QZConveyorView::prepareView()
{
    QZView::prepareView();
    horizontalTableView_ = UIView::viewWithFrame<QZHorizontalTableView>(bounds());
    auto me = self<QZConveyorView>();
    horizontalTableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    horizontalTableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    horizontalTableView_->setShowsHorizontalScrollIndicator(false);
    horizontalTableView_->setShowsVerticalScrollIndicator(false);
    horizontalTableView_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    horizontalTableView_->setBckgroundView(nullptr);
    horizontalTableView_->setClipsToBounds(true);
    // Row height is a cell's length along the strip; setCellWidth also sets it to the cell width.
    horizontalTableView_->setRowHeight(54);
    horizontalTableView_->setDecelerationRate(UIScrollViewDecelerationRateFast);
    horizontalTableView_->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    addSubview(horizontalTableView_);
    // No row has been reported yet, so the first centre row found is always reported.
    scrollIndex_ = NSNotFound;
}

void QZConveyorView::setCellWidth(CGFloat width)
{
    cellWidth_ = width;
    // In the turned table rows run along the strip, so the row height is the cell width.
    horizontalTableView_->setRowHeight(width);
    prepareSideViews();
}

void QZConveyorView::prepareSideViews()
{
    // In the turned table, a side view's height runs along the strip.
    CGRect frame = CGRectMake(0, 0, bounds().size.height, kSideCells * cellWidth_);
    // With 54-point cells each side view is 1080 points along the strip and as wide as the strip
    // is tall.
    horizontalTableView_->setTableHeaderView(QZConveyorSideView::make(frame, QZConveyorSideViewTypeHeader, cellWidth_));
    horizontalTableView_->setTableFooterView(QZConveyorSideView::make(frame, QZConveyorSideViewTypeFooter, cellWidth_));
}

void QZConveyorView::setType(QZConveyorViewType type)
{
    type_ = type;
    // Side views of another class are left alone.
    if (auto h = header()) h->setConveyorType(type);
    if (auto f = std::dynamic_pointer_cast<QZConveyorSideView>(horizontalTableView_->tableFooterView()))
        f->setConveyorType(type);
}

std::shared_ptr<QZConveyorSideView> QZConveyorView::header() const
{
    return std::dynamic_pointer_cast<QZConveyorSideView>(horizontalTableView_->tableHeaderView());
}

std::shared_ptr<QZConveyorViewCell> QZConveyorView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto cell = std::dynamic_pointer_cast<QZConveyorViewCell>(
        horizontalTableView_->dequeueReusableCellWithIdentifier(identifier));
    // Reset so that a recycled cell never keeps the pressed or adjacent look of its last row; a
    // cell of another class gives null.
    if (cell) cell->reset();
    return cell;
}

std::vector<std::shared_ptr<QZConveyorViewCell>> QZConveyorView::visibleCells() const
{
    std::vector<std::shared_ptr<QZConveyorViewCell>> cells;
    for (const auto& cell : horizontalTableView_->visibleCells())
        if (auto c = std::dynamic_pointer_cast<QZConveyorViewCell>(cell)) cells.push_back(c);
    return cells;
}

void QZConveyorView::layoutSubviews()
{
    QZView::layoutSubviews();
    CGFloat middle = CGRectGetMidX(horizontalTableView_->bounds());
    // Example: strip bounds from 0 to 320 with 54-point cells give 160 - 27 = 133, then 133 - 1080
    // = -947. The negative inset hides all but 133 points of each side view, so a row at either
    // end can sit centred.
    CGFloat inset = std::roundf(middle - 0.5f * cellWidth_) - kSideCells * cellWidth_;
    horizontalTableView_->setContentInset(UIEdgeInsetsMake(inset, 0, inset, 0));
    // Assigned again so that the table lays them out anew.
    horizontalTableView_->setTableHeaderView(horizontalTableView_->tableHeaderView());
    horizontalTableView_->setTableFooterView(horizontalTableView_->tableFooterView());
}

std::shared_ptr<NSIndexPath> QZConveyorView::selectedIndexPath() const
{
    const auto& table = horizontalTableView_->tableView();
    CGRect b = bounds();
    // The centre is taken in this view's space and converted into the inner table's turned space;
    // a centre over a side view gives null.
    CGPoint centre = table->convertPointFromView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), this);
    return table->indexPathForRowAtPoint(centre);
}

void QZConveyorView::centerTableViewOnIndexPath(const std::shared_ptr<NSIndexPath>& path, bool animated,
                                                QZConveyorRecenterSpeed speed)
{
    const auto& table = horizontalTableView_->tableView();
    // The table's height is its length along the strip.
    CGFloat length = table->bounds().size.height;
    CGRect row = table->rectForRowAtIndexPath(path);
    // Example: a row spanning 1242 to 1296 has its middle at 1269; with a length of 320 the offset
    // is 1269 - 160 = 1109, which puts that middle at the centre.
    CGPoint offset = CGPointMake(0, CGRectGetMidY(row) - 0.5f * length);
    if (!animated) return table->setContentOffset(offset);
    // Held weakly so that the animation does not keep the table alive; if the table is gone by
    // then, nothing moves.
    std::weak_ptr<QZTableView> weak = table;
    QZPerformUIViewAnimation(
        durationFor(speed),
        [weak, offset] {
            if (auto t = weak.lock()) t->setContentOffset(offset);
        },
        nullptr);
}

// Null for rows whose cell is not on screen.
std::shared_ptr<QZConveyorViewCell> QZConveyorView::cellAt(NSInteger row) const
{
    return std::dynamic_pointer_cast<QZConveyorViewCell>(
        horizontalTableView_->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
}

void QZConveyorView::selectItemAtIndex(NSInteger index, bool animated, QZConveyorRecenterSpeed speed)
{
    // The delegate's count: the table may not have asked it yet.
    if (index < 0 || index >= tableViewNumberOfRowsInSection(nullptr, 0)) return;
    auto path = NSIndexPath::indexPathForRowInSection(index, 0);
    bool alreadySelected = false;
    // Selected in the table only if not already, and without scrolling; the recentring below moves
    // it.
    for (const auto& selected : horizontalTableView_->indexPathsForSelectedRows())
        if (selected->compare(*path) == NSOrderedSame) alreadySelected = true;
    if (!alreadySelected) horizontalTableView_->selectRowAtIndexPath(path, false, UITableViewScrollPositionNone);

    // The marks change only for a new index; the recentring and the delegate call below run either
    // way.
    if (index != selectedIndex_) {
        if (auto cell = cellAt(index)) cell->setDepressed(true);
        // Row 0 has no cell to its left, so the header side view takes the adjacent look.
        if (index > 0) {
            if (auto left = cellAt(index - 1)) left->setAdjacent(true);
        } else if (auto h = header()) {
            h->setAdjacentCellSelected(true);
        }
        // Clears the old selection the same way; cells not on screen give null and are skipped.
        if (selectedIndex_ != NSNotFound) {
            if (auto old = cellAt(selectedIndex_)) old->setDepressed(false);
            if (selectedIndex_ > 0) {
                if (auto left = cellAt(selectedIndex_ - 1)) left->setAdjacent(false);
            } else if (auto h = header()) {
                h->setAdjacentCellSelected(false);
            }
        }
        selectedIndex_ = index;
    }
    centerTableViewOnIndexPath(path, animated, speed);
    if (auto d = delegate_.lock()) d->conveyorViewDidSelectItemAtIndex(this, index);
}

void QZConveyorView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZView::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // Nothing selected: nothing to recentre on.
    if (auto path = horizontalTableView_->indexPathForSelectedRow())
        centerTableViewOnIndexPath(path, false, QZConveyorRecenterSpeedSlow);
}

NSInteger QZConveyorView::tableViewNumberOfRowsInSection(UITableView*, NSInteger)
{
    auto d = delegate_.lock();
    // Without a delegate there are no rows.
    return d ? d->numberOfItemsInConveyorView(this) : 0;
}

std::shared_ptr<UITableViewCell>
QZConveyorView::tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& path)
{
    std::shared_ptr<QZConveyorViewCell> cell;
    if (auto d = delegate_.lock()) cell = d->conveyorViewCellForIndex(this, path->row());
    // The table needs a cell for every row: a delegate that gives none gets an empty one.
    if (!cell) cell = QZConveyorViewCell::cellWithReuseIdentifier("");
    // Every cell supplied here takes the conveyor's type, replacing its own.
    cell->setType(type_);
    return cell;
}

void QZConveyorView::tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& path)
{
    // True only during this call, so a delegate that asks isSelectingByTap from
    // conveyorViewDidSelectItemAtIndex sees the tap.
    selectingByTap_ = true;
    selectItemAtIndex(path->row(), true, QZConveyorRecenterSpeedSlow);
    selectingByTap_ = false;
}

// The wheel only looks along the strip: what it leaves at the centre is not chosen.
void QZConveyorView::scrollViewDidScroll(UIScrollView* scrollView)
{
    if (scrollView && scrollView->isWheelScrolling()) return;
    auto path = selectedIndexPath();
    // Only changes of the centre row are reported, and nothing is reported while the centre is
    // over a side view.
    if (!path || path->row() == scrollIndex_) return;
    if (auto d = delegate_.lock()) d->conveyorViewDidScrollToIndex(this, path->row());
    // Stored after the delegate call, so scrollIndex() still returns the previous row while the
    // delegate runs.
    scrollIndex_ = path->row();
}

void QZConveyorView::comeToRest()
{
    // Rows are counted through the table; with none, only the stop is reported.
    if (horizontalTableView_->numberOfRowsInSection(0) > 0) {
        auto path = selectedIndexPath();
        // When no row lies under the centre, row 0 is chosen; the fast speed snaps in 0.1 s.
        selectItemAtIndex(path ? path->row() : 0, true, QZConveyorRecenterSpeedFast);
    }
    if (auto d = delegate_.lock()) d->conveyorViewDidStopScrolling(this);
}

void QZConveyorView::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate)
{
    // A drag that will decelerate settles in scrollViewDidEndDecelerating instead.
    if (!decelerate && !(scrollView && scrollView->isWheelScrolling())) comeToRest();
}

void QZConveyorView::scrollViewDidEndDecelerating(UIScrollView*)
{
    comeToRest();
}

}  // namespace tessel
