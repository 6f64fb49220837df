#include "TesselSDKImaging/Text/QZText.h"

#include "TesselSDKImaging/QZBitmap.h"
#include "TesselSDKImaging/QZOpenGLManager.h"
#include "TesselSDKFoundation/QZGeometry.h"

#include "QopLite/QopGLBitmapBlend.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace tessel {

namespace {

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

bool endsWithLineFeed(const std::string& text)
{
    return !text.empty() && text.back() == '\n';
}

CGRect pixelRect(CGRect relativeRect, CGFloat width, CGFloat height)
{
    return CGRectMake(relativeRect.origin.x * width, relativeRect.origin.y * height, relativeRect.size.width * width,
                      relativeRect.size.height * height);
}

// The meme's box shrunk by the enlargement and centred where it was: enlarged back, the text wraps
// at its drawn size.
CGRect memeLayoutRect(CGRect rect, CGFloat imgResScale)
{
    return QZCGRectCenterInRect(QZCGRectScale(rect, 1 / imgResScale), rect);
}

// Lays the text out in the rectangle and draws it with the context's current transforms.
void drawInRect(CGContextRef context, CGRect rect, const std::string& text,
                const std::shared_ptr<UIColor>& foregroundColor, const std::shared_ptr<UIColor>& backgroundColor,
                QZTextVerticalAlignment alignment, CGFloat imgResScale, CTFontRef font)
{
    CGPathRef path = CGPathCreateWithRect(rect, nullptr);
    CTFrameRef frame = formatedCTFrameWithPath(path, text, font, foregroundColor, backgroundColor);
    drawTextLinesCentered(context, frame, rect, alignment, QZTextLanguageDirection(text), imgResScale,
                          endsWithLineFeed(text));
    CFRelease(frame);
    CGPathRelease(path);
}

// The enlargement kept within the largest size a font takes: drawn past it, glyphs grow without end
// in time and in Pango's integer sizes, and nothing larger than half the widest image could show.
CGFloat cappedEnlargement(CGFloat imgResScale, CTFontRef font)
{
    const CGFloat fontSize = CTFontGetSize(font);
    return fontSize > 0 ? std::min(imgResScale, kCTFontLargestSize / fontSize) : imgResScale;
}

// The text's own width on one line, as the text field measures it (less its margin).
CGFloat unwrappedWidth(const std::string& text, CTFontRef font)
{
    CFMutableAttributedStringRef string = QZTextAttributedString(text, font, nullptr, nullptr);
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    const CGSize size = CTFramesetterSuggestFrameSizeWithConstraints(framesetter, CFRangeMake(0, 0), nullptr,
                                                                     CGSizeMake(FLT_MAX, FLT_MAX), nullptr);
    CFRelease(framesetter);
    return size.width;
}

// A text box's layout narrowed to the box's own width when its text is wider than that: it wraps
// there whatever the enlargement, as the box on the screen wrapped it. A text that fits is laid
// out as it always was.
CGRect wrappedLayoutRect(CGRect layoutRect, const std::string& text, CTFontRef font, CGRect relativeRect, CGFloat width,
                         CGFloat height, CGFloat scale)
{
    const CGFloat wrapWidth = QZTextWrapWidth(relativeRect, width, height, scale);
    if (wrapWidth <= 0 || unwrappedWidth(text, font) <= wrapWidth) return layoutRect;
    return QZTextWrapRect(layoutRect, wrapWidth);
}

// The GL limit of the shared manager; no limit where none was made (no GL).
CGSize glMaxSize()
{
    std::shared_ptr<QZOpenGLManager> manager = QZOpenGLManager::existingOpenGLManager();
    constexpr CGFloat kNoLimit = std::numeric_limits<CGFloat>::max();
    return manager ? manager->maxSize() : CGSizeMake(kNoLimit, kNoLimit);
}

}  // namespace

CFMutableAttributedStringRef QZTextAttributedString(const std::string& text, CTFontRef font,
                                                    const std::shared_ptr<UIColor>& foregroundColor,
                                                    const std::shared_ptr<UIColor>& backgroundColor)
{
    CFMutableAttributedStringRef string = CFAttributedStringCreateMutable();
    CFAttributedStringReplaceString(string, CFRangeMake(0, 0), text);
    CFRange all = CFRangeMake(0, CFAttributedStringGetLength(string));
    CFAttributedStringSetAttribute(string, all, kCTFontAttributeName, font);
    if (foregroundColor)
        CFAttributedStringSetAttribute(string, all, kCTForegroundColorAttributeName, foregroundColor->CGColor());
    CGFloat strokeWidth = -3.0f;
    CFNumberRef width = CFNumberCreate(nullptr, kCFNumberCGFloatType, &strokeWidth);
    CFAttributedStringSetAttribute(string, all, kCTStrokeWidthAttributeName, width);
    CFRelease(width);
    if (backgroundColor)
        CFAttributedStringSetAttribute(string, all, kCTStrokeColorAttributeName, backgroundColor->CGColor());
    return string;
}

CTFrameRef formatedCTFrameWithPath(CGPathRef path, const std::string& text, CTFontRef font,
                                   const std::shared_ptr<UIColor>& foregroundColor,
                                   const std::shared_ptr<UIColor>& backgroundColor)
{
    CFMutableAttributedStringRef string = QZTextAttributedString(text, font, foregroundColor, backgroundColor);
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    CTFrameRef frame = CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path, nullptr);
    CFRelease(framesetter);
    return frame;
}

namespace {

// The frame's lines, their metrics and where drawTextLinesCentered sets each.
struct PlacedLines {
    std::vector<CTLineRef> lines;
    std::vector<QZTextLineMetrics> metrics;
    std::vector<CGPoint> positions;
};

PlacedLines placeLines(CTFrameRef frame, CGRect textBounds, QZTextVerticalAlignment alignment, CGFloat scale,
                       bool newLineTerminated)
{
    PlacedLines placed;
    placed.lines = CTFrameGetLines(frame);
    if (placed.lines.empty()) return placed;
    std::vector<CGPoint> origins(placed.lines.size());
    CTFrameGetLineOrigins(frame, CFRangeMake(0, 0), origins.data());
    for (size_t i = 0; i < placed.lines.size(); ++i) {
        CGFloat ascent = 0, descent = 0;
        CTLineGetTypographicBounds(placed.lines[i], &ascent, &descent, nullptr);
        // The frame sets a right-to-left paragraph's line at its right edge, a left-to-right one at
        // its left: the way back to the centre follows the paragraph's own direction, as the layout
        // resolved it, not the language guessed from the letters (a leading right-to-left mark
        // before Latin letters makes a right-to-left paragraph of a left-to-right language).
        const CGFloat towardsCentre = origins[i].x > 0 ? -1 : 1;
        placed.metrics.push_back(
            {origins[i], ascent, descent,
             towardsCentre * CGFloat(CTLineGetPenOffsetForFlush(placed.lines[i], 0.5f, textBounds.size.width))});
    }
    placed.positions = QZTextLinePositions(placed.metrics, textBounds, alignment, NSLocaleLanguageDirectionLeftToRight,
                                           scale, newLineTerminated);
    return placed;
}

}  // namespace

void drawTextLinesCentered(CGContextRef context, CTFrameRef frame, CGRect textBounds, QZTextVerticalAlignment alignment,
                           NSLocaleLanguageDirection, CGFloat scale, bool newLineTerminated)
{
    const PlacedLines placed = placeLines(frame, textBounds, alignment, scale, newLineTerminated);
    for (size_t i = 0; i < placed.lines.size(); ++i) {
        CGContextSetTextPosition(context, placed.positions[i].x, placed.positions[i].y);
        CTLineDraw(placed.lines[i], context);
    }
}

std::vector<CGPoint> QZTextLineOrigins(CTFrameRef frame, CGRect textBounds, QZTextVerticalAlignment alignment,
                                       CGFloat scale, bool newLineTerminated)
{
    return placeLines(frame, textBounds, alignment, scale, newLineTerminated).positions;
}

std::vector<CGRect> QZTextRangeRects(CTFrameRef frame, CGRect textBounds, QZTextVerticalAlignment alignment,
                                     CGFloat scale, bool newLineTerminated, CFRange range)
{
    std::vector<CGRect> rects;
    if (range.length <= 0) return rects;
    const PlacedLines placed = placeLines(frame, textBounds, alignment, scale, newLineTerminated);
    for (size_t i = 0; i < placed.lines.size(); ++i) {
        const CFRange line = CTLineGetStringRange(placed.lines[i]);
        const CFIndex from = std::max(range.location, line.location);
        const CFIndex to = std::min(range.location + range.length, line.location + line.length);
        if (from >= to) continue;
        const CGFloat a = CTLineGetOffsetForStringIndex(placed.lines[i], from, nullptr);
        const CGFloat b = CTLineGetOffsetForStringIndex(placed.lines[i], to, nullptr);
        const QZTextLineMetrics& m = placed.metrics[i];
        const CGPoint at = placed.positions[i];
        rects.push_back(CGRectMake(at.x + std::min(a, b), at.y - m.descent, std::abs(b - a), m.ascent + m.descent));
    }
    return rects;
}

bool QZTextHasInk(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

NSLocaleLanguageDirection QZTextLanguageDirection(const std::string& text)
{
    std::string language = CFStringTokenizerCopyBestStringLanguage(text, CFRangeMake(0, 0));
    return language.empty() ? NSLocaleLanguageDirectionLeftToRight : NSLocale::characterDirectionForLanguage(language);
}

void QZText(CGContextRef context, const std::atomic<bool>* stop, const std::string& text,
            const std::shared_ptr<UIColor>& foregroundColor, const std::shared_ptr<UIColor>& backgroundColor,
            QZTextVerticalAlignment alignment, CGRect relativeRect, CGFloat scale, CGFloat rotation, CTFontRef font,
            bool isMeme)
{
    if (!context || stopped(stop)) return;
    auto w = CGFloat(CGBitmapContextGetWidth(context)), h = CGFloat(CGBitmapContextGetHeight(context));
    CGFloat imgResScale = cappedEnlargement(QZTextImageResolutionScale(relativeRect, w, h, scale, 1), font);
    if (imgResScale == 0) return;
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 0, h);
    CGContextScaleCTM(context, 1, -1);
    CGRect textRect = pixelRect(relativeRect, w, h);
    textRect = isMeme ? memeLayoutRect(textRect, imgResScale)
                      : wrappedLayoutRect(QZTextLayoutRectForScale(textRect, imgResScale), text, font, relativeRect, w,
                                          h, scale);
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    CGPoint centre = QZCGRectGetCenter(textRect);
    CGContextTranslateCTM(context, centre.x, centre.y);
    CGContextScaleCTM(context, imgResScale, -imgResScale);
    CGContextRotateCTM(context, -rotation);
    CGContextTranslateCTM(context, -centre.x, -centre.y);
    drawInRect(context, textRect, text, foregroundColor, backgroundColor, alignment, imgResScale, font);
    CGContextRestoreGState(context);
}

void QZQopText(QopBitmap_t* bitmap, const std::atomic<bool>* stop, const std::string& text,
               const std::shared_ptr<UIColor>& foregroundColor, const std::shared_ptr<UIColor>& backgroundColor,
               QZTextVerticalAlignment alignment, CGRect relativeRect, CGFloat scale, CGFloat rotation, CTFontRef font,
               bool isMeme)
{
    if (!bitmap || !bitmap->glData || stopped(stop)) return;
    auto w = CGFloat(bitmap->width), h = CGFloat(bitmap->height);
    CGRect textRect = CGRectIntegral(pixelRect(relativeRect, w, h));
    CGRect padded = QZTextPaddedRect(textRect);
    QopBitmapResizeRect_t quad = QZTextQuadrilateral(padded, rotation, w, h);
    CGSize maxSize = glMaxSize();
    CGFloat factor = 1;
    CGRect textureRect = QZScaledAndCenteredRectForMaxSize(padded, maxSize, &factor);
    // The CPU's enlargement, shrunk as the texture was: the full-size text does not depend on the path.
    CGFloat imgResScale = cappedEnlargement(QZTextImageResolutionScale(relativeRect, w, h, scale, factor), font);
    if (imgResScale == 0) return;
    CGSize contextSize = CGSizeMake(std::floor(textureRect.size.width), std::floor(textureRect.size.height));
    std::vector<QopColor_t> buffer(size_t(contextSize.width) * size_t(contextSize.height));
    CGContextRef context = buffer.empty() ? nullptr : QZCGContextCreateWithData(buffer.data(), contextSize);
    if (!context) return;
    CGRect layoutRect = QZScaledAndCenteredRectForMaxSize(textRect, maxSize, nullptr);
    layoutRect = isMeme ? CGRectIntegral(memeLayoutRect(layoutRect, imgResScale))
                        : wrappedLayoutRect(QZTextLayoutRectForScale(layoutRect, imgResScale), text, font, relativeRect,
                                            w, h, scale);
    layoutRect = QZCGRectCenterInRect(layoutRect, CGRectMake(0, 0, contextSize.width, contextSize.height));
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    CGPoint centre = QZCGRectGetCenter(layoutRect);
    CGContextTranslateCTM(context, centre.x, centre.y);
    CGContextScaleCTM(context, imgResScale, imgResScale);
    CGContextTranslateCTM(context, -centre.x, -centre.y);
    drawInRect(context, layoutRect, text, foregroundColor, backgroundColor, alignment, imgResScale, font);
    CGContextRelease(context);
    QopBitmap_t source{buffer.data(), size_t(contextSize.width), size_t(contextSize.height), bitmap->glData};
    QopGLEffectBitmapCompositeWithPosition(bitmap, &source, &quad);
}

}  // namespace tessel
