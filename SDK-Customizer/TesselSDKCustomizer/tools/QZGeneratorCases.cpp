/*
 * Builds the table of generator cases. Each entry names a drawing generator and a variant label,
 * its sheet, a render callback that draws with a given QZPalette, the expected size of each image
 * it returns, and the scales to use. Cases gathers the entries, wrapping one-image and two-image
 * generators alike into callbacks that return a vector. The add functions fill it group by group
 * with every combination of flags, and QZGeneratorCases runs them in a fixed order and hands back
 * the list; QZPalette::standard gives fixed colors to render with.
 */
#include "QZGeneratorCases.h"

#include "Generators/QZThemedImages.h"
#include "Render/QZColorHelpers.h"
#include "QZMaskCatalogue.h"

namespace customizer::masks {
namespace {

using Render = std::function<NSImagePtr(const QZPalette&)>;
using S = QZSheet;

// Scale lists are stored as given on each one-image case; pair cases always get kAsDrawn, a single
// scale of 1.
const std::vector<double> kFourTimesScales = {0.125, 0.25};
const std::vector<double> kDoubleScales = {0.5, 1};
const std::vector<double> kAsDrawn = {1};
const std::vector<double> kCameraScales = {0.25, 0.5};

// An expected size is either the named mask's size with no explicit size, or an explicit size with
// an empty mask name.
QZExpectedSize sizeOfMask(const std::string& name) { return {name, {}}; }
QZExpectedSize fixedSize(CGFloat width, CGFloat height) { return {"", CGSizeMake(width, height)}; }

// A false flag yields an empty part, which joined drops.
const char* onOff(bool flag, const char* name) { return flag ? name : ""; }

// Joins the non-empty parts with ", " and falls back to "normal" when all are empty: {"s 2", ""}
// gives "s 2", and {"", ""} gives "normal".
std::string joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text.empty() ? "normal" : text;
}

// The color is opaque unless an alpha is given.
NSColorPtr rgb(double r, double g, double b, double a = 1) { return NSColor::colorWithCalibratedRed(r, g, b, a); }

// Collects cases in the order they are added. Both forms store a callback that returns a vector,
// so a case holds one or two images with one expected size each, in matching order.
class Cases {
public:
    void one(const std::string& generator, const std::string& variant, S sheet, Render render, QZExpectedSize size,
             const std::vector<double>& scales)
    {
        // The callback keeps its own copy of render, so it stays valid after this call returns.
        cases_.push_back({generator, variant, sheet, [render](const QZPalette& p) { return std::vector<NSImagePtr>{render(p)}; },
                          {std::move(size)}, scales});
    }
    void pair(const std::string& generator, const std::string& variant, S sheet,
              std::function<std::array<NSImagePtr, 2>(const QZPalette&)> render, QZExpectedSize retina, QZExpectedSize plain)
    {
        // Element 0 of the pair is checked against the retina size and element 1 against the plain
        // size, and pair cases always use kAsDrawn.
        cases_.push_back({generator, variant, sheet,
                          [render](const QZPalette& p) {
                              auto images = render(p);
                              return std::vector<NSImagePtr>{images[0], images[1]};
                          },
                          {std::move(retina), std::move(plain)}, kAsDrawn});
    }
    // Moves the list out and leaves cases_ moved-from, so call it once, after all cases are added.
    std::vector<QZGeneratorCase> take() { return std::move(cases_); }

private:
    std::vector<QZGeneratorCase> cases_;
};

// These generators' output sizes are given in points times the generator's own scale argument
// rather than by a mask, and every case uses the kAsDrawn scale list.
void addProcedural(Cases& c)
{
    const S sheet = S::BarsButtonsSlidersKnobs;
    // Two scales by two noise settings give four cases for each of the four generators here, plus
    // one meme-field case per scale. For example, with s = 2 the canvas tile is expected at 16 x
    // 16 and the home bottom bar at 16 x 226.
    for (double s : {1.0, 2.0}) {
        for (bool noise : {false, true}) {
            // Labels read "s 1", "s 1, noise", "s 2" or "s 2, noise".
            std::string variant = joined({"s " + std::to_string(int(s)), onOff(noise, "noise")});
            c.one("tileableCanvasImageWithColor", variant, sheet,
                  [=](const QZPalette& p) { return tileableCanvasImageWithColor(p.canvas, noise, s); }, fixedSize(8 * s, 8 * s),
                  kAsDrawn);
            c.one("stretchableHomeBottomBarWithMidColorStrokesSizeAndScale", variant, sheet,
                  [=](const QZPalette& p) {
                      return stretchableHomeBottomBarWithMidColorStrokesSizeAndScale(p.bar, p.outerStroke, p.innerStroke, noise, s);
                  },
                  fixedSize(8 * s, 113 * s), kAsDrawn);
            c.one("stretchableToolBarWithMidColorAndSize", variant, sheet,
                  [=](const QZPalette& p) { return stretchableToolBarWithMidColorAndSize(p.bar, p.outerStroke, p.innerStroke, noise, s); },
                  fixedSize(4 * s, 100 * s), kAsDrawn);
            // The navigation bar draws with the nav colors and is expected at 320 x 44 points
            // times the scale.
            c.one("stretchableNavigationBarImageWithColorAndScale", variant, sheet,
                  [=](const QZPalette& p) {
                      return stretchableNavigationBarImageWithColorAndScale(p.navBar, p.navOuterStroke, p.navInnerStroke, noise, s);
                  },
                  fixedSize(320 * s, 44 * s), kAsDrawn);
        }
        // This generator takes no noise flag, so its label is the scale alone.
        c.one("memeFieldStretchableImageWithColorsAndScale", "s " + std::to_string(int(s)), sheet,
              [=](const QZPalette& p) { return memeFieldStretchableImageWithColorsAndScale(p.cancel, p.cancelStroke, p.cancelInnerShadow, s); },
              fixedSize(41 * s, 36 * s), kAsDrawn);
    }
    // The side is both the generator's last argument and the expected square size; its label, such
    // as "L 104", truncates it to an int.
    for (float side : {200.0f, 104.0f}) {
        for (bool noise : {false, true}) {
            // Camera bars always pass a scale of 1, so only the side changes the size.
            c.one("stretchableCameraBarWithMidColorAndSize", joined({"L " + std::to_string(int(side)), onOff(noise, "noise")}), sheet,
                  [=](const QZPalette& p) {
                      return stretchableCameraBarWithMidColorAndSize(p.bar, p.outerStroke, p.innerStroke, noise, 1, side);
                  },
                  fixedSize(side, side), kAsDrawn);
        }
    }
    // One fixed 40 x 60 gradient drawn with the accent colors.
    c.one("stretchableGradientWithColorsAndSize", "40 x 60", sheet,
          [](const QZPalette& p) { return stretchableGradientWithColorsAndSize(p.accentTop, p.accentBottom, 40, 60); },
          fixedSize(40, 60), kAsDrawn);
}

// Button, back-button, slider, segmented and knob generators, each expected at the size of a named
// mask.
void addButtonsSlidersKnobs(Cases& c)
{
    const S sheet = S::BarsButtonsSlidersKnobs;
    // The plain, apply and cancel button generators, five in all, share the button_core mask.
    auto buttonSize = sizeOfMask("button_core");
    for (bool active : {false, true})
        c.one("stretchableButtonWithColorsSizeScaleAndState", onOff(active, "active"), sheet,
              [=](const QZPalette& p) {
                  return stretchableButtonWithColorsSizeScaleAndState(p.buttonTop, p.buttonBottom, p.buttonStroke,
                                                                      p.buttonInnerShadow, active);
              },
              buttonSize, kFourTimesScales);
    // Apply and cancel buttons have separate active generators instead of a flag, so each gets one
    // case.
    c.one("stretchableApplyButtonWithColorsSizeAndScale", "", sheet,
          [](const QZPalette& p) {
              return stretchableApplyButtonWithColorsSizeAndScale(p.buttonTop, p.buttonBottom, p.buttonStroke, p.buttonInnerShadow);
          },
          buttonSize, kFourTimesScales);
    c.one("stretchableActiveApplyButtonWithColorsSizeAndScale", "", sheet,
          [](const QZPalette& p) { return stretchableActiveApplyButtonWithColorsSizeAndScale(p.buttonTop, p.buttonBottom, p.buttonStroke); },
          buttonSize, kFourTimesScales);
    c.one("stretchableCancelButtonWithColorsSizeAndScale", "", sheet,
          [](const QZPalette& p) { return stretchableCancelButtonWithColorsSizeAndScale(p.cancel, p.cancelStroke, p.cancelInnerShadow); },
          buttonSize, kFourTimesScales);
    c.one("stretchableActiveCancelButtonWithColorsSizeAndScale", "", sheet,
          [](const QZPalette& p) {
              return stretchableActiveCancelButtonWithColorsSizeAndScale(p.cancel, p.cancelStroke, p.cancelInnerShadow);
          },
          buttonSize, kFourTimesScales);

    for (double s : {1.0, 1.01, 2.0}) {
        // Only s = 2 is above the 1.01 threshold, so 1.0 and 1.01 both expect back_stroke and 2.0
        // expects retina_back_stroke.
        auto size = sizeOfMask(s > 1.01 ? "retina_back_stroke" : "back_stroke");
        // to_string gives six decimals, cut here to four characters: 1.0 becomes "s 1.00", 1.01
        // becomes "s 1.01" and 2.0 becomes "s 2.00".
        std::string scale = "s " + std::to_string(s).substr(0, 4);
        // Each scale adds four cases: two states of the state-taking generator and one each of the
        // other two, all drawn as given.
        for (bool active : {false, true})
            c.one("stretchableBackButtonWithColorsScaleAndState", joined({scale, onOff(active, "active")}), sheet,
                  [=](const QZPalette& p) {
                      return stretchableBackButtonWithColorsScaleAndState(p.cancel, p.cancelStroke, p.cancelInnerShadow, active, s);
                  },
                  size, kAsDrawn);
        c.one("stretchableBackButtonWithColorsAndScale", scale, sheet,
              [=](const QZPalette& p) { return stretchableBackButtonWithColorsAndScale(p.cancel, p.cancelStroke, p.cancelInnerShadow, s); },
              size, kAsDrawn);
        c.one("stretchableActiveBackButtonWithColorsSizeAndScale", scale, sheet,
              [=](const QZPalette& p) {
                  return stretchableActiveBackButtonWithColorsSizeAndScale(p.cancel, p.cancelStroke, p.cancelInnerShadow, 30, 30, s);
              },
              size, kAsDrawn);
    }

    using Track = NSImagePtr (*)(const NSColorPtr&, const NSColorPtr&);
    // tracks and trackSuffixes are matched by index: left cap with _l, right cap with _r,
    // stretchable with no suffix and center with _c. The stretchable one therefore expects the
    // bare outer_stroke mask.
    const std::pair<const char*, Track> tracks[] = {{"sliderLeftCapWithColors", sliderLeftCapWithColors},
                                                    {"sliderRightCapWithColors", sliderRightCapWithColors},
                                                    {"sliderStretchableImageWithColors", sliderStretchableImageWithColors},
                                                    {"sliderCenterWithColors", sliderCenterWithColors}};
    const char* trackSuffixes[] = {"_l", "_r", "", "_c"};
    for (int i = 0; i < 4; ++i) {
        // The pointer and suffix are copied out so the lambda captures them by value.
        Track track = tracks[i].second;
        std::string suffix = trackSuffixes[i];
        c.one(tracks[i].first, "", sheet, [=](const QZPalette& p) { return track(p.bar, p.outerStroke); },
              sizeOfMask("outer_stroke" + suffix), kFourTimesScales);
        // The generic slider generator is checked with each suffix and labelled with the quoted
        // suffix, so the stretchable case's label is two quote marks.
        c.one("sliderImageWithColorsAndSuffux", "\"" + suffix + "\"", sheet,
              [=](const QZPalette& p) { return sliderImageWithColorsAndSuffux(p.bar, p.outerStroke, suffix); },
              sizeOfMask("outer_stroke" + suffix), kFourTimesScales);
    }
    for (bool active : {false, true}) {
        c.one("sliderLeftActiveCoreWithColorsAndState", onOff(active, "active"), sheet,
              [=](const QZPalette& p) { return sliderLeftActiveCoreWithColorsAndState(p.accentTop, p.accentBottom, p.outerStroke, active); },
              sizeOfMask("goo_glow_l"), kFourTimesScales);
        c.one("sliderRightActiveCoreWithColorsAndState", onOff(active, "active"), sheet,
              [=](const QZPalette& p) { return sliderRightActiveCoreWithColorsAndState(p.accentTop, p.accentBottom, p.outerStroke, active); },
              sizeOfMask("goo_glow_r"), kFourTimesScales);
        // For each state, both suffixes of the generic active-core generator run beside the left
        // and right generators, expecting goo_glow_l or goo_glow_r.
        for (std::string suffix : {"_l", "_r"})
            c.one("sliderActiveCoreWithColorsStateAndSuffux", joined({"\"" + suffix + "\"", onOff(active, "active")}), sheet,
                  [=](const QZPalette& p) {
                      return sliderActiveCoreWithColorsStateAndSuffux(p.accentTop, p.accentBottom, p.outerStroke, active, suffix);
                  },
                  sizeOfMask("goo_glow" + suffix), kFourTimesScales);
    }

    using Segment = NSImagePtr (*)(const NSColorPtr&, const NSColorPtr&, const NSColorPtr&, bool);
    // Each row holds a name, the generator and the radio_stroke mask suffix; the generic generator
    // is checked with the same suffix.
    const std::tuple<const char*, Segment, const char*> segments[] = {
        {"rightSegmentedButtonWithColorsScaleAndState", rightSegmentedButtonWithColorsScaleAndState, "_r"},
        {"centerSegmentedButtonWithColorsScaleAndState", centerSegmentedButtonWithColorsScaleAndState, ""},
        {"leftSegmentedButtonWithColorsScaleAndState", leftSegmentedButtonWithColorsScaleAndState, "_l"},
        {"singleSegmentedButtonWithColorsScaleAndState", singleSegmentedButtonWithColorsScaleAndState, "_s"}};
    for (bool active : {false, true}) {
        for (const auto& [name, segment, style] : segments) {
            // Structured bindings cannot be captured by a lambda in C++17, so the pointer and
            // suffix are copied into ordinary locals first.
            Segment draw = segment;
            std::string suffix = style;
            c.one(name, onOff(active, "active"), sheet,
                  [=](const QZPalette& p) { return draw(p.bar, p.outerStroke, p.innerStroke, active); },
                  sizeOfMask("radio_stroke" + suffix), kFourTimesScales);
            c.one("segmentedButtonWithColorsStateAndStyle", joined({"\"" + suffix + "\"", onOff(active, "active")}), sheet,
                  [=](const QZPalette& p) {
                      return segmentedButtonWithColorsStateAndStyle(p.bar, p.outerStroke, p.innerStroke, active, suffix);
                  },
                  sizeOfMask("radio_stroke" + suffix), kFourTimesScales);
        }
    }

    // The large knob draws with the handle, bezel and shadow colors and expects knob_bezel.
    c.one("sliderKnobWithColors", "", sheet,
          [](const QZPalette& p) { return sliderKnobWithColors(p.handle, p.bezelTop, p.bezelBottom, p.handleStroke, p.handleShadow); },
          sizeOfMask("knob_bezel"), kFourTimesScales);
    // No style labels the case "nil" and expects knob_small_bezel, while a style such as "size"
    // expects size_arrow_core.
    for (std::optional<std::string> style : {std::optional<std::string>(), std::optional<std::string>("orientation"),
                                             std::optional<std::string>("size")})
        c.one("smallKnobWithColorsAndStyle", style ? *style : "nil", sheet,
              [=](const QZPalette& p) {
                  return smallKnobWithColorsAndStyle(p.handle, p.bezelTop, p.bezelBottom, p.handleStroke, p.handleShadow, style);
              },
              sizeOfMask(style ? *style + "_arrow_core" : std::string("knob_small_bezel")), kFourTimesScales);
}

// Icon, strip, conveyor, chip, selection, merge and restore generators on the second sheet.
void addIconsAndStrips(Cases& c, const std::vector<std::string>& iconNames)
{
    const S sheet = S::IconsStripsCameraGallery;
    // The caller's icon names are copied and followed by the fixed names. Nothing is deduplicated,
    // so a name in both lists gets its cases twice, and empty iconNames leaves only the fixed
    // names.
    std::vector<std::string> names = iconNames;
    names.insert(names.end(), QZFixedIconNames().begin(), QZFixedIconNames().end());
    for (const std::string& name : names)
        for (bool highlighted : {false, true})
            c.one("iconWithNameColorsAndState", joined({name, onOff(highlighted, "highlighted")}), sheet,
                  [=](const QZPalette& p) {
                      // The highlighted state draws with the glow and accent colors and the normal
                      // state with the icon colors; both expect the name's _core mask.
                      if (highlighted)
                          return iconWithNameColorsAndState(name, p.glow, p.highlightedStroke, p.accentTop, p.accentBottom,
                                                            p.highlightedInnerShadow, true);
                      return iconWithNameColorsAndState(name, p.iconDropShadow, p.iconStroke, p.iconTop, p.iconBottom,
                                                        p.iconInnerShadow, false);
                  },
                  sizeOfMask(name + "_core"), kFourTimesScales);

    // Eight cases, one per combination, at kDoubleScales. Labels list active, adjacent and half in
    // that order whatever the loop nesting, and all-off reads "normal". Only half changes the
    // mask.
    for (bool half : {false, true})
        for (bool active : {false, true})
            for (bool adjacent : {false, true})
                c.one("stretchableConveryorBackgroundWithColors",
                      joined({onOff(active, "active"), onOff(adjacent, "adjacent"), onOff(half, "half")}), sheet,
                      [=](const QZPalette& p) {
                          return stretchableConveryorBackgroundWithColors(p.bar, p.outerStroke, p.innerStroke, active, adjacent, half);
                      },
                      sizeOfMask(half ? "conveyor_half_core" : "conveyor_core"), kDoubleScales);
    using Overlay = NSImagePtr (*)(const NSColorPtr&, const NSColorPtr&, const NSColorPtr&);
    const std::tuple<const char*, Overlay, const char*> overlays[] = {
        {"singleConveyorCenterOverlayWithColors", singleConveyorCenterOverlayWithColors, "single_center"},
        {"singleConveyorStretchableOverlayWithColors", singleConveyorStretchableOverlayWithColors, "single_stretch"},
        {"splitConveyorCenterOverlayWithColors", splitConveyorCenterOverlayWithColors, "split_center"},
        {"splitConveyorStretchableOverlayWithColors", splitConveyorStretchableOverlayWithColors, "split_stretch"}};
    // Each overlay style, such as single_center, expects single_center_core and is also the
    // generic generator's label and style argument.
    for (const auto& [name, overlay, style] : overlays) {
        Overlay draw = overlay;
        std::string s = style;
        c.one(name, "", sheet, [=](const QZPalette& p) { return draw(p.bar, p.outerStroke, p.innerStroke); },
              sizeOfMask(s + "_core"), kFourTimesScales);
        c.one("conveyorOverlayWithColorsAndStyle", s, sheet,
              [=](const QZPalette& p) { return conveyorOverlayWithColorsAndStyle(p.bar, p.outerStroke, p.innerStroke, s); },
              sizeOfMask(s + "_core"), kFourTimesScales);
    }

    // Each hex string is both the case's label and, parsed by QZNSColorWithHexString, the chip
    // color.
    for (const char* chip : {"0xffe03c31", "0xff2a9df4", "0xfff5f5f5"}) {
        std::string hex = chip;
        c.one("colorChipImageWithColor", hex, sheet,
              [=](const QZPalette& p) { return colorChipImageWithColor(QZNSColorWithHexString(hex), p.outerStroke); },
              sizeOfMask("color_chip_core"), kFourTimesScales);
    }
    // The pill, selection, shelf and meme-field backgrounds get one case each, with a fixed mask.
    c.one("stretchableActivePillWithColors", "", sheet,
          [](const QZPalette& p) { return stretchableActivePillWithColors(p.accentTop, p.accentBottom, p.outerStroke); },
          sizeOfMask("selected_core"), kFourTimesScales);
    c.one("stretchableSelectionBackgroundWithColors", "", sheet,
          [](const QZPalette& p) { return stretchableSelectionBackgroundWithColors(p.bar, p.outerStroke, p.innerStroke); },
          sizeOfMask("main_core"), kFourTimesScales);
    c.one("stretchableShelfSelectionBackgroundWithColors", "", sheet,
          [](const QZPalette& p) { return stretchableShelfSelectionBackgroundWithColors(p.bar, p.outerStroke, p.innerStroke); },
          sizeOfMask("shelf_core"), kFourTimesScales);
    c.one("stretchableMemeFieldImageWithColors", "", sheet,
          [](const QZPalette& p) { return stretchableMemeFieldImageWithColors(p.bar, p.outerStroke); },
          sizeOfMask("meme_field_core"), kFourTimesScales);
    // The adjacent flag picks the adjacent_black or normal_black mask.
    for (bool adjacent : {false, true})
        c.one("toolSelectionCellBorderImageWithColors", onOff(adjacent, "adjacent"), sheet,
              [=](const QZPalette& p) { return toolSelectionCellBorderImageWithColors(p.outerStroke, p.innerStroke, adjacent); },
              sizeOfMask(adjacent ? "adjacent_black" : "normal_black"), kFourTimesScales);
    c.one("toolSelectionCellSelectedImageWithColors", "", sheet,
          [](const QZPalette& p) { return toolSelectionCellSelectedImageWithColors(p.bar, p.outerStroke, p.innerStroke); },
          sizeOfMask("pressed_black"), kFourTimesScales);
    c.one("selectionViewTitleDividerWIthColors", "", sheet,
          [](const QZPalette& p) { return selectionViewTitleDividerWIthColors(p.bar, p.outerStroke, p.innerStroke); },
          sizeOfMask("title_core"), kFourTimesScales);
    // Like the conveyor backgrounds, the feedback divider uses kDoubleScales.
    c.one("toolSelectionFeedbackDividerWithColors", "", sheet,
          [](const QZPalette& p) { return toolSelectionFeedbackDividerWithColors(p.outerStroke, p.innerStroke); },
          sizeOfMask("feedback_divider_core"), kDoubleScales);

    using Merge = NSImagePtr (*)(const NSColorPtr&, const NSColorPtr&, const NSColorPtr&, bool);
    const std::tuple<const char*, Merge, const char*> merges[] = {
        {"toolMergeLeftButtonWithColorsAndState", toolMergeLeftButtonWithColorsAndState, "l"},
        {"toolMergeMiddleButtonWithColorsAndState", toolMergeMiddleButtonWithColorsAndState, "m"},
        {"toolMergeRightButtonWithColorsAndState", toolMergeRightButtonWithColorsAndState, "r"}};
    for (bool active : {false, true}) {
        // Every merge button, left, middle or right, active or not, expects the same
        // adj_selected_inner mask.
        for (const auto& [name, merge, type] : merges) {
            Merge draw = merge;
            std::string t = type;
            c.one(name, onOff(active, "active"), sheet, [=](const QZPalette& p) { return draw(p.bar, p.outerStroke, p.innerStroke, active); },
                  sizeOfMask("adj_selected_inner"), kFourTimesScales);
            c.one("toolMergeButtonWithColorsTypeAndState", joined({t, onOff(active, "active")}), sheet,
                  [=](const QZPalette& p) { return toolMergeButtonWithColorsTypeAndState(p.bar, p.outerStroke, p.innerStroke, t, active); },
                  sizeOfMask("adj_selected_inner"), kFourTimesScales);
        }
    }

    // Six types by retina by noise give 24 cases. Noise leaves the mask alone and retina adds a
    // suffix: type b-l with retina expects restore-b-l-core-retina.
    for (const char* type : {"l", "r", "b-l", "b-r", "b-c", "t-c"})
        for (bool retina : {true, false})
            for (bool noise : {false, true}) {
                std::string t = type;
                c.one("restoreButtonWithType", joined({t, onOff(retina, "retina"), onOff(noise, "noise")}), sheet,
                      [=](const QZPalette& p) {
                          return restoreButtonWithType(p.navBar, p.navOuterStroke, p.navInnerStroke, t, retina, noise);
                      },
                      sizeOfMask("restore-" + t + "-core" + (retina ? "-retina" : "")), kAsDrawn);
            }
}

// Camera, gallery and quick-launch generators, also on the second sheet.
void addCameraAndGallery(Cases& c)
{
    const S sheet = S::IconsStripsCameraGallery;
    // Two shapes by two states by rim on or off give eight cases, each expecting the shape's _rim
    // mask at kCameraScales.
    for (const char* shape : {"camera", "camera_oval"})
        for (bool active : {false, true})
            for (bool rim : {true, false}) {
                std::string s = shape;
                c.one("cameraButtonBackgroundImageWithColors", joined({s, onOff(active, "active"), onOff(rim, "rim")}), sheet,
                      [=](const QZPalette& p) {
                          return cameraButtonBackgroundImageWithColors(s, p.bar, p.outerStroke, p.innerStroke, active, rim);
                      },
                      sizeOfMask(s + "_rim"), kCameraScales);
            }
    // Four cancel cases, all expecting cancel_rim at kFourTimesScales.
    for (bool active : {false, true})
        for (bool rim : {true, false})
            c.one("stretchableCameraCancelButtonWithColorsSizeAndScale", joined({onOff(active, "active"), onOff(rim, "rim")}), sheet,
                  [=](const QZPalette& p) {
                      return stretchableCameraCancelButtonWithColorsSizeAndScale(p.bar, p.outerStroke, p.innerStroke, active, rim);
                  },
                  sizeOfMask("cancel_rim"), kFourTimesScales);
    // For size "5" with retina, the rim expects thumb-rim-5-retina and the overlay expects
    // swap-stroke-5-retina; without retina the suffix is dropped.
    for (const char* sizeName : {"5", "4"})
        for (bool retina : {true, false}) {
            std::string n = sizeName;
            std::string suffix = retina ? "-retina" : "";
            c.one("cameraGalleryButtonRim", joined({n, onOff(retina, "retina")}), sheet,
                  [=](const QZPalette& p) { return cameraGalleryButtonRim(n, p.bar, retina); }, sizeOfMask("thumb-rim-" + n + suffix),
                  kAsDrawn);
            // The flag shows in the label as "inset in outer stroke".
            for (bool flag : {false, true})
                c.one("cameraGalleryButtonOverlay", joined({n, onOff(flag, "inset in outer stroke"), onOff(retina, "retina")}), sheet,
                      [=](const QZPalette& p) { return cameraGalleryButtonOverlay(n, p.outerStroke, p.innerStroke, flag, retina); },
                      sizeOfMask("swap-stroke-" + n + suffix), kAsDrawn);
        }
    // The quick-launch checkmark and logo draw with the text colors only.
    c.one("quickLaunchApplyCheckmarkWithColors", "", sheet,
          [](const QZPalette& p) { return quickLaunchApplyCheckmarkWithColors(p.text, p.textShadow); }, sizeOfMask("check_core"),
          kFourTimesScales);
    c.one("quickLaunchLogoWithColors", "", sheet, [](const QZPalette& p) { return quickLaunchLogoWithColors(p.text, p.textShadow); },
          sizeOfMask("logo_core"), kFourTimesScales);

    using Cell = std::array<NSImagePtr, 2> (*)(const NSColorPtr&, const NSColorPtr&, const NSColorPtr&, bool);
    const std::tuple<const char*, Cell, const char*> cells[] = {
        {"galleryListViewTopCellWithColors", galleryListViewTopCellWithColors, "top"},
        {"galleryListViewMiddleCellWithColors", galleryListViewMiddleCellWithColors, "middle"},
        {"galleryListViewBottomCellWithColors", galleryListViewBottomCellWithColors, "bottom"},
        {"galleryListViewBothCellWithColors", galleryListViewBothCellWithColors, "both"}};
    for (bool active : {false, true}) {
        for (const auto& [name, cell, type] : cells) {
            Cell draw = cell;
            std::string t = type;
            // The mask stem depends on state and row: the active top row gives gallery-top-pressed
            // and the resting one gallery-top-shadow. The retina image expects the stem plus
            // -retina.
            std::string last = "gallery-" + t + (active ? "-pressed" : "-shadow");
            c.pair(name, onOff(active, "active"), sheet, [=](const QZPalette& p) { return draw(p.bar, p.outerStroke, p.innerStroke, active); },
                   sizeOfMask(last + "-retina"), sizeOfMask(last));
            // The generic cell generator is checked against the same two sizes, with the type in
            // its label.
            c.pair("galleryListViewCellWithColorsTypeAndState", joined({t, onOff(active, "active")}), sheet,
                   [=](const QZPalette& p) {
                       return galleryListViewCellWithColorsTypeAndState(p.bar, p.outerStroke, p.innerStroke, t, active);
                   },
                   sizeOfMask(last + "-retina"), sizeOfMask(last));
        }
    }
    c.one("galleryListArrowWithColors", "", sheet,
          [](const QZPalette& p) { return galleryListArrowWithColors(p.text, p.outerStroke, p.innerStroke); },
          sizeOfMask("gallery_arrow_core"), kFourTimesScales);
    c.one("galleryCameraIconWithColors", "", sheet,
          [](const QZPalette& p) { return galleryCameraIconWithColors(p.iconTop, p.iconBottom, p.outerStroke, p.innerStroke); },
          sizeOfMask("gallery_camera_icon_core"), kFourTimesScales);
    // Each state adds four cases: the left and right layout buttons, plus the generic one with
    // each type.
    for (bool active : {false, true}) {
        c.one("galleryLeftLayoutButtonWithColors", onOff(active, "active"), sheet,
              [=](const QZPalette& p) { return galleryLeftLayoutButtonWithColors(p.cancel, p.cancelStroke, p.cancelInnerShadow, active); },
              sizeOfMask("sort_l_core"), kFourTimesScales);
        c.one("galleryRightLayoutButtonWithColors", onOff(active, "active"), sheet,
              [=](const QZPalette& p) { return galleryRightLayoutButtonWithColors(p.cancel, p.cancelStroke, p.cancelInnerShadow, active); },
              sizeOfMask("sort_r_core"), kFourTimesScales);
        // The generic layout button expects sort_l_core or sort_r_core, matching the left and
        // right generators.
        for (std::string type : {"l", "r"})
            c.one("galleryLayoutButtonWithColorsAndType", joined({type, onOff(active, "active")}), sheet,
                  [=](const QZPalette& p) {
                      return galleryLayoutButtonWithColorsAndType(p.cancel, p.cancelStroke, p.cancelInnerShadow, type, active);
                  },
                  sizeOfMask("sort_" + type + "_core"), kFourTimesScales);
    }
    c.one("galleryGridLayoutIconWithColors", "", sheet,
          [](const QZPalette& p) { return galleryGridLayoutIconWithColors(p.text, p.textShadow); }, sizeOfMask("grid_core"),
          kFourTimesScales);
    c.one("galleryListLayoutIconWithColors", "", sheet,
          [](const QZPalette& p) { return galleryListLayoutIconWithColors(p.text, p.textShadow); }, sizeOfMask("list_core"),
          kFourTimesScales);
    // The generic layout icon takes grid or list and expects grid_core or list_core.
    for (std::string type : {"grid", "list"})
        c.one("galleryLayoutIconWithColorsAndType", type, sheet,
              [=](const QZPalette& p) { return galleryLayoutIconWithColorsAndType(p.text, p.textShadow, type); },
              sizeOfMask(type + "_core"), kFourTimesScales);
}

}  // namespace

// Builds a new palette of fixed calibrated colors on each call, setting every color the cases
// above read.
QZPalette QZPalette::standard()
{
    QZPalette p;
    p.bar = rgb(0.20, 0.22, 0.26);
    p.outerStroke = rgb(0.04, 0.04, 0.05);
    p.innerStroke = rgb(1, 1, 1, 0.18);
    p.navBar = rgb(0.16, 0.18, 0.22);
    p.navOuterStroke = rgb(0.02, 0.02, 0.03);
    p.navInnerStroke = rgb(1, 1, 1, 0.2);
    p.canvas = rgb(0.10, 0.11, 0.13);
    p.buttonTop = rgb(0.36, 0.66, 1.0);
    p.buttonBottom = rgb(0.12, 0.42, 0.86);
    p.buttonStroke = rgb(0.03, 0.12, 0.30);
    p.buttonInnerShadow = rgb(1, 1, 1, 0.5);
    p.cancel = rgb(0.30, 0.32, 0.36);
    p.cancelStroke = rgb(0.05, 0.05, 0.06);
    p.cancelInnerShadow = rgb(1, 1, 1, 0.35);
    p.accentTop = rgb(0.40, 0.72, 1.0);
    p.accentBottom = rgb(0.10, 0.45, 0.90);
    p.iconDropShadow = rgb(0, 0, 0, 0.8);
    p.iconStroke = rgb(0.05, 0.05, 0.06);
    p.iconTop = rgb(0.92, 0.92, 0.94);
    p.iconBottom = rgb(0.65, 0.66, 0.70);
    p.iconInnerShadow = rgb(1, 1, 1);
    p.glow = rgb(0.30, 0.65, 1.0, 0.9);
    p.highlightedStroke = rgb(0.02, 0.15, 0.35);
    p.highlightedInnerShadow = rgb(1, 1, 1);
    p.handle = rgb(0.85, 0.86, 0.88);
    p.bezelTop = rgb(0.97, 0.97, 0.98);
    p.bezelBottom = rgb(0.55, 0.56, 0.60);
    p.handleStroke = rgb(0.05, 0.05, 0.06);
    p.handleShadow = rgb(0, 0, 0, 0.7);
    p.text = rgb(1, 1, 1);
    p.textShadow = rgb(0, 0, 0, 0.8);
    return p;
}

// Groups are added procedural first, then buttons, then icons and strips, then camera and gallery,
// and the list comes back in that order from a fresh Cases each call.
std::vector<QZGeneratorCase> QZGeneratorCases(const std::vector<std::string>& iconNames)
{
    Cases c;
    addProcedural(c);
    addButtonsSlidersKnobs(c);
    addIconsAndStrips(c, iconNames);
    addCameraAndGallery(c);
    return c.take();
}

}  // namespace customizer::masks
