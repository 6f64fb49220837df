// The conveyor strip, driven through touches on the virtual clock.

#include "TesselSDKFoundation/QZConveyorController.h"
#include "TesselSDKFoundation/QZConveyorOverlayView.h"
#include "TesselSDKFoundation/QZConveyorView.h"
#include "TesselSDKFoundation/tests/QZWidgetTestSupport.h"
#include "UIKit/UIScrollView.h"

#include <cmath>

namespace tessel {

namespace {

// A strip of `count` plain cells that records what it is told.
class Strip : public QZConveyorViewDelegate {
public:
    // The count can be changed, so a test can empty the strip and reload it.
    NSInteger count = 30;
    std::vector<std::string> heard;
    // Recorded while the delegate call runs, the only time the flag is set.
    std::vector<bool> byTap;  // each selection's isSelectingByTap

    NSInteger numberOfItemsInConveyorView(QZConveyorView*) override { return count; }
    std::shared_ptr<QZConveyorViewCell> conveyorViewCellForIndex(QZConveyorView* view, NSInteger index) override
    {
        auto cell = view->dequeueReusableCellWithIdentifier("cell");
        if (!cell) cell = QZConveyorViewCell::cellWithReuseIdentifier("cell");
        // The tag holds the row, and marked() reads it back to turn visible cells into row
        // numbers.
        cell->setTag(index);
        return cell;
    }
    void conveyorViewDidSelectItemAtIndex(QZConveyorView* view, NSInteger index) override
    {
        heard.push_back("select " + std::to_string(index));
        byTap.push_back(view->isSelectingByTap());
    }
    void conveyorViewDidScrollToIndex(QZConveyorView*, NSInteger index) override
    {
        heard.push_back("scroll " + std::to_string(index));
    }
    void conveyorViewDidStopScrolling(QZConveyorView*) override { heard.push_back("stop"); }

    // What was heard, without the scroll messages.
    std::vector<std::string> choices() const
    {
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (h.rfind("scroll", 0) != 0) out.push_back(h);
        return out;
    }
};

class QZConveyorViewTest : public QZWidgetTest {
protected:
    void SetUp() override
    {
        QZWidgetTest::SetUp();
        // A strip 320 wide at y 300 with rows 54 long, which the rowHeight check later confirms.
        conveyor = QZConveyorView::make(CGRectMake(0, 300, 320, 54), 54);
        conveyor->setDelegate(strip);
        show(conveyor);
        // As owners do: a first selection brings the strip into its range.
        conveyor->selectItemAtIndex(2, false);
        // The turn lets the first selection settle before the log is cleared, so every test starts
        // with row 2 chosen and nothing heard.
        driver->turn();
        strip->heard.clear();
        strip->byTap.clear();
    }
    // Rows run along the table's y axis. Sideways motion on screen therefore shows up as
    // contentOffset.y, and the header's 1080 length shows up as its height.
    const std::shared_ptr<QZTableView>& table() const { return conveyor->horizontalTableView()->tableView(); }
    std::shared_ptr<QZConveyorViewCell> cell(NSInteger row) const
    {
        return std::dynamic_pointer_cast<QZConveyorViewCell>(
            table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
    }
    // The row's cell centre on screen (NaN without a cell).
    CGFloat screenMidX(NSInteger row) const
    {
        auto c = cell(row);
        // NaN makes any EXPECT_NEAR on a row with no cell fail.
        return c ? CGRectGetMidX(c->convertRectToView(c->bounds(), nullptr)) : NAN;
    }
    std::shared_ptr<QZConveyorSideView> header() const
    {
        return std::dynamic_pointer_cast<QZConveyorSideView>(table()->tableHeaderView());
    }
    std::shared_ptr<QZConveyorSideView> footer() const
    {
        return std::dynamic_pointer_cast<QZConveyorSideView>(table()->tableFooterView());
    }
    // The rows whose cells are depressed, and those marked adjacent.
    std::vector<NSInteger> marked(bool adjacent) const
    {
        std::vector<NSInteger> rows;
        for (const auto& c : conveyor->visibleCells())
            if (adjacent ? c->isAdjacent() : c->isDepressed()) rows.push_back(c->tag());
        // Sorted, so the comparisons do not depend on the order of visibleCells.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::shared_ptr<Strip> strip = std::make_shared<Strip>();
    std::shared_ptr<QZConveyorView> conveyor;
};

TEST_F(QZConveyorViewTest, SideViewsAndInsetsLetTheFirstAndLastCellsReachTheCentre)
{
    ASSERT_NE(header(), nullptr);
    ASSERT_NE(footer(), nullptr);
    // 1080 = 20 tiles of 54, matching the 20 image views on each side.
    EXPECT_TRUE(RectNear(header()->bounds(), CGRectMake(0, 0, 54, 1080)));
    EXPECT_EQ(header()->imageViews().size(), 20u);
    EXPECT_EQ(footer()->imageViews().size(), 20u);
    // The tiles fill outward from the cells: the header's first tile touches row 0.
    conveyor->selectItemAtIndex(0, false);
    driver->turn();
    CGRect nearest = header()->imageViews()[0]->convertRectToView(header()->imageViews()[0]->bounds(), nullptr);
    // With row 0 centred at 160, its cell spans 133 to 187, so the nearest header tile spans 79 to
    // 133.
    EXPECT_TRUE(RectNear(nearest, CGRectMake(160 - 27 - 54, 300, 54, 54)));
    UIEdgeInsets inset = table()->contentInset();
    // 947 = 1080 - (160 - 27). The table can scroll that far into the 1080 header, which puts row
    // 0's centre at the screen centre.
    EXPECT_EQ(inset.top, -947);
    EXPECT_EQ(inset.bottom, -947);
    EXPECT_EQ(table()->rowHeight(), 54);
    EXPECT_EQ(table()->decelerationRate(), UIScrollViewDecelerationRateFast);

    // Dragging hard to either end rests with the end cell centred.
    for (auto [from, to, row] : {std::tuple{20.f, 320.f, 0}, std::tuple{300.f, 0.f, 29}}) {
        SCOPED_TRACE(row);
        for (int i = 0; i < 8; ++i) driver->drag({CGPointMake(from, 327), CGPointMake(to, 327)}, 0.1);
        // Waits, with a limit of 10, until the last message is a stop.
        ASSERT_TRUE(driver->runUntil([&] { return !strip->heard.empty() && strip->heard.back() == "stop"; }, 10));
        // Extra time lets any settling after the stop finish before the centre is measured.
        driver->advance(0.5);
        EXPECT_EQ(conveyor->selectedIndex(), row);
        EXPECT_NEAR(screenMidX(row), 160, 0.01);
        strip->heard.clear();
    }
}

TEST_F(QZConveyorViewTest, AFlickComesToRestOnTheRowUnderTheCentre)
{
    // A quick drag of 160 points to the left.
    driver->drag({CGPointMake(280, 327), CGPointMake(120, 327)}, 0.12);
    ASSERT_TRUE(driver->runUntil([&] { return !strip->heard.empty() && strip->heard.back() == "stop"; }, 10));
    auto choices = strip->choices();
    // Exactly one selection, and it comes before the stop.
    ASSERT_EQ(choices.size(), 2u);
    NSInteger row = conveyor->selectedIndex();
    // The flick carries the strip more than one row beyond row 2, where it started.
    EXPECT_GT(row, 3);
    EXPECT_EQ(choices[0], "select " + std::to_string(row));
    EXPECT_EQ(choices[1], "stop");
    EXPECT_EQ(strip->byTap, std::vector<bool>{false}) << "coming to rest is no tap";
    // Scrolling told each new row under the centre once, in order, ending on the resting one.
    EXPECT_EQ(strip->heard[strip->heard.size() - 3], "scroll " + std::to_string(row));

    driver->advance(0.1);
    EXPECT_NEAR(screenMidX(row), 160, 0.01);
    // Only the row before the selection is marked adjacent, not the row after it.
    EXPECT_EQ(marked(false), std::vector<NSInteger>{row});
    EXPECT_EQ(marked(true), std::vector<NSInteger>{row - 1});
}

// The wheel looks along the strip without choosing: nothing is reported and the chosen row stays
// chosen wherever the strip stops; a tap then chooses as ever.
TEST_F(QZConveyorViewTest, TheWheelScrollsTheStripWithoutChoosing)
{
    const CGFloat before = table()->contentOffset().y;
    // Three notches of 40 at the strip's centre; each must be handled.
    for (int notch = 0; notch < 3; ++notch) ASSERT_TRUE(driver->wheel(CGPointMake(160, 327), CGPointMake(0, 40)));
    driver->advance(1);
    EXPECT_NE(table()->contentOffset().y, before) << "the wheel did not scroll the strip";
    // front() is evaluated only when the check fails, and heard then has at least one entry.
    EXPECT_TRUE(strip->heard.empty()) << strip->heard.front();
    EXPECT_EQ(conveyor->selectedIndex(), 2);
    // Taps row 5 wherever the wheel left its cell.
    driver->tap(CGPointMake(screenMidX(5), 327));
    driver->advance(1);
    EXPECT_EQ(conveyor->selectedIndex(), 5);
    EXPECT_EQ(strip->choices().front(), "select 5");
}

TEST_F(QZConveyorViewTest, ATapSlidesTheCellToTheCentreOverPointFourSeconds)
{
    // Row 4 is two cells right of the centre.
    ASSERT_NEAR(screenMidX(4), 268, 0.01);
    driver->tap(CGPointMake(268, 327));
    EXPECT_EQ(strip->choices(), std::vector<std::string>{"select 4"});
    EXPECT_EQ(strip->byTap, std::vector<bool>{true});
    // The flag is already false here, although byTap recorded true during the call.
    EXPECT_FALSE(conveyor->isSelectingByTap()) << "only while the delegate hears it";
    EXPECT_EQ(conveyor->selectedIndex(), 4);
    EXPECT_EQ(marked(false), std::vector<NSInteger>{4});
    EXPECT_EQ(marked(true), std::vector<NSInteger>{3});

    // What is shown moves over 0.4 s.
    auto shownOffset = [&] { return table()->layer()->presentationLayer()->bounds().origin.y; };
    // 1055 and 1163 are the offsets that centre rows 2 and 4: 947 plus 54 for each row.
    CGFloat start = 947 + 2 * 54, end = 947 + 4 * 54;
    driver->advance(0.2);
    // Halfway through, the shown offset lies strictly between the start and the end.
    EXPECT_GT(shownOffset(), start + 1);
    EXPECT_LT(shownOffset(), end - 1);
    // At 0.45 s the 0.4 s slide is over.
    driver->advance(0.25);
    EXPECT_NEAR(shownOffset(), end, 0.01);
    EXPECT_NEAR(screenMidX(4), 160, 0.01);
}

TEST_F(QZConveyorViewTest, MarksFollowTheSelection)
{
    struct Step {
        NSInteger index;
        std::vector<NSInteger> depressed, adjacent;
        bool headerAdjacent;
    };
    // Row 0 has no row before it, so the header's nearest tile takes the adjacent mark instead.
    const Step steps[] = {
        {0, {0}, {}, true},    // index 0 marks the header's nearest tile
        {3, {3}, {2}, false},  // moving on restores it
        {3, {3}, {2}, false},  // reselecting changes no marks
        {1, {1}, {0}, false},
    };
    // Tiles are compared to the adjacent image by CGImage identity.
    auto adjacentImage = QZConveyorBackgroundImage(QZConveyorViewTypeSingle, "-adjacent");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        strip->heard.clear();
        conveyor->selectItemAtIndex(step.index, true);
        driver->advance(0.5);
        EXPECT_EQ(strip->choices(), std::vector<std::string>{"select " + std::to_string(step.index)});
        EXPECT_NEAR(screenMidX(step.index), 160, 0.01);
        EXPECT_EQ(marked(false), step.depressed);
        EXPECT_EQ(marked(true), step.adjacent);
        EXPECT_EQ(header()->isAdjacentCellSelected(), step.headerAdjacent);
        EXPECT_EQ(header()->imageViews()[0]->image()->CGImage() == adjacentImage->CGImage(), step.headerAdjacent);
        // The header's second tile never takes the mark.
        EXPECT_NE(header()->imageViews()[1]->image()->CGImage(), adjacentImage->CGImage());
    }
    // Out of range: nothing happens and nobody is told.
    strip->heard.clear();
    // 30 is one past the last row of a 30-row strip, and -1 is below the first.
    conveyor->selectItemAtIndex(30, true);
    conveyor->selectItemAtIndex(-1, true);
    EXPECT_TRUE(strip->heard.empty());
    EXPECT_EQ(conveyor->selectedIndex(), 1);
}

TEST_F(QZConveyorViewTest, AnEmptyStripStillSaysItStopped)
{
    // An empty strip, reloaded so the table sees zero rows.
    strip->count = 0;
    table()->reloadData();
    driver->turn();
    driver->drag({CGPointMake(200, 327), CGPointMake(150, 327)}, 0.5, 0.3);
    driver->advance(1);
    EXPECT_EQ(strip->heard, std::vector<std::string>{"stop"});
    // No selection is reported, and the earlier index 2 stays.
    EXPECT_EQ(conveyor->selectedIndex(), 2);  // nothing sets it back
}

TEST_F(QZConveyorViewTest, RotationRecentresOnTheSelectedRowAtOnce)
{
    // A reload clears the table's selection: nothing to recentre on.
    table()->reloadData();
    driver->turn();
    CGPoint before = table()->contentOffset();
    // With no selection in the table, rotation leaves the offset unchanged.
    conveyor->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft, 0.3);
    EXPECT_TRUE(CGPointEqualToPoint(table()->contentOffset(), before));
    conveyor->selectItemAtIndex(5, false);
    // The wider frame moves the centre to 480 / 2 = 240.
    conveyor->setFrame(CGRectMake(0, 300, 480, 54));
    conveyor->layoutIfNeeded();
    conveyor->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft, 0.3);
    driver->turn();
    EXPECT_NEAR(screenMidX(5), 240, 0.01);
}

TEST_F(QZConveyorViewTest, TheControllerServesAnEmptyStripAndAnnouncesANewView)
{
    auto first = QZConveyorView::make(CGRectMake(0, 0, 320, 54));
    auto controller = QZConveyorController::make(first);
    // The controller makes itself the view's delegate when it is made.
    EXPECT_EQ(first->delegate().lock(), controller);
    std::vector<std::string> heard;
    // Each change produces two callbacks: the prior one, recorded as "will", and the one after it,
    // recorded as "did".
    controller->addObserverForKey("conveyorView",
                                  [&](const std::string&, bool prior) { heard.push_back(prior ? "will" : "did"); });
    controller->setConveyorView(first);  // the same view: no announcement
    auto second = QZConveyorView::make(CGRectMake(0, 0, 320, 54));
    controller->setConveyorView(second);
    EXPECT_EQ(heard, (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(second->delegate().lock(), controller);
    EXPECT_EQ(first->delegate().lock(), controller);  // the old view keeps its delegate
    window->addSubview(second);
    second->layoutIfNeeded();
    // The controller serves zero rows.
    EXPECT_EQ(second->horizontalTableView()->numberOfRowsInSection(0), 0);
}

TEST_F(QZConveyorViewTest, LooksAsReviewed)
{
    auto overlay = QZConveyorOverlayView::make(CGRectMake(0, 0, 320, 54), QZConveyorOverlayTypeSingle);
    overlay->layoutIfNeeded();
    // (320 - 50) / 2 = 135 on each side of a 50-wide centre.
    EXPECT_TRUE(RectNear(overlay->centerView()->frame(), CGRectMake(135, 0, 50, 54)));
    EXPECT_TRUE(RectNear(overlay->leftView()->frame(), CGRectMake(0, 0, 135, 54)));
    EXPECT_TRUE(RectNear(overlay->rightView()->frame(), CGRectMake(185, 0, 135, 54)));
    EXPECT_FALSE(overlay->isUserInteractionEnabled());

    conveyor->selectItemAtIndex(4, false);
    driver->advance(0.2);
    // The rendered strip is compared with a stored golden image.
    expectGolden(*conveyor, "QZConveyorView_single");
    conveyor->setType(QZConveyorViewTypeDouble);
    table()->reloadData();
    driver->turn();  // only cells on screen are marked
    conveyor->selectItemAtIndex(5, false);
    driver->advance(0.2);
    expectGolden(*conveyor, "QZConveyorView_double");
    conveyor->setType(QZConveyorViewTypeSingle);
    table()->reloadData();
    conveyor->selectItemAtIndex(2, false);
    driver->turn();  // only cells on screen are marked
    conveyor->selectItemAtIndex(0, false);
    driver->advance(0.2);
    expectGolden(*conveyor, "QZConveyorView_first");
    // The overlay is laid over the strip, which is still on row 0.
    conveyor->addSubview(overlay);
    driver->advance(0.1);
    expectGolden(*conveyor, "QZConveyorView_overlay");
}

}  // namespace

}  // namespace tessel
