// The page control and the paging view, driven through touches.

#include "Foundation/NSLogCapture.h"
#include "TesselSDKFoundation/QZPagingView.h"
#include "TesselSDKFoundation/tests/QZWidgetTestSupport.h"

namespace tessel {

namespace {

TEST(QZPageControlTest, DotsAreCentredAndFollowTheCounts)
{
    // Dots are 12 points square, so a 37-point height leaves room above and below them.
    auto control = UIView::viewWithFrame<QZPageControl>(CGRectMake(0, 0, 200, 37));
    std::vector<std::string> heard;
    // The observer is called before a change (prior) and after it, so one page change shows up as
    // the pair "will", "did".
    control->addObserverForKey("currentPage",
                               [&](const std::string&, bool prior) { heard.push_back(prior ? "will" : "did"); });
    control->setNumberOfPages(5);
    control->layoutIfNeeded();
    // One dot view per page.
    ASSERT_EQ(control->dotImageViews().size(), 5u);
    // The dots are 12 wide at a 21-point pitch: the first starts at 52.5 and the last ends at
    // 136.5 + 12 = 148.5.
    const CGFloat xs[] = {52.5f, 73.5f, 94.5f, 115.5f, 136.5f};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(RectNear(control->dotImageViews()[i]->frame(), CGRectMake(xs[i], 13, 12, 12)));
        // A new control starts on page 0, so only the first dot shows the active image.
        EXPECT_EQ(control->dotImageViews()[i]->image(),
                  i == 0 ? control->activePageImage() : control->defaultPageImage());
    }
    // The old page's dot returns to the default image and only dot 3 shows the active one.
    control->setCurrentPage(3);
    EXPECT_EQ(control->dotImageViews()[3]->image(), control->activePageImage());
    EXPECT_EQ(control->dotImageViews()[0]->image(), control->defaultPageImage());
    EXPECT_EQ(heard, (std::vector<std::string>{"will", "did"}));

    // Past the last page: nothing stored, announced or redrawn.
    heard.clear();
    // 5 equals the page count, so it is already out of range.
    control->setCurrentPage(5);
    // The largest 32-bit unsigned value is refused in the same way.
    control->setCurrentPage(4294967295u);
    EXPECT_EQ(control->currentPage(), 3u);
    EXPECT_TRUE(heard.empty());

    // Fewer pages drop the last dots; the stored page's dot is gone, and a later page change
    // does not reach for it.
    control->setCurrentPage(4);
    // Keeps dot 0 so the test can check whether shrinking rebuilt the dots.
    auto kept = control->dotImageViews()[0];
    control->setNumberOfPages(3);
    EXPECT_EQ(control->dotImageViews().size(), 3u);
    // The removed dots also leave the view tree, and nothing but dots is a subview.
    EXPECT_EQ(control->subviews().size(), 3u);
    // Shrinking removes dots from the end and keeps the survivors as the same objects.
    EXPECT_EQ(control->dotImageViews()[0], kept);
    // This change must not touch the dot for the stale page 4, which no longer exists.
    control->setCurrentPage(1);
    EXPECT_EQ(control->dotImageViews()[1]->image(), control->activePageImage());
    control->setNumberOfPages(5);
    // A dot added by growing again has a zero frame until the control is laid out.
    EXPECT_TRUE(CGRectEqualToRect(control->dotImageViews()[4]->frame(), CGRectZero));

    // One page is not laid out unless asked for.
    auto single = UIView::viewWithFrame<QZPageControl>(CGRectMake(0, 0, 200, 37));
    // With a single page the dot is left unplaced by default.
    single->setNumberOfPages(1);
    single->layoutIfNeeded();
    EXPECT_TRUE(CGRectEqualToRect(single->dotImageViews()[0]->frame(), CGRectZero));
    single->setShowsSinglePage(true);
    // Layout is requested explicitly after the flag changes, and then run.
    single->setNeedsLayout();
    single->layoutIfNeeded();
    // A single dot lands at 94.5, the same x as the middle dot of five.
    EXPECT_TRUE(RectNear(single->dotImageViews()[0]->frame(), CGRectMake(94.5f, 13, 12, 12)));
}

// Items as cells showing their index.
class Items : public QZPagingViewDelegate {
public:
    // Eight items at four per page fill exactly two pages.
    NSInteger count = 8;
    // Every index passed to configure, in call order, so a test can see that an item was shown.
    std::vector<NSInteger> configured;
    NSInteger numberOfItemsInPagingView(QZPagingView*) override { return count; }
    // Cells are made once per identifier; their content is set later in the configure call.
    std::shared_ptr<UITableViewCell> pagingViewCreateCellWithIdentifier(QZPagingView*, const std::string& id) override
    {
        auto cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, id);
        cell->setBackgroundColor(UIColor::colorWithRed(0.2f, 0.4f, 0.7f, 1));
        cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
        return cell;
    }
    void pagingViewConfigureCellForIndex(QZPagingView*, UITableViewCell* cell, NSInteger index) override
    {
        configured.push_back(index);
        // The tag and the text both carry the item index, so a cell's content can be read back
        // after reuse.
        cell->setTag(index);
        cell->textLabel()->setText(std::to_string(index));
    }
};

class QZPagingViewTest : public QZWidgetTest {
protected:
    // The paging view is linked to the page control before either is shown, so the first layout
    // already sets the dot count.
    void SetUp() override
    {
        QZWidgetTest::SetUp();
        paging = UIView::viewWithFrame<QZPagingView>(CGRectMake(0, 100, 320, 80));
        // At most four items per page, even when more would fit.
        paging->setMaximumItemsPerPage(4);
        paging->setDelegate(items);
        dots = UIView::viewWithFrame<QZPageControl>(CGRectMake(60, 190, 200, 37));
        paging->setPageControl(dots);
        show(dots);
        show(paging);
    }
    std::shared_ptr<NSIndexPath> row(NSInteger r) const { return NSIndexPath::indexPathForRowInSection(r, 0); }
    // Asks the paging view's own row-height method, with no table, for the width a column gets on
    // screen.
    CGFloat rowWidth(NSInteger r) const { return *paging->tableViewHeightForRowAtIndexPath(nullptr, row(r)); }
    // The window rectangle of the cell showing item `index`, or a null rect.
    CGRect itemOnScreen(NSInteger index) const
    {
        // Only content cells are matched; bookend cells have another identifier and no item.
        for (const auto& cell : paging->horizontalTableView()->visibleCells())
            if (cell->reuseIdentifier() == kQZPagingViewContentCellIdentifier &&
                paging->itemIndexForCell(cell.get()) == index)
                return cell->convertRectToView(cell->bounds(), nullptr);
        return CGRectNull;
    }
    void swipeLeft()
    {
        // A 100-point drag leftwards, then the loop runs until scrolling has stopped, with 10 as
        // the limit.
        driver->drag({CGPointMake(280, 140), CGPointMake(180, 140)}, 0.1);
        auto table = paging->horizontalTableView();
        driver->runUntil([&] { return !table->isDecelerating(); }, 10);
    }

    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<QZPagingView> paging;
    std::shared_ptr<QZPageControl> dots;
};

TEST_F(QZPagingViewTest, FullPagesHoldWholeCellsBetweenBookends)
{
    // At 72 points per cell, four whole cells fit in 320 (288 points), and the 32 left over become
    // two bookends of 16.
    EXPECT_EQ(paging->numberOfItemsPerPage(), 4);
    EXPECT_EQ(paging->numberOfPages(), 2);
    // 12 columns = 2 pages × (4 items + 2 bookends).
    EXPECT_EQ(paging->numberOfColumns(), 12);
    EXPECT_EQ(paging->extraColumnWidth(), 16);
    EXPECT_EQ(dots->numberOfPages(), 2u);
    for (NSInteger r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        // Each page opens and closes with a bookend: columns 0 and 5 on page 0, and 6 and 11 on
        // page 1.
        bool bookend = r == 0 || r == 5 || r == 6 || r == 11;
        EXPECT_EQ(paging->isIndexPathBookend(row(r)), bookend);
        EXPECT_EQ(rowWidth(r), bookend ? 16 : 72);
    }
    // Column 7 follows page 1's opening bookend at column 6, so it shows that page's first item,
    // item 4.
    EXPECT_EQ(paging->itemIndexForIndexPath(row(7)), 4);
    // Item 0 starts after the 16-point bookend; item 3 starts at 16 + 3 × 72 = 232.
    EXPECT_TRUE(RectNear(itemOnScreen(0), CGRectMake(16, 100, 72, 80)));
    EXPECT_TRUE(RectNear(itemOnScreen(3), CGRectMake(232, 100, 72, 80)));

    // The capture starts just before the bookend query, so the log check sees that query's
    // message.
    NSLogCapture log;
    EXPECT_EQ(paging->itemIndexForIndexPath(row(5)), 4);  // the formula's value, logged
    EXPECT_TRUE(log.contains("-[QZPagingView itemIndexForIndexPath:] Index path is a bookend: "));
}

TEST_F(QZPagingViewTest, ASwipePagesAndThePageControlFollows)
{
    EXPECT_EQ(paging->currentPage(), 0);
    swipeLeft();
    // One swipe moves exactly one page.
    EXPECT_EQ(paging->currentPage(), 1);
    EXPECT_EQ(dots->currentPage(), 1u);
    // After paging, item 4 sits where item 0 was.
    EXPECT_TRUE(RectNear(itemOnScreen(4), CGRectMake(16, 100, 72, 80)));
    expectGolden(*paging, "QZPagingView_full");
}

TEST_F(QZPagingViewTest, APartialLastPageIsCentredBetweenItsOwnBookends)
{
    // Nine items leave one item for a third page.
    items->count = 9;
    paging->setNeedsLayout();
    paging->layoutIfNeeded();
    // Layout is run and the driver is given a turn before the counts are read.
    driver->turn();
    EXPECT_EQ(paging->numberOfPages(), 3);
    // Two full pages of 6 columns plus bookend, item, bookend on the last page: 6 + 6 + 3 = 15.
    EXPECT_EQ(paging->numberOfColumns(), 15);
    EXPECT_TRUE(paging->isIndexPathBookend(row(12)));
    EXPECT_TRUE(paging->isIndexPathBookend(row(14)));
    EXPECT_FALSE(paging->isIndexPathBookend(row(13)));
    // The lone item is centred: (320 − 72) / 2 = 124 for each bookend.
    EXPECT_EQ(rowWidth(12), 124);
    EXPECT_EQ(rowWidth(14), 124);
    EXPECT_EQ(paging->itemIndexForIndexPath(row(13)), 8);
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(paging->currentPage(), 2);
    EXPECT_EQ(dots->currentPage(), 2u);
    // Item 8 starts after the 124-point bookend.
    EXPECT_TRUE(RectNear(itemOnScreen(8), CGRectMake(124, 100, 72, 80)));
    expectGolden(*paging, "QZPagingView_partial");
    // The last page's item was configured when it scrolled into view.
    EXPECT_NE(std::find(items->configured.begin(), items->configured.end(), 8), items->configured.end());
}

TEST_F(QZPagingViewTest, NoWholeCellGivesNoPages)
{
    // 50 points fits no 72-point cell, and 0 fits none either.
    for (CGFloat width : {50.f, 0.f}) {
        SCOPED_TRACE(width);
        paging->setFrame(CGRectMake(0, 100, width, 80));
        paging->layoutIfNeeded();
        driver->turn();
        EXPECT_EQ(paging->numberOfItemsPerPage(), 0);
        EXPECT_EQ(paging->numberOfPages(), 0);
        EXPECT_EQ(paging->numberOfColumns(), 0);
        // The page control follows and also shows no pages.
        EXPECT_EQ(dots->numberOfPages(), 0u);
    }
    paging->setFrame(CGRectMake(0, 100, 320, 80));
    paging->setCellWidth(0);  // a zero cell width fits no whole cell either
    paging->layoutIfNeeded();
    EXPECT_EQ(paging->numberOfPages(), 0);
}

TEST_F(QZPagingViewTest, ThePageControlLooksAsReviewed)
{
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    // The page is set before the background, and layout is run before the golden image is taken.
    dots->setBackgroundColor(UIColor::darkGrayColor());  // white dots show on it
    dots->layoutIfNeeded();
    expectGolden(*dots, "QZPageControl");
}

}  // namespace

}  // namespace tessel
