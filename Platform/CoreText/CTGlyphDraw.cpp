// Filling and outlining a run's glyphs. Cairo fills and strokes one path in time that grows much
// faster than its length when the path is a long line of glyphs, so the run is drawn in bands
// across the line: each band clipped to whole device pixels and holding only the glyphs whose
// shape reaches it. Every glyph's outline (and its stroke) is a closed shape, so glyphs left out
// of a band add nothing to it, and each pixel is covered as one fill or stroke of the whole run
// covers it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CTInternal.h"
#include "CoreGraphics/CGContextCairo.h"

namespace tessel {

namespace {

// One glyph's outline in user space and its bounds there.
struct GlyphOutline {
    std::vector<cairo_path_data_t> data;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
};

// Each glyph's outline: glyph space (y down) turned y up, then through the text matrix.
std::vector<GlyphOutline> outlinesOf(const CTGlyphRun& run, const CGAffineTransform& tm)
{
    std::vector<GlyphOutline> outlines;
    // Unbounded: Cairo leaves out of a glyph path every glyph placed more than ten ems outside
    // the surface.
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, run.font);
    for (const cairo_glyph_t& glyph : run.glyphs) {
        GlyphOutline outline;
        outline.data = CTGlyphOutline(cr, glyph, tm);
        for (size_t i = 0; i < outline.data.size(); i += size_t(outline.data[i].header.length))
            for (int k = 1; k < outline.data[i].header.length; ++k) {
                const cairo_path_data_t& point = outline.data[i + size_t(k)];
                outline.x0 = std::min(outline.x0, point.point.x);
                outline.y0 = std::min(outline.y0, point.point.y);
                outline.x1 = std::max(outline.x1, point.point.x);
                outline.y1 = std::max(outline.y1, point.point.y);
            }
        if (outline.x0 <= outline.x1) outlines.push_back(std::move(outline));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return outlines;
}

// How far a stroke reaches out of its path, in user units: half the width, as far as a miter of
// the limit where joins are mitred, and a square cap's corner.
double reachOf(double width, cairo_line_join_t join, double miterLimit)
{
    return width / 2 * std::max({join == CAIRO_LINE_JOIN_MITER ? miterLimit : 1.0, std::sqrt(2.0), 1.0});
}

// A glyph's reach in device space along the bands' axis and across it.
struct DeviceSpan {
    double along0, along1, across0, across1;
    size_t glyph;
};

void drawInBands(cairo_t* cr, const std::vector<GlyphOutline>& outlines, double reach, bool stroke)
{
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    std::vector<DeviceSpan> spans;
    spans.reserve(outlines.size());
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const GlyphOutline& o = outlines[i];
        const double xs[2] = {o.x0 - reach, o.x1 + reach}, ys[2] = {o.y0 - reach, o.y1 + reach};
        DeviceSpan span{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, i};
        for (double x : xs)
            for (double y : ys) {
                double dx = x, dy = y;
                cairo_matrix_transform_point(&user, &dx, &dy);
                span.along0 = std::min(span.along0, dx), span.along1 = std::max(span.along1, dx);
                span.across0 = std::min(span.across0, dy), span.across1 = std::max(span.across1, dy);
            }
        // A pixel the shape only touches is covered in part.
        span.along0 -= 1, span.along1 += 1, span.across0 -= 1, span.across1 += 1;
        x0 = std::min(x0, span.along0), x1 = std::max(x1, span.along1);
        y0 = std::min(y0, span.across0), y1 = std::max(y1, span.across1);
        spans.push_back(span);
    }
    if (spans.empty()) return;
    // Bands across the line's longer side in device space (a line turned upright runs down).
    const bool alongX = x1 - x0 >= y1 - y0;
    if (!alongX)
        for (DeviceSpan& s : spans) {
            std::swap(s.along0, s.across0);
            std::swap(s.along1, s.across1);
        }
    double widest = 1;
    for (const DeviceSpan& s : spans) widest = std::max(widest, s.along1 - s.along0);
    // A glyph wholly beyond the clip across the line (above or below it, where the line is cut
    // along its length) has no edge in the rows drawn: left out, it changes none of their pixels.
    double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &c0, &c1, &c2, &c3);
    cairo_restore(cr);
    const double clipAcross0 = alongX ? c1 : c0, clipAcross1 = alongX ? c3 : c2;
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [&](const DeviceSpan& s) { return s.across1 <= clipAcross0 || s.across0 >= clipAcross1; }),
                spans.end());
    if (spans.empty()) return;
    std::sort(spans.begin(), spans.end(), [](const DeviceSpan& a, const DeviceSpan& b) { return a.along0 < b.along0; });
    // At least as wide as the widest glyph, so a glyph reaches a few bands at most; 256 pixels, a
    // few dozen glyphs of a text box's line, so that few are outlined twice across a band's edge
    // (a line of 1400 pixels drew in five sixths of the time it took in bands of 64).
    const double band = std::max(256.0, std::ceil(widest));
    const double start = std::floor(alongX ? x0 : y0), end = std::ceil(alongX ? x1 : y1);
    const double across0 = std::floor(alongX ? y0 : x0), across1 = std::ceil(alongX ? y1 : x1);
    size_t first = 0;  // no glyph before it reaches this band or a later one
    for (double b0 = start; b0 < end; b0 += band) {
        const double b1 = b0 + band;
        while (first < spans.size() && spans[first].along0 < b0 - widest) ++first;
        size_t last = first;
        bool any = false;
        for (; last < spans.size() && spans[last].along0 < b1; ++last) any = any || spans[last].along1 > b0;
        if (!any) continue;
        // The band's clip first: the glyphs then go straight into the path drawn.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        if (alongX)
            cairo_rectangle(cr, b0, across0, band, across1 - across0);
        else
            cairo_rectangle(cr, across0, b0, across1 - across0, band);
        cairo_clip(cr);
        cairo_set_matrix(cr, &user);
        for (size_t i = first; i < last; ++i) {
            if (spans[i].along1 <= b0) continue;
            const GlyphOutline& o = outlines[spans[i].glyph];
            cairo_path_t path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t*>(o.data.data()), int(o.data.size())};
            cairo_append_path(cr, &path);
        }
        if (stroke)
            cairo_stroke(cr);
        else
            cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
}

}  // namespace

std::vector<cairo_path_data_t> CTGlyphOutline(cairo_t* cr, const cairo_glyph_t& glyph, const CGAffineTransform& tm)
{
    cairo_new_path(cr);
    cairo_glyph_path(cr, &glyph, 1);
    cairo_path_t* path = cairo_copy_path(cr);
    std::vector<cairo_path_data_t> data;
    if (path->status == CAIRO_STATUS_SUCCESS && path->num_data > 0) {
        data.assign(path->data, path->data + path->num_data);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            for (int k = 1; k < path->data[i].header.length; ++k) {
                cairo_path_data_t& point = data[size_t(i + k)];
                // In the path type's precision, as the fill's path of the same run holds it.
                const CGPoint p =
                    CGPointApplyAffineTransform(CGPointMake(CGFloat(point.point.x), CGFloat(-point.point.y)), tm);
                point.point.x = double(p.x);
                point.point.y = double(p.y);
            }
    }
    cairo_path_destroy(path);
    cairo_new_path(cr);
    return data;
}

CGRect CTGlyphRunInkBounds(const CTGlyphRun& run, double scale)
{
    CGRect bounds = CGRectNull;
    for (const cairo_glyph_t& glyph : run.glyphs) {
        cairo_glyph_t alone{glyph.index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(run.font, &alone, 1, &e);
        if (e.width <= 0 || e.height <= 0) continue;
        const CGRect box =
            CGRectMake(CGFloat(glyph.x + e.x_bearing * scale), CGFloat(-(glyph.y + (e.y_bearing + e.height) * scale)),
                       CGFloat(e.width * scale), CGFloat(e.height * scale));
        bounds = CGRectUnion(bounds, box);
    }
    return bounds;
}

void CTDrawColourGlyphRun(CGContextRef context, const CTGlyphRun& run, const CGAffineTransform& tm, CGColorRef color)
{
    // Each picture about its origin at the run's scale, in glyph space (y down) turned y up, then
    // through the text matrix.
    const double scale = run.colourScale;
    CGRect bounds = CTGlyphRunInkBounds(run, scale);
    if (CGRectIsNull(bounds)) return;
    bounds = CGRectInset(CGRectApplyAffineTransform(bounds, tm), -1, -1);
    CGContextDrawWithCairo(context, bounds, [&](cairo_t* cr, const CGContextCairoSource& setSource) {
        const double alpha = setSource(color);
        const cairo_matrix_t text{double(tm.a), double(tm.b), double(tm.c), double(tm.d), double(tm.tx), double(tm.ty)};
        cairo_transform(cr, &text);
        cairo_scale(cr, 1, -1);
        if (alpha < 1) cairo_push_group(cr);
        for (const cairo_glyph_t& glyph : run.glyphs) {
            cairo_save(cr);
            cairo_translate(cr, glyph.x, glyph.y);
            cairo_scale(cr, scale, scale);
            cairo_set_scaled_font(cr, run.font);
            const cairo_glyph_t alone{glyph.index, 0, 0};
            cairo_show_glyphs(cr, &alone, 1);
            cairo_restore(cr);
        }
        if (alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
    });
}

void CTDrawGlyphRun(CGContextRef context, const CTGlyphRun& run, const CGAffineTransform& tm, CGColorRef color,
                    double strokeWidth)
{
    const std::vector<GlyphOutline> outlines = outlinesOf(run, tm);
    if (outlines.empty()) return;
    const bool stroke = strokeWidth > 0;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const GlyphOutline& o : outlines)
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
    // The bounds only limit the pixels the drawing may touch; the stroke's own miter limit and join
    // are read where it is drawn. Contexts keep the default limit of 10 for text.
    const double bound = (stroke ? reachOf(strokeWidth, CAIRO_LINE_JOIN_MITER, 10) : 0) + 1;
    const CGRect bounds = CGRectMake(CGFloat(x0 - bound), CGFloat(y0 - bound), CGFloat(x1 - x0 + 2 * bound),
                                     CGFloat(y1 - y0 + 2 * bound));
    CGContextDrawWithCairo(context, bounds, [&](cairo_t* cr, const CGContextCairoSource& setSource) {
        const double alpha = setSource(color);
        double reach = 0;
        if (stroke) {
            cairo_set_line_width(cr, strokeWidth);
            reach = reachOf(strokeWidth, cairo_get_line_join(cr), cairo_get_miter_limit(cr));
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }
        if (alpha >= 1) {
            drawInBands(cr, outlines, reach, stroke);
            return;
        }
        cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
        cairo_push_group(cr);
        cairo_set_source(cr, source);
        drawInBands(cr, outlines, reach, stroke);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(source);
    });
}

}  // namespace tessel
