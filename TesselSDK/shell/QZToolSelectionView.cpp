/*
 * This is the home strip: a horizontally scrolling table laid over a stretched background image.
 * Its rows come from a weakly held delegate. Section 0 has one cell per tool, and an optional
 * second section holds a single feedback cell. Selections go back to the delegate together with
 * whether the tapped tool's cell showed a badge.
 */
#include "TesselSDK/shell/QZToolSelectionView.h"

#include "TesselSDKFoundation/QZFeedbackCell.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/shell/QZToolSelectionViewCell.h"

namespace tessel {

namespace {

constexpr NSInteger kToolSection = 0;
// In the turned table a row's "height" is the cell's width: 74 points per tool and 120 for
// feedback.
constexpr CGFloat kToolCellWidth = 74;
constexpr CGFloat kFeedbackCellWidth = 120;

}  // namespace

void QZToolSelectionView::prepareView()
{
    QZView::prepareView();
    auto background = UIView::viewWithFrame<UIImageView>(bounds());
    // Zero cap insets let the whole image stretch across the strip's width.
    if (auto image = QZSDKResources::imageNamed("homeBarBackground.png"))
        background->setImage(image->resizableImageWithCapInsets(UIEdgeInsetsZero));
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    background->setContentMode(UIViewContentModeScaleToFill);
    addSubview(background);

    CGRect b = bounds();
    horizontalTableView_ = UIView::viewWithFrame<QZHorizontalTableView>(
        CGRectMake(b.origin.x, b.origin.y + 0.5f, b.size.width, b.size.height - 43));
    horizontalTableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto me = self<QZToolSelectionView>();
    // The view serves as its own table delegate and data source.
    horizontalTableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    horizontalTableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    horizontalTableView_->setShowsHorizontalScrollIndicator(false);
    horizontalTableView_->setShowsVerticalScrollIndicator(false);
    horizontalTableView_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The strip's background shows through both the turned table and its wrapper.
    for (UIView* view :
         std::initializer_list<UIView*>{horizontalTableView_.get(), horizontalTableView_->tableView().get()}) {
        view->setOpaque(false);
        view->setBackgroundColor(nullptr);
    }
    // The deceleration rate is a blend of 45% normal and 55% fast.
    horizontalTableView_->setDecelerationRate(0.45f * UIScrollViewDecelerationRateNormal +
                                              0.55f * UIScrollViewDecelerationRateFast);
    addSubview(horizontalTableView_);
}

void QZToolSelectionView::reloadDataAnimated(bool animated)
{
    // The flag is set before the reload so the cells built during this layout animate their
    // badges. It is cleared afterwards so cells built later by scrolling do not.
    setAnimateBadge(animated);
    horizontalTableView_->reloadData();
    // The table hands out cells when it lays out: do it now, while the flag says how.
    horizontalTableView_->tableView()->layoutIfNeeded();
    setAnimateBadge(false);
}

std::optional<NSInteger> QZToolSelectionView::numberOfSectionsInTableView(UITableView*)
{
    // A second section exists only when feedback is shown.
    return shouldShowFeedback_ ? 2 : 1;
}

NSInteger QZToolSelectionView::tableViewNumberOfRowsInSection(UITableView*, NSInteger section)
{
    // Any section other than the tool section holds the single feedback row.
    if (section != kToolSection) return 1;
    auto delegate = delegate_.lock();
    // With no delegate the strip shows no tools.
    return delegate ? delegate->numberOfToolsInSelectionView(this) : 0;
}

std::optional<CGFloat> QZToolSelectionView::tableViewHeightForRowAtIndexPath(UITableView*,
                                                                             const std::shared_ptr<NSIndexPath>& path)
{
    return path->section() == kToolSection ? kToolCellWidth : kFeedbackCellWidth;
}

std::shared_ptr<UITableViewCell>
QZToolSelectionView::tableViewCellForRowAtIndexPath(UITableView* tableView, const std::shared_ptr<NSIndexPath>& path)
{
    if (path->section() != kToolSection) {
        // A reusable feedback cell is taken when one is available; otherwise a new one is made.
        auto cell = tableView->dequeueReusableCellWithIdentifier(kQZToolSelectionViewFeedbackCell);
        return cell ? cell : QZFeedbackCell::cellWithReuseIdentifier(kQZToolSelectionViewFeedbackCell);
    }
    // A reused cell of another type casts to null and a fresh tool cell is made instead.
    auto cell = std::dynamic_pointer_cast<QZToolSelectionViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kQZToolSelectionViewToolCell));
    if (!cell) cell = QZToolSelectionViewCell::cellWithReuseIdentifier(kQZToolSelectionViewToolCell);
    auto delegate = delegate_.lock();
    // With no delegate the cell is returned blank.
    if (!delegate) return cell;
    NSInteger index = path->row();
    std::string title = delegate->selectionViewTitleForToolAtIndex(this, index);
    cell->setToolName(title);
    cell->setIcon(delegate->selectionViewImageForToolAtIndex(this, index));
    // The badge is asked for by the translated title, not by index.
    cell->setShouldDisplayBadge(delegate->selectionViewRequiresBadgeForTool(this, title));
    cell->setHighlighedIcon(delegate->selectionViewHighlightedImageForToolAtIndex(this, index));
    if (shouldAnimateBadge_) cell->animateBadge();
    return cell;
}

void QZToolSelectionView::tableViewDidSelectRowAtIndexPath(UITableView* tableView,
                                                           const std::shared_ptr<NSIndexPath>& path)
{
    if (auto delegate = delegate_.lock()) {
        if (path->section() != kToolSection) {
            delegate->selectionViewDidSelectFeedback(this);
        } else {
            auto cell = std::dynamic_pointer_cast<QZToolSelectionViewCell>(tableView->cellForRowAtIndexPath(path));
            // The badge flag comes from the cell on screen; if there is no such cell, it is false.
            delegate->selectionViewDidSelectToolAtIndexWithBadge(this, path->row(), cell && cell->shouldDisplayBadge());
        }
    }
    // The row is deselected even when there is no delegate.
    tableView->deselectRowAtIndexPath(path, true);
}

}  // namespace tessel
