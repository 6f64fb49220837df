/*
 * Fills one page of the scroll bar with the item views for its columns, asking the bar's delegate
 * for them, and lays them out left to right from the start of a block of per-page columns centred
 * in the page. Refilling first gives every old item view back to the bar's pool by reuse
 * identifier, so the delegate can dequeue them again. The bar is held weakly; with no bar nothing
 * is filled or laid out.
 */
#include "TesselSDKFoundation/QZScrollBarPageView.h"

#include "TesselSDKFoundation/QZScrollBarView.h"

#include <algorithm>
#include <cmath>

namespace tessel {

bool QZScrollBarPageView::initWithScrollBar(const std::shared_ptr<QZScrollBarView>& scrollBar)
{
    if (!initWithFrame(CGRectZero)) return false;
    scrollBar_ = scrollBar;
    items_.clear();
    return true;
}

void QZScrollBarPageView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(nullptr);
    setOpaque(false);
}

void QZScrollBarPageView::setIndex(NSUInteger index)
{
    index_ = index;
    updateWithItemsForIndex(index);
}

void QZScrollBarPageView::updateWithItemsForIndex(NSUInteger index)
{
    auto bar = scrollBar();
    if (!bar) return;
    NSUInteger pages = bar->numberOfPages();
    NSUInteger perPage = bar->numberOfColumnsPerPage();
    if (pages == 0) return;

    auto old = subviews();
    for (const auto& view : old) {
        // Every subview is removed, but only item views go to the pool; any other subview is
        // simply dropped.
        if (auto item = std::dynamic_pointer_cast<QZScrollBarPageItemView>(view)) bar->enqueueReusableItem(item);
        view->removeFromSuperview();
    }
    items_.clear();

    auto delegate = bar->delegate().lock();
    NSUInteger itemPages = pages;
    if (bar->extraPage()) {
        // The last page of a bar with an extra page holds only the delegate's view, which layout
        // stretches over the column block.
        if (index + 1 == pages) {
            if (auto extra = delegate ? delegate->viewForExtraPageInScrollBar(bar.get()) : nullptr) addSubview(extra);
            setNeedsLayout();
            return;
        }
        itemPages = pages - 1;
    }
    NSUInteger columns = bar->numberOfColumns();
    uint64_t first = uint64_t(index) * perPage;
    uint64_t count = perPage;
    // The last item page gets the remaining columns: 10 columns at 4 per page give 3 item pages,
    // and page 2 starts at column 8 with 10 - 8 = 2.
    if (itemPages == index + 1) count = columns - uint64_t(itemPages - 1) * perPage;
    // A page at or past the item pages (the count shrank while it was in view) stays empty: no
    // column at or past the last is ever asked for.
    uint64_t end = std::min<uint64_t>(first + count, columns);
    for (uint64_t column = first; column < end && delegate; ++column) {
        auto item = delegate->scrollBarItemViewForColumnAtIndex(bar.get(), NSUInteger(column));
        // A null item is skipped, so the items after it each move up one column slot in layout,
        // which places views by subview order.
        if (!item) continue;
        item->setIndex(NSUInteger(column));
        addSubview(item);
        items_.push_back(item);
    }
    setNeedsLayout();
}

void QZScrollBarPageView::layoutSubviews()
{
    QZView::layoutSubviews();
    auto bar = scrollBar();
    if (!bar) return;
    CGRect b = bounds();
    CGFloat width = bar->columnWidth();
    CGFloat total = CGFloat(bar->numberOfColumnsPerPage()) * width;
    // Example: a page 370 wide with 4 columns of 80 gives total 320 and x0 = 185 - 160 = 25.
    CGFloat x0 = CGRectGetMidX(b) - std::roundf(total * 0.5f);
    const auto& views = subviews();
    if (views.empty()) return;
    if (bar->extraPage() && index_ + 1 == bar->numberOfPages()) {
        views.back()->setFrame(CGRectMake(x0, CGRectGetMinY(b), total, b.size.height));
        return;
    }
    for (size_t j = 0; j < views.size(); ++j) {
        views[j]->setFrame(
            CGRectMake(CGRectGetMinX(b) + x0 + CGFloat(j) * width, CGRectGetMinY(b), width, b.size.height));
        views[j]->setNeedsLayout();
    }
}

}  // namespace tessel
