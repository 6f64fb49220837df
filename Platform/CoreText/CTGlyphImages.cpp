// Glyphs drawn from small images kept of each one, for contexts that quantize glyph places: a
// glyph's place in device space is taken to the nearest quarter of a pixel, so that each glyph has
// sixteen images at most at one size, made once from its filled or outlined shape and copied
// after. A line typed into character by character (which moves whole when centred) then costs a
// few copies of small images a glyph rather than its curves filled and outlined anew.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "CTInternal.h"
#include "CoreGraphics/CGContextCairo.h"
#include "Dispatch/DispatchShutdown.h"

namespace tessel {

namespace {

constexpr int kPlacesAPixel = 4;
// Past this many bytes of images, the kept ones are let go and made again as they are drawn.
constexpr size_t kMostBytesKept = 8u << 20;
// Glyphs larger than this many device pixels to the em are drawn from their outlines.
constexpr double kLargestImagedEm = 160;

// What a glyph's image depends on: the glyph at its size, how glyph space meets the device's
// pixels, the outline's width and joins (none for a fill), and its place within a pixel.
struct GlyphImageKey {
    cairo_scaled_font_t* font;
    unsigned long glyph;
    double xx, yx, xy, yy;      // user to device, without translation
    double tmA, tmB, tmC, tmD;  // glyph space (y up) to user
    double strokeWidth;         // user units; 0: filled
    int join;
    double miterLimit;
    int antialias;
    double tolerance;
    int placeX, placeY;  // quarters of a pixel

    bool operator==(const GlyphImageKey& o) const
    {
        return font == o.font && glyph == o.glyph && xx == o.xx && yx == o.yx && xy == o.xy && yy == o.yy &&
               tmA == o.tmA && tmB == o.tmB && tmC == o.tmC && tmD == o.tmD && strokeWidth == o.strokeWidth &&
               join == o.join && miterLimit == o.miterLimit && antialias == o.antialias && tolerance == o.tolerance &&
               placeX == o.placeX && placeY == o.placeY;
    }
};

struct GlyphImageKeyHash {
    size_t operator()(const GlyphImageKey& k) const
    {
        size_t h = std::hash<const void*>()(k.font) ^ (std::hash<unsigned long>()(k.glyph) * 1099511628211ull);
        for (double d : {k.xx, k.yx, k.xy, k.yy, k.tmA, k.tmD, k.strokeWidth}) h = h * 31 + std::hash<double>()(d);
        return h * 31 + size_t(k.placeX * kPlacesAPixel + k.placeY);
    }
};

// An alpha image of the glyph and where its top left lies from the whole pixel the glyph's
// origin falls in.
struct GlyphImage {
    cairo_surface_t* coverage = nullptr;  // null: the glyph covers nothing
    int x = 0, y = 0;
};

struct KeptGlyphImages {
    std::mutex mutex;
    std::unordered_map<GlyphImageKey, GlyphImage, GlyphImageKeyHash> images;
    size_t bytes = 0;

    ~KeptGlyphImages() { forget(); }
    void forget()
    {
        for (auto& [key, image] : images) {
            if (image.coverage) cairo_surface_destroy(image.coverage);
            cairo_scaled_font_destroy(key.font);
        }
        images.clear();
        bytes = 0;
    }
};

KeptGlyphImages& kept()
{
    static KeptGlyphImages* k = DispatchShutdown::freedAtUnload(new KeptGlyphImages);  // a plugin unloaded frees it
    return *k;
}

// The glyph's outline about its origin, in user units: glyph space (y down) turned y up, then
// through the text matrix's turn and scale.
std::vector<cairo_path_data_t> outlineAboutOrigin(cairo_scaled_font_t* font, unsigned long glyph,
                                                  const GlyphImageKey& key)
{
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    const CGAffineTransform turn =
        CGAffineTransformMake(CGFloat(key.tmA), CGFloat(key.tmB), CGFloat(key.tmC), CGFloat(key.tmD), 0, 0);
    std::vector<cairo_path_data_t> data = CTGlyphOutline(cr, cairo_glyph_t{glyph, 0, 0}, turn);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return data;
}

// Makes the glyph's image: its outline filled or stroked, as `cr` would draw it, with the origin
// at its place within the pixel.
GlyphImage makeImage(const GlyphImageKey& key)
{
    const std::vector<cairo_path_data_t> outline = outlineAboutOrigin(key.font, key.glyph, key);
    if (outline.empty()) return {};
    const cairo_matrix_t linear{key.xx, key.yx, key.xy, key.yy, 0, 0};
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t i = 0; i < outline.size(); i += size_t(outline[i].header.length))
        for (int k = 1; k < outline[i].header.length; ++k) {
            double x = outline[i + size_t(k)].point.x, y = outline[i + size_t(k)].point.y;
            cairo_matrix_transform_point(&linear, &x, &y);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // How far a stroke reaches past the outline in device pixels: its user reach through the
    // transform's largest stretch; and a pixel for the edges' coverage.
    const double stretch = std::sqrt(key.xx * key.xx + key.yx * key.yx + key.xy * key.xy + key.yy * key.yy);
    const double corner = key.join == CAIRO_LINE_JOIN_MITER ? std::max(key.miterLimit, std::sqrt(2.0)) : std::sqrt(2.0);
    const double reach = (key.strokeWidth > 0 ? key.strokeWidth / 2 * corner * stretch : 0) + 2;
    const double px = double(key.placeX) / kPlacesAPixel, py = double(key.placeY) / kPlacesAPixel;
    if (!(std::isfinite(x0) && std::isfinite(reach) && x1 - x0 < 1e5 && y1 - y0 < 1e5)) return {};
    GlyphImage image;
    image.x = int(std::floor(px + x0 - reach));
    image.y = int(std::floor(py + y0 - reach));
    const int width = int(std::ceil(px + x1 + reach)) - image.x, height = int(std::ceil(py + y1 + reach)) - image.y;
    image.coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(image.coverage);
    cairo_matrix_t toImage = linear;
    toImage.x0 = px - image.x;
    toImage.y0 = py - image.y;
    cairo_set_matrix(cr, &toImage);
    cairo_set_antialias(cr, cairo_antialias_t(key.antialias));
    cairo_set_tolerance(cr, key.tolerance);
    cairo_path_t path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t*>(outline.data()), int(outline.size())};
    cairo_append_path(cr, &path);
    if (key.strokeWidth > 0) {
        cairo_set_line_width(cr, key.strokeWidth);
        cairo_set_line_join(cr, cairo_line_join_t(key.join));
        cairo_set_miter_limit(cr, key.miterLimit);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.coverage);
    if (cairo_surface_status(image.coverage) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image.coverage);
        return {};
    }
    return image;
}

// The glyph's image, made now when none is kept; its coverage referenced for the caller.
GlyphImage imageFor(const GlyphImageKey& key)
{
    KeptGlyphImages& k = kept();
    std::lock_guard lock(k.mutex);
    auto it = k.images.find(key);
    if (it == k.images.end()) {
        GlyphImage made = makeImage(key);
        size_t bytes = 64;  // the entry itself
        if (made.coverage)
            bytes += size_t(cairo_image_surface_get_stride(made.coverage)) *
                     size_t(cairo_image_surface_get_height(made.coverage));
        if (k.bytes + bytes > kMostBytesKept) k.forget();
        cairo_scaled_font_reference(key.font);
        it = k.images.emplace(key, made).first;
        k.bytes += bytes;
    }
    GlyphImage image = it->second;
    if (image.coverage) cairo_surface_reference(image.coverage);
    return image;
}

}  // namespace

void CTDrawGlyphRunFromImages(CGContextRef context, const CTGlyphRun& run, const CGAffineTransform& tm,
                              CGColorRef color, double strokeWidth)
{
    // Large glyphs are few on a screen and their images would crowd out the rest: outlined.
    const CGAffineTransform ctm = CGContextGetCTM(context);
    const double em = run.fontSize * std::sqrt(std::fabs(double(tm.a) * tm.d - double(tm.b) * tm.c) *
                                               std::fabs(double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
    if (!(em <= kLargestImagedEm)) return CTDrawGlyphRun(context, run, tm, color, strokeWidth);
    const bool stroke = strokeWidth > 0;
    const double reach = stroke ? strokeWidth / 2 * 10 : 0;  // the mitred corners of the default limit
    CGRect bounds = CTGlyphRunInkBounds(run, 1);
    if (CGRectIsNull(bounds)) return;
    bounds = CGRectInset(CGRectApplyAffineTransform(bounds, tm), -CGFloat(reach + 1), -CGFloat(reach + 1));
    CGContextDrawWithCairo(context, bounds, [&](cairo_t* cr, const CGContextCairoSource& setSource) {
        const double alpha = setSource(color);
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        GlyphImageKey key{};
        key.font = run.font;
        key.xx = user.xx, key.yx = user.yx, key.xy = user.xy, key.yy = user.yy;
        key.tmA = double(tm.a), key.tmB = double(tm.b), key.tmC = double(tm.c), key.tmD = double(tm.d);
        key.strokeWidth = stroke ? strokeWidth : 0;
        key.join = stroke ? int(cairo_get_line_join(cr)) : 0;
        key.miterLimit = stroke ? cairo_get_miter_limit(cr) : 0;
        key.antialias = int(cairo_get_antialias(cr));
        key.tolerance = cairo_get_tolerance(cr);
        double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &c0, &c1, &c2, &c3);
        cairo_restore(cr);
        // Glyphs that overlap cover their common pixels once, as one fill of them all does: a
        // translucent colour is drawn opaque into a group, which is then painted with its alpha.
        double red = 0, green = 0, blue = 0, opacity = 1;
        const bool solid =
            cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &opacity) == CAIRO_STATUS_SUCCESS;
        const double groupAlpha = alpha * (solid ? opacity : 1);
        if (groupAlpha < 1) {
            cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
            cairo_push_group(cr);
            if (solid)
                cairo_set_source_rgb(cr, red, green, blue);
            else
                cairo_set_source(cr, source);
            cairo_pattern_destroy(source);
        }
        const double deviceScale = std::sqrt(std::fabs(user.xx * user.yy - user.xy * user.yx));
        const double reachOut = 2 * em + (stroke ? strokeWidth * 5 * deviceScale : 0) + 4;
        // Images go on whole device pixels.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const cairo_glyph_t& glyph : run.glyphs) {
            // The origin in glyph space (y down) turned y up, through the text matrix, to device.
            double x = double(tm.a) * glyph.x - double(tm.c) * glyph.y + double(tm.tx);
            double y = double(tm.b) * glyph.x - double(tm.d) * glyph.y + double(tm.ty);
            cairo_matrix_transform_point(&user, &x, &y);
            // A glyph whose origin lies two ems and its outline's reach outside the clip draws
            // nothing there: no image is made for it.
            if (!(x > c0 - reachOut && x < c2 + reachOut && y > c1 - reachOut && y < c3 + reachOut)) continue;
            double wholeX = std::floor(x), wholeY = std::floor(y);
            key.placeX = int(std::nearbyint((x - wholeX) * kPlacesAPixel));
            key.placeY = int(std::nearbyint((y - wholeY) * kPlacesAPixel));
            if (key.placeX == kPlacesAPixel) key.placeX = 0, wholeX += 1;
            if (key.placeY == kPlacesAPixel) key.placeY = 0, wholeY += 1;
            key.glyph = glyph.index;
            const GlyphImage image = imageFor(key);
            if (!image.coverage) continue;
            const double left = wholeX + image.x, top = wholeY + image.y;
            if (left < c2 && top < c3 && left + cairo_image_surface_get_width(image.coverage) > c0 &&
                top + cairo_image_surface_get_height(image.coverage) > c1)
                cairo_mask_surface(cr, image.coverage, left, top);
            cairo_surface_destroy(image.coverage);
        }
        cairo_restore(cr);
        if (groupAlpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, groupAlpha);
        }
    });
}

}  // namespace tessel
