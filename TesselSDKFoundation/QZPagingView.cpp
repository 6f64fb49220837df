/*
 * Lays the delegate's items out as rows of a horizontal table, each page being a left bookend, k
 * content rows and a right bookend, so n items on p pages take n + 2p rows. layoutSubviews asks
 * the delegate for the count, works out k from the width, and updates or reloads the table.
 * placeOfRow maps a row back to its page and slot, and the data-source methods, cell lookups and
 * updateCurrentPage all go through it. Page changes are passed on to the optional page control.
 */
#include "TesselSDKFoundation/QZPagingView.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TesselSDKFoundation/QZCountFromQuotient.h"

#include <cmath>

namespace tessel {

void QZPagingView::prepareView()
{
    QZView::prepareView();
    // The table is not made yet here, so this only records the width and asks for layout.
    setCellWidth(72);
    maximumItemsPerPage_ = 1;
    setHorizontalTableView(addSubviewOfClass<QZHorizontalTableView>(QZUIViewAutoresizingFlexibleDimensions, bounds()));
}

void QZPagingView::setHorizontalTableView(const std::shared_ptr<QZHorizontalTableView>& view)
{
    horizontalTableView_ = view;
    if (!view) return;
    auto me = self<QZPagingView>();
    view->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    view->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    view->setShowsHorizontalScrollIndicator(false);
    view->setShowsVerticalScrollIndicator(false);
    view->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    view->setBckgroundView(nullptr);
    view->setClipsToBounds(false);
    view->setPagingEnabled(true);
    view->setBackgroundColor(nullptr);
}

void QZPagingView::setCellWidth(CGFloat width)
{
    cellWidth_ = width;
    if (auto table = horizontalTableView()) table->reloadData();
    setNeedsLayout();
}

void QZPagingView::setNumberOfPages(NSInteger pages)
{
    numberOfPages_ = pages;
    // A negative count reaches the unsigned page control as zero.
    if (auto control = pageControl()) control->setNumberOfPages(NSUInteger(std::max<NSInteger>(pages, 0)));
}

void QZPagingView::setCurrentPage(NSInteger page)
{
    currentPage_ = page;
    // A negative page is kept here but not passed on.
    if (auto control = pageControl(); control && page >= 0) control->setCurrentPage(NSUInteger(page));
}

NSInteger QZPagingView::fullPages() const
{
    return numberOfItemsPerPage_ > 0 ? numberOfItems_ / numberOfItemsPerPage_ : 0;
}

void QZPagingView::layoutSubviews()
{
    QZView::layoutSubviews();
    auto d = delegate_.lock();
    NSInteger n = d ? std::max<NSInteger>(d->numberOfItemsInPagingView(this), 0) : 0;
    CGRect b = bounds();
    auto table = horizontalTableView();
    if (table) table->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));

    // No whole cell fits (or the cell width is no width): no pages and no rows.
    NSInteger fit = cellWidth_ > 0 ? QZCountFromQuotient(std::floor(b.size.width / cellWidth_)) : 0;
    NSInteger m = maximumItemsPerPage_;
    // A positive maximum caps k at the fitting count; zero or less means as many as fit. Width 320
    // with 72-wide cells fits 4, so a maximum of 1 gives 1 and a maximum of 0 gives 4.
    NSInteger k = m > 0 && m <= fit ? m : fit;
    numberOfItems_ = n;
    // Rounds up so a partial last page counts: 10 items at 4 a page make 3 pages and 10 + 6 = 16
    // rows.
    NSInteger pages = k > 0 ? (n + k - 1) / k : 0;
    setNumberOfColumns(k > 0 ? n + 2 * pages : 0);
    setNumberOfPages(pages);
    setNumberOfItemsPerPage(k);
    // Updates with no insertions must find the row count unchanged (the table throws otherwise):
    // a new count reloads the table instead.
    bool sameRows = table && table->numberOfRowsInSection(0) == numberOfColumns_;
    if (sameRows) table->beginUpdates();
    // The bookend width for full pages: (320 − 4·72) / 2 = 16.
    setExtraColumnWidth((b.size.width - cellWidth_ * CGFloat(k)) * 0.5f);
    if (sameRows)
        table->endUpdates();
    else if (table)
        table->reloadData();
}

QZPagingView::Place QZPagingView::placeOfRow(NSInteger row) const
{
    NSInteger k = numberOfItemsPerPage_;
    if (k <= 0) return {0, 0, 0};
    NSInteger full = fullPages();
    // Each full page spans k + 2 rows. With 10 items at 4 a page there are 2 full pages, so row 7
    // is page 1, offset 1, and row 12 starts the partial page 2 holding 2 items.
    if (row < full * (k + 2)) return {row / (k + 2), row % (k + 2), k};
    // The partial last page: its own bookends around the leftover items.
    return {full, row - full * (k + 2), numberOfItems_ - full * k};
}

bool QZPagingView::isIndexPathBookend(const std::shared_ptr<NSIndexPath>& path) const
{
    Place place = placeOfRow(path->row());
    return place.offset == 0 || place.offset == place.items + 1;
}

NSInteger QZPagingView::itemIndexForIndexPath(const std::shared_ptr<NSIndexPath>& path) const
{
    if (isIndexPathBookend(path))
        NSLog("%s %@", "-[QZPagingView itemIndexForIndexPath:]",
              NSStringWithFormat("Index path is a bookend: %@", path));
    Place place = placeOfRow(path->row());
    // Offset 1 is a page's first item: row 7 gives 1·4 + 1 − 1 = 4, and the left bookend at row 6
    // gives 3.
    return place.page * numberOfItemsPerPage_ + place.offset - 1;
}

NSInteger QZPagingView::itemIndexForCell(const UITableViewCell* cell) const
{
    auto table = horizontalTableView();
    auto path = table ? table->indexPathForCell(cell) : nullptr;
    // NSNotFound when there is no table or the table has no path for the cell.
    return path ? itemIndexForIndexPath(path) : NSNotFound;
}

std::shared_ptr<UITableViewCell> QZPagingView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                              const std::shared_ptr<NSIndexPath>& path)
{
    bool bookend = isIndexPathBookend(path);
    const char* identifier = bookend ? kQZPagingViewExtraCellIdentifier : kQZPagingViewContentCellIdentifier;
    auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    // Bookends use their own reuse identifier, so spacer cells and content cells never swap, and
    // bookends never reach the delegate.
    if (bookend) {
        if (!cell)
            cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, identifier);
        return cell;
    }
    auto d = delegate_.lock();
    if (!cell && d) cell = d->pagingViewCreateCellWithIdentifier(this, identifier);
    // The table needs a cell for every row.
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, identifier);
    if (d) d->pagingViewConfigureCellForIndex(this, cell.get(), itemIndexForIndexPath(path));
    return cell;
}

std::optional<CGFloat> QZPagingView::tableViewHeightForRowAtIndexPath(UITableView*,
                                                                      const std::shared_ptr<NSIndexPath>& path)
{
    if (!isIndexPathBookend(path)) return cellWidth_;
    Place place = placeOfRow(path->row());
    if (place.items == numberOfItemsPerPage_) return extraColumnWidth_;
    // A partial page's bookends centre its fewer items: with 2 items, (320 − 144) / 2 = 88 each.
    return (bounds().size.width - cellWidth_ * CGFloat(place.items)) * 0.5f;
}

void QZPagingView::updateCurrentPage()
{
    auto table = horizontalTableView();
    if (!table) return;
    CGRect b = bounds();
    CGPoint centre = CGPointMake(CGRectGetMidX(b) + 1, CGRectGetMidY(b));
    // The point one to the right of the middle is converted into the inner table view's
    // coordinates; when no row lies there, row 0 and so page 0 is used.
    auto path = table->indexPathForRowAtPoint(table->tableView()->convertPointFromView(centre, this));
    setCurrentPage(placeOfRow(path ? path->row() : 0).page);
}

}  // namespace tessel
