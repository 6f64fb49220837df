/*
 * Runs UITableView against a data source and delegate that count the cells and section views they
 * make and that are still alive. The checks are that only rows near the visible bounds hold views,
 * that dequeued cells are reused, and that update batches must match the new counts. The TableTest
 * fixture puts a 320×480 table in the key window and wires one Rows object as both data source and
 * delegate. It runs one driver turn so the first layout is done before each test body. Tests then
 * scroll, tap and update through UITestDriver and check geometry, selection, the delegate's heard
 * log and the exceptions thrown.
 */
#include "Foundation/NSException.h"
#include "UIKit/UITableView.h"
#include "UIKit/testing/UITestDriver.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessel {

namespace {

// Counts the cells alive.
struct CountedCell : UITableViewCell {
    using UITableViewCell::UITableViewCell;
    // Shared by every CountedCell and never reset, so checks against it across tests assume the
    // cells of earlier tests are gone.
    static inline int alive = 0;
    // Rises on each prepareForReuse, so a test can prove a cell came back from the reuse pool
    // rather than being built anew.
    int reuses = 0;
    // The inherited constructors take no extra code, so the count rises in this hook instead,
    // after the base has run its own.
    void didConstruct() override
    {
        UITableViewCell::didConstruct();
        ++alive;
    }
    ~CountedCell() override { --alive; }
    void prepareForReuse() override
    {
        UITableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Counts the section views alive.
struct CountedSectionView : UIView {
    using UIView::UIView;
    // The same shared, never-reset count as CountedCell::alive, for header and footer views.
    static inline int alive = 0;
    void didConstruct() override
    {
        UIView::didConstruct();
        ++alive;
    }
    ~CountedSectionView() override { --alive; }
};

// counts holds rows per section, and its size is the number of sections. A nullopt height leaves
// the row height to the table, which the tests take as 44. made counts cells built because the
// pool was empty, headersMade counts header requests, and heard logs selection callbacks in order.
struct Rows : UITableViewDataSource, UITableViewDelegate {
    // Brace initialisation gives one section of 1000 rows, not 1000 sections.
    std::vector<NSInteger> counts{1000};
    std::optional<CGFloat> height;
    CGFloat headerHeight = 0, footerHeight = 0;
    int made = 0, headersMade = 0;
    std::vector<std::string> heard;

    std::optional<NSInteger> numberOfSectionsInTableView(UITableView*) override { return NSInteger(counts.size()); }
    NSInteger tableViewNumberOfRowsInSection(UITableView*, NSInteger section) override
    {
        // The section index is used unchecked, so the table must never ask past counts.size().
        return counts[size_t(section)];
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table,
                                                                    const std::shared_ptr<NSIndexPath>& path) override
    {
        // A fresh cell is built only when the "row" pool is empty. It gets the same identifier, so
        // it returns to that pool when it scrolls off.
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            ++made;
            cell = UITableViewCell::cellWithStyle<CountedCell>(UITableViewCellStyleDefault, "row");
        }
        // The label reads "section.row", e.g. "0.0" for the first row, which a test later checks.
        cell->textLabel()->setText(NSStringWithFormat("%d.%d", path->section(), path->row()));
        return cell;
    }
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override
    {
        return height;
    }
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView*, NSInteger) override { return headerHeight; }
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView*, NSInteger) override
    {
        ++headersMade;
        // Each request makes a new view, so headersMade counts requests, while
        // CountedSectionView::alive counts those the table still holds.
        return UIView::viewWithFrame<CountedSectionView>();
    }
    std::optional<CGFloat> tableViewHeightForFooterInSection(UITableView*, NSInteger) override { return footerHeight; }
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView*, NSInteger) override
    {
        return UIView::viewWithFrame<CountedSectionView>();
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& path) override
    {
        // Only the row is logged, so these logs tell rows apart within one section only.
        heard.push_back(NSStringWithFormat("select %d", path->row()));
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& path) override
    {
        heard.push_back(NSStringWithFormat("deselect %d", path->row()));
    }
};

struct TableTest : ::testing::Test {
    UITestDriver driver;
    std::shared_ptr<UIWindow> window = keyWindow();
    // The 320×480 size fixes the test numbers: 480 visible points make the largest offset for 1000
    // rows 44000 − 480 = 43520.
    std::shared_ptr<UITableView> table = UIView::viewWithFrame<UITableView>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    TableTest()
    {
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
        // One turn lays out the first screen before any test looks at cells.
        driver.turn();
    }
    bool settle()
    {
        // Turns until deceleration stops, giving up after a timeout of 20; callers here ignore the
        // result.
        return driver.runUntil([&] { return !table->isDecelerating(); }, 20);
    }
    // The visible cells are exactly the rows the bounds cross, each where its row is.
    void expectVisibleRowsMatchTheBounds()
    {
        CGRect b = table->bounds();
        auto paths = table->indexPathsForVisibleRows();
        // front() and back() below need at least one path.
        ASSERT_FALSE(paths.empty());
        for (const auto& path : paths) {
            CGRect r = table->rectForRowAtIndexPath(path);
            EXPECT_TRUE(CGRectIntersectsRect(r, b)) << path->row();
            EXPECT_TRUE(CGRectEqualToRect(table->cellForRowAtIndexPath(path)->frame(), r));
        }
        NSInteger first = paths.front()->row(), last = paths.back()->row();
        // No gaps: rows 10 to 21 must give exactly 12 paths.
        EXPECT_EQ(NSInteger(paths.size()), last - first + 1);
        // The first visible row starts at or above the top of the bounds, so no row above it is
        // missing.
        EXPECT_LE(table->rectForRowAtIndexPath(paths.front()).origin.y, CGRectGetMinY(b));
        // The last row reaches the bottom of the bounds, or the content end at 44000 when the
        // bounds run past it.
        EXPECT_GE(CGRectGetMaxY(table->rectForRowAtIndexPath(paths.back())), std::min(CGRectGetMaxY(b), 44000.f));
    }
};

TEST_F(TableTest, AThousandRowsScrolledEndToEndKeepOnlyTheVisibleCellsAlive)
{
    // 1000 rows of 44 points.
    EXPECT_EQ(table->contentSize().height, 44000);
    size_t mostVisible = 0;
    // Runs on each turn of runUntil. It keeps the largest number of visible cells and fails if
    // more cells live than that plus one spare. It stops when deceleration ends.
    auto watch = [&] {
        mostVisible = std::max(mostVisible, table->visibleCells().size());
        EXPECT_LE(CountedCell::alive, int(mostVisible) + 1);
        return !table->isDecelerating();
    };
    // Dragging from y 460 up to y 20 moves the content up, raising the offset.
    CGPoint top = CGPointMake(160, 460), bottom = CGPointMake(160, 20);
    // Stops at 40 flicks or once the offset reaches its largest value of 43520.
    for (int flick = 0; flick < 40 && table->contentOffset().y < 44000 - 480; ++flick) {
        driver.drag({top, bottom}, 0.1);
        ASSERT_TRUE(driver.runUntil(watch, 20));
        expectVisibleRowsMatchTheBounds();
    }
    EXPECT_EQ(table->contentOffset().y, 44000 - 480);
    EXPECT_EQ(table->indexPathsForVisibleRows().back()->row(), 999);
    for (int flick = 0; flick < 40 && table->contentOffset().y > 0; ++flick) {
        driver.drag({bottom, top}, 0.1);
        ASSERT_TRUE(driver.runUntil(watch, 20));
    }
    EXPECT_EQ(table->contentOffset().y, 0);
    // 480 / 44 ≈ 10.9, so a part-row at each end gives 12 at most.
    EXPECT_LE(mostVisible, 12u);  // 480 points of 44-point rows
    EXPECT_LE(rows->made, int(mostVisible) + 1) << "no cell is made while the pool holds one";
    // Every cell ever made is still alive, held on screen or in the pool.
    EXPECT_EQ(CountedCell::alive, rows->made);
    auto first = std::dynamic_pointer_cast<CountedCell>(
        table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), "0.0");
    // Row 0, shown again after the round trip, came from the pool.
    EXPECT_GT(first->reuses, 0);
    // Row 500 of section 0 is far off screen and must have no cell.
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(500, 0)));
}

TEST_F(TableTest, TwentyThousandSectionsHaveHeaderAndFooterViewsOnlyNearTheScreen)
{
    // 20000 sections of one row each. Each section is 20 + 44 + 4 = 68 points, so the content is
    // 1,360,000 points tall.
    rows->counts.assign(20000, 1);
    rows->headerHeight = 20;
    rows->footerHeight = 4;
    table->reloadData();
    driver.turn();
    EXPECT_EQ(table->contentSize().height, 20000 * (20 + 44 + 4));
    // 480 points and half of that either side: about 960 / 68 sections.
    EXPECT_LE(CountedSectionView::alive, 2 * 16);
    EXPECT_GT(CountedSectionView::alive, 0);
    // Kept so the later check counts only the headers made on the way to section 10000.
    const int madeAtTheTop = rows->headersMade;

    // 10000 × 68 = 680000 puts the top of section 10000's header at the top of the bounds.
    table->setContentOffset(CGPointMake(0, 10000 * 68));
    driver.turn();
    EXPECT_LE(CountedSectionView::alive, 2 * 16) << "the views of the sections left behind are let go";
    auto path = NSIndexPath::indexPathForRowInSection(0, 10000);
    ASSERT_TRUE(table->cellForRowAtIndexPath(path));
    // The section on the screen has its header above its row.
    bool headerAbove = false;
    // Among section views whose top is at 680000, a height of 20 marks the header, since the
    // footer is 4 high.
    for (const auto& view : table->subviews())
        if (dynamic_cast<CountedSectionView*>(view.get()) && view->frame().origin.y == 10000 * 68)
            headerAbove = view->frame().size.height == 20;
    EXPECT_TRUE(headerAbove);
    EXPECT_LE(rows->headersMade, madeAtTheTop + 2 * 16) << "made for the sections reached, not for every one";
}

TEST_F(TableTest, RowsUnderAPointInARotatedStripWithNegativeInsets)
{
    // A sideways strip: rows of 54 run left to right; the header and footer of 1,080 points and
    // insets of -947 let the first and last rows reach the strip's centre.
    auto strip = UIView::viewWithFrame(CGRectMake(0, 200, 320, 54));
    window->addSubview(strip);
    table->removeFromSuperview();
    // The table turns by −π/2 before its frame is set, so setFrame sizes the rotated table to fill
    // the strip, giving bounds of 54 by 320.
    table->setTransform(CGAffineTransformMakeRotation(float(-std::numbers::pi / 2)));
    table->setFrame(strip->bounds());
    strip->addSubview(table);
    rows->counts = {20};
    rows->height = 54;
    table->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, 54, 1080)));
    table->setTableFooterView(UIView::viewWithFrame(CGRectMake(0, 0, 54, 1080)));
    // With these insets the offset runs from 947 to 1080 + 20 × 54 + 1080 − 947 − 320 = 1973.
    table->setContentInset(UIEdgeInsetsMake(-947, 0, -947, 0));
    table->reloadData();
    // At offset 947 the strip centre lies at table y 947 + 160 = 1107. That is 27 points into the
    // rows after the 1080-point header, so it is row 0.
    table->setContentOffset(CGPointMake(0, 947));
    driver.turn();
    EXPECT_NEAR(table->bounds().size.width, 54, 1e-4);
    EXPECT_NEAR(table->bounds().size.height, 320, 1e-4);

    CGPoint centre = CGPointMake(160, 27);
    // Turns the strip's point into table coordinates before asking which row it hits.
    auto rowAtCentre = [&] { return table->indexPathForRowAtPoint(table->convertPointFromView(centre, strip.get())); };
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        auto path = rowAtCentre();
        ASSERT_TRUE(path);
        // The same rule as above for any offset: (offset + 160 − header) / 54, rounded down.
        NSInteger expected = NSInteger(std::floor((table->contentOffset().y + 160 - 1080) / 54));
        EXPECT_EQ(path->row(), expected);
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        // The centre point must also fall inside the cell the table hands back for that row.
        EXPECT_TRUE(CGRectContainsPoint(cell->bounds(), cell->convertPointFromView(centre, strip.get())));
        // A finger moving left along the strip scrolls the rows on.
        CGPoint start = UITestDriver::windowPoint(*strip, CGPointMake(250, 27));
        driver.drag({start, CGPointMake(start.x - 100, start.y)}, 0.5, 0.2);
        settle();
    }
    for (int flick = 0; flick < 5; ++flick) {
        // y 227 is the strip's middle (200 + 27) in window coordinates. Five fast flicks to the
        // left drive the rows to their far end.
        driver.drag({{300, 227}, {100, 227}}, 0.1);
        settle();
    }
    EXPECT_EQ(table->contentOffset().y, 2160 + 54 * 20 - 947 - 320) << "the far end";
    // At offset 1973, (1973 + 160 − 1080) / 54 = 19.5, which rounds down to row 19, the last.
    EXPECT_EQ(rowAtCentre()->row(), 19);
}

TEST_F(TableTest, ATapSelectsOnceAndHighlightsTheCellFirst)
{
    rows->counts = {5};
    table->reloadData();
    driver.turn();
    auto path1 = NSIndexPath::indexPathForRowInSection(1, 0), path3 = NSIndexPath::indexPathForRowInSection(3, 0);
    auto cell = table->cellForRowAtIndexPath(path1);
    auto selected = UIView::viewWithFrame();
    cell->setSelectedBackgroundView(selected);

    // y 66 falls in row 1, which spans 44 to 88.
    driver.touchDown(0, {160, 66});
    driver.advance(0.1);
    EXPECT_FALSE(cell->isHighlighted()) << "the content delay";
    // The highlight appears after 0.16 s of holding but not after 0.1 s, so the delay lies between
    // the two.
    driver.advance(0.06);
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    EXPECT_TRUE(cell->imageView()->isHighlighted());
    EXPECT_FALSE(selected->isHidden());
    driver.touchUp(0, {160, 66});
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_TRUE(cell->isSelected());
    // The cell drops its highlight on touch-up, but being selected keeps its label lit.
    EXPECT_TRUE(cell->textLabel()->isHighlighted()) << "a selected cell shows its highlight";
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"select 1"}));
    EXPECT_TRUE(table->indexPathForSelectedRow()->isEqual(*path1));

    // y 154 falls in row 3 (132 to 176). Row 1 is deselected before row 3 is selected, as the log
    // order shows.
    driver.tap(CGPointMake(160, 154));
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"select 1", "deselect 1", "select 3"}));
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
    EXPECT_TRUE(selected->isHidden());

    // A drag selects nothing; programmatic selection tells nobody.
    rows->heard.clear();
    driver.drag({{160, 100}, {160, 300}}, 0.2);
    settle();
    table->selectRowAtIndexPath(path1, false, UITableViewScrollPositionNone);
    EXPECT_TRUE(rows->heard.empty());
    EXPECT_TRUE(cell->isSelected());
    // Only one row is selected at a time: selecting row 1 in code dropped row 3.
    EXPECT_FALSE(table->cellForRowAtIndexPath(path3)->isSelected());

    table->cellForRowAtIndexPath(path3)->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // What the cell's owner lit stays lit through the selection, and what it did not stays dark.
    table->cellForRowAtIndexPath(path3)->imageView()->setHighlighted(true);
    driver.tap(CGPointMake(160, 154));
    EXPECT_TRUE(table->cellForRowAtIndexPath(path3)->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(path3)->textLabel()->isHighlighted()) << "selection style none";
    // Nor does it take away a highlight the cell shows for a state of its own.
    table->cellForRowAtIndexPath(path3)->textLabel()->setHighlighted(true);
    // Tapping row 1 deselects row 3; the label lit by the cell's owner stays lit.
    driver.tap(CGPointMake(160, 66));
    EXPECT_FALSE(table->cellForRowAtIndexPath(path3)->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath(path3)->textLabel()->isHighlighted()) << "selection style none";
    EXPECT_TRUE(table->cellForRowAtIndexPath(path3)->imageView()->isHighlighted()) << "selection style none";
}

TEST_F(TableTest, UpdatesMoveCellsAndSelectionAndCountsMustAddUp)
{
    rows->counts = {10, 10};
    rows->headerHeight = 20;
    table->reloadData();
    driver.turn();
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(4, 0), false, UITableViewScrollPositionNone);
    auto fourth = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(4, 0));

    // The count must read 10 + 1 = 11 before the insert, which the table checks.
    rows->counts = {11, 10};
    EXPECT_NO_THROW(
        table->insertRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(0, 0)}, UITableViewRowAnimationAutomatic));
    driver.turn();
    // The selection and the cell object both move down with the row.
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 5);
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(5, 0)), fourth);
    // 20 + 484 + 20 + 440 = 964.
    EXPECT_EQ(table->contentSize().height, 20 + 11 * 44 + 20 + 10 * 44);

    // From 11 rows, two deletions and one insertion leave 10. Row 5, the selected row, is among
    // those deleted.
    rows->counts = {10, 10};
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(5, 0)}, UITableViewRowAnimationFade);
    table->insertRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(9, 0)}, UITableViewRowAnimationFade);
    table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(0, 0)}, UITableViewRowAnimationFade);
    table->endUpdates();
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "the selected row was deleted";

    struct Bad {
        const char* name;
        std::vector<NSInteger> counts;
        std::function<void()> update;
    };
    // In each case the update does not match the counts. Inserting one row into 10 makes 11, not
    // 12. Deleting from section 1 leaves 9, not 10. A deleted section is still counted. Row 10
    // does not exist in a section of rows 0 to 9, though 10 − 1 = 9 adds up.
    const Bad bad[] = {
        {"a row more than inserted",
         {12, 10},
         [&] {
             table->insertRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(0, 0)}, UITableViewRowAnimationNone);
         }},
        {"a deletion the count does not show",
         {10, 10},
         [&] {
             table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(0, 1)}, UITableViewRowAnimationNone);
         }},
        {"a section deleted but still counted",
         {10, 10},
         [&] { table->deleteSections({1}, UITableViewRowAnimationNone); }},
        {"a row that never was",
         {9, 10},
         [&] {
             table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(10, 0)}, UITableViewRowAnimationNone);
         }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        rows->counts = b.counts;
        try {
            b.update();
            ADD_FAILURE() << "no exception";
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInternalInconsistencyException);
            EXPECT_NE(e.reason().find("Invalid update"), std::string::npos);
        }
        // The refused update must leave section 0 at its last good count.
        EXPECT_EQ(table->numberOfRowsInSection(0), 10) << "a refused update changes nothing";
    }

    rows->counts = {10, 3, 10};
    table->insertSections({1}, UITableViewRowAnimationNone);
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
}

TEST_F(TableTest, ScrollingToARowKeepsToTheContentRange)
{
    auto path = NSIndexPath::indexPathForRowInSection(100, 0);
    // The top of row 100 is 100 × 44 = 4400.
    table->scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, false);
    EXPECT_EQ(table->contentOffset().y, 4400);
    table->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
    // Row 100's centre at 4422, less half of the 480-point height, gives 4182.
    EXPECT_EQ(table->contentOffset().y, 4400 + 22 - 240);
    // Row 999 at the top would need 43956, beyond the largest offset of 43520, so the scroll stops
    // at 43520. The animated scroll has ended by 0.5 s.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRowInSection(999, 0), UITableViewScrollPositionTop, true);
    driver.advance(0.5);
    EXPECT_EQ(table->contentOffset().y, 44000 - 480);
    // One more turn lays out a cell for row 999.
    driver.turn();
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(999, 0)));
}

}  // namespace

}  // namespace tessel
