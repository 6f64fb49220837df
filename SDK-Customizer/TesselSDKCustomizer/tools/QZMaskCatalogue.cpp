/*
 * Builds the list of mask images the customizer renders. Each entry pairs a name, a pixel size and
 * a writer with a cairo callback that draws the mask. QZMaskCatalogue runs a fixed series of add*
 * helpers over one Catalogue, and then hands the entries over with take. The Catalogue collects
 * entries three ways: add takes a plain callback drawn in points, family makes one entry per layer
 * of a shape painted by QZPaintMaskLayer, and twins makes a family at 1x and again at 2x. Sizes
 * are given in points and multiplied by a unit, and the order of the helper calls fixes the order
 * of the returned entries.
 */
#include "QZMaskCatalogue.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "QZMaskGlyphs.h"
#include "QZMaskPainter.h"

namespace customizer::masks {
namespace {

using L = QZMaskLayer;
using W = QZMaskWriter;

// Pixels per 1x point of the masks of each writer.
constexpr double kFourTimes = 8;
// Two pixels per point, used with W::DoubleResolution. Beside kFourTimes it halves or quarters the
// pixel size of a mask with the same point size.
constexpr double kDouble = 2;

using Layers = std::initializer_list<std::pair<const char*, QZMaskLayer>>;
using Draw = std::function<void(cairo_t*)>;

// Collects mask entries in call order. No name is checked for duplicates, so two calls that build
// the same name yield two entries.
class Catalogue {
public:
    // A mask drawn in points by `draw`.
    void add(const std::string& name, double width, double height, double unit, W writer, Draw draw)
    {
        // The pixel size is the point size times unit, rounded to the nearest integer. For
        // example, 24 x 30 points at unit 8 gives a 192 x 240 image.
        entries_.push_back({name, int(std::lround(width * unit)), int(std::lround(height * unit)), writer, [=](cairo_t* cr) {
                                // Saving before scaling keeps the points-to-pixels scale from
                                // leaking into whatever draws next on the same context.
                                cairo_save(cr);
                                // After this scale, `draw` works in points; the wrapped callback
                                // is captured by copy, so it outlives the caller's argument.
                                cairo_scale(cr, unit, unit);
                                draw(cr);
                                cairo_restore(cr);
                            }});
    }

    // The layers of one form, each named prefix + layer + suffix.
    void family(const std::string& prefix, const std::string& suffix, Layers layers, double width, double height,
                double unit, W writer, const QZMaskForm& form, QZMaskStyle style)
    {
        // Each layer becomes its own entry with the same size, writer, form and style; only the
        // name and the painted layer differ.
        for (const auto& [layerName, layer] : layers) {
            // A named copy, because a C++17 lambda cannot capture a structured binding.
            QZMaskLayer l = layer;
            // For example, prefix "button_", layer "core" and an empty suffix give "button_core".
            // The unit is handed to QZPaintMaskLayer instead of being applied here.
            entries_.push_back({prefix + layerName + suffix, int(std::lround(width * unit)), int(std::lround(height * unit)),
                                writer, [=](cairo_t* cr) { QZPaintMaskLayer(cr, form, l, style, unit); }});
        }
    }

    // The plain masks at 1x and their twins at twice the size.
    void twins(const std::string& prefix, const std::string& retinaPrefix, const std::string& retinaSuffix, Layers layers,
               double width, double height, W writer, const QZMaskForm& form, QZMaskStyle style)
    {
        // The 1x set uses one pixel per point. For example, "back_" at 28 x 30 points gives 28 x
        // 30 pixel images.
        family(prefix, "", layers, width, height, 1, writer, form, style);
        // The same layers at two pixels per point, under their own prefix and suffix. The
        // "retina_back_" masks come out 56 x 60 pixels.
        family(retinaPrefix, retinaSuffix, layers, width, height, 2, writer, form, style);
    }

    // Hands the entries over by move; call it last, after every add, family and twins call has
    // run.
    std::vector<QZMaskEntry> take() { return std::move(entries_); }

private:
    std::vector<QZMaskEntry> entries_;
};

// Fills the rectangle in mid grey; only the alpha varies between callers, and it defaults to fully
// opaque.
void fillRect(cairo_t* cr, double x, double y, double width, double height, double alpha = 1)
{
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, alpha);
    cairo_fill(cr);
}

// A band fading from `alpha` at (x0, y0) to nothing at (x1, y1), over the rectangle.
void fade(cairo_t* cr, double x, double y, double width, double height, double x0, double y0, double x1, double y1,
          double alpha)
{
    // The gradient runs along the vector from (x0, y0) to (x1, y1). Only the rectangle is filled,
    // so the pattern never shows outside it.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0.5, 0.5, 0.5, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0.5, 0.5, 0.5, 0);
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // The source already holds its own reference after cairo_set_source, so the pattern can be
    // released right after the fill.
    cairo_pattern_destroy(pattern);
}

// An inner shadow along the edges of a w x h rectangle: depth and strength per edge.
void innerShadow(cairo_t* cr, double w, double h, double top, double sides, double bottom)
{
    // Each band is strongest at the outer edge and fades inward: 0.8 at the top, 0.5 at the bottom
    // and 0.6 at the sides. A depth of zero skips that edge. For example, the 54 x 54 "inset" cell
    // gets a 6-point top band, 4-point side bands and no bottom band.
    if (top > 0) fade(cr, 0, 0, w, top, 0, 0, 0, top, 0.8);
    // The vector starts at h and runs up to h - bottom, so the dark end sits on the bottom edge.
    if (bottom > 0) fade(cr, 0, h - bottom, w, bottom, 0, h, 0, h - bottom, 0.5);
    if (sides > 0) {
        fade(cr, 0, 0, sides, h, 0, 0, sides, 0, 0.6);
        // The right band's vector runs from w back to w - sides, mirroring the left band.
        fade(cr, w - sides, 0, sides, h, w, 0, w - sides, 0, 0.6);
    }
}

// Adds a closed six-sided path of circumradius r around (cx, cy) without filling it. The first
// vertex is at 30 degrees, so with y pointing down one vertex points straight up and one straight
// down.
void hexagon(cairo_t* cr, double cx, double cy, double r)
{
    for (int i = 0; i < 6; ++i) {
        double angle = M_PI / 6 + i * M_PI / 3;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
        else cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    // Closing the path lets several hexagons be added before a single fill, as the logo callbacks
    // do.
    cairo_close_path(cr);
}

// The noise texture: opaque grey levels from a fixed-seed generator, so every build draws the
// same texture.
void drawNoise(cairo_t* cr)
{
    // Writes pixels straight into the target image, bypassing the context's transform, so the unit
    // given to add has no effect here.
    cairo_surface_t* target = cairo_get_target(cr);
    // Flushing before the direct writes, and marking the surface dirty after them, keeps cairo's
    // view of the surface in step with the changed bytes.
    cairo_surface_flush(target);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    // Rows are addressed by stride, which may be wider than width times four bytes.
    int stride = cairo_image_surface_get_stride(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    // A fixed starting state means each run produces the same sequence of levels.
    uint32_t state = 0x7e55e1u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // A linear congruential step that wraps modulo 2^32 through unsigned overflow.
            state = state * 69069u + 1u;
            // The top eight bits give a grey level from 0 to 255.
            uint32_t level = state >> 24;
            // Alpha goes in the top byte and the same level in red, green and blue, in the 32-bit
            // word layout of cairo's ARGB32 format.
            row[x] = 0xff000000u | level << 16 | level << 8 | level;
        }
    }
    cairo_surface_mark_dirty(target);
}

// Shared layer lists. Their names are appended to a prefix, so the "button_" family yields
// "button_core", "button_pressed", "button_shadow" and "button_stroke".
const Layers kButtonLayers = {{"core", L::Core}, {"pressed", L::Pressed}, {"shadow", L::Shadow}, {"stroke", L::Stroke}};
const Layers kFramedLayers = {{"core", L::Core}, {"shadow", L::Shadow}, {"stroke", L::Stroke}};

void addBarsButtonsAndSliders(Catalogue& c)
{
    // The rounded body is 29 points high inside a 30-point image, leaving the bottom point free.
    c.family("button_", "", kButtonLayers, 24, 30, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRect(cr, 0, 0, 24, 29, 5); }, framed(1));
    // The polygon's tip sits at (0.5, 15), so the left end points like an arrow.
    c.twins("back_", "retina_back_", "", kFramedLayers, 28, 30, W::OneImageEach,
            [](cairo_t* cr) { QZPolygon(cr, {0.5, 15, 12, 0, 28, 0, 28, 30, 12, 30}); }, framed(1));

    // Slider track pieces: left cap, right cap, stretchable body, centre mark. The editor lays the
    // track out 56 points high with a thin band across its middle, caps 10 wide, the centre 30.
    struct Piece {
        const char* suffix;
        double width;
        double left, right;  // x of the band's ends (beyond the image where the band runs on)
        bool roundLeft, roundRight, mark;
    };
    // The band covers y 25 to 31 of the 56-point image.
    const double trackTop = 25, trackHeight = 6, trackImageHeight = 56;
    for (Piece p : {Piece{"_l", 10, 0, 20, true, false, false}, Piece{"_r", 10, -10, 10, false, true, false},
                    Piece{"", 20, -10, 30, false, false, false}, Piece{"_c", 30, -10, 40, false, false, true}}) {
        // With inset 1.5 and radius 1.5, the "_l" piece gets a band from x 1.5, 17 wide and 3 high
        // starting at y 26.5.
        auto band = [=](double inset, double radius) {
            return [=](cairo_t* cr) {
                // Only the ends flagged by roundLeft and roundRight get the radius; the other end
                // stays square.
                double rl = p.roundLeft ? radius : 0, rr = p.roundRight ? radius : 0;
                // Bands that run past an image edge are cut straight by that edge. For example,
                // "_l" runs from x 0 to 20 on a 10-wide image, so only its rounded left end shows.
                QZRoundedRectCorners(cr, p.left + inset, trackTop + inset, p.right - p.left - 2 * inset,
                                     trackHeight - 2 * inset, rl, rr, rr, rl);
                // The centre mark is drawn only on the outer band. On the 30-wide "_c" piece it
                // spans x 13.5 to 16.5 and y 18 to 38.
                if (p.mark && inset == 0) QZRoundedRect(cr, p.width / 2 - 1.5, 18, 3, 20, 1.5);
            };
        };
        // These names take the form prefix + layer + suffix. For example, the "_l" piece gives
        // "outer_core_l" and "inner_core_l".
        c.family("outer_", p.suffix, {{"core", L::Core}, {"shadow", L::Shadow}, {"stroke", L::Stroke}}, p.width,
                 trackImageHeight, kFourTimes, W::FourTimes, band(0, 3), framed(0.5));
        c.family("inner_", p.suffix, {{"core", L::Core}, {"shadow", L::Shadow}, {"stroke", L::Stroke}}, p.width,
                 trackImageHeight, kFourTimes, W::FourTimes, band(1.5, 1.5), framed(0.5));
    }

    // Slider fills over the track, rounded at the end away from the centre; the editor keeps the
    // 46 points next to the centre as the cap.
    c.family("goo_", "_l", {{"core", L::Core}, {"stroke", L::Stroke}, {"shadow", L::Shadow}, {"glow", L::Glow}}, 60,
             trackImageHeight, kFourTimes, W::FourTimes,
             [=](cairo_t* cr) { QZRoundedRectCorners(cr, 0, trackTop, 70, trackHeight, 3, 0, 0, 3); }, framed(0.5));
    // The rectangle runs from x -10 to 60, past the left edge of the 60-wide image, so only the
    // right end is rounded; "_l" mirrors this from x 0 to 70.
    c.family("goo_", "_r", {{"core", L::Core}, {"stroke", L::Stroke}, {"shadow", L::Shadow}, {"glow", L::Glow}}, 60,
             trackImageHeight, kFourTimes, W::FourTimes,
             [=](cairo_t* cr) { QZRoundedRectCorners(cr, -10, trackTop, 70, trackHeight, 0, 3, 3, 0); }, framed(0.5));

    // Segmented buttons: right, centre, left, single.
    const Layers radioLayers = {{"core", L::Core},
                                {"shadow", L::Shadow},
                                {"stroke", L::Stroke},
                                {"drop_shadow", L::DropShadow},
                                {"pressed", L::Pressed},
                                {"pressed_glow", L::PressedGlow},
                                {"drop_shadow_pressed", L::DropShadowPressed}};
    // Each variant's shape runs 10 points past the image on the sides that join a neighbour, so
    // those edges come out square. The single "_s" piece stays inside at x 1 to 59, with both ends
    // rounded.
    c.family("radio_", "_r", radioLayers, 60, 44, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRectCorners(cr, -10, 1, 69, 41, 0, 6, 6, 0); }, framed(1));
    c.family("radio_", "", radioLayers, 60, 44, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRect(cr, -10, 1, 80, 41, 0); }, framed(1));
    c.family("radio_", "_l", radioLayers, 60, 44, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRectCorners(cr, 1, 1, 69, 41, 6, 0, 0, 6); }, framed(1));
    c.family("radio_", "_s", radioLayers, 60, 44, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRect(cr, 1, 1, 58, 41, 6); }, framed(1));

    // Knobs: a bezel ring around the handle, a stroke around the bezel.
    struct Knob {
        const char* prefix;
        double side, cy, stroke, bezel, core;
    };
    // The radii shrink from stroke to bezel to core: 14, 13 and 9 for the large knob. Each disc is
    // centred at half the side across and at cy down.
    for (Knob k : {Knob{"knob_", 36, 17.5, 14, 13, 9}, Knob{"knob_small_", 24, 11.5, 10.5, 9, 6}}) {
        double cx = k.side / 2;
        auto disc = [=](double r) { return [=](cairo_t* cr) { QZEllipse(cr, cx, k.cy, r, r); }; };
        std::string prefix = k.prefix;
        // Three families share one prefix, so the large knob yields "knob_stroke",
        // "knob_drop_shadow", "knob_bezel" and "knob_core".
        c.family(prefix, "", {{"stroke", L::Stroke}, {"drop_shadow", L::DropShadow}}, k.side, k.side, kFourTimes,
                 W::FourTimes, disc(k.stroke), framed(1));
        c.family(prefix, "", {{"bezel", L::Whole}}, k.side, k.side, kFourTimes, W::FourTimes, disc(k.bezel), framed(1));
        c.family(prefix, "", {{"core", L::Whole}}, k.side, k.side, kFourTimes, W::FourTimes, disc(k.core), framed(1));
    }
    // The layer names start with "_arrow", so the prefix "size" gives "size_arrow_core".
    const Layers arrowLayers = {{"_arrow_core", L::Whole}, {"_arrow_drop_shadow", L::DropShadow}, {"_arrow_shadow", L::Shadow}};
    // The arrows set their knob's size: the straightening knob is 36 points, the resize knob 24.
    c.family("orientation", "", arrowLayers, 36, 36, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZCircularArrow(cr, 18, 17.5, 5.5, 2.2, -M_PI / 2, -M_PI / 6); }, glyph(0.75));
    // One diagonal bar with an arrowhead at each end, for the resize knob.
    c.family("size", "", arrowLayers, 24, 24, kFourTimes, W::FourTimes,
             [](cairo_t* cr) {
                 QZBar(cr, 9.5, 13.5, 14.5, 9.5, 1.4);
                 QZPolygon(cr, {7, 16.5, 7.5, 11.5, 12, 16});
                 QZPolygon(cr, {17, 6.5, 16.5, 11.5, 12, 7});
             },
             glyph(0.5));
}

// A name present in both the given list and QZFixedIconNames gets its masks built twice, since
// nothing here removes duplicates.
void addIcons(Catalogue& c, const std::vector<std::string>& iconListNames)
{
    std::vector<std::string> names = iconListNames;
    // Both iterators come from the same static vector, which QZFixedIconNames returns by
    // reference.
    names.insert(names.end(), QZFixedIconNames().begin(), QZFixedIconNames().end());
    for (const std::string& name : names) {
        // For example, "tool-enhance" is traced with the key "enhance".
        std::string key = QZGlyphKeyForIconName(name);
        // Pictograms are traced on 30 points; the slider's end marks "plus" and "minus" are 14.
        const double side = name == "plus" || name == "minus" ? 14 : 30;
        QZMaskForm form = [key, side](cairo_t* cr) {
            // Shrinks the 30-point tracing to the icon's side. For plus and minus the factor is
            // 14/30, about 0.47.
            cairo_scale(cr, side / 30, side / 30);
            // A name without a pictogram of its own still gets masks, a plain disc.
            if (!QZTraceGlyph(cr, key)) QZEllipse(cr, 15, 15, 9, 9);
            // The inverse scale restores the caller's transform. The path traced under the smaller
            // scale keeps its shrunken size.
            cairo_scale(cr, 30 / side, 30 / side);
        };
        // The style's argument shrinks with the icon, 14/30 for plus and minus and 1 for the rest.
        c.family(name, "",
                 {{"_core", L::Core}, {"_shadow", L::Shadow}, {"_stroke", L::Stroke}, {"_glow", L::Glow},
                  {"_drop_shadow", L::DropShadow}},
                 side, side, kFourTimes, W::FourTimes, form, glyph(side / 30));
    }
}

void addConveyor(Catalogue& c)
{
    // At two pixels per point, the 20-point-wide strip images come out 40 x 108 pixels and 40 x 54
    // pixels.
    for (auto [prefix, height] : {std::pair{"conveyor_", 54.0}, std::pair{"conveyor_half_", 27.0}}) {
        double w = 20, h = height;
        std::string p = prefix;
        c.add(p + "core", w, h, kDouble, W::DoubleResolution, [=](cairo_t* cr) { fillRect(cr, 0, 0, w, h); });
        // The inset shadow is the left column and the plain shadow is the right column, each one
        // point wide.
        c.add(p + "inset_shadow", w, h, kDouble, W::DoubleResolution, [=](cairo_t* cr) { fillRect(cr, 0, 0, 1, h); });
        c.add(p + "shadow", w, h, kDouble, W::DoubleResolution, [=](cairo_t* cr) { fillRect(cr, w - 1, 0, 1, h); });
        // A 4-point fade from the top and a 3-point fade from the bottom, with no side bands.
        c.add(p + "pressed_shadow", w, h, kDouble, W::DoubleResolution, [=](cairo_t* cr) { innerShadow(cr, w, h, 4, 0, 3); });
    }
    // The overlays mark the chosen cell of a strip 54 points high: the centre piece (50 points,
    // the editor's marker width) a frame around the cell, two frames (one per half) when split;
    // the stretchable piece beside it shades the other cells, with a line between the halves when
    // split.
    struct Overlay {
        const char* style;
        double width;
        bool split, centre;
    };
    for (Overlay o : {Overlay{"single_center", 50, false, true}, Overlay{"single_stretch", 4, false, false},
                      Overlay{"split_center", 50, true, true}, Overlay{"split_stretch", 4, true, false}}) {
        // For example, the 50-wide centre piece puts the outer edge of its frame at x 1 to 49 and
        // the hole at x 4 to 46, leaving a 3-point rim.
        const double w = o.width, h = 54;
        QZMaskForm form = [=](cairo_t* cr) {
            auto frame = [&](double y, double height) {
                QZRoundedRect(cr, 1, y, w - 2, height, 0);
                // Cuts an inner rectangle 3 points in from each side of the outer one, so only the
                // rim remains.
                QZRectHole(cr, 4, y + 3, w - 8, height - 6);
            };
            if (o.centre && o.split) {
                // Two 26-point frames, at y 0.5 and y 27.5, split the 54-point cell into halves
                // with a one-point gap.
                frame(0.5, 26);
                frame(27.5, 26);
            } else if (o.centre) {
                frame(0.5, 53);
            } else if (o.split) {
                // The dividing line runs 10 points past both edges so it reaches them uncut. The
                // single stretch piece draws no shape at all.
                QZRoundedRect(cr, -10, 26.5, w + 20, 1, 0);
            }
        };
        std::string prefix = std::string(o.style) + "_";
        c.family(prefix, "", {{"core", L::Core}, {"drop_shadow", L::DropShadow}, {"stroke", L::Stroke}, {"shadow", L::Shadow}},
                 w, h, kFourTimes, W::FourTimes, form, framed(0.5));
        // Only the stretch pieces shade their whole image; the darken image of each centre piece
        // stays empty.
        c.add(prefix + "darken", w, h, kFourTimes, W::FourTimes,
              [=](cairo_t* cr) { if (!o.centre) fillRect(cr, 0, 0, w, h); });
    }
}

void addSelectionStrip(Catalogue& c)
{
    // The disc spans y 1.5 to 23.5, matching the end points of the chip gradient below.
    c.family("color_chip_", "", kFramedLayers, 26, 26, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZEllipse(cr, 13, 12.5, 11, 11); }, framed(1));
    // Drawn as an image behind the chip: its colours show.
    c.add("color_chip_gradient", 26, 26, kFourTimes, W::FourTimes, [](cairo_t* cr) {
        // Runs from white at the disc's top to 0.35 grey at its bottom.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 1.5, 0, 23.5);
        cairo_pattern_add_color_stop_rgb(pattern, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(pattern, 1, 0.35, 0.35, 0.35);
        QZEllipse(cr, 13, 12.5, 11, 11);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    });
    c.family("selected_", "", kFramedLayers, 36, 8, kFourTimes, W::FourTimes,
             [](cairo_t* cr) { QZRoundedRect(cr, 0, 0, 36, 8, 4); }, framed(1));
    // The strip's background (12 points, stretched between 4-point ends) and the shelf's (75).
    // Named copies, not a structured binding: clang refuses a binding captured by a lambda.
    for (const auto& strip : {std::pair{"main_", 12.0}, std::pair{"shelf_", 75.0}}) {
        const std::string p = strip.first;
        const double w = strip.second, h = 100;
        // Each strip is 100 points high. With kFourTimes, "main_" images come out 96 x 800 pixels
        // and "shelf_" images 600 x 800 pixels.
        c.add(p + "core", w, h, kFourTimes, W::FourTimes, [=](cairo_t* cr) { fillRect(cr, 0, 0, w, h); });
        c.add(p + "stroke", w, h, kFourTimes, W::FourTimes, [=](cairo_t* cr) {
            fillRect(cr, 0, 0, w, 1);
            fillRect(cr, 0, h - 1, w, 1);
        });
        // A line one point below the top stroke, at 0.8 alpha.
        c.add(p + "shadow", w, h, kFourTimes, W::FourTimes, [=](cairo_t* cr) { fillRect(cr, 0, 1, w, 1, 0.8); });
    }
    // Drawn as an image over the shelf: a shade from its top edge.
    c.add("shelf_gradient", 75, 100, kFourTimes, W::FourTimes, [](cairo_t* cr) {
        // Black at 0.6 alpha fading to clear over the top 6 points of the shelf.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 0, 6);
        cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 0.6);
        cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, 75, 6);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    });
    // The 36-point-high shape has radius 18, half its height, so its ends are full semicircles.
    // The drop_shadow and inset_shadow names map to the pressed-state layers.
    c.family("meme_field_", "",
             {{"core", L::Core}, {"stroke", L::Stroke}, {"drop_shadow", L::DropShadowPressed}, {"inset_shadow", L::Pressed}},
             56, 37, kFourTimes, W::FourTimes, [](cairo_t* cr) { QZRoundedRect(cr, 0, 0, 56, 36, 18); }, framed(1));
}

void addToolSelectionCells(Catalogue& c)
{
    const double w = 54, h = 54;
    // Each cell is 54 x 54 points, drawn at kFourTimes into 432 x 432 pixels.
    auto cell = [&](const char* name, Draw draw) { c.add(name, w, h, kFourTimes, W::FourTimes, std::move(draw)); };
    cell("normal_black", [=](cairo_t* cr) { fillRect(cr, w - 1, 0, 1, h); });
    cell("normal_white", [=](cairo_t* cr) { fillRect(cr, 0, 0, 1, h); });
    cell("adjacent_black", [=](cairo_t* cr) { fillRect(cr, w - 2, 0, 2, h); });
    // Like "normal_white" but at half strength.
    cell("adjacent_white", [=](cairo_t* cr) { fillRect(cr, 0, 0, 1, h, 0.5); });
    cell("pressed_black", [=](cairo_t* cr) {
        fillRect(cr, 0, 0, 1, h);
        fillRect(cr, w - 1, 0, 1, h);
    });
    cell("pressed_white", [=](cairo_t* cr) { fillRect(cr, 1, h - 1, w - 2, 1); });
    cell("inset", [=](cairo_t* cr) { innerShadow(cr, w, h, 6, 4, 0); });

    // The section divider: a dark line over a light one, fading at both ends; its body and drop
    // shadow only give its size.
    const double tw = 100, th = 2;
    auto fadingLine = [=](double y) {
        return [=](cairo_t* cr) {
            // The alpha is 0 at both ends and full from 20% to 80% of the width. On the 100-point
            // line it is opaque from x 20 to x 80.
            cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, tw, 0);
            cairo_pattern_add_color_stop_rgba(pattern, 0, 0.5, 0.5, 0.5, 0);
            cairo_pattern_add_color_stop_rgba(pattern, 0.2, 0.5, 0.5, 0.5, 1);
            cairo_pattern_add_color_stop_rgba(pattern, 0.8, 0.5, 0.5, 0.5, 1);
            cairo_pattern_add_color_stop_rgba(pattern, 1, 0.5, 0.5, 0.5, 0);
            cairo_rectangle(cr, 0, y, tw, 1);
            cairo_set_source(cr, pattern);
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
        };
    };
    c.add("title_core", tw, th, kFourTimes, W::FourTimes, [](cairo_t*) {});
    c.add("title_drop_shadow", tw, th, kFourTimes, W::FourTimes, [](cairo_t*) {});
    c.add("title_stroke", tw, th, kFourTimes, W::FourTimes, fadingLine(0));
    c.add("title_shadow", tw, th, kFourTimes, W::FourTimes, fadingLine(1));
    // At two pixels per point the divider images are 4 x 104 pixels. The core fills the left
    // column and the shadow the right.
    c.add("feedback_divider_core", 2, 52, kDouble, W::DoubleResolution, [](cairo_t* cr) { fillRect(cr, 0, 0, 1, 52); });
    c.add("feedback_divider_shadow", 2, 52, kDouble, W::DoubleResolution, [](cairo_t* cr) { fillRect(cr, 1, 0, 1, 52); });

    const double mw = 61, mh = 41;
    // Captures c by reference, so it must run while the catalogue is alive, which holds within
    // this function.
    auto merged = [&](const char* name, Draw draw) { c.add(name, mw, mh, kFourTimes, W::FourTimes, std::move(draw)); };
    merged("adj_stroke", [=](cairo_t* cr) {
        fillRect(cr, 0, 0, mw, 1);
        fillRect(cr, 0, mh - 1, mw, 1);
    });
    merged("adj_shadow", [=](cairo_t* cr) { fillRect(cr, 0, 1, mw, 1, 0.9); });
    merged("adj_shadow_left", [=](cairo_t* cr) { fillRect(cr, 0, 1, 1, mh - 2); });
    merged("adj_stroke_right", [=](cairo_t* cr) { fillRect(cr, mw - 1, 0, 1, mh); });
    merged("adj_selected_stroke", [=](cairo_t* cr) {
        fillRect(cr, 0, 0, mw, 1);
        fillRect(cr, 0, mh - 1, mw, 1);
    });
    // Like the "inset" cell, but with an 8-point top band on the 61 x 41 merged cell.
    merged("adj_selected_inner", [=](cairo_t* cr) { innerShadow(cr, mw, mh, 8, 4, 0); });
}

void addRestoreCallout(Catalogue& c)
{
    struct Piece {
        const char* type;
        double width;
        Draw form;
    };
    // The callout's body runs from y 10 to 60 of 70 points; its pointers reach into the margins
    // (the editor stretches the side pieces between caps of 20 points from the top and bottom).
    const Piece pieces[] = {
        {"l", 40, [](cairo_t* cr) {
             QZRoundedRect(cr, 8, 10, 32, 50, 6);
             // The pointer's tip is at x 1, and it is centred on y 35, the middle of the body.
             QZPolygon(cr, {1, 35, 8.5, 27, 8.5, 43});
         }},
        {"r", 40, [](cairo_t* cr) {
             QZRoundedRect(cr, 0, 10, 32, 50, 6);
             QZPolygon(cr, {31.5, 27, 39, 35, 31.5, 43});
         }},
        {"b-l", 20, [](cairo_t* cr) { QZRoundedRectCorners(cr, 0, 10, 30, 50, 6, 0, 0, 6); }},
        {"b-r", 20, [](cairo_t* cr) { QZRoundedRectCorners(cr, -10, 10, 30, 50, 0, 6, 6, 0); }},
        {"b-c", 30, [](cairo_t* cr) {
             QZRoundedRect(cr, -10, 10, 50, 50, 0);
             // The pointer hangs below the body, reaching y 69 in the bottom margin.
             QZPolygon(cr, {7, 59.5, 23, 59.5, 15, 69});
         }},
        {"t-c", 30, [](cairo_t* cr) {
             QZRoundedRect(cr, -10, 10, 50, 50, 0);
             // The pointer reaches up to y 1 in the top margin.
             QZPolygon(cr, {15, 1, 23, 10.5, 7, 10.5});
         }},
    };
    for (const Piece& piece : pieces) {
        std::string prefix = std::string("restore-") + piece.type + "-";
        // The same prefix is used for both sizes, and only the suffix sets them apart:
        // "restore-l-core" at 1x and "restore-l-core-retina" at 2x.
        c.twins(prefix, prefix, "-retina",
                {{"core", L::Core}, {"drop-shadow", L::DropShadow}, {"shadow", L::Shadow}, {"stroke", L::Stroke}},
                piece.width, 70, W::Pair, piece.form, framed(1));
    }
}

void addCameraAndGallery(Catalogue& c)
{
    const Layers cameraLayers = {{"_core", L::Core}, {"_shadow", L::Shadow}, {"_stroke", L::Stroke},
                                 {"_drop_shadow", L::DropShadow}, {"_rim", L::Rim}, {"_pressed", L::Pressed}};
    // A literal unit of 4 makes the 80-point camera mask 320 x 320 pixels and the oval 384 x 256
    // pixels.
    c.family("camera", "", cameraLayers, 80, 80, 4, W::NotExported, [](cairo_t* cr) { QZEllipse(cr, 40, 39, 30, 30); },
             framed(1.5));
    c.family("camera_oval", "", cameraLayers, 96, 64, 4, W::NotExported,
             [](cairo_t* cr) { QZEllipse(cr, 48, 31.5, 40, 24); }, framed(1.5));
    // The rim of the camera's cancel button: its width over the button core's sets the button's
    // size inside it (40 / 30 here).
    c.add("cancel_rim", 40, 40, kFourTimes, W::NotExported, [](cairo_t* cr) {
        // This callback sets its own source and fills, so the mask is drawn whole, with no layer
        // split.
        QZRoundedRect(cr, 1, 1, 38, 38, 8);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_fill(cr);
    });
    for (auto [name, side] : {std::pair{"5", 60.0}, std::pair{"4", 50.0}}) {
        std::string n = name;
        double s = side;
        // The layer name is empty, so the entries are named "thumb-rim-5" and
        // "thumb-rim-5-retina". For "5" these are 60 and 120 pixels square.
        c.twins("thumb-rim-" + n, "thumb-rim-" + n, "-retina", {{"", L::Stroke}}, s, s, W::NotExported,
                [s](cairo_t* cr) { QZRoundedRect(cr, 1, 1, s - 2, s - 2, 6); }, framed(4));
        // A photo outline inset 5 points from the rim, shared by the stroke and inset masks.
        QZMaskForm photo = [s](cairo_t* cr) { QZRoundedRect(cr, 5, 5, s - 10, s - 10, 4); };
        c.twins("swap-stroke-" + n, "swap-stroke-" + n, "-retina", {{"", L::Stroke}}, s, s, W::NotExported, photo, framed(1));
        c.twins("swap-inset-" + n, "swap-inset-" + n, "-retina", {{"", L::Pressed}}, s, s, W::NotExported, photo, framed(1));
    }
    c.family("check", "", {{"_core", L::Whole}, {"_drop_shadow", L::DropShadow}}, 30, 30, kFourTimes, W::NotExported,
             [](cairo_t* cr) { QZPolygon(cr, {6, 15, 10, 11, 13, 14.5, 21, 6, 25, 10, 13, 23}); }, glyph(1));
    c.family("logo", "", {{"_core", L::Whole}, {"_drop_shadow", L::DropShadow}}, 80, 30, kFourTimes, W::NotExported,
             [](cairo_t* cr) {
                 // The centres are 18 points apart. Each hexagon is about 14.7 points wide (2 x
                 // 8.5 x cos 30 degrees), leaving gaps of about 3.3 points.
                 for (double cx : {22.0, 40.0, 58.0}) hexagon(cr, cx, 14, 8.5);
             },
             glyph(1));

    struct Cell {
        const char* type;
        Draw form;
    };
    const Cell cells[] = {
        {"top", [](cairo_t* cr) { QZRoundedRectCorners(cr, 1, 1, 58, 52, 6, 6, 0, 0); }},
        {"middle", [](cairo_t* cr) { QZRoundedRect(cr, 1, -10, 58, 64, 0); }},
        {"bottom", [](cairo_t* cr) { QZRoundedRectCorners(cr, 1, -10, 58, 52, 0, 0, 6, 6); }},
        {"both", [](cairo_t* cr) { QZRoundedRect(cr, 1, 1, 58, 41, 6); }},
    };
    for (const Cell& cell : cells) {
        std::string prefix = std::string("gallery-") + cell.type + "-";
        c.twins(prefix, prefix, "-retina",
                {{"core", L::Core}, {"pressed", L::Pressed}, {"shadow", L::Shadow}, {"stroke", L::Stroke},
                 {"drop-shadow", L::DropShadow}},
                60, 44, W::NotExported, cell.form, framed(1));
    }
    const Layers markLayers = {{"_core", L::Whole}, {"_drop_shadow", L::DropShadow}, {"_shadow", L::Shadow}};
    c.family("gallery_arrow", "", markLayers, 12, 18, kFourTimes, W::NotExported,
             [](cairo_t* cr) { QZPolygon(cr, {3, 3, 6, 3, 10, 9, 6, 15, 3, 15, 7, 9}); }, glyph(0.75));
    c.family("gallery_camera_icon", "", markLayers, 30, 24, kFourTimes, W::NotExported,
             [](cairo_t* cr) {
                 cairo_save(cr);
                 // Lifts the 30-point pictogram by 3 points inside the 24-point-high image. The
                 // save and restore keep the shift away from later drawing.
                 cairo_translate(cr, 0, -3);
                 QZTraceGlyph(cr, "camera_icon");
                 cairo_restore(cr);
             },
             glyph(1));
    // Like the segmented buttons, each half runs past the image on its inner side. The left half
    // spans x 1 to 50 of 40, so only its left end is rounded.
    c.family("sort_l_", "", kButtonLayers, 40, 30, kFourTimes, W::NotExported,
             [](cairo_t* cr) { QZRoundedRectCorners(cr, 1, 2, 49, 25, 5, 0, 0, 5); }, framed(1));
    c.family("sort_r_", "", kButtonLayers, 40, 30, kFourTimes, W::NotExported,
             [](cairo_t* cr) { QZRoundedRectCorners(cr, -10, 2, 49, 25, 0, 5, 5, 0); }, framed(1));
    c.family("grid", "", {{"_core", L::Whole}, {"_shadow", L::DropShadow}}, 20, 20, kFourTimes, W::NotExported,
             [](cairo_t* cr) {
                 // A 2 x 2 grid of 5-point squares at x and y 4 and 11, with 2-point gaps between
                 // them.
                 for (double y : {4.0, 11.0})
                     for (double x : {4.0, 11.0}) QZRoundedRect(cr, x, y, 5, 5, 1);
             },
             glyph(0.75));
    c.family("list", "", {{"_core", L::Whole}, {"_shadow", L::DropShadow}}, 20, 20, kFourTimes, W::NotExported,
             [](cairo_t* cr) {
                 // Three rows, 4.5 points apart, each with a 2.5-point dot and an 8-point line.
                 for (double y : {4.5, 9.0, 13.5}) {
                     QZRoundedRect(cr, 4, y, 2.5, 2.5, 0.5);
                     QZRoundedRect(cr, 8, y, 8, 2.5, 0.5);
                 }
             },
             glyph(0.75));
}

// The powered-by logo of the tool strip (60 x 14 points): the mark, three hexagons, and a word
// bar, black or white; the pressed ("active") image is fully opaque, the normal one less so.
void addLogos(Catalogue& c)
{
    for (bool black : {true, false}) {
        for (bool active : {false, true}) {
            // Level 0 is black and 1 is white. The four combinations give "logo_black",
            // "logo_black_active", "logo_white" and "logo_white_active".
            double level = black ? 0 : 1, alpha = active ? 1 : 0.75;
            std::string name = std::string("logo_") + (black ? "black" : "white") + (active ? "_active" : "");
            c.add(name, 60, 14, kDouble, W::DoubleResolution, [=](cairo_t* cr) {
                // The hexagons of radius 4.5 around y 7 span y 2.5 to 11.5 of the 14-point image.
                for (double cx : {6.0, 16.0, 26.0}) hexagon(cr, cx, 7, 4.5);
                QZRoundedRect(cr, 35, 4, 24, 2.5, 1.25);
                QZRoundedRect(cr, 35, 8.5, 16, 2, 1);
                cairo_set_source_rgba(cr, level, level, level, alpha);
                // A single fill paints the hexagons and both bars together, so overlapping shapes
                // are not drawn twice.
                cairo_fill(cr);
            });
        }
    }
}

}  // namespace

const char* QZMaskWriterName(QZMaskWriter writer)
{
    // Each enumerator listed here has a fixed label. Any other value falls through to "?".
    switch (writer) {
    case W::FourTimes: return "four-times";
    case W::DoubleResolution: return "double-resolution";
    case W::Pair: return "pair";
    case W::OneImageEach: return "one image each";
    case W::NotScaled: return "not scaled";
    case W::NotExported: return "not exported";
    }
    return "?";
}

const std::vector<std::string>& QZFixedIconNames()
{
    // Built once on first call, so every caller gets the same vector by reference.
    static const std::vector<std::string> names = {"plus",     "minus",   "camera_icon", "camera_icon_oval", "enhance",
                                                   "effects",  "stickers", "frames",     "orientation"};
    return names;
}

std::string QZGlyphKeyForIconName(const std::string& iconName)
{
    const std::string toolPrefix = "tool-";
    // Only a leading "tool-" is removed; other names come back unchanged. For example,
    // "tool-frames" becomes "frames" and "frames" stays "frames".
    return iconName.compare(0, toolPrefix.size(), toolPrefix) == 0 ? iconName.substr(toolPrefix.size()) : iconName;
}

std::vector<QZMaskEntry> QZMaskCatalogue(const std::vector<std::string>& iconListNames)
{
    // The order of the calls below is the order of the returned entries.
    Catalogue c;
    addBarsButtonsAndSliders(c);
    addIcons(c, iconListNames);
    addConveyor(c);
    addSelectionStrip(c);
    addToolSelectionCells(c);
    addRestoreCallout(c);
    addCameraAndGallery(c);
    addLogos(c);
    // Drawn at one pixel per point into a 250 x 250 image. drawNoise writes every pixel directly
    // and is not scaled.
    c.add("uniform_noise_strong250x250", 250, 250, 1, W::NotScaled, drawNoise);
    return c.take();
}

}  // namespace customizer::masks
