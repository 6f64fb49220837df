// The brush tools' size and colour strips: which report a strip index gives (the eraser at both
// ends of the colour strip), what each cell shows and what a person calls it, and that every
// image a strip can ask for is in the built bundle.
#include "TesselSDK/shell/tests/QZShellTestSupport.h"

#include "TesselSDK/tools/brush/QZColorConveyorController.h"
#include "TesselSDK/tools/brush/QZColorConveyorViewCell.h"
#include "TesselSDK/tools/brush/QZEraserConveyorViewCell.h"
#include "TesselSDK/tools/brush/QZSizeConveyorController.h"
#include "TesselSDK/tools/brush/QZSpotConveyorViewCell.h"

#include "TesselSDKFoundation/QZDrawing.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include <string>
#include <vector>

namespace tessel {

namespace {

// What a strip controller tells its delegate, one line each.
struct Heard : QZColorConveyorControllerDelegate, QZSizeConveyorControllerDelegate {
    std::vector<std::string> lines;
    // Each delegate callback appends exactly one line to this list, so a test compares the whole
    // sequence a single action caused, in order. The index is the one the controller passes: with
    // the eraser in front, strip index 2 comes out as "color Green 1".
    void colorControllerDidSelectColorAtIndex(QZColorConveyorController*, const std::shared_ptr<UIColor>& color,
                                              NSInteger index) override
    {
        lines.push_back("color " + QZColorConveyorController::nameForColor(color) + " " + std::to_string(index));
    }
    void colorControllerDidScrollToColorAtIndex(QZColorConveyorController*, const std::shared_ptr<UIColor>& color,
                                                NSInteger index) override
    {
        lines.push_back("scroll color " + QZColorConveyorController::nameForColor(color) + " " + std::to_string(index));
    }
    void colorControllerDidSelectEraser(QZColorConveyorController*, bool selected) override
    {
        lines.push_back(std::string("eraser ") + (selected ? "YES" : "NO"));
    }
    void colorControllerDidScrollToEraser(QZColorConveyorController*, bool selected) override
    {
        lines.push_back(std::string("scroll eraser ") + (selected ? "YES" : "NO"));
    }
    // The size is truncated to an int, so a reported 12.7 reads "size 12".
    void sizeControllerDidSelectSize(QZSizeConveyorController*, CGFloat size) override
    {
        lines.push_back("size " + std::to_string(int(size)));
    }
    void sizeControllerDidScrollToSize(QZSizeConveyorController*, CGFloat size) override
    {
        lines.push_back("scroll size " + std::to_string(int(size)));
    }
    // std::exchange hands back the lines so far and leaves an empty list, so a second call with no
    // callback in between returns nothing.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class QZBrushStripsTest : public QZShellTest {
protected:
    // A strip across the bottom of a phone screen; shown once its controller is made.
    std::shared_ptr<QZConveyorView> makeStrip() { return QZConveyorView::make(CGRectMake(0, 455, 320, 100), 54); }
    // Adding the strip to the window and laying it out makes its cells get frames, which tapping
    // by label needs; one driver turn then lets pending work run before the test acts.
    void show(const std::shared_ptr<QZConveyorView>& strip)
    {
        window_->addSubview(strip);
        strip->layoutIfNeeded();
        driver_.turn();
    }

    // Shared so it can be given to setDelegate; each test gets a fresh one, so no lines carry over
    // between tests.
    std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
};

// Red, a green given by hex that nameForColor calls "Green", and blue. With the eraser at both
// ends the strip reads eraser, Red, Green, Blue, eraser, which is 5 items.
const QZColorConveyorController::Colors kThreeColors = {UIColor::redColor(), QZUIColorWithHexString("#4CB84A"),
                                                        UIColor::blueColor()};

TEST_F(QZBrushStripsTest, TheColourStripPutsTheEraserAtBothEndsAndReportsEachColourByItsOwnIndex)
{
    auto strip = makeStrip();
    auto colors = QZColorConveyorController::make(strip, kThreeColors, true);
    colors->setDelegate(heard_);
    // The 3 colours plus one eraser cell at each end give 5.
    ASSERT_EQ(colors->numberOfItemsInConveyorView(strip.get()), 5);
    for (NSInteger index : {0, 4})
        EXPECT_NE(
            std::dynamic_pointer_cast<QZEraserConveyorViewCell>(colors->conveyorViewCellForIndex(strip.get(), index)),
            nullptr)
            << index;

    // Selections through the strip; scrolling as the strip reports it while it moves.
    struct Step {
        // Either "select", through the strip, or "scroll", reported to the controller as the strip
        // would.
        const char* action;
        NSInteger index;
        std::vector<std::string> heard;
        bool eraserSelected;
        // The colour stays selected while the eraser is on, so a step after an eraser selection
        // still expects the last colour.
        const char* selectedColor;  // nameForColor of selectedColor, "" for none
    } steps[] = {
        {"select", 2, {"color Green 1"}, false, "Green"},
        {"select", 2, {"color Green 1"}, false, "Green"},  // every selection is reported
        {"select", 0, {"eraser YES"}, true, "Green"},
        {"select", 4, {}, true, "Green"},  // the eraser at the other end is the same eraser
        {"select", 3, {"eraser NO", "color Blue 2"}, false, "Blue"},
        {"scroll", 4, {"scroll eraser YES"}, true, "Blue"},
        {"scroll", 1, {"scroll eraser NO", "scroll color Red 0"}, false, "Blue"},  // scrolling never picks a colour
        {"scroll", 7, {}, false, "Blue"},                                          // past the strip: nothing
    };
    // The steps share one controller and run in order, so each expectation depends on the earlier
    // steps. Selecting index 4 reports nothing only because index 0 has already turned the eraser
    // on.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.action) + " " + std::to_string(step.index));
        // A selection goes through the strip, which then calls the controller. A scroll calls
        // conveyorViewDidScrollToIndex directly.
        if (std::string(step.action) == "select")
            strip->selectItemAtIndex(step.index, false);
        else
            colors->conveyorViewDidScrollToIndex(strip.get(), step.index);
        // take() empties the list, so each step sees only its own reports.
        EXPECT_EQ(heard_->take(), step.heard);
        EXPECT_EQ(colors->eraserSelected(), step.eraserSelected);
        EXPECT_EQ(QZColorConveyorController::nameForColor(colors->selectedColor()), step.selectedColor);
    }
}

TEST_F(QZBrushStripsTest, APersonPicksAColourAndTheEraserByTheirNames)
{
    auto strip = makeStrip();
    auto colors = QZColorConveyorController::make(strip, kThreeColors, true);
    colors->setDelegate(heard_);
    show(strip);
    // Green is preselected and the slide is allowed to finish; the lines it caused are then
    // discarded so the taps below start from an empty list.
    strip->selectItemAtIndex(2, false);
    driver_.advance(0.5);
    heard_->take();

    // The strip slides the tapped cell to its middle, reporting it as it passes, then selects it.
    ASSERT_TRUE(driver_.tapViewWithLabel("Blue"));
    // Half a second lets the slide to the middle and the selection at its end both happen.
    driver_.advance(0.5);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"scroll color Blue 2", "color Blue 2"}));
    // Reaching the eraser already turned it on: the selection has nothing more to report.
    ASSERT_TRUE(driver_.tapViewWithLabel("Eraser"));
    driver_.advance(0.5);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"scroll eraser YES"}));
    EXPECT_TRUE(colors->eraserSelected());
    // Turning the eraser on keeps Blue as the selected colour.
    EXPECT_EQ(colors->selectedColor(), kThreeColors[2]);
}

TEST_F(QZBrushStripsTest, AnEmptyPaletteWithTheEraserIsTwoEraserCells)
{
    auto strip = makeStrip();
    // An empty palette with the eraser enabled gives only the two eraser cells.
    auto colors = QZColorConveyorController::make(strip, {}, true);
    colors->setDelegate(heard_);
    ASSERT_EQ(colors->numberOfItemsInConveyorView(strip.get()), 2);
    for (NSInteger index : {0, 1})
        EXPECT_NE(
            std::dynamic_pointer_cast<QZEraserConveyorViewCell>(colors->conveyorViewCellForIndex(strip.get(), index)),
            nullptr);
    // Both cells are the same eraser. Index 1 turns it on and index 0 finds it already on, so
    // exactly one "eraser YES" is heard.
    strip->selectItemAtIndex(1, false);
    strip->selectItemAtIndex(0, false);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"eraser YES"}));

    // Without the eraser the strip is the colours alone.
    auto plain = QZColorConveyorController::make(strip);
    // The one-argument make gives 8 cells, none of them an eraser, so cell 0 is a colour chip.
    EXPECT_EQ(plain->numberOfItemsInConveyorView(strip.get()), 8);
    EXPECT_NE(std::dynamic_pointer_cast<QZColorConveyorViewCell>(plain->conveyorViewCellForIndex(strip.get(), 0)),
              nullptr);
}

TEST_F(QZBrushStripsTest, TheSizeStripReportsTheSizeSelectedAndTheSizesScrolledPast)
{
    auto strip = makeStrip();
    auto sizes = QZSizeConveyorController::make(strip);
    sizes->setDelegate(heard_);
    show(strip);
    // Before any selection the selected size is 0.
    EXPECT_EQ(sizes->selectedSize(), 0);
    EXPECT_TRUE(sizes->showsGlowBox());
    // The default sizes give 6 cells; index 2 is 10, 3 is 15 and 5 is 50.
    ASSERT_EQ(sizes->numberOfItemsInConveyorView(strip.get()), 6);

    // A selection through the strip reports the scroll to the cell first, then the selection.
    strip->selectItemAtIndex(2, false);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"scroll size 10", "size 10"}));
    EXPECT_EQ(sizes->selectedSize(), 10);
    // Scrolling only reports; the selected size stays 10.
    sizes->conveyorViewDidScrollToIndex(strip.get(), 5);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"scroll size 50"}));
    EXPECT_EQ(sizes->selectedSize(), 10);
    // Index 6 is one past the last cell, so nothing is reported.
    sizes->conveyorViewDidScrollToIndex(strip.get(), 6);
    EXPECT_TRUE(heard_->take().empty());

    // A person's tap on a size by its name.
    driver_.advance(0.5);
    // The advance above lets earlier motion settle, so that the tap's reports are the only ones
    // taken.
    ASSERT_TRUE(driver_.tapViewWithLabel("Large"));
    driver_.advance(0.5);
    EXPECT_EQ(heard_->take(), (std::vector<std::string>{"scroll size 15", "size 15"}));
    EXPECT_EQ(sizes->selectedSize(), 15);
}

TEST_F(QZBrushStripsTest, CellsShowTheirImagesAndCarryTheNamesAPersonUses)
{
    struct Row {
        std::shared_ptr<UIColor> color;
        const char* image;
        const char* name;
    } colors[] = {
        {UIColor::redColor(), "0xffff0000.png", "Red"},
        {UIColor::whiteColor(), "0xffffffff.png", "White"},    // a grey colour has RGB components too
        {UIColor::orangeColor(), "0xffff7f00.png", "Orange"},  // 0.5 truncates to 7f
        {UIColor::purpleColor(), "0xff7f007f.png", "Purple"},
        {QZUIColorWithHexString("#E5261F"), "0xffe5261f.png", "Red"},
        {QZUIColorWithHexString("#2B4FA8"), "0xff2b4fa8.png", "Dark Blue"},
        {QZUIColorWithHexString("#12ab9C"), "0xff12ab9c.png", "#12AB9C"},
        {UIColor::colorWithRed(1.5f, -0.2f, 0.5f, 1), "0xffff007f.png", "#FF007F"},  // out of range: clamped
    };
    // The chip name is "0x", then alpha, red, green, blue as two lowercase hex digits each, then
    // ".png". Orange's green of 0.5 gives 127 (7f). The out-of-range row clamps 1.5 to ff and -0.2
    // to 00. Known colours get a word; any other colour gets "#RRGGBB" in upper case, so #12ab9C
    // reads "#12AB9C". Two different reds both read "Red".
    for (const Row& row : colors) {
        SCOPED_TRACE(row.image);
        EXPECT_EQ(QZColorConveyorController::chipImageNameForColor(row.color), row.image);
        EXPECT_EQ(QZColorConveyorController::nameForColor(row.color), row.name);
    }

    struct SizeRow {
        CGFloat size;
        const char* image;
        const char* activeImage;
        const char* name;
    } sizes[] = {
        {2, "2.png", "2-active.png", "Extra Small"},   {10, "10.png", "10-active.png", "Medium"},
        {15, "15.png", "15-active.png", "Large"},      {50, "50.png", "50-active.png", "Huge"},
        {12.7f, "12.png", "12-active.png", "Size 12"},
    };
    // Image names use the size's integer part, so 12.7 gives "12.png" and "12-active.png". Sizes
    // without a word are named "Size N".
    for (const SizeRow& row : sizes) {
        SCOPED_TRACE(row.image);
        EXPECT_EQ(QZSizeConveyorController::imageNameForSize(row.size, false), row.image);
        EXPECT_EQ(QZSizeConveyorController::imageNameForSize(row.size, true), row.activeImage);
        EXPECT_EQ(QZSizeConveyorController::nameForSize(row.size), row.name);
    }

    // The cells handed out show them; Portuguese names on a Portuguese device.
    auto strip = makeStrip();
    // In the default palette without the eraser, cell 2 is the red chip.
    auto colorStrip = QZColorConveyorController::make(strip);
    auto chip =
        std::dynamic_pointer_cast<QZColorConveyorViewCell>(colorStrip->conveyorViewCellForIndex(strip.get(), 2));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->colorChipView()->image(), QZSDKResources::imageNamed("0xffff0000.png"));
    EXPECT_EQ(chip->accessibilityLabel(), "Red");
    auto sizeStrip = QZSizeConveyorController::make(strip);
    // Cell 3 of the size strip is 15, named "Large".
    auto spot = std::dynamic_pointer_cast<QZSpotConveyorViewCell>(sizeStrip->conveyorViewCellForIndex(strip.get(), 3));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->brushImageView()->image(), QZSDKResources::imageNamed("15.png"));
    EXPECT_EQ(spot->brushImageView()->highlightedImage(), QZSDKResources::imageNamed("15-active.png"));
    EXPECT_EQ(spot->accessibilityLabel(), "Large");

    // Names looked up after the preferred language changes come out in Portuguese.
    PlatformSettings::setPreferredLanguages({"pt-BR"});
    EXPECT_EQ(QZColorConveyorController::nameForColor(UIColor::redColor()), "Vermelho");
    EXPECT_EQ(QZSizeConveyorController::nameForSize(12), "Tamanho 12");
    // A newly made eraser cell's label also follows the language.
    EXPECT_EQ(QZConveyorViewCell::cellWithReuseIdentifier<QZEraserConveyorViewCell>("e")->accessibilityLabel(),
              "Borracha");
}

// The chip of every colour a strip can show: the default colours and every "colors" palette of
// the tool table (the draw and text tools'). A palette colour added without its chip fails here.
TEST_F(QZBrushStripsTest, EveryChipAndSizeImageIsInTheBuiltBundle)
{
    // Every image name a strip could ask for is collected here and checked in one pass at the end.
    std::vector<std::string> names;
    for (const auto& color : QZColorConveyorController::defaultColors())
        names.push_back(QZColorConveyorController::chipImageNameForColor(color));
    // Counts only the tool-table entries whose settings hold a "colors" array; the other entries
    // are skipped.
    std::size_t palettes = 0;
    const Value plugins = QZSDKResources::plugins();
    ASSERT_TRUE(plugins.isDictionary());
    for (const auto& [key, entry] : *plugins.asDictionary()) {
        const Value colors = entry["settings"]["colors"];
        if (!colors.isArray()) continue;
        ++palettes;
        // Each palette entry is a hex string, turned into a colour and then into its chip name.
        for (std::size_t i = 0; i < colors.count(); ++i)
            names.push_back(
                QZColorConveyorController::chipImageNameForColor(QZUIColorWithHexString(colors[i].stringValue())));
    }
    EXPECT_GE(palettes, 2u) << "the draw and text tools' palettes";
    // Each default size needs both its plain and its active image.
    for (CGFloat size : QZSizeConveyorController::defaultSizes()) {
        names.push_back(QZSizeConveyorController::imageNameForSize(size, false));
        names.push_back(QZSizeConveyorController::imageNameForSize(size, true));
    }
    names.push_back("eraser.png");
    names.push_back("eraser-active.png");
    // The failure message names the missing image.
    for (const std::string& name : names) EXPECT_NE(QZSDKResources::imageNamed(name), nullptr) << name;
}

TEST_F(QZBrushStripsTest, CellsPlaceTheirImagesAndLightThemWhenDepressed)
{
    struct Row {
        std::shared_ptr<QZConveyorViewCell> cell;
        std::shared_ptr<UIImageView> image;
        CGFloat side;
        // A lift is the cell's middle Y minus the image's middle Y, so a positive value puts the
        // image above the middle and -4 puts it 4 points below.
        CGFloat singleLift, doubleLift;  // points above the middle
        bool lightsUp;
    };
    // The cells are built directly by reuse identifier, not handed out by a controller.
    auto spot = QZConveyorViewCell::cellWithReuseIdentifier<QZSpotConveyorViewCell>("s");
    auto chip = QZConveyorViewCell::cellWithReuseIdentifier<QZColorConveyorViewCell>("c");
    auto eraser = QZConveyorViewCell::cellWithReuseIdentifier<QZEraserConveyorViewCell>("e");
    // The spot image is 34 points square; the chip and the eraser are 26.
    const Row rows[] = {
        {spot, spot->brushImageView(), 34, 0, -4, true},
        {chip, chip->colorChipView(), 26, 1, 1, false},
        {eraser, eraser->eraserView(), 26, 3, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        // 54 by 100 matches a cell of the 54-wide cells in the 100-high strip.
        row.cell->setBounds(CGRectMake(0, 0, 54, 100));
        for (QZConveyorViewType type : {QZConveyorViewTypeSingle, QZConveyorViewTypeDouble}) {
            row.cell->setType(type);
            // setNeedsLayout makes the layout below apply the new type.
            row.cell->setNeedsLayout();
            row.cell->layoutIfNeeded();
            const CGRect bounds = row.cell->bounds();
            // Converting into the cell's coordinates makes the frame comparable however deeply the
            // image view is nested.
            const CGRect frame = row.image->convertRectToView(row.image->bounds(), row.cell.get());
            EXPECT_EQ(frame.size.width, row.side);
            EXPECT_EQ(frame.size.height, row.side);
            EXPECT_FLOAT_EQ(CGRectGetMidX(frame), CGRectGetMidX(bounds));
            EXPECT_FLOAT_EQ(CGRectGetMidY(bounds) - CGRectGetMidY(frame),
                            type == QZConveyorViewTypeSingle ? row.singleLift : row.doubleLift);
        }
        // Depressing a cell highlights the spot and eraser images but not the colour chip.
        row.cell->setDepressed(true);
        EXPECT_TRUE(row.cell->isDepressed());
        EXPECT_EQ(row.image->isHighlighted(), row.lightsUp);
        // reset clears the highlight for every kind of cell.
        row.cell->reset();
        EXPECT_FALSE(row.image->isHighlighted());
    }
    // The eraser shows eraser.png, and eraser-active.png when highlighted.
    EXPECT_EQ(eraser->eraserView()->image(), QZSDKResources::imageNamed("eraser.png"));
    EXPECT_EQ(eraser->eraserView()->highlightedImage(), QZSDKResources::imageNamed("eraser-active.png"));
}

}  // namespace

}  // namespace tessel
