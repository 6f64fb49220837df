// Text drawn where the context quantizes glyph places comes from images kept of each glyph: it
// must look as the glyphs' outlines filled and stroked do (each glyph a quarter of a pixel from its
// place at most), draw the same pixels however it is cut into parts, and stay right when the kept
// images are let go.
#include <gtest/gtest.h>

#include "CTTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace tessel {

namespace {

struct Look {
    const char* what;
    const char* fontName;
    CGFloat fontSize, alpha, widthPercent, angle, scale;
    bool shadowed;
};

// The line filled in red and outlined in blue on a half-grey canvas, through the case's transform.
void drawLine(TextCanvas& canvas, const Look& look, const std::string& text, bool quantized, CGRect clip = CGRectNull)
{
    CGContextRef c = canvas.context;
    CGContextSaveGState(c);
    if (!CGRectIsNull(clip)) CGContextClipToRect(c, clip);
    CGContextTranslateCTM(c, 12, 40);
    CGContextScaleCTM(c, look.scale, look.scale);
    CGContextRotateCTM(c, -look.angle);
    if (look.shadowed) {
        CGColorRef shadow = rgbColor(0, 0, 0, 0.6f);
        CGContextSetShadowWithColor(c, CGSizeMake(2, -2), 3, shadow);
        CGColorRelease(shadow);
    }
    CGContextSetShouldSubpixelQuantizeFonts(c, quantized);
    HeldFont f = font(look.fontName, look.fontSize);
    CGColorRef fill = rgbColor(0.9f, 0.1f, 0.1f, look.alpha), stroke = rgbColor(0.1f, 0.2f, 0.9f, look.alpha);
    HeldString s = filledAndOutlined(text, f.get(), fill, stroke, look.widthPercent);
    HeldLine line(CTLineCreateWithAttributedString(s.get()));
    // Places that fall anywhere within a pixel.
    CGContextSetTextPosition(c, 0.37f, 0.81f);
    CTLineDraw(line.get(), c);
    CGColorRelease(fill);
    CGColorRelease(stroke);
    CGContextRestoreGState(c);
}

void paintGrey(TextCanvas& canvas)
{
    CGContextSetRGBFillColor(canvas.context, 0.5f, 0.5f, 0.5f, 1);
    CGContextFillRect(canvas.context, CGRectMake(0, 0, CGFloat(canvas.width), CGFloat(canvas.height)));
}

struct Comparison {
    long changed[3] = {0, 0, 0};  // each colour channel's change from the grey, summed
    long strayPixels = 0;         // changed in one drawing, two pixels or more from any change in the other
};

// How far the pixels of each drawing moved from the grey, and where one drew with no ink of the other near.
Comparison compare(const TextCanvas& quantized, const TextCanvas& exact, long exactChanged[3])
{
    Comparison c;
    auto changedAt = [](const TextCanvas& t, long x, long row) {
        if (x < 0 || row < 0 || x >= long(t.width) || row >= long(t.height)) return false;
        const RGBA p = t.at(size_t(x), size_t(row));
        return p[0] != 128 || p[1] != 128 || p[2] != 128;
    };
    for (size_t row = 0; row < exact.height; ++row)
        for (size_t x = 0; x < exact.width; ++x) {
            const RGBA q = quantized.at(x, row), e = exact.at(x, row);
            for (int k = 0; k < 3; ++k) {
                c.changed[k] += std::abs(int(q[size_t(k)]) - 128);
                exactChanged[k] += std::abs(int(e[size_t(k)]) - 128);
            }
            for (auto [one, other] : {std::pair{&quantized, &exact}, std::pair{&exact, &quantized}}) {
                if (!changedAt(*one, long(x), long(row))) continue;
                bool near = false;
                for (long dy = -1; dy <= 1 && !near; ++dy)
                    for (long dx = -1; dx <= 1 && !near; ++dx) near = changedAt(*other, long(x) + dx, long(row) + dy);
                c.strayPixels += !near;
            }
        }
    return c;
}

const std::string kLatin = "Typing moves a centred line: fifty glyphs WAVE 0123456789";

TEST(CTGlyphImages, ALineDrawnFromGlyphImagesLooksAsItsOutlinesDrawn)
{
    const Look looks[] = {
        {"small, opaque", "ArialMT", 9, 1, 12, 0, 1, false},
        {"thick outlines overlapping their neighbours", "Impact", 16, 1, 30, 0, 1, false},
        {"translucent", "ArialMT", 14, 0.6f, 20, 0, 1, false},
        {"turned a little", "Helvetica-Bold", 12, 1, 15, 0.2f, 1, false},
        {"shrunk by the context, as a long text box is", "ArialMT", 30, 1, 3, 0, 0.7f, false},
        {"casting a shadow", "ArialMT", 14, 1, 10, 0, 1, true},
        {"Chinese", "WenQuanYi Micro Hei", 14, 1, 6, 0, 1, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        const std::string text =
            std::string(look.what) == "Chinese" ? "我们今天在公园里拍了很多照片，天气很好" : kLatin;
        TextCanvas quantized(520, 90), exact(520, 90);
        paintGrey(quantized);
        paintGrey(exact);
        drawLine(quantized, look, text, true);
        drawLine(exact, look, text, false);
        long exactChanged[3] = {0, 0, 0};
        const Comparison c = compare(quantized, exact, exactChanged);
        // The same ink in each channel (red fill, blue outline: a swap of the two would show), to
        // within what a quarter pixel's shift and glyphs overlapping by a pixel's edge change.
        for (int k = 0; k < 3; ++k) {
            ASSERT_GT(exactChanged[k], 2000) << "channel " << k << ": the line drew nothing";
            EXPECT_NEAR(double(c.changed[k]) / double(exactChanged[k]), 1.0, 0.03) << "channel " << k;
        }
        EXPECT_EQ(c.strayPixels, 0);
    }
}

TEST(CTGlyphImages, ALineDrawnInPartsIsTheLineDrawnWhole)
{
    // A text field draws again only the part a key changed, on whole pixels: the parts must meet
    // without a seam.
    const Look look{"shrunk", "ArialMT", 30, 1, 3, 0, 0.37f, false};
    TextCanvas whole(520, 90), parts(520, 90);
    paintGrey(whole);
    paintGrey(parts);
    drawLine(whole, look, kLatin, true);
    for (CGFloat x = 0; x < 520; x += 37) drawLine(parts, look, kLatin, true, CGRectMake(x, 0, 37, 90));
    EXPECT_TRUE(whole.bytes == parts.bytes);
}

TEST(CTGlyphImages, TextStaysRightWhenTheKeptImagesAreLetGo)
{
    const Look small{"small", "ArialMT", 11, 1, 10, 0, 1, false};
    TextCanvas before(520, 90), after(520, 90);
    drawLine(before, small, kLatin, true);
    // Every printable character at sizes up to the largest drawn from images, several times over
    // what is kept, while the small ones are kept too.
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) printable += c;
    for (CGFloat size = 100; size <= 150; size += 5) {
        TextCanvas large(1200, 300);
        for (size_t at = 0; at < printable.size(); at += 10)
            drawLine(large, Look{"large", "ArialMT", size, 1, 10, 0, 1, false}, printable.substr(at, 10), true);
        drawLine(large, small, kLatin, true);
    }
    drawLine(after, small, kLatin, true);
    EXPECT_TRUE(before.bytes == after.bytes);
}

TEST(CTGlyphImages, LargeGlyphsAreDrawnFromTheirOutlines)
{
    const Look large{"large", "ArialMT", 170, 0.8f, 10, 0.1f, 1, false};
    TextCanvas quantized(1200, 300), exact(1200, 300);
    drawLine(quantized, large, "Tessel", true);
    drawLine(exact, large, "Tessel", false);
    EXPECT_GT(exact.inkInRows(0, 300), 100000);
    EXPECT_TRUE(quantized.bytes == exact.bytes);
}

}  // namespace

}  // namespace tessel
