// The masked generators on the probe-mask fixture: which masks each asks for, which mask sets the
// image size, and what each layer leaves in its mask's stripe.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Generators/QZThemedImages.h"
#include "Render/QZColorHelpers.h"
#include "support/QZProbeMasks.h"
#include "support/QZTestImages.h"

namespace customizer::testing {
namespace {

// Packs a CGColor's four components into a calibrated-RGB NSColor, so the generators, which take
// NSColor, can be fed the fixture's CGColor constants.
NSColorPtr ns(CGColor c) { return NSColor::colorWithCalibratedRed(c.red, c.green, c.blue, c.alpha); }
// Expected colours for shaded layers come from the same brightness helper the code under test is
// given, not from hand-worked values. A check therefore follows whatever that helper returns for a
// delta.
CGColor shifted(CGColor c, double delta) { return QZNSColorByShiftingBrightness(ns(c), delta)->CGColor(); }
// `top` drawn at `alpha` over an opaque `below`.
CGColor over(CGColor below, CGColor top, double alpha)
{
    // Per channel this is source-over onto an opaque colour. For example, below 0.5 with black at
    // alpha 0.2 gives 0.5 * 0.8 + 0 * 0.2 = 0.4.
    auto mix = [&](double b, double t) { return b * (1 - alpha) + t * alpha; };
    // Alpha is set to 1 because `below` is taken as opaque. A translucent `below` would need a
    // different formula.
    return {mix(below.red, top.red), mix(below.green, top.green), mix(below.blue, top.blue), 1};
}

// Yellow and magenta serve as gradient end colours. kBar is the base colour that most expected
// shades are shifted from.
const CGColor kYellow{1, 1, 0, 1}, kMagenta{1, 0, 1, 1}, kBar{0.2, 0.4, 0.6, 1};
const CGColor kRedTwo{0.8, 0.1, 0.1, 1};

// Picks the probe row in `run`: Top is y 1 and Bottom is y 82 of the 84-row image, near the
// gradient ends. Middle is y 42, where flat layers are read.
enum class Row { Top, Middle, Bottom };

// One expectation: the colour at the centre column of a mask's stripe, on one row, within a
// tolerance.
struct Check {
    std::string mask;  // the stripe of this mask
    Row row;
    CGColor expected;
    double tolerance = kTolerance;
};

// One generator run. It holds optional extra mask setup, the render call, the mask whose size
// fixes the 72 x 84 image, the loads expected in order, names that must not be loaded, and the
// pixel checks.
struct Case {
    std::string name;
    // May be null; `run` calls it only when set.
    std::function<void(QZProbeMasks&)> setup;
    std::function<NSImagePtr()> render;
    std::string sizeMask;
    std::vector<std::string> requested;  // exactly these, in order; empty: not checked
    // Each name is checked with `requested`, so loading it even once fails the case.
    std::vector<std::string> neverRequested;
    std::vector<Check> checks;
};

// Gradient probes allow 0.03 rather than kTolerance because they sit on a gradient.
Check gradientTop(const std::string& mask, CGColor c) { return {mask, Row::Top, c, 0.03}; }
Check gradientBottom(const std::string& mask, CGColor c) { return {mask, Row::Bottom, c, 0.03}; }
// Flat checks default to kTolerance, but a case can loosen it, as the meme field's faint drop
// shadow does with 0.03.
Check solid(const std::string& mask, CGColor c, double tolerance = kTolerance) { return {mask, Row::Middle, c, tolerance}; }

// Two icon cases and three left segmented-button cases.
std::vector<Case> iconAndSegmentedCases()
{
    std::vector<Case> cases;
    // The highlighted flag swaps the layer under the icon: ic_glow when highlighted,
    // ic_drop_shadow otherwise. The other mask must never be loaded, so the generator may not
    // fetch both.
    for (bool highlighted : {false, true}) {
        std::string under = highlighted ? "ic_glow.png" : "ic_drop_shadow.png";
        std::string never = highlighted ? "ic_drop_shadow.png" : "ic_glow.png";
        // Colours are read back by stripe. The under-layer shows the first colour (red), the
        // stroke green, the core a yellow-to-magenta gradient, and the shadow blue.
        cases.push_back({highlighted ? "icon highlighted" : "icon normal", nullptr,
                         [=] { return iconWithNameColorsAndState("ic", ns(kRed), ns(kGreen), ns(kYellow), ns(kMagenta), ns(kBlue), highlighted); },
                         "ic_core.png",
                         {"ic_core.png", "ic_shadow.png", "ic_stroke.png", under},
                         {never},
                         {solid(under, kRed), solid("ic_stroke.png", kGreen), gradientTop("ic_core.png", kYellow),
                          gradientBottom("ic_core.png", kMagenta), solid("ic_shadow.png", kBlue)}});
    }

    // The core mask sits in stripe 0, under the normal state's 8-point edge band, and also
    // covers a spare stripe the band does not reach.
    auto coreFirst = [](QZProbeMasks& m) { m.alsoCover("radio_core_l.png", "spare"); };
    // The seven masks in the exact order the left segmented button must load them. All three
    // segmented cases share this list, including the one with a mask missing.
    const std::vector<std::string> radio = {"radio_core_l.png",    "radio_shadow_l.png",       "radio_stroke_l.png",
                                            "radio_drop_shadow_l.png", "radio_pressed_l.png", "radio_pressed_glow_l.png",
                                            "radio_drop_shadow_pressed_l.png"};
    // Normal state: the three pressed layers stay clear and the drop shadow is black. The spare
    // stripe shows the bar gradient from a shift of -0.03 at the top to -0.11 at the bottom.
    cases.push_back({"segmented normal", coreFirst,
                     [] { return leftSegmentedButtonWithColorsScaleAndState(ns(kBar), ns(kRed), ns(kGreen), false); },
                     "radio_stroke_l.png", radio, {},
                     {solid("radio_drop_shadow_l.png", kBlack), solid("radio_stroke_l.png", kRed), solid("radio_core_l.png", kRed),
                      gradientTop("spare", shifted(kBar, -0.03)), gradientBottom("spare", shifted(kBar, -0.11)),
                      solid("radio_shadow_l.png", kGreen), solid("radio_pressed_l.png", kClear),
                      solid("radio_pressed_glow_l.png", kClear), solid("radio_drop_shadow_pressed_l.png", kClear)}});
    // Active state: the drop shadow goes clear, and the pressed layers draw black, white and
    // black. Core and spare become one flat shade (bar shifted by -0.15), and the shadow takes red
    // instead of green.
    cases.push_back({"segmented active", coreFirst,
                     [] { return leftSegmentedButtonWithColorsScaleAndState(ns(kBar), ns(kRed), ns(kGreen), true); },
                     "radio_stroke_l.png", radio, {},
                     {solid("radio_drop_shadow_l.png", kClear), solid("radio_core_l.png", shifted(kBar, -0.15)),
                      solid("spare", shifted(kBar, -0.15)), solid("radio_shadow_l.png", kRed), solid("radio_pressed_l.png", kBlack),
                      solid("radio_pressed_glow_l.png", kWhite), solid("radio_drop_shadow_pressed_l.png", kBlack)}});
    // The loader has nothing for the pressed drop shadow, yet the case still expects all seven
    // names requested and a full-size image. Only the drop-shadow and pressed checks are kept.
    cases.push_back({"segmented active, no pressed drop shadow mask",
                     [=](QZProbeMasks& m) {
                         coreFirst(m);
                         // Applied after coreFirst, so the core still covers the spare stripe as
                         // in the other segmented cases.
                         m.setMissing("radio_drop_shadow_pressed_l.png");
                     },
                     [] { return leftSegmentedButtonWithColorsScaleAndState(ns(kBar), ns(kRed), ns(kGreen), true); },
                     "radio_stroke_l.png", radio, {},
                     {solid("radio_drop_shadow_l.png", kClear), solid("never drawn", kClear), solid("radio_pressed_l.png", kBlack)}});
    return cases;
}

// Five merged-button rows and five conveyor rows, each turned into one Case by a loop.
std::vector<Case> mergeAndConveyorCases()
{
    std::vector<Case> cases;
    // The flat fill that several active merged-button layers are expected to show.
    const CGColor body = shifted(kBar, -0.1);
    // Only the left-shadow and right-stroke colours depend on the row. Type l leaves the left
    // shadow clear, r leaves the right stroke clear, and m draws both; active l and r change these
    // as listed.
    struct Merge {
        const char* type;
        bool active;
        CGColor leftShadow, rightStroke;
    } merges[] = {
        {"l", false, kClear, kRed}, {"r", false, kGreen, kClear}, {"m", false, kGreen, kRed},
        {"l", true, body, kRed},    {"r", true, body, body},
    };
    for (const Merge& m : merges) {
        // Copied out as a std::string so the name can be concatenated and the render lambda can
        // hold it by value.
        std::string type = m.type;
        bool active = m.active;
        std::vector<Check> checks = {solid("adj_shadow_left.png", m.leftShadow), solid("adj_stroke_right.png", m.rightStroke)};
        // Active rows expect the selected layers (black inner, red stroke) and the plain stroke
        // and shadow in body. Inactive rows expect the selected layers clear, the stroke red and
        // the shadow green.
        if (active) {
            checks.insert(checks.end(), {solid("adj_selected_inner.png", kBlack), solid("adj_selected_stroke.png", kRed),
                                         solid("adj_stroke.png", body), solid("adj_shadow.png", body)});
        } else {
            checks.insert(checks.end(), {solid("adj_selected_inner.png", kClear), solid("adj_selected_stroke.png", kClear),
                                         solid("adj_stroke.png", kRed), solid("adj_shadow.png", kGreen)});
        }
        // Names such as "merged button r active". Every type loads the same six masks in the same
        // order.
        cases.push_back({"merged button " + type + (active ? " active" : ""), nullptr,
                         [=] { return toolMergeButtonWithColorsTypeAndState(ns(kBar), ns(kRed), ns(kGreen), type, active); },
                         "adj_selected_inner.png",
                         {"adj_selected_stroke.png", "adj_selected_inner.png", "adj_stroke.png", "adj_shadow.png",
                          "adj_shadow_left.png", "adj_stroke_right.png"},
                         {},
                         checks});
    }

    // pressedCell is cell under 20% black, the core expected for active conveyors. A cell channel
    // of 0.5 would become 0.4.
    const CGColor cell = shifted(kBar, -0.03), pressedCell = over(cell, kBlack, 0.2);
    // Three flags select the variant. The four colours are what the core, inset, shadow and
    // pressed stripes must show.
    struct Conveyor {
        bool active, adjacent, half;
        CGColor inset, shadow, pressed, core;
    } conveyors[] = {
        {false, false, false, over(cell, kGreen, 0.5), kRed, cell, cell},
        {true, false, false, kRed, kRed, kBlack, pressedCell},
        {false, true, false, over(cell, kGreen, 0.5), over(cell, kGreen, 0.5), cell, cell},
        {true, true, false, kRed, over(pressedCell, kGreen, 0.5), kBlack, pressedCell},
        {false, true, true, over(cell, kGreen, 0.5), over(cell, kGreen, 0.5), cell, cell},
    };
    for (const Conveyor& c : conveyors) {
        // Half rows read conveyor_half_ masks. The other family's core must never be loaded, which
        // catches a generator that ignores `half`.
        std::string p = c.half ? "conveyor_half_" : "conveyor_";
        bool active = c.active, adjacent = c.adjacent, half = c.half;
        cases.push_back({"conveyor" + std::string(active ? " active" : "") + (adjacent ? " adjacent" : "") + (half ? " half" : ""),
                         nullptr,
                         [=] { return stretchableConveryorBackgroundWithColors(ns(kBar), ns(kRed), ns(kGreen), active, adjacent, half); },
                         p + "core.png",
                         {p + "core.png", p + "inset_shadow.png", p + "shadow.png", p + "pressed_shadow.png"},
                         {half ? "conveyor_core.png" : "conveyor_half_core.png"},
                         {solid(p + "core.png", c.core), solid(p + "inset_shadow.png", c.inset), solid(p + "shadow.png", c.shadow),
                          solid(p + "pressed_shadow.png", c.pressed)}});
    }
    return cases;
}

std::vector<Case> buttonKnobAndStripCases()
{
    std::vector<Case> cases;
    // The expected prefix switches to retina_ only when the scale is above 1.01. The 1.01 case
    // pins that boundary by expecting the plain back_ masks there and forbidding the retina core.
    for (double scale : {1.0, 1.01, 2.0}) {
        std::string p = scale > 1.01 ? "retina_back_" : "back_";
        cases.push_back({"back button at " + std::to_string(scale), nullptr,
                         [=] { return stretchableBackButtonWithColorsAndScale(ns(kBar), ns(kRed), ns(kGreen), scale); },
                         p + "stroke.png",
                         {p + "core.png", p + "shadow.png", p + "stroke.png"},
                         {scale > 1.01 ? "back_core.png" : "retina_back_core.png"},
                         {solid(p + "stroke.png", kRed), gradientTop(p + "core.png", shifted(kBar, 0.06)),
                          gradientBottom(p + "core.png", shifted(kBar, -0.06)), solid(p + "shadow.png", kGreen)}});
    }
    // The active back button flips the core gradient (-0.06 at the top, +0.06 at the bottom) and
    // draws the shadow red. Load order is not checked.
    cases.push_back({"back button active", nullptr,
                     [] { return stretchableActiveBackButtonWithColorsSizeAndScale(ns(kBar), ns(kRed), ns(kGreen), 1, 2, 2.0); },
                     "retina_back_stroke.png", {}, {},
                     {gradientTop("retina_back_core.png", shifted(kBar, -0.06)),
                      gradientBottom("retina_back_core.png", shifted(kBar, 0.06)), solid("retina_back_shadow.png", kRed)}});
    // Apply button: red stroke, yellow-to-magenta core, green shadow, and a pressed layer left
    // clear.
    cases.push_back({"apply button", nullptr,
                     [] { return stretchableApplyButtonWithColorsSizeAndScale(ns(kYellow), ns(kMagenta), ns(kRed), ns(kGreen)); },
                     "button_core.png",
                     {"button_core.png", "button_pressed.png", "button_shadow.png", "button_stroke.png"},
                     {},
                     {solid("button_stroke.png", kRed), gradientTop("button_core.png", kYellow),
                      gradientBottom("button_core.png", kMagenta), solid("button_shadow.png", kGreen),
                      solid("button_pressed.png", kClear)}});
    // No inner-shadow colour: no pressed layer.
    cases.push_back({"active apply button", nullptr,
                     [] { return stretchableActiveApplyButtonWithColorsSizeAndScale(ns(kYellow), ns(kMagenta), ns(kRed)); },
                     "button_core.png", {}, {},
                     {gradientTop("button_core.png", kMagenta), gradientBottom("button_core.png", kYellow),
                      solid("button_pressed.png", kClear), solid("button_shadow.png", kClear)}});
    // The active cancel button flips the bar gradient. It draws its third colour into the pressed
    // layer and leaves the shadow clear.
    cases.push_back({"active cancel button", nullptr,
                     [] { return stretchableActiveCancelButtonWithColorsSizeAndScale(ns(kBar), ns(kRed), ns(kGreen)); },
                     "button_core.png", {}, {},
                     {gradientTop("button_core.png", shifted(kBar, -0.06)), gradientBottom("button_core.png", shifted(kBar, 0.06)),
                      solid("button_pressed.png", kGreen), solid("button_shadow.png", kClear)}});

    // A grey knob body, distinct from the other fixture colours, expected flat in the knob core
    // stripe.
    const CGColor handle{0.7, 0.7, 0.7, 1};
    // With no style the knob draws without the size arrow; "size" adds the three arrow layers.
    auto knob = [=](std::optional<std::string> style) {
        return smallKnobWithColorsAndStyle(ns(handle), ns(kYellow), ns(kMagenta), ns(kRed), ns(kGreen), style);
    };
    const std::vector<std::string> smallKnob = {"knob_small_stroke.png", "knob_small_drop_shadow.png", "knob_small_core.png",
                                                "knob_small_bezel.png"};
    cases.push_back({"small knob without a style", nullptr, [=] { return knob(std::nullopt); }, "knob_small_bezel.png", smallKnob, {},
                     {solid("knob_small_drop_shadow.png", kGreen), solid("knob_small_stroke.png", kRed),
                      gradientTop("knob_small_bezel.png", kYellow), gradientBottom("knob_small_bezel.png", kMagenta),
                      solid("knob_small_core.png", handle)}});
    // The arrow's three masks must be loaded after the four knob masks, in this order.
    std::vector<std::string> withArrow = smallKnob;
    withArrow.insert(withArrow.end(), {"size_arrow_core.png", "size_arrow_drop_shadow.png", "size_arrow_shadow.png"});
    // With an arrow, the knob is the arrow's size (the straightening knob is larger than the resize one).
    cases.push_back({"small knob with the size arrow", nullptr, [=] { return knob("size"); }, "size_arrow_core.png", withArrow, {},
                     {solid("size_arrow_drop_shadow.png", {1, 1, 1, 0.5}), solid("size_arrow_core.png", shifted(handle, -0.1)),
                      solid("size_arrow_shadow.png", {0, 0, 0, 0.25})}});

    // The core mask is replaced by a fully clear 72 x 84 image. The bar gradient is then read in
    // the stripe given for "free", alongside the red stroke and green shadow.
    cases.push_back({"selection background over a transparent core",
                     [](QZProbeMasks& m) { m.setImage("main_core.png", makeImage(72, 84, [](int, int) { return kClear; })); },
                     [] { return stretchableSelectionBackgroundWithColors(ns(kBar), ns(kRed), ns(kGreen)); },
                     "main_core.png", {}, {},
                     {gradientTop("free", shifted(kBar, 0.06)), gradientBottom("free", shifted(kBar, -0.06)),
                      solid("main_stroke.png", kRed), solid("main_shadow.png", kGreen)}});
    // The gradient mask becomes solid blue. Blue must then show in the "free" stripe while the
    // core stripe keeps the chip colour, yellow.
    cases.push_back({"colour chip: the gradient only where the core left pixels clear",
                     [](QZProbeMasks& m) { m.setImage("color_chip_gradient.png", makeImage(96, 96, [](int, int) { return kBlue; })); },
                     [] { return colorChipImageWithColor(ns(kYellow), ns(kRed)); },
                     "color_chip_core.png", {}, {},
                     {solid("color_chip_core.png", kYellow), solid("free", kBlue), solid("color_chip_stroke.png", kRed)}});
    // The drop shadow is translucent white at alpha 0.05, checked with a looser 0.03 tolerance;
    // the inset shadow is half-transparent black.
    cases.push_back({"meme field", nullptr, [] { return stretchableMemeFieldImageWithColors(ns(kBar), ns(kRed)); },
                     "meme_field_core.png", {}, {},
                     {solid("meme_field_drop_shadow.png", {1, 1, 1, 0.05}, 0.03), solid("meme_field_stroke.png", kRed),
                      solid("meme_field_core.png", shifted(kBar, -0.1)), solid("meme_field_inset_shadow.png", {0, 0, 0, 0.5})}});
    return cases;
}

// The initial masks, spy and provider serve the tests that set masks directly; `run` replaces the
// first two for each case.
class QZGeneratorProbe : public ::testing::Test {
protected:
    std::shared_ptr<QZProbeMasks> masks = std::make_shared<QZProbeMasks>();
    // The spy wraps the masks and records each name the generators ask for, in order.
    std::shared_ptr<QZLoaderSpy> spy = std::make_shared<QZLoaderSpy>(masks);
    ScopedImageProvider provider{spy};

    void run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // A fresh mask set and spy per case, so request lists and setup from the previous case do
        // not carry over. setCurrent must follow, or the generators would keep loading through the
        // old spy.
        masks = std::make_shared<QZProbeMasks>();
        spy = std::make_shared<QZLoaderSpy>(masks);
        NSImageProvider::setCurrent(spy);
        // Setup runs before setSize, so the size mask is 72 x 84 even if setup replaced its image.
        if (c.setup) c.setup(*masks);
        // The named mask has a size of its own; the others are scaled into it.
        masks->setSize(c.sizeMask, 72, 84);
        NSImagePtr image = c.render();
        ASSERT_NE(image, nullptr);
        // Every table case expects exactly the size given to sizeMask, which shows that this mask
        // sets the image size.
        EXPECT_EQ(image->size(), CGSizeMake(72, 84));
        // An empty list skips the order check; a non-empty one must match exactly, including
        // order.
        if (!c.requested.empty()) {
            EXPECT_EQ(spy->requests(), c.requested);
        }
        for (const std::string& name : c.neverRequested) EXPECT_FALSE(spy->requested(name)) << name;
        for (const Check& check : c.checks) {
            int stripe = masks->stripeOf(check.mask);
            // The centre column of the mask's stripe: stripe index plus one half, times the stripe
            // width 72 / kStripes, truncated.
            int x = int((stripe + 0.5) * 72 / QZProbeMasks::kStripes);
            int y = check.row == Row::Top ? 1 : check.row == Row::Bottom ? 82 : 42;
            EXPECT_TRUE(colorNear(pixelAt(image, x, y), check.expected, check.tolerance)) << check.mask << " at x " << x << " y " << y;
        }
    }
};

// Each table case runs under its own trace name, so a failure reports which case broke.
TEST_F(QZGeneratorProbe, IconsAndSegmentedButtons)
{
    for (const Case& c : iconAndSegmentedCases()) run(c);
}

TEST_F(QZGeneratorProbe, MergedButtonsAndConveyorBackgrounds)
{
    for (const Case& c : mergeAndConveyorCases()) run(c);
}

TEST_F(QZGeneratorProbe, ButtonsKnobsAndStripBackgrounds)
{
    for (const Case& c : buttonKnobAndStripCases()) run(c);
}

// Only the rim and the core images are opaque. The other three button masks are tiny clear images,
// so they add nothing.
TEST_F(QZGeneratorProbe, CameraCancelButtonSitsInItsRimByTheRimToCoreWidthRatio)
{
    // Rim 96 wide, core 48: the button is drawn in the centred 48 x 48 square.
    masks->setImage("cancel_rim.png", makeImage(96, 96, [](int, int) { return kWhite; }));
    masks->setImage("button_core.png", makeImage(48, 48, [](int, int) { return kWhite; }));
    for (auto name : {"button_pressed.png", "button_shadow.png", "button_stroke.png"})
        masks->setImage(name, makeImage(4, 4, [](int, int) { return kClear; }));
    // The image is 96 x 96 whether or not the rim is drawn. Rows 26 and 69 lie inside the square,
    // which spans 24 to 72, and show the bar gradient from +0.06 to -0.06.
    for (bool rim : {false, true}) {
        NSImagePtr image = stretchableCameraCancelButtonWithColorsSizeAndScale(ns(kBar), nullptr, ns(kGreen), false, rim);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), CGSizeMake(96, 96));
        EXPECT_TRUE(colorNear(pixelAt(image, 48, 26), shifted(kBar, 0.06), 0.03)) << rim;
        EXPECT_TRUE(colorNear(pixelAt(image, 48, 69), shifted(kBar, -0.06), 0.03)) << rim;
        // Outside the square only the rim draws, darker at the top.
        EXPECT_TRUE(colorNear(pixelAt(image, 10, 1), rim ? shifted(kBar, -0.06) : kClear, 0.03)) << rim;
        // x 23 is just left of the square, so only the rim can colour it.
        EXPECT_TRUE(colorNear(pixelAt(image, 23, 48), rim ? shifted(kBar, 0) : kClear, 0.03)) << rim;
    }
}

// A 250-square noise image inside a 300-square core. The three other layers are clear, so any
// difference between the two renders comes from the noise.
TEST_F(QZGeneratorProbe, RestorePiecesCarryTheNoiseSquareAtTheirOriginOnly)
{
    masks->setImage("uniform_noise_strong250x250.png", makeImage(250, 250, [](int, int) { return kWhite; }));
    masks->setSize("restore-b-c-core-retina.png", 300, 300);
    masks->setImage("restore-b-c-drop-shadow-retina.png", makeImage(4, 4, [](int, int) { return kClear; }));
    masks->setImage("restore-b-c-stroke-retina.png", makeImage(4, 4, [](int, int) { return kClear; }));
    masks->setImage("restore-b-c-shadow-retina.png", makeImage(4, 4, [](int, int) { return kClear; }));
    NSImagePtr plain = restoreButtonWithType(ns(kBar), ns(kRed), ns(kGreen), "b-c", true, false);
    NSImagePtr noisy = restoreButtonWithType(ns(kBar), ns(kRed), ns(kGreen), "b-c", true, true);
    ASSERT_EQ(noisy->size(), CGSizeMake(300, 300));
    int core = masks->stripeOf("restore-b-c-core-retina.png");
    int x = int((core + 0.5) * 300 / QZProbeMasks::kStripes);
    // The probe column must fall inside the noise square's width, or the row checks below prove
    // nothing.
    ASSERT_LT(x, 250);
    // Rows 0 to 49 match the plain render and rows 50 to 299 differ. So the square fills the last
    // 250 of the 300 rows (300 - 250 = 50), and nothing else of the noise shows.
    EXPECT_TRUE(colorNear(pixelAt(noisy, x, 49), pixelAt(plain, x, 49), 0.5 / 255));   // above the square
    EXPECT_FALSE(colorNear(pixelAt(noisy, x, 50), pixelAt(plain, x, 50), 2.0 / 255));  // its top row
    EXPECT_FALSE(colorNear(pixelAt(noisy, x, 299), pixelAt(plain, x, 299), 2.0 / 255));
}

TEST_F(QZGeneratorProbe, GalleryCellsAreAPairSizedByTheirLastLayer)
{
    // Only the pressed masks are given sizes. The pair must take 80 x 60 and 40 x 30 from them,
    // the layer drawn last.
    masks->setSize("gallery-top-pressed-retina.png", 80, 60);
    masks->setSize("gallery-top-pressed.png", 40, 30);
    auto [retina, plain] = galleryListViewTopCellWithColors(ns(kBar), ns(kRed), ns(kGreen), true);
    EXPECT_EQ(retina->size(), CGSizeMake(80, 60));
    EXPECT_EQ(plain->size(), CGSizeMake(40, 30));
    EXPECT_FALSE(spy->requested("gallery-top-shadow.png"));
    // Each layer is drawn at its own mask's size, not scaled to the image.
    int core = masks->stripeOf("gallery-top-core-retina.png");
    // Row 30 of the core stripe must be flat bar shifted by -0.07. This holds only if the core is
    // drawn at its own size rather than stretched to 80 x 60.
    EXPECT_TRUE(colorNear(pixelAt(retina, QZProbeMasks::stripeCentre(core), 30), shifted(kBar, -0.07)));
}

// Previews draw on the main thread while an export draws on a worker: each thread has its own
// current context, and the masks they share are only read.
TEST_F(QZGeneratorProbe, ThreadsRenderingAtOnceDrawWhatOneThreadDraws)
{
    // Alternating alpha gives the noise layer varied pixels, so a mix-up between threads would
    // change the output bytes.
    masks->setImage("uniform_noise_strong250x250.png", makeImage(250, 250, [](int x, int y) { return CGColor{0.5, 0.5, 0.5, (x + y) % 2 ? 1.0 : 0.0}; }));
    std::vector<std::function<NSImagePtr()>> renders = {
        [] { return leftSegmentedButtonWithColorsScaleAndState(ns(kBar), ns(kRed), ns(kGreen), true); },
        [] { return iconWithNameColorsAndState("ic", ns(kRed), ns(kGreen), ns(kYellow), ns(kMagenta), ns(kBlue), true); },
        [] { return restoreButtonWithType(ns(kBar), ns(kRed), ns(kGreen), "l", false, true); },
        [] { return stretchableNavigationBarImageWithColorAndScale(ns(kBar), ns(kRed), ns(kGreen), true, 2); },
    };
    // Copies every row of the cairo surface, stride times height bytes, padding included, so two
    // renders compare byte for byte.
    auto bytesOf = [](const NSImagePtr& image) {
        cairo_surface_t* surface = image->CGImage()->surface();
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface));
    };
    std::vector<std::vector<unsigned char>> expected;
    // The reference bytes come from one thread, before any workers start.
    for (const auto& render : renders) expected.push_back(bytesOf(render()));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    // Four threads, five rounds each, four renders per round: 80 renders, each compared with its
    // reference. The counter is atomic because all threads increment it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                for (size_t i = 0; i < renders.size(); ++i)
                    if (bytesOf(renders[i]()) != expected[i]) ++mismatches;
        });
    // Joined before the count is read, so every increment has landed.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace customizer::testing
