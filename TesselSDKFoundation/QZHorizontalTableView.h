/*
 * Wraps a QZTableView turned a quarter turn back and forwards the table's interface to it call by
 * call, so owners work with rows, scrolling and selection through the wrapper. Geometry passes
 * through untranslated: offsets, sizes, points and rects are in the table's own space. In that
 * space the table's y axis runs left to right across the screen, and its x axis runs from bottom
 * to top.
 */
#pragma once
// A table turned on its side: a QZTableView rotated a quarter turn counterclockwise, so that its
// rows run left to right. The table calls owners make are passed on explicitly; its own view
// methods stay its own. Main thread only.

#include "TesselSDKFoundation/QZTableView.h"
#include "TesselSDKFoundation/QZView.h"

namespace tessel {

class QZHorizontalTableView : public QZView {
public:
    using QZView::QZView;

    const std::shared_ptr<QZTableView>& tableView() const { return tableView_; }
    // Only replaces the held pointer: the new table is neither added as a subview nor turned until
    // layoutTableView next runs, and nothing here takes the old one out of the view.
    void setTableView(std::shared_ptr<QZTableView> tableView) { tableView_ = std::move(tableView); }

    // Runs the base layout, then refits the turned table, so every bounds change of the wrapper
    // resizes the table to match.
    void layoutSubviews() override;
    // Fits the turned table to the bounds, its centre on whole points.
    void layoutTableView();
    // The table's background view (the name as the editor spells it).
    void setBckgroundView(std::shared_ptr<UIView> view) { tableView_->setBackgroundView(std::move(view)); }

    // ---- Passed on to the table ----
    std::weak_ptr<UITableViewDelegate> delegate() const { return tableView_->delegate(); }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate) { tableView_->setDelegate(std::move(delegate)); }
    std::weak_ptr<UITableViewDataSource> dataSource() const { return tableView_->dataSource(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource)
    {
        tableView_->setDataSource(std::move(dataSource));
    }
    void reloadData() { tableView_->reloadData(); }
    NSInteger numberOfRowsInSection(NSInteger section) const { return tableView_->numberOfRowsInSection(section); }
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier)
    {
        return tableView_->dequeueReusableCellWithIdentifier(identifier);
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
    {
        return tableView_->cellForRowAtIndexPath(indexPath);
    }
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const { return tableView_->visibleCells(); }
    NSIndexPaths indexPathsForVisibleRows() const { return tableView_->indexPathsForVisibleRows(); }
    std::shared_ptr<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const
    {
        return tableView_->indexPathForCell(cell);
    }
    // In the table's own coordinates.
    std::shared_ptr<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const
    {
        // A point taken in this wrapper must be converted into tableView_'s space first; by the
        // turn, the wrapper's x becomes the table's y.
        return tableView_->indexPathForRowAtPoint(point);
    }
    CGRect rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const
    {
        return tableView_->rectForRowAtIndexPath(indexPath);
    }
    void selectRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath, bool animated,
                              UITableViewScrollPosition position)
    {
        tableView_->selectRowAtIndexPath(indexPath, animated, position);
    }
    void deselectRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath, bool animated)
    {
        tableView_->deselectRowAtIndexPath(indexPath, animated);
    }
    std::shared_ptr<NSIndexPath> indexPathForSelectedRow() const { return tableView_->indexPathForSelectedRow(); }
    NSIndexPaths indexPathsForSelectedRows() const { return tableView_->indexPathsForSelectedRows(); }
    // UITableViewScrollPositionTop brings the row to the left edge and Bottom to the right, since
    // the table's top lies on the left after the turn.
    void scrollToRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath, UITableViewScrollPosition position,
                                bool animated)
    {
        tableView_->scrollToRowAtIndexPath(indexPath, position, animated);
    }

    // Scrolling across the screen changes contentOffset.y; moving three 80-point rows off to the
    // left raises it by 240.
    CGPoint contentOffset() const { return tableView_->contentOffset(); }
    void setContentOffset(CGPoint offset) { tableView_->setContentOffset(offset); }
    void setContentOffset(CGPoint offset, bool animated) { tableView_->setContentOffset(offset, animated); }
    CGSize contentSize() const { return tableView_->contentSize(); }
    UIEdgeInsets contentInset() const { return tableView_->contentInset(); }
    void setContentInset(UIEdgeInsets insets) { tableView_->setContentInset(insets); }
    bool showsHorizontalScrollIndicator() const { return tableView_->showsHorizontalScrollIndicator(); }
    void setShowsHorizontalScrollIndicator(bool shows) { tableView_->setShowsHorizontalScrollIndicator(shows); }
    // This is the indicator that follows scrolling across the screen; after the turn it shows as a
    // bar along the wrapper's top edge.
    bool showsVerticalScrollIndicator() const { return tableView_->showsVerticalScrollIndicator(); }
    void setShowsVerticalScrollIndicator(bool shows) { tableView_->setShowsVerticalScrollIndicator(shows); }
    CGFloat decelerationRate() const { return tableView_->decelerationRate(); }
    void setDecelerationRate(CGFloat rate) { tableView_->setDecelerationRate(rate); }
    bool delaysContentTouches() const { return tableView_->delaysContentTouches(); }
    void setDelaysContentTouches(bool delays) { tableView_->setDelaysContentTouches(delays); }
    bool isPagingEnabled() const { return tableView_->isPagingEnabled(); }
    // Each page spans the table's bounds height, which layoutTableView sets to the wrapper's
    // width.
    void setPagingEnabled(bool paging) { tableView_->setPagingEnabled(paging); }
    bool isDragging() const { return tableView_->isDragging(); }
    bool isDecelerating() const { return tableView_->isDecelerating(); }

    // The header sits before the first row, at the left end, and is turned with the table unless
    // it carries its own counter-turn as QZHorizontalTableViewCell does.
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableView_->tableHeaderView(); }
    void setTableHeaderView(std::shared_ptr<UIView> view) { tableView_->setTableHeaderView(std::move(view)); }
    const std::shared_ptr<UIView>& tableFooterView() const { return tableView_->tableFooterView(); }
    void setTableFooterView(std::shared_ptr<UIView> view) { tableView_->setTableFooterView(std::move(view)); }
    void beginUpdates() { tableView_->beginUpdates(); }
    void endUpdates() { tableView_->endUpdates(); }
    // Rows stack along the table's y, so this is each row's on-screen width: 80 gives cells 80
    // points wide, and a 320-point-wide wrapper shows four at a time.
    CGFloat rowHeight() const { return tableView_->rowHeight(); }
    void setRowHeight(CGFloat height) { tableView_->setRowHeight(height); }
    UITableViewCellSeparatorStyle separatorStyle() const { return tableView_->separatorStyle(); }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { tableView_->setSeparatorStyle(style); }

protected:
    // Creates the table with a zero frame, fits it once and adds it as a subview; the forwarders
    // dereference tableView_ without checking it, so none may run before this.
    void prepareView() override;

private:
    std::shared_ptr<QZTableView> tableView_;
};

}  // namespace tessel
