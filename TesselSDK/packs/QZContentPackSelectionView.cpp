/*
 * Turns the horizontal table's data-source and delegate calls into calls on the strip's weakly
 * held delegate. When that delegate is gone or gives nothing back, defaults fill in: no sections
 * or rows, an empty cell, the standard cell height and no header. prepareView builds the stretched
 * background and then the table, and makes the strip the table's delegate. setCurrentTrayWidth
 * later slides the background along the strip. Every section ends in a divider padding, and a
 * section the delegate marks gets a header before it and a shade footer on the section ahead of
 * it.
 */
#include "TesselSDK/packs/QZContentPackSelectionView.h"

#include "TesselSDK/packs/QZContentPackSelectionViewSectionFooterView.h"
#include "TesselSDK/packs/QZContentPackSelectionViewSectionHeaderView.h"

#include "TesselSDKFoundation/QZHorizontalTableViewCell.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

namespace {

// The background starts one inset before the tray edge and is two insets wider than the bounds.
// With 320 by 80 bounds and no tray it spans x -4 to 324. With a 50-point tray it spans 46 to 374
// and overhangs the right edge, which shows because the strip does not clip.
CGRect backgroundFrame(CGRect bounds, CGFloat trayWidth)
{
    return CGRectMake(trayWidth - kQZSelectionViewBackgroundInset, 0,
                      bounds.size.width + 2 * kQZSelectionViewBackgroundInset, bounds.size.height);
}

// A zero-frame transparent view is handed to the table wherever a section has no header or footer
// to draw, so that padding stays empty.
std::shared_ptr<UIView> clearView()
{
    auto view = UIView::viewWithFrame();
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

}  // namespace

void QZContentPackSelectionView::prepareView()
{
    QZView::prepareView();
    // The stretch caps equal the overhang inset, so the 4 points past each end keep the image's
    // edges unscaled while only the middle stretches.
    auto background = QZSDKResources::stretchableImageNamed(
        "selectionViewBackground.png",
        UIEdgeInsetsMake(0, kQZSelectionViewBackgroundInset, 0, kQZSelectionViewBackgroundInset));
    // The background is added before the table, so the table draws above it.
    backgroundView_ = UIView::viewWithFrame<UIImageView>(backgroundFrame(bounds(), 0));
    backgroundView_->setImage(background);
    backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(backgroundView_);
    setHorizontalTableView(addSubviewOfClass<QZHorizontalTableView>(QZUIViewAutoresizingFlexibleDimensions));
    // With clipping off, the background's overhang beyond the bounds stays visible.
    setClipsToBounds(false);
    setBackgroundColor(UIColor::clearColor());
    currentTrayWidth_ = 0;
}

void QZContentPackSelectionView::setHorizontalTableView(std::shared_ptr<QZHorizontalTableView> view)
{
    horizontalTableView_ = std::move(view);
    // A null view leaves no table, and tableView, reloadData and
    // dequeueReusableSelectionViewCellWithIdentifier then return nothing or do nothing.
    if (!horizontalTableView_) return;
    // The strip is both delegate and data source, so every table callback below lands here and is
    // passed on to delegate_.
    horizontalTableView_->setDelegate(
        std::static_pointer_cast<UITableViewDelegate>(self<QZContentPackSelectionView>()));
    horizontalTableView_->setDataSource(
        std::static_pointer_cast<UITableViewDataSource>(self<QZContentPackSelectionView>()));
    horizontalTableView_->setShowsHorizontalScrollIndicator(false);
    horizontalTableView_->setShowsVerticalScrollIndicator(false);
    horizontalTableView_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    const auto& table = horizontalTableView_->tableView();
    table->setOpaque(false);
    // A clear table lets the themed background image behind it show through.
    table->setBackgroundColor(nullptr);
    // The rate is set midway between the fast and normal rates.
    horizontalTableView_->setDecelerationRate((UIScrollViewDecelerationRateFast + UIScrollViewDecelerationRateNormal) /
                                              2);
}

std::shared_ptr<QZTableView> QZContentPackSelectionView::tableView() const
{
    return horizontalTableView_ ? horizontalTableView_->tableView() : nullptr;
}

void QZContentPackSelectionView::reloadData()
{
    if (horizontalTableView_) horizontalTableView_->reloadData();
}

std::shared_ptr<UITableViewCell>
QZContentPackSelectionView::dequeueReusableSelectionViewCellWithIdentifier(const std::string& identifier)
{
    return horizontalTableView_ ? horizontalTableView_->dequeueReusableCellWithIdentifier(identifier) : nullptr;
}

void QZContentPackSelectionView::setCurrentTrayWidth(CGFloat width)
{
    currentTrayWidth_ = width;
    // This needs the background made by prepareView. The frame is recomputed from the current
    // bounds on each call.
    backgroundView_->setFrame(backgroundFrame(bounds(), width));
}

void QZContentPackSelectionView::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    horizontalTableView_->willRotateToInterfaceOrientation(orientation, duration);
}

void QZContentPackSelectionView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                           double duration)
{
    horizontalTableView_->willAnimateRotationToInterfaceOrientation(orientation, duration);
    horizontalTableView_->setNeedsLayout();
    setNeedsLayout();
}

// ---- Table callbacks ----

std::optional<NSInteger> QZContentPackSelectionView::numberOfSectionsInTableView(UITableView*)
{
    // A released delegate reads as zero sections, and every other callback below falls back the
    // same way.
    auto delegate = delegate_.lock();
    return delegate ? delegate->numberOfSectionsInSelectionView(this) : 0;
}

NSInteger QZContentPackSelectionView::tableViewNumberOfRowsInSection(UITableView*, NSInteger section)
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->selectionViewNumberOfRowsInSection(this, section) : 0;
}

std::shared_ptr<UITableViewCell>
QZContentPackSelectionView::tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath)
{
    std::shared_ptr<UITableViewCell> cell;
    if (auto delegate = delegate_.lock())
        cell = delegate->selectionViewSelectionViewCellForRowAtIndexPath(this, indexPath);
    // The table needs a cell for every row it was told of: an empty one stands in.
    if (!cell) cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, "");
    return cell;
}

void QZContentPackSelectionView::tableViewDidSelectRowAtIndexPath(UITableView*,
                                                                  const std::shared_ptr<NSIndexPath>& indexPath)
{
    if (auto delegate = delegate_.lock()) delegate->selectionViewDidSelectRowAtIndexPath(this, indexPath);
}

std::optional<CGFloat>
QZContentPackSelectionView::tableViewHeightForRowAtIndexPath(UITableView*,
                                                             const std::shared_ptr<NSIndexPath>& indexPath)
{
    auto delegate = delegate_.lock();
    std::optional<CGFloat> height =
        delegate ? delegate->selectionViewHeightForRowAtIndexPath(this, indexPath) : std::nullopt;
    // If the delegate is missing or returns nullopt, every row gets kQZSelectionViewCellHeight,
    // which is 72 points.
    return height.value_or(kQZSelectionViewCellHeight);
}

bool QZContentPackSelectionView::hasHeaderInSection(NSInteger section)
{
    auto delegate = delegate_.lock();
    return delegate && delegate->selectionViewHasHeaderInSection(this, section);
}

std::optional<CGFloat> QZContentPackSelectionView::tableViewHeightForHeaderInSection(UITableView*, NSInteger section)
{
    // A section with a header takes 26 + 10 = 36 points; any other section takes only the 10-point
    // divider padding.
    return hasHeaderInSection(section) ? kQZSelectionViewHeaderHeight + kQZSelectionViewDividerPadding
                                       : kQZSelectionViewDividerPadding;
}

std::optional<CGFloat> QZContentPackSelectionView::tableViewHeightForFooterInSection(UITableView*, NSInteger)
{
    // Every section ends in the same 10-point padding, whether a shade footer or a clear view
    // fills it.
    return kQZSelectionViewDividerPadding;
}

std::shared_ptr<UIView> QZContentPackSelectionView::tableViewViewForHeaderInSection(UITableView*, NSInteger section)
{
    if (!hasHeaderInSection(section)) return clearView();
    auto header = UIView::viewWithFrame<QZContentPackSelectionViewSectionHeaderView>();
    // If the delegate is gone, the header is still shown, with no title.
    if (auto delegate = delegate_.lock())
        header->label()->setText(delegate->selectionViewHeaderTitleForSection(this, section));
    return header;
}

std::shared_ptr<UIView> QZContentPackSelectionView::tableViewViewForFooterInSection(UITableView* tableView,
                                                                                    NSInteger section)
{
    // For example, with three sections and headers on sections 1 and 2, sections 0 and 1 get a
    // shade footer and section 2 gets a clear view.
    const std::optional<NSInteger> sections = numberOfSectionsInTableView(tableView);
    // The shade falls on the divider of the next section; the last section has none after it.
    if (section + 1 >= sections.value_or(0) || !hasHeaderInSection(section + 1)) return clearView();
    return UIView::viewWithFrame<QZContentPackSelectionViewSectionFooterView>();
}

void QZContentPackSelectionView::scrollViewDidEndScrollingAnimation(UIScrollView*)
{
    if (auto delegate = delegate_.lock()) delegate->selectionViewDidEndScrollingAnimation(this);
}

void QZContentPackSelectionView::scrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool)
{
    // The end of a drag sends the same end-of-scroll call as a finished animation, whether or not
    // deceleration follows.
    if (auto delegate = delegate_.lock()) delegate->selectionViewDidEndScrollingAnimation(this);
}

void QZContentPackSelectionView::scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*,
                                                                                          CGPoint velocity,
                                                                                          CGPoint* targetContentOffset)
{
    // The pointer is passed straight through, so a delegate writing to *targetContentOffset
    // changes where the drag settles.
    if (auto delegate = delegate_.lock())
        delegate->selectionViewWillEndDraggingWithVelocityTargetContentOffset(this, velocity, targetContentOffset);
}

}  // namespace tessel
