// The turned table, its cells and the feedback cell, driven through touches.

#include "TesselSDKFoundation/QZFeedbackCell.h"
#include "TesselSDKFoundation/QZHorizontalTableView.h"
#include "TesselSDKFoundation/QZHorizontalTableViewCell.h"
#include "TesselSDKFoundation/tests/QZWidgetTestSupport.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/tests/UITouchTestSupport.h"

#include <functional>

namespace tessel {

namespace {

// Rows of plain turned cells, or of whatever `make` builds; remembers the selection.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Thirty rows at the 54-point row height used below span 1620 points, far wider than the
    // 320-point strip, so a drag always has content left to scroll.
    NSInteger count = 30;
    // When set, this builds every cell itself and the default reuse path below is skipped; it
    // receives only the row number.
    std::function<std::shared_ptr<UITableViewCell>(UITableView*, NSInteger)> make;
    // Rows in the order the table reported them as selected, so a test can check both that a tap
    // selected one row and that a drag selected none.
    std::vector<NSInteger> selected;

    NSInteger tableViewNumberOfRowsInSection(UITableView*, NSInteger) override { return count; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table,
                                                                    const std::shared_ptr<NSIndexPath>& path) override
    {
        // A custom builder takes precedence over the default cells.
        if (make) return make(table, path->row());
        // Cells are created with the same identifier they are dequeued with, so scrolled-off cells
        // come back here for new rows.
        auto cell = table->dequeueReusableCellWithIdentifier("cell");
        if (!cell)
            cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, "cell");
        // The tag is reset on every call, so a reused cell carries the row it now shows rather
        // than the one it was made for.
        cell->setTag(path->row());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& path) override
    {
        // Duplicates are kept, so two taps on one row show up as two entries.
        selected.push_back(path->row());
    }
};

// Adds a strip builder and a cell locator to the widget fixture; `driver` and `show` come from
// that fixture.
class QZHorizontalTableViewTest : public QZWidgetTest {
protected:
    // The shared Rows object serves as both data source and delegate, and the row height becomes
    // each cell's on-screen width because the table is turned.
    std::shared_ptr<QZHorizontalTableView> strip(CGRect frame, CGFloat rowHeight)
    {
        auto view = UIView::viewWithFrame<QZHorizontalTableView>(frame);
        view->setDataSource(rows);
        view->setDelegate(rows);
        view->setRowHeight(rowHeight);
        return show(view);
    }
    // Where row `row`'s cell is, in window coordinates (null rect when it has no cell).
    CGRect onScreen(QZHorizontalTableView& view, NSInteger row)
    {
        // Every table here is addressed through section 0 only.
        auto cell = view.cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
        // A row that is off screen or not yet laid out has no cell, and the null rect lets callers
        // test for that with CGRectIsNull.
        if (!cell) return CGRectNull;
        // Converting to a null view gives window coordinates, which is the space the touch
        // driver's points use.
        return cell->convertRectToView(cell->bounds(), nullptr);
    }

    // Shared ownership lets the table hold the same object the test reads `selected` and sets
    // `make` on.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(QZHorizontalTableViewTest, TheTurnedTableCoversTheViewWithRowsRunningLeftToRight)
{
    // A 320 by 80 strip at y 100 with 54-point rows, so row 5 should start at 5 × 54 = 270.
    auto view = strip(CGRectMake(0, 100, 320, 80), 54);
    const auto& table = view->tableView();
    EXPECT_TRUE(RectNear(table->frame(), CGRectMake(0, 0, 320, 80)));
    // The table's own bounds are the frame's sides swapped, 80 by 320, so its rows run along the
    // 320-point side, which shows on screen as left to right.
    EXPECT_TRUE(RectNear(table->bounds(), CGRectMake(0, 0, 80, 320)));
    EXPECT_FALSE(table->clipsToBounds());
    EXPECT_TRUE(view->isExclusiveTouch());
    for (NSInteger row : {0, 1, 5}) {
        SCOPED_TRACE(row);
        // Each cell sits at the strip's y of 100 with the strip's full height of 80. For row 5 the
        // expected rect is (270, 100, 54, 80).
        EXPECT_TRUE(RectNear(onScreen(*view, row), CGRectMake(54.0f * row, 100, 54, 80)));
        // The cell reads upright: its bounds are the on-screen width and height.
        auto cell = view->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
        // Without the counter-turn the cell's bounds would read 80 by 54, and its contents would
        // lay out sideways.
        EXPECT_TRUE(RectNear(cell->bounds(), CGRectMake(0, 0, 54, 80)));
    }
    // A new size lays the table out again; an odd height keeps the centre on whole points.
    view->setFrame(CGRectMake(0, 100, 300, 55));
    // The new frame takes effect only once layout runs, so the checks below come after this call.
    view->layoutIfNeeded();
    EXPECT_TRUE(RectNear(table->bounds(), CGRectMake(0, 0, 55, 300)));
    // A 300 by 55 frame has its centre at (150, 27.5); x is already a whole number.
    EXPECT_EQ(table->center().x, 150);
    EXPECT_EQ(table->center().y, 28);  // 27.5 rounds away from zero
}

TEST_F(QZHorizontalTableViewTest, BouncingIsOffOnlyBelowSystemVersionFive)
{
    struct Row {
        const char* version;
        bool bounces;
    };
    // "10.0" sorts below "5.0" as text, so its expected `true` shows that versions are compared as
    // numbers; "6.1" after it checks that the list's order plays no part.
    for (Row row : {Row{"4.3", false}, Row{"5.0", true}, Row{"10.0", true}, Row{"6.1", true}}) {
        SCOPED_TRACE(row.version);
        // Each row sets the version and then builds a new view, so the bounce setting read back
        // belongs to that row's version.
        PlatformSettings::setSystemVersion(row.version);
        auto view = UIView::viewWithFrame<QZHorizontalTableView>(CGRectMake(0, 0, 320, 80));
        EXPECT_EQ(view->tableView()->bounces(), row.bounces);
    }
}

TEST_F(QZHorizontalTableViewTest, ADragAcrossMovesTheRowsLeftAndATapSelectsARow)
{
    auto view = strip(CGRectMake(0, 100, 320, 80), 54);
    // Row 3 starts at 3 × 54 = 162 before the drag.
    CGRect before = onScreen(*view, 3);
    // A 200-point drag leftwards along the strip's middle, y 140, which is 100 + 80/2.
    driver->drag({CGPointMake(300, 140), CGPointMake(100, 140)}, 0.5, 0.2);
    driver->advance(1);
    CGRect after = onScreen(*view, 3);
    ASSERT_FALSE(CGRectIsNull(after));
    // Row 3 must move more than 150 of the 200 dragged points to the left.
    EXPECT_LT(after.origin.x, before.origin.x - 150);
    // The drag is purely horizontal, so the row stays at the strip's y.
    EXPECT_NEAR(after.origin.y, 100, 0.01);
    // A drag alone must not select a row.
    EXPECT_TRUE(rows->selected.empty());

    // A tap on the cell now under x 160 selects its row.
    auto path = view->indexPathForRowAtPoint(view->tableView()->convertPointFromView(CGPointMake(160, 140), nullptr));
    ASSERT_NE(path, nullptr);
    driver->tap(CGPointMake(160, 140));
    driver->advance(0.5);
    // Exactly one selection, the row found at that point.
    EXPECT_EQ(rows->selected, std::vector<NSInteger>{path->row()});
}

// A touch delegate that answers for the table, leaving `response` as set.
class TouchDelegate : public QZTableViewDelegate {
public:
    // Whether the delegate claims the decision at all.
    bool answers = false;
    // The value written to the out-parameter, used only when `answers` is set.
    bool response = true;
    // Counts the calls, so a test can tell that the table asked this delegate.
    int asked = 0;
    // The out-parameter is written only when the delegate answers, so a delegate that declines
    // leaves the table's own value in place.
    bool tableViewTouchesShouldCancelInContentViewResponse(QZTableView*, UIView*, bool* out) override
    {
        ++asked;
        EXPECT_TRUE(*out);  // starts YES
        if (answers) *out = response;
        return answers;
    }
};

TEST_F(QZHorizontalTableViewTest, TheTouchDelegateDecidesWhetherADragTakesTheContentsTouch)
{
    struct Row {
        const char* name;
        bool hasDelegate, answers, response;
        bool cancelled;  // the content lost its touch and the table scrolled
    };
    // The trailing underscore keeps this table from hiding the fixture's `rows` member, which the
    // loop below still uses.
    const Row rows_[] = {
        {"no touch delegate: the plain table's answer", false, false, false, true},
        {"a delegate that does not answer", true, false, false, true},
        {"a delegate that keeps the touch in the content", true, true, false, false},
        {"a delegate that lets the table take it", true, true, true, true},
    };
    for (const Row& row : rows_) {
        SCOPED_TRACE(row.name);
        // Reset on every pass, so each pass watches a recorder from its own cells.
        auto content = std::shared_ptr<RecordingView>();
        // The builder is replaced on every pass because it captures this pass's `content` by
        // reference, and the previous pass's variable no longer exists.
        rows->make = [&](UITableView*, NSInteger) {
            auto cell = UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, "c");
            auto recorder = UIView::viewWithFrame<RecordingView>(CGRectMake(0, 0, 54, 80));
            cell->contentView()->addSubview(recorder);
            // Only the first recorder built is watched.
            if (!content) content = recorder;
            return cell;
        };
        auto view = strip(CGRectMake(0, 100, 320, 80), 54);
        auto delegate = std::make_shared<TouchDelegate>();
        delegate->answers = row.answers;
        delegate->response = row.response;
        if (row.hasDelegate) view->tableView()->setTouchDelegate(delegate);
        ASSERT_NE(content, nullptr);

        // x 20 lies inside the first 54-point cell, and y 140 is the strip's middle.
        driver->touchDown(1, CGPointMake(20, 140));
        driver->advance(0.3);  // past the content delay: the content has the touch
        // Ten moves of 4 points each, from 24 to 60, drag the touch 40 points to the right.
        for (CGFloat x = 24; x <= 60; x += 4) driver->touchMove(1, CGPointMake(x, 140));
        driver->touchUp(1, CGPointMake(60, 140));
        driver->advance(1);
        auto heard = content->folded();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "began");
        // The last phase the content heard shows whether the table took the touch (cancelled) or
        // left it with the content (ended).
        EXPECT_EQ(heard.back(), row.cancelled ? "cancelled" : "ended");
        EXPECT_EQ(delegate->asked > 0, row.hasDelegate);
        // The view is removed so that the next pass's strip is the only one on screen.
        view->removeFromSuperview();
    }
}

TEST_F(QZHorizontalTableViewTest, TheDrawBlockRunsAfterTheTableDraws)
{
    auto table = UIView::viewWithFrame<QZTableView>(CGRectMake(0, 0, 40, 40));
    int runs = 0;
    // The block fills a red 10 by 10 square in the top-left corner.
    table->setDrawRectBlock([&] {
        ++runs;
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    });
    auto image = UIViewSnapshot(*table);
    // Taking one snapshot runs the block exactly once.
    EXPECT_EQ(runs, 1);
    CGImageRef cg = image->CGImage();
    ASSERT_NE(cg, nullptr);
    const uint8_t* data = CGImageGetBytes(cg);
    // Only the first and fourth bytes of the top-left pixel are checked, and both come from the
    // red fill that is drawn after the table.
    EXPECT_EQ(data[0], 255);  // top left: red
    EXPECT_EQ(data[3], 255);
}

class QZFeedbackCellTest : public QZHorizontalTableViewTest {};

TEST_F(QZFeedbackCellTest, LaysOutInAStripCellAndShowsTheSelection)
{
    std::shared_ptr<QZFeedbackCell> feedback;
    // Three 70-point rows exactly fill the 210-point strip, with row 2 from x 140 to 210.
    rows->count = 3;
    rows->make = [&](UITableView* table, NSInteger row) -> std::shared_ptr<UITableViewCell> {
        // Row 2 always gets a fresh feedback cell, kept here so the test can inspect it; the other
        // rows use plain reusable cells.
        if (row == 2) return feedback = QZFeedbackCell::cellWithReuseIdentifier("feedback");
        auto cell = table->dequeueReusableCellWithIdentifier("cell");
        return cell ? cell
                    : UITableViewCell::cellWithStyle<QZHorizontalTableViewCell>(UITableViewCellStyleDefault, "cell");
    };
    auto view = strip(CGRectMake(0, 0, 210, 54), 70);
    ASSERT_NE(feedback, nullptr);
    // The cell is laid out before its subview frames are read.
    feedback->layoutIfNeeded();
    // The turned cell reads upright: 70 wide on screen and as tall as the 54-point strip.
    EXPECT_TRUE(RectNear(feedback->bounds(), CGRectMake(0, 0, 70, 54)));
    EXPECT_EQ(feedback->label()->text(), "Feedback");
    EXPECT_TRUE(RectNear(feedback->dividerView()->frame(), CGRectMake(0, 0, 2, 52)));

    CGRect icon = feedback->iconView()->frame();
    CGRect label = feedback->label()->frame();
    // The label's width before it was made integral.
    CGFloat iw = icon.size.width, lw = feedback->label()->sizeThatFits(CGSizeZero).width;
    // The icon's centre is half its width plus half of the space left after the icon, the label
    // and 2 points, less 2 more. For example, with iw 20 and lw 40: 20 × 0.5 + (70 − 62 − 2) × 0.5
    // = 13.
    EXPECT_FLOAT_EQ(CGRectGetMidX(icon), iw * 0.5f + (70 - (iw + lw + 2) - 2) * 0.5f);
    // Half of the 54-point height.
    EXPECT_FLOAT_EQ(CGRectGetMidY(icon), 27);
    // The label frame is on whole points, which is why the checks below allow a tolerance of 1.
    EXPECT_TRUE(CGRectEqualToRect(label, CGRectIntegral(label)));
    // The label starts about 4 points to the right of the icon.
    EXPECT_NEAR(label.origin.x, CGRectGetMaxX(icon) + 4, 1);
    EXPECT_NEAR(CGRectGetMidY(label), 27, 1);
    expectGolden(*view, "QZFeedbackCell_normal");

    // x 175 is inside row 2, which spans 140 to 210, and y 27 is mid-height.
    driver->tap(CGPointMake(175, 27));
    driver->advance(0.5);
    EXPECT_EQ(rows->selected, std::vector<NSInteger>{2});
    // Selecting the row highlights both the icon and the label, and the golden image below records
    // how that looks.
    EXPECT_TRUE(feedback->iconView()->isHighlighted());
    EXPECT_TRUE(feedback->label()->isHighlighted());
    expectGolden(*view, "QZFeedbackCell_selected");
}

}  // namespace

}  // namespace tessel
