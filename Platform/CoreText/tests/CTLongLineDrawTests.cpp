// A long line of filled and outlined glyphs is drawn to the same pixels as one fill and one stroke
// of the whole run's outline, whatever the text matrix, the context's transform and the colours'
// alpha: the drawing goes in pieces across the line, and no piece may leave a seam or a gap.
#include <gtest/gtest.h>

#include "CTTestSupport.h"
#include "CoreText/CTInternal.h"

#include <cmath>
#include <string>

namespace tessel {

namespace {

// Fill, then outline, each of the whole run at once.
void drawWhole(CTLineRef line, CGContextRef context, CGColorRef fill, CGColorRef stroke, double widthPercent)
{
    const CGAffineTransform tm = CGContextGetTextMatrix(context);
    const double textScale = std::sqrt(std::abs(double(tm.a) * tm.d - double(tm.b) * tm.c));
    for (const CTGlyphRun& run : line->runs) {
        CGPathRef outline = CTGlyphRunOutline(run, tm);
        if (!outline) continue;
        CGContextSaveGState(context);
        CGContextSetFillColorWithColor(context, fill);
        CGContextAddPath(context, outline);
        CGContextFillPath(context);
        CGContextSetStrokeColorWithColor(context, stroke);
        CGContextSetLineWidth(context, CGFloat(widthPercent / 100 * run.fontSize * textScale));
        CGContextAddPath(context, outline);
        CGContextStrokePath(context);
        CGContextRestoreGState(context);
        CGPathRelease(outline);
    }
}

struct Difference {
    int largest = 0;
    size_t aboveOne = 0;  // channels more than a level apart
};

Difference differenceOf(const TextCanvas& a, const TextCanvas& b)
{
    Difference d;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        const int step = std::abs(int(a.bytes[i]) - int(b.bytes[i]));
        d.largest = std::max(d.largest, step);
        d.aboveOne += step > 1;
    }
    return d;
}

TEST(CTLongLineDraw, DrawsTheSamePixelsAsOneFillAndOneStrokeOfTheWholeRun)
{
    std::string text;
    for (int i = 0; text.size() < 600; ++i)
        text += std::string(size_t(1 + i % 7), char('a' + i % 26)) + (i % 5 ? " " : "W ");
    struct Case {
        const char* what;
        CGFloat fontSize, alpha, widthPercent, angle, scale;
    };
    const Case cases[] = {
        {"small, opaque", 9, 1, 12, 0, 1},
        {"thick outlines that overlap their neighbours", 14, 1, 40, 0, 1},
        {"translucent colours", 12, 0.6, 20, 0, 1},
        {"turned a little", 10, 1, 15, 0.2, 1},
        {"turned upright", 10, 0.8, 15, 1.5707963, 1},
        {"scaled down by the context", 40, 1, 10, 0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFont arial = font("ArialMT", c.fontSize);
        CGColorRef fill = rgbColor(0.9, 0.2, 0.1, c.alpha), stroke = rgbColor(0.1, 0.2, 0.8, c.alpha);
        HeldString s = filledAndOutlined(text, arial.get(), fill, stroke, c.widthPercent);
        HeldLine line(CTLineCreateWithAttributedString(s.get()));
        ASSERT_FALSE(line->runs.empty());
        ASSERT_GT(line->runs[0].glyphs.size(), 400u);

        TextCanvas banded(1400, 900), whole(1400, 900);
        for (TextCanvas* canvas : {&banded, &whole}) {
            CGContextTranslateCTM(canvas->context, 20, 450);
            CGContextScaleCTM(canvas->context, c.scale, c.scale);
            CGContextRotateCTM(canvas->context, -c.angle);
            CGContextTranslateCTM(canvas->context, c.angle > 1 ? -400 : 0, 0);
            CGContextSetTextPosition(canvas->context, 0.3f, 0.6f);
        }
        CTLineDraw(line.get(), banded.context);
        drawWhole(line.get(), whole.context, fill, stroke, c.widthPercent);
        EXPECT_GT(whole.inkInRows(0, 900), 100000) << "the line drew nothing";
        // Cairo's rasteriser works a pixel row out with finer steps when any edge of the path
        // needs them there, so a pixel may come out a level or two apart with other glyphs in the
        // path; nothing more, and seldom.
        const Difference d = differenceOf(banded, whole);
        EXPECT_LE(d.largest, 2);
        EXPECT_LE(d.aboveOne, 50u);
        CGColorRelease(fill);
        CGColorRelease(stroke);
    }
}

}  // namespace

}  // namespace tessel
