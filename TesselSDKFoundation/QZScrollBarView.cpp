/*
 * Lays out a strip of fixed-width columns in a paging scroll view, creating page views only for
 * the pages inside the scroll view's bounds and recycling the rest. The column, per-page and page
 * counts are cached and recomputed on the next read once set to NSNotFound. setNeedsReload clears
 * all three, while layout clears only the two that depend on width. Each scroll re-tiles the pages
 * and sets the current page from the bar's centre, which tells the delegate and the page control.
 * Rotation records the page and fraction in view and restores them afterwards.
 */
#include "TesselSDKFoundation/QZScrollBarView.h"

#include "TesselSDKFoundation/QZCountFromQuotient.h"
#include "TesselSDKFoundation/QZDrawingUtils.h"
#include "TesselSDKFoundation/QZScrollBarScrollView.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// Marks a cached count as stale; the counts start at 0 rather than this, so the delegate is not
// asked for columns until setNeedsReload clears the column count.
constexpr NSUInteger kNotFound = NSUInteger(NSNotFound);

}  // namespace

void QZScrollBarView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(QZDrawingUtils::standardBackgroundColor());
    setClipsToBounds(true);
    recycledPages_.clear();
    visiblePages_.clear();
    recycledItems_.clear();
    columnWidth_ = 80;
    // The scroll view sticks out 10 points past each side of the bar and resizes with it;
    // setScrollView then makes it the paging scroll view.
    setScrollView(
        addSubviewOfClass<QZScrollBarScrollView>(QZUIViewAutoresizingFlexibleDimensions, frameForScrollView()));
}

void QZScrollBarView::setScrollView(const std::shared_ptr<UIScrollView>& scrollView)
{
    scrollView_ = scrollView;
    if (!scrollView) return;
    scrollView->setBackgroundColor(nullptr);
    scrollView->setOpaque(false);
    // The bar itself receives the scroll callbacks, which drive tilePages and the current page.
    scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self<QZScrollBarView>()));
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setAlwaysBounceVertical(false);
    scrollView->setAlwaysBounceHorizontal(true);
    scrollView->setPagingEnabled(true);
    // Touches reach items at once and are cancelled when the finger starts a scroll;
    // QZScrollBarScrollView exempts sliders.
    scrollView->setCanCancelContentTouches(true);
    scrollView->setDelaysContentTouches(false);
    scrollView->setContentSize(contentSizeForScrollView());
}

NSUInteger QZScrollBarView::numberOfColumns()
{
    if (numberOfColumns_ == kNotFound) {
        auto d = delegate_.lock();
        numberOfColumns_ = d ? d->numberOfItemsInScrollBar(this) : 0;
    }
    return numberOfColumns_;
}

NSUInteger QZScrollBarView::numberOfColumnsPerPage()
{
    if (numberOfColumnsPerPage_ == kNotFound) {
        CGFloat width = frameForScrollView().size.width;
        // A bar narrower than 20 points, or a column width that is no width, fits no column.
        NSUInteger fit =
            columnWidth_ > 0 ? NSUInteger(QZCountFromQuotient(std::floor((width - 20 - 20) / columnWidth_))) : 0;
        // Example: a bar 340 wide gives a scroll view 360 wide, and (360 - 40) / 80 = 4 columns; a
        // max of 3 caps this at 3, a max of 0 caps nothing.
        numberOfColumnsPerPage_ =
            maxNumberOfColumnsPerPage_ != 0 && maxNumberOfColumnsPerPage_ < fit ? maxNumberOfColumnsPerPage_ : fit;
    }
    return numberOfColumnsPerPage_;
}

NSUInteger QZScrollBarView::numberOfPages()
{
    if (numberOfPages_ == kNotFound) {
        // Rounds up, with at least one column per page: 10 columns at 4 per page give 3 pages, or
        // 4 with the extra page; no columns give 0 item pages.
        NSUInteger perPage = std::max<NSUInteger>(numberOfColumnsPerPage(), 1);
        NSUInteger columns = numberOfColumns();
        NSUInteger pages = columns == 0 ? 0 : (columns + perPage - 1) / perPage;
        setNumberOfPages(pages + (extraPage_ ? 1 : 0));
    }
    return numberOfPages_;
}

void QZScrollBarView::setNumberOfPages(NSUInteger pages)
{
    // Stored before the content size is computed, because contentSizeForScrollView reads
    // numberOfPages, which would otherwise call back here.
    numberOfPages_ = pages;
    if (pages == kNotFound) return;
    if (auto scroll = scrollView()) scroll->setContentSize(contentSizeForScrollView());
    if (auto control = pageControl()) control->setNumberOfPages(pages);
}

void QZScrollBarView::setCurrentPage(NSUInteger page)
{
    // The marker is stored quietly: neither the delegate nor the page control hears of it.
    if (page == kNotFound) {
        currentPage_ = page;
        return;
    }
    auto d = delegate_.lock();
    if (d) d->scrollBarWillScrollToPage(this, NSInteger(page));
    currentPage_ = page;
    if (auto control = pageControl()) control->setCurrentPage(page);
    if (d) d->scrollBarDidScrollToPage(this, NSInteger(page));
}

void QZScrollBarView::setNeedsReload()
{
    numberOfPages_ = kNotFound;
    numberOfColumns_ = kNotFound;
    numberOfColumnsPerPage_ = kNotFound;
    // tilePages reads numberOfPages, which recomputes every cleared count and resizes the content.
    tilePages();
    setNeedsLayout();
}

void QZScrollBarView::layoutSubviews()
{
    QZView::layoutSubviews();
    // The column count is kept, but the per-page and page counts depend on the width, so they are
    // cleared and then recomputed through the content size; every visible page is then moved and
    // refilled from the delegate.
    numberOfColumnsPerPage_ = kNotFound;
    numberOfPages_ = kNotFound;
    if (auto scroll = scrollView()) scroll->setContentSize(contentSizeForScrollView());
    for (const auto& page : visiblePages_) {
        page->setFrame(frameForPageAtIndex(page->index()));
        page->reloadItems();
    }
}

void QZScrollBarView::enqueueReusableItem(const std::shared_ptr<QZScrollBarPageItemView>& item)
{
    if (item) recycledItems_[item->reuseIdentifier()].push_back(item);
}

std::shared_ptr<QZScrollBarPageItemView>
QZScrollBarView::dequeueReusableItemWithIdentifier(const std::string& identifier)
{
    auto it = recycledItems_.find(identifier);
    if (it == recycledItems_.end() || it->second.empty()) return nullptr;
    auto item = it->second.back();
    it->second.pop_back();
    return item;
}

void QZScrollBarView::tilePages()
{
    auto scroll = scrollView();
    if (!scroll) return;
    CGRect b = scroll->bounds();
    if (!(b.size.width > 0)) return;  // no page has a place
    // Pages in view; a negative first (bouncing past the start) is page 0.
    CGFloat firstQuotient = std::floor(CGRectGetMinX(b) / b.size.width);
    // Example with pages 360 wide: minX 400 shows pages 1 and 2 (759 / 360 floors to 2); minX 360
    // shows only page 1, since the last visible point, 719, is still in it.
    CGFloat lastQuotient = std::floor((CGRectGetMaxX(b) - 1) / b.size.width);
    NSInteger first = firstQuotient > 0 ? QZCountFromQuotient(firstQuotient, NSNotFound) : 0;
    NSInteger last = lastQuotient >= 0 ? QZCountFromQuotient(lastQuotient, NSNotFound) : -1;
    // With no pages the bound wraps to the largest unsigned value, so page 0 is still placed.
    NSUInteger lastPage = numberOfPages() - 1;
    if (last >= 0 && lastPage < NSUInteger(last)) last = NSInteger(lastPage);
    if (first == NSNotFound || last == NSNotFound) return;

    std::vector<std::shared_ptr<QZScrollBarPageView>> kept;
    for (const auto& page : visiblePages_) {
        // Pages out of range go to the recycled pool; a negative last recycles every page.
        if (page->index() < NSUInteger(first) || (last < 0 || page->index() > NSUInteger(last))) {
            recycledPages_.push_back(page);
            page->removeFromSuperview();
        } else {
            kept.push_back(page);
        }
    }
    visiblePages_ = std::move(kept);

    for (NSInteger index = first; index <= last; ++index) {
        if (isDisplayingPageForIndex(NSUInteger(index))) continue;
        auto page = dequeueRecycledPage();
        // configurePage sets the index, which refills the page, before the frame.
        if (!page) page = QZScrollBarPageView::make(self<QZScrollBarView>());
        configurePage(*page, NSUInteger(index));
        scroll->addSubview(page);
        visiblePages_.push_back(page);
    }
}

std::shared_ptr<QZScrollBarPageView> QZScrollBarView::dequeueRecycledPage()
{
    if (recycledPages_.empty()) return nullptr;
    auto page = recycledPages_.back();
    recycledPages_.pop_back();
    return page;
}

bool QZScrollBarView::isDisplayingPageForIndex(NSUInteger index) const
{
    return std::any_of(visiblePages_.begin(), visiblePages_.end(), [&](const auto& p) { return p->index() == index; });
}

void QZScrollBarView::configurePage(QZScrollBarPageView& page, NSUInteger index)
{
    page.setIndex(index);
    page.setFrame(frameForPageAtIndex(index));
}

CGRect QZScrollBarView::frameForScrollView() const
{
    CGRect b = bounds();
    return CGRectMake(b.origin.x - 10, b.origin.y, b.size.width + 20, b.size.height);
}

CGRect QZScrollBarView::frameForPageAtIndex(NSUInteger index) const
{
    auto scroll = scrollView();
    CGRect b = scroll ? scroll->bounds() : frameForScrollView();
    // Each page is 10 points wider than a scroll page and starts 5 points early: with width 360,
    // page 1 sits at x 355 and is 370 wide.
    return CGRectMake(CGFloat(index) * b.size.width - 5, b.origin.y, b.size.width + 10, b.size.height);
}

CGSize QZScrollBarView::contentSizeForScrollView()
{
    auto scroll = scrollView();
    CGSize size = scroll ? scroll->bounds().size : CGSizeZero;
    return CGSizeMake(CGFloat(numberOfPages()) * size.width, size.height);
}

void QZScrollBarView::scrollViewDidScroll(UIScrollView*)
{
    tilePages();
    CGRect b = bounds();
    CGPoint centre = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
    NSUInteger page = 0;
    // The page holding the bar's centre wins (the last one if several do, page 0 if none);
    // setCurrentPage runs on every scroll, even when the page is unchanged.
    for (const auto& p : visiblePages_)
        if (CGRectContainsPoint(p->bounds(), p->convertPointFromView(centre, this))) page = p->index();
    setCurrentPage(page);
}

void QZScrollBarView::goToPage(NSUInteger page, CGFloat offsetInPage)
{
    auto scroll = scrollView();
    CGFloat width = scroll ? scroll->bounds().size.width : 0;
    NSUInteger pages = numberOfPages();
    // Past the end: the last page. With no pages there is no last page: page 0.
    NSUInteger target = pages == 0 ? 0 : page >= pages ? page - 1 : page;
    // Not animated. Example: target 2, offsetInPage 0.25 and width 360 give x = 720 + 90 = 810.
    if (scroll) scroll->setContentOffset(CGPointMake(CGFloat(target) * width + offsetInPage * width, 0), false);
    // The page shown, which the control can mark.
    if (auto control = pageControl()) control->setCurrentPage(target);
}

void QZScrollBarView::reloadPagesAndGoToPage(NSUInteger page, CGFloat offsetInPage)
{
    // Does the same refresh as layoutSubviews and then jumps; goToPage reads the recomputed page
    // count.
    numberOfColumnsPerPage_ = kNotFound;
    numberOfPages_ = kNotFound;
    if (auto scroll = scrollView()) scroll->setContentSize(contentSizeForScrollView());
    for (const auto& p : visiblePages_) {
        p->setFrame(frameForPageAtIndex(p->index()));
        p->reloadItems();
    }
    goToPage(page, offsetInPage);
}

void QZScrollBarView::willRotateToInterfaceOrientation(UIInterfaceOrientation, double)
{
    auto scroll = scrollView();
    if (!scroll) return;
    CGFloat x = scroll->contentOffset().x, width = scroll->bounds().size.width;
    if (!(width > 0)) {
        firstVisiblePageIndexBeforeRotation_ = 0;
        percentScrolledIntoFirstVisiblePage_ = 0;
    } else if (x >= 0) {
        // Example: offset 900 in pages 360 wide stores page 2 and 0.5; an offset of -36 (bouncing
        // before the start) stores page 0 and -0.1.
        firstVisiblePageIndexBeforeRotation_ = QZCountFromQuotient(std::floor(x / width), NSNotFound - 1);
        percentScrolledIntoFirstVisiblePage_ = (x - CGFloat(firstVisiblePageIndexBeforeRotation_) * width) / width;
    } else {
        firstVisiblePageIndexBeforeRotation_ = 0;
        percentScrolledIntoFirstVisiblePage_ = x / width;
    }
}

void QZScrollBarView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation, double)
{
    // Reapplies the stored page and fraction at the scroll view's current width, so the same part
    // of the strip stays in view.
    reloadPagesAndGoToPage(NSUInteger(firstVisiblePageIndexBeforeRotation_), percentScrolledIntoFirstVisiblePage_);
}

}  // namespace tessel
