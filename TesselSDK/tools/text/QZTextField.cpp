#include "TesselSDK/tools/text/QZTextField.h"
#include "Dispatch/DispatchShutdown.h"

#include "TesselSDKImaging/Text/QZText.h"
#include "TesselSDKImaging/Text/QZTextLayout.h"

#include "Foundation/NSDelayedPerform.h"
#include "Foundation/NSStringUTF16.h"
#include "UIKit/UIGraphics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace tessel {

namespace {

bool endsWithLineFeed(const std::string& text)
{
    return !text.empty() && text.back() == '\n';
}

NSInteger lengthOf(const std::string& text)
{
    return NSInteger(NSStringUTF16Length(text));
}

// The text without the control characters no key types: C0 but the tab and the line feed, DEL, C1
// (U+0080 to U+009F, two bytes in UTF-8).
std::string withoutControlCharacters(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) continue;
        if (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            ++i;
            continue;
        }
        kept.push_back(text[i]);
    }
    return kept;
}

std::shared_ptr<UIColor> withAlpha(const std::shared_ptr<UIColor>& color, CGFloat alpha)
{
    return color ? color->colorWithAlphaComponent(alpha) : nullptr;
}

}  // namespace

std::shared_ptr<UIColor> QZTextField::selectionColor()
{
    static const auto& color = *DispatchShutdown::freedAtUnload(
        new std::shared_ptr<UIColor>(UIColor::colorWithRed(0.70f, 0.84f, 1.0f, 1.0f)));  // a plugin unloaded frees it
    return color;
}

QZTextField::~QZTextField()
{
    if (font_) CFRelease(font_);
    if (drawn_.frame) CFRelease(drawn_.frame);
    if (laidOut_.frame) CFRelease(laidOut_.frame);
}

void QZTextField::prepareView()
{
    setBackgroundColor(UIColor::clearColor());
    const CGRect b = bounds();

    textView_ = UIView::viewWithFrame<UITextView>(b);
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    textView_->setCenter(QZCGRectGetCenter(b));
    textView_->setAlpha(0);
    textView_->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self<QZTextField>()));
    textView_->setAutocorrectionType(UITextAutocorrectionTypeNo);
    textView_->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    textView_->setFont(UIFont::systemFontOfSize(1));
    addSubview(textView_);

    cursorView_ = UIView::viewWithFrame<QZTextFieldCursorView>(CGRectZero);
    cursorView_->setUserInteractionEnabled(false);
    addSubview(cursorView_);

    setContentMode(UIViewContentModeRedraw);
    setScale(1);
    fontSize_ = 30;

    longPressRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(
        self<QZTextField>(), &QZTextField::didTap);
    longPressRecognizer_->setAllowableMovement(FLT_MAX);
    // A tap that may wander, at any length: a mouse click can end before any wait would.
    longPressRecognizer_->setMinimumPressDuration(0);
    addGestureRecognizer(longPressRecognizer_);

    setText("");
    currentOffset_ = 1;
    setTextBorderColor(UIColor::blackColor());
    setTextColor(UIColor::blackColor());
    setTextAlpha(1);
}

// ---- Properties ----

void QZTextField::setScale(CGFloat scale)
{
    scale_ = scale;
    if (cursorView_) cursorView_->setScale(scale);
}

void QZTextField::setText(std::string text)
{
    text_ = std::move(text);
    setAccessibilityLabel(fixedAccessibilityLabel_.empty() ? text_ : fixedAccessibilityLabel_);
}

void QZTextField::setFixedAccessibilityLabel(std::string label)
{
    fixedAccessibilityLabel_ = std::move(label);
    setAccessibilityLabel(fixedAccessibilityLabel_.empty() ? text_ : fixedAccessibilityLabel_);
}

void QZTextField::setFont(CTFontRef font)
{
    if (font == font_) return;
    if (font_) CFRelease(font_);
    font_ = font;
    // A new font may come at the old one's address.
    wrappedMeasure_ = {};
    unwrappedMeasure_ = {};
    forgetDrawing();
}

void QZTextField::forgetDrawing()
{
    // The fonts and colours kept are compared by address, which a new one may take after the old
    // is gone: after a change of either, the next display lays out and draws the whole anew.
    if (drawn_.frame) CFRelease(drawn_.frame);
    if (laidOut_.frame) CFRelease(laidOut_.frame);
    drawn_ = {};
    laidOut_ = {};
}

void QZTextField::createFont()
{
    setFont(CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 30, ""));
}

void QZTextField::setTextColor(std::shared_ptr<UIColor> color)
{
    textColor_ = std::move(color);
    setTextAlpha(textAlpha_);
    setNeedsDisplay();
}

void QZTextField::setTextBorderColor(std::shared_ptr<UIColor> color)
{
    textBorderColor_ = std::move(color);
    setTextAlpha(textAlpha_);
    setNeedsDisplay();
}

void QZTextField::setTextAlpha(CGFloat alpha)
{
    textAlpha_ = alpha;
    textColor_ = withAlpha(textColor_, alpha);
    textBorderColor_ = withAlpha(textBorderColor_, alpha);
    forgetDrawing();
    setNeedsDisplay();
}

// ---- Key input ----

bool QZTextField::becomeFirstResponder()
{
    return textView_->becomeFirstResponder();
}

bool QZTextField::isFirstResponder() const
{
    return textView_->isFirstResponder();
}

void QZTextField::setInputAccessoryView(std::shared_ptr<UIView> view)
{
    textView_->setInputAccessoryView(std::move(view));
}

void QZTextField::setAutocapitalizationType(UITextAutocapitalizationType type)
{
    textView_->setAutocapitalizationType(type);
}

void QZTextField::clearText()
{
    setText("");
    textView_->setText("");
    setNeedsDisplay();
}

// ---- Text ----

CFMutableAttributedStringRef QZTextField::attributedStringWithString(const std::string& string) const
{
    return attributedStringWithStringFont(string, font_);
}

CFMutableAttributedStringRef QZTextField::attributedStringWithStringFont(const std::string& string,
                                                                         CTFontRef font) const
{
    return QZTextAttributedString(string, font, textColor_, textBorderColor_);
}

CTFrameRef QZTextField::formatedCTFrameWithPath(CGPathRef path) const
{
    CFMutableAttributedStringRef string = attributedStringWithString(text_);
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    CTFrameRef frame = CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path, nullptr);
    CFRelease(framesetter);
    return frame;
}

namespace {

CGSize suggestedSize(CTFramesetterRef framesetter, CGFloat width)
{
    return CTFramesetterSuggestFrameSizeWithConstraints(framesetter, CFRangeMake(0, 0), nullptr,
                                                        CGSizeMake(width, FLT_MAX), nullptr);
}

// The lines of a string wrapped at a width, as the framesetter measures them: their height (each
// line's ascent, descent and leading), the last line's start (UTF-16) and the height before it.
struct WrappedLines {
    double height = 0;
    double heightBeforeLast = 0;
    NSUInteger lastLineStart = 0;
};

WrappedLines wrappedLines(CFMutableAttributedStringRef string, CGFloat width)
{
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    // Tall enough for every line.
    CGPathRef path = CGPathCreateWithRect(CGRectMake(0, 0, width, 1e9f), nullptr);
    CTFrameRef frame = CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path, nullptr);
    CGPathRelease(path);
    CFRelease(framesetter);
    WrappedLines measured;
    for (CTLineRef line : CTFrameGetLines(frame)) {
        CGFloat ascent = 0, descent = 0, leading = 0;
        CTLineGetTypographicBounds(line, &ascent, &descent, &leading);
        measured.heightBeforeLast = measured.height;
        measured.height += double(ascent) + double(descent) + double(leading);
        measured.lastLineStart = NSUInteger(CTLineGetStringRange(line).location);
    }
    CFRelease(frame);
    return measured;
}

// Text added at the end cannot move the break before a line that starts here, nor any before it.
// After a space or a line feed, a wider word never fits where a narrower one did not. Elsewhere (a
// word longer than a line broken between its characters, a break between ideographs, after a
// hyphen) the line before was full, and the break is decided by the characters about it: where
// the line already holds two characters after it, those are all the text added could change.
bool breakStaysBefore(const std::string& text, std::size_t lineStart)
{
    if (lineStart == 0 || lineStart > text.size()) return false;
    const char before = text[lineStart - 1];
    if (before == ' ' || before == '\n' || before == '\t') return true;
    std::size_t characters = 0;
    for (std::size_t i = lineStart; i < text.size() && characters < 2; ++i)
        characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return characters >= 2;
}

}  // namespace

void QZTextField::setWrapWidth(CGFloat width)
{
    wrapWidth_ = std::isfinite(width) && width > 0 ? std::round(width) : 0;
}

CGSize QZTextField::unwrappedTextSize() const
{
    if (text_.empty()) return CGSizeZero;
    UnwrappedMeasure& last = unwrappedMeasure_;
    if (last.font == font_ && last.text == text_) return last.size;
    CFMutableAttributedStringRef string = attributedStringWithString(text_);
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    CGSize size = suggestedSize(framesetter, FLT_MAX);
    CFRelease(framesetter);
    if (endsWithLineFeed(text_)) size.height += fontSize_;
    size.width += 20;
    last.text = text_;
    last.font = font_;
    last.size = size;
    return size;
}

QZTextField::WidthBounds QZTextField::unwrappedWidthBounds() const
{
    // Past this many bytes added, measuring them alone costs too much: the whole is measured.
    constexpr std::size_t kMostAddedBytes = 256;
    const UnwrappedMeasure& last = unwrappedMeasure_;
    const bool added = !text_.empty() && last.font == font_ && !last.text.empty() && text_.size() > last.text.size() &&
                       text_.size() - last.text.size() <= kMostAddedBytes &&
                       text_.compare(0, last.text.size(), last.text) == 0 &&
                       text_.find('\n') == std::string::npos;
    if (!added) {
        const CGFloat width = unwrappedTextSize().width;
        return {width, width};
    }
    CFMutableAttributedStringRef string = attributedStringWithString(text_.substr(last.text.size()));
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    const CGFloat addedWidth = suggestedSize(framesetter, FLT_MAX).width;
    CFRelease(framesetter);
    // Shaping reaches a few characters across the join (a kerning pair, a ligature, a joining
    // form, a fallback face chosen for a space by its neighbour): three em cover them.
    const CGFloat join = 3 * fontSize_;
    const CGFloat near = last.size.width + addedWidth;
    return {near - join, near + join};
}

CGRect QZTextField::layoutRectInRect(CGRect rect) const
{
    if (wrapWidth_ <= 0 || text_.empty()) return rect;
    // As the text core decides it: the text wraps when it is wider than its box.
    const WidthBounds bounds = unwrappedWidthBounds();
    const bool wraps = bounds.low > wrapWidth_       ? true
                       : bounds.high <= wrapWidth_   ? false
                                                     : unwrappedTextSize().width > wrapWidth_;
    return wraps ? QZTextWrapRect(rect, wrapWidth_) : rect;
}

CGSize QZTextField::textSize() const
{
    // A text wider than the wrap width, however much, takes the wrap width.
    const bool wraps = wrapWidth_ > 0 && !text_.empty() && unwrappedWidthBounds().low > wrapWidth_;
    if (!wraps) {
        const CGSize unwrapped = unwrappedTextSize();
        if (wrapWidth_ <= 0 || unwrapped.width <= wrapWidth_) return unwrapped;
    }
    CGSize size = CGSizeMake(wrapWidth_, CGFloat(wrappedHeight()));
    if (endsWithLineFeed(text_)) size.height += fontSize_;
    return size;
}

double QZTextField::wrappedHeight() const
{
    WrappedMeasure& last = wrappedMeasure_;
    const bool sameLayout = last.font == font_ && last.width == wrapWidth_;
    if (sameLayout && last.text == text_) return last.height;
    // A key that adds to the end lays out only the last line again, and what now follows it: the
    // lines before keep their breaks. Anything else lays the whole text out.
    const bool added = sameLayout && text_.size() > last.text.size() &&
                       text_.compare(0, last.text.size(), last.text) == 0 &&
                       breakStaysBefore(last.text, last.lastLineStart);
    const std::size_t from = added ? last.lastLineStart : 0;
    const double before = added ? last.heightBefore : 0;
    const std::string rest = text_.substr(from);
    const WrappedLines lines = wrappedLines(attributedStringWithString(rest), wrapWidth_);
    last.text = text_;
    last.font = font_;
    last.width = wrapWidth_;
    last.lastLineStart = from + NSStringUTF8OffsetForUTF16Index(rest, lines.lastLineStart);
    last.heightBefore = before + lines.heightBeforeLast;
    last.height = before + lines.height;
    return last.height;
}

// ---- Drawing ----

void QZTextField::drawTextLinesCenteredInContextWithBounds(CTFrameRef frame, CGContextRef context, CGRect bounds) const
{
    drawTextLinesCentered(context, frame, bounds, QZTextVerticalAlignment(alignment_), QZTextLanguageDirection(text_),
                          scale_, endsWithLineFeed(text_));
}

void QZTextField::drawTextInRect(CGRect rect) const
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGContextSaveGState(context);
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    const CGPoint centre = QZCGRectGetCenter(rect);
    CGContextTranslateCTM(context, centre.x, centre.y);
    CGContextScaleCTM(context, scale_, -scale_);
    CGContextTranslateCTM(context, -centre.x, -centre.y);
    const CGRect layout = layoutRectInRect(QZTextLayoutRectForScale(rect, scale_));
    CGPathRef path = CGPathCreateWithRect(layout, nullptr);
    CTFrameRef frame = formatedCTFrameWithPath(path);
    drawTextLinesCenteredInContextWithBounds(frame, context, layout);
    CFRelease(frame);
    CGPathRelease(path);
    CGContextRestoreGState(context);
}

CGAffineTransform QZTextField::textToField(CGRect layout) const
{
    const CGPoint centre = QZCGRectGetCenter(layout);
    CGAffineTransform t = CGAffineTransformMakeTranslation(centre.x, centre.y);
    t = CGAffineTransformScale(t, scale_, -scale_);
    return CGAffineTransformTranslate(t, -centre.x, -centre.y);
}

CTFrameRef QZTextField::frameToDraw(CGRect layout)
{
    LaidOut& made = laidOut_;
    CTFrameRef frame = nullptr;
    if (made.frame && CGRectEqualToRect(made.layout, layout) && made.text == text_ && made.font == font_ &&
        made.color == textColor_.get() && made.borderColor == textBorderColor_.get()) {
        frame = made.frame;  // the reference passes to the caller
    } else {
        if (made.frame) CFRelease(made.frame);
        frame = layOut(layout);
    }
    made = {};
    return frame;
}

CTFrameRef QZTextField::layOut(CGRect layout) const
{
    CGPathRef path = CGPathCreateWithRect(layout, nullptr);
    CTFrameRef frame = nullptr;
    const Drawn& last = drawn_;
    const bool added = last.frame && CGRectEqualToRect(last.layout, layout) && last.font == font_ &&
                       last.color == textColor_.get() && last.borderColor == textBorderColor_.get() &&
                       text_.size() > last.text.size() && text_.compare(0, last.text.size(), last.text) == 0 &&
                       CTFrameGetVisibleStringRange(last.frame).length == lengthOf(last.text);
    const std::vector<CTLineRef>& lines = CTFrameGetLines(last.frame);
    if (added && !lines.empty()) {
        const CFRange lastLine = CTLineGetStringRange(lines.back());
        const std::size_t start = NSStringUTF8OffsetForUTF16Index(last.text, NSUInteger(lastLine.location));
        if (breakStaysBefore(last.text, start)) {
            CFMutableAttributedStringRef string = attributedStringWithString(text_);
            CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
            CFRelease(string);
            frame = CTFramesetterCreateFrameKeepingLines(framesetter, path, last.frame, lines.size() - 1);
            CFRelease(framesetter);
        }
    }
    if (!frame) frame = formatedCTFrameWithPath(path);
    CGPathRelease(path);
    return frame;
}

void QZTextField::drawRect(CGRect rect)
{
    QZView::drawRect(rect);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = layoutRectInRect(bounds());
    CGContextSaveGState(context);
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    CTFrameRef frame = frameToDraw(b);
    cursorView_->setCursorBounds(cursorRectForFrame(frame, b));
    CGContextSaveGState(context);
    CGContextConcatCTM(context, textToField(b));
    drawSelectionHighlight(frame, context, b);
    CGContextRestoreGState(context);
    const std::vector<CGPoint> places = linePlaces(frame, b);
    // Drawn again at each key: the glyphs come from images kept of them. The photo's text is drawn
    // from their outlines (drawTextInRect).
    CGContextSetShouldSubpixelQuantizeFonts(context, true);
    drawLines(frame, context, places);
    CGContextRestoreGState(context);
    if (drawn_.frame) CFRelease(drawn_.frame);
    drawn_.frame = frame;
    drawn_.text = text_;
    drawn_.font = font_;
    drawn_.color = textColor_.get();
    drawn_.borderColor = textBorderColor_.get();
    drawn_.layout = b;
    drawn_.scale = scale_;
    drawn_.places = places;
    drawn_.selection = selectionRects(frame, b);
}

std::vector<CGPoint> QZTextField::linePlaces(CTFrameRef frame, CGRect layout) const
{
    std::vector<CGPoint> places =
        QZTextLineOrigins(frame, layout, QZTextVerticalAlignment(alignment_), scale_, endsWithLineFeed(text_));
    const CGAffineTransform toField = textToField(layout);
    for (CGPoint& p : places) {
        p = CGPointApplyAffineTransform(p, toField);
        p = CGPointMake(std::round(p.x * 256) / 256, std::round(p.y * 256) / 256);
    }
    return places;
}

void QZTextField::drawLines(CTFrameRef frame, CGContextRef context, const std::vector<CGPoint>& places) const
{
    const std::vector<CTLineRef>& lines = CTFrameGetLines(frame);
    for (std::size_t i = 0; i < lines.size() && i < places.size(); ++i) {
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, places[i].x, places[i].y);
        CGContextScaleCTM(context, scale_, -scale_);
        CGContextSetTextPosition(context, 0, 0);
        CTLineDraw(lines[i], context);
        CGContextRestoreGState(context);
    }
}

std::optional<CGRect> QZTextField::layerRectToRedraw(CALayer*)
{
    return partToRedraw(std::nullopt);
}

std::optional<CGRect> QZTextField::layerRectToRedrawAfterResize(CALayer*, CGRect oldBounds)
{
    return partToRedraw(oldBounds);
}

std::optional<CGRect> QZTextField::partToRedraw(std::optional<CGRect> oldBounds)
{
    if (laidOut_.frame) CFRelease(laidOut_.frame);
    laidOut_ = {};
    const CGRect whole = bounds();
    const CGRect b = layoutRectInRect(whole);
    if (!drawn_.frame || scale_ != drawn_.scale) return std::nullopt;
    // Resized, only in height: the lines keep their places across, and those that stay kept.
    if (oldBounds ? oldBounds->size.width != whole.size.width || b.origin.x != drawn_.layout.origin.x ||
                        b.size.width != drawn_.layout.size.width
                  : !CGRectEqualToRect(b, drawn_.layout))
        return std::nullopt;
    CTFrameRef frame = layOut(b);
    laidOut_ = {frame, b, text_, font_, textColor_.get(), textBorderColor_.get()};
    const std::vector<CGRect> selection = selectionRects(frame, b);
    // A highlight is set in the layout's own space: drawn whole when the layout moved.
    if (oldBounds && (!selection.empty() || !drawn_.selection.empty())) return std::nullopt;

    const std::vector<CTLineRef>& lines = CTFrameGetLines(frame);
    const std::vector<CTLineRef>& before = CTFrameGetLines(drawn_.frame);
    const std::vector<CGPoint> places = linePlaces(frame, b);
    const CGAffineTransform toField = textToField(b);
    // A line's ink with its outline (3 % of the size, half of it outside) and a pixel more.
    const CGFloat reach = fontSize_ * 0.03f + 1 / std::max(scale_, CGFloat(0.01f));
    const CGAffineTransform lineToField = CGAffineTransformMakeScale(scale_, -scale_);
    auto inkOf = [&](CTLineRef line, CGPoint place) {
        const CGRect ink = CTLineGetImageBounds(line, nullptr);
        if (CGRectIsNull(ink)) return CGRectNull;
        return CGRectOffset(CGRectApplyAffineTransform(CGRectInset(ink, -reach, -reach), lineToField), place.x, place.y);
    };
    // What both images cover: a line kept must lie wholly inside, else the old image cut it.
    const CGRect common = oldBounds ? CGRectIntersection(*oldBounds, whole) : whole;
    auto inside = [&](CGRect ink) { return CGRectIsNull(ink) || CGRectContainsRect(common, ink); };
    CGRect changed = CGRectNull;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < std::max(lines.size(), before.size()); ++i) {
        const bool same = i < lines.size() && i < before.size() && places[i].x == drawn_.places[i].x &&
                          places[i].y == drawn_.places[i].y && CTLineDrawsSameAs(lines[i], before[i]) &&
                          (!oldBounds || inside(inkOf(lines[i], places[i])));
        kept += same;
        if (same) continue;
        if (i < lines.size()) changed = CGRectUnion(changed, inkOf(lines[i], places[i]));
        if (i < before.size()) changed = CGRectUnion(changed, inkOf(before[i], drawn_.places[i]));
    }
    auto sameRects = [](const std::vector<CGRect>& x, const std::vector<CGRect>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!CGRectEqualToRect(x[i], y[i])) return false;
        return true;
    };
    if (!sameRects(selection, drawn_.selection))
        for (const std::vector<CGRect>* rects : {&selection, static_cast<const std::vector<CGRect>*>(&drawn_.selection)})
            for (const CGRect& r : *rects)
                changed = CGRectUnion(changed, CGRectApplyAffineTransform(CGRectInset(r, -1, -1), toField));
    // Below the old image the new one starts clear: drawn there.
    if (oldBounds && CGRectGetMaxY(whole) > CGRectGetMaxY(*oldBounds))
        changed = CGRectUnion(changed, CGRectMake(CGRectGetMinX(whole), CGRectGetMaxY(*oldBounds), whole.size.width,
                                                  CGRectGetMaxY(whole) - CGRectGetMaxY(*oldBounds)));
    // The cursor's place follows the drawing: it is set again even when nothing else changed.
    // Resized with no line kept (all moved), or every line kept (the layout drawn last is no longer
    // the field's): drawn whole.
    if (oldBounds && (kept == 0 || CGRectIsNull(changed))) return std::nullopt;
    if (CGRectIsNull(changed)) {
        CFRelease(laidOut_.frame);
        laidOut_ = {};
        cursorView_->setCursorBounds(cursorRectForFrame(drawn_.frame, b));
        return CGRectNull;
    }
    // A band the field's width across, grown until every line and highlight reaching into it lies
    // wholly inside: nothing drawn again is cut at its edge.
    CGFloat top = CGRectGetMinY(changed), bottom = CGRectGetMaxY(changed);
    for (bool grew = true; grew;) {
        grew = false;
        auto take = [&](CGRect r) {
            if (CGRectIsNull(r) || CGRectGetMaxY(r) <= top || CGRectGetMinY(r) >= bottom) return;
            if (CGRectGetMinY(r) < top) top = CGRectGetMinY(r), grew = true;
            if (CGRectGetMaxY(r) > bottom) bottom = CGRectGetMaxY(r), grew = true;
        };
        for (std::size_t i = 0; i < lines.size(); ++i) take(inkOf(lines[i], places[i]));
        for (const CGRect& r : selection) take(CGRectApplyAffineTransform(CGRectInset(r, -1, -1), toField));
    }
    return CGRectMake(CGRectGetMinX(whole), top, whole.size.width, bottom - top);
}

std::vector<CGRect> QZTextField::selectionRects(CTFrameRef frame, CGRect bounds) const
{
    // Over a placeholder the hidden view holds another text.
    if (!isFirstResponder() || text_ != textView_->text()) return {};
    const NSRange selected = textView_->selectedRange();
    if (selected.length == 0) return {};
    return QZTextRangeRects(frame, bounds, QZTextVerticalAlignment(alignment_), scale_, endsWithLineFeed(text_),
                            CFRangeMake(CFIndex(selected.location), CFIndex(selected.length)));
}

void QZTextField::drawSelectionHighlight(CTFrameRef frame, CGContextRef context, CGRect bounds) const
{
    const std::vector<CGRect> rects = selectionRects(frame, bounds);
    if (rects.empty()) return;
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, selectionColor()->CGColor());
    for (const CGRect& r : rects) CGContextFillRect(context, r);
    CGContextRestoreGState(context);
}

CGRect QZTextField::cursorRectForFrame(CTFrameRef frame, CGRect bounds) const
{
    constexpr CGFloat kCursorWidth = 4;
    const std::vector<CTLineRef>& lines = CTFrameGetLines(frame);
    CGFloat x = CGRectGetMinX(bounds) + bounds.size.width / 2;
    CGFloat y = alignment_ == QZTextFieldTopAlign      ? CGRectGetMinY(bounds) + 4
                : alignment_ == QZTextFieldCenterAlign ? CGRectGetMaxY(bounds) - fontSize_ * 0.5f
                                                       : CGRectGetMaxY(bounds) - 4 - fontSize_;
    if (lines.empty()) return CGRectMake(x, y, kCursorWidth, fontSize_);

    std::vector<CGPoint> origins(lines.size());
    CTFrameGetLineOrigins(frame, CFRangeMake(0, 0), origins.data());
    CGFloat ascent = 0, descent = 0, leading = 0;
    CTLineGetTypographicBounds(lines.back(), &ascent, &descent, &leading);
    const CGFloat lastOriginY = origins.back().y;
    const CGFloat w = alignment_ == QZTextFieldTopAlign      ? 0
                      : alignment_ == QZTextFieldCenterAlign ? (lastOriginY - descent) * 0.5f
                                                             : lastOriginY - descent;
    // A caret on the boundary of two lines belongs to the later one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CFRange range = CTLineGetStringRange(lines[i]);
        if (currentOffset_ < range.location || currentOffset_ > range.location + range.length) continue;
        x = CGRectGetMinX(bounds) + CTLineGetOffsetForStringIndex(lines[i], currentOffset_, nullptr) +
            CGFloat(CTLineGetPenOffsetForFlush(lines[i], 0.5f, bounds.size.width));
        y = CGRectGetMinY(bounds) + bounds.size.height - (origins[i].y - w) - 0.85f * fontSize_;
    }
    if (endsWithLineFeed(text_)) {
        const CGFloat lineHeight = std::floor(ascent + descent + leading);
        if (currentOffset_ == lengthOf(text_)) {
            // The new, empty line after the line feed: its start, centred.
            if (alignment_ == QZTextFieldCenterAlign)
                y += lineHeight * 0.5f;
            else if (alignment_ == QZTextFieldBottomAlign)
                y = CGRectGetMaxY(bounds) - fontSize_ - descent;
            else
                y += lineHeight;
            x = CGRectGetMinX(bounds) + bounds.size.width / 2;
        } else if (alignment_ == QZTextFieldCenterAlign) {
            y += lineHeight * -0.5f;
        } else if (alignment_ == QZTextFieldBottomAlign) {
            y -= lineHeight;
        }
    }
    return CGRectMake(x, y, kCursorWidth, fontSize_);
}

// ---- Hit testing ----

CGRect QZTextField::scaleBounds(CGRect bounds) const
{
    return QZCGRectCenterInRect(CGRectMake(0, 0, bounds.size.width / scale_, bounds.size.height / scale_), bounds);
}

CGPoint QZTextField::scalePointInRect(CGPoint point, CGRect rect) const
{
    return CGPointMake(point.x / scale_, rect.size.height - point.y / scale_);
}

NSInteger QZTextField::textPostionForLocation(CGPoint location) const
{
    const CGRect whole = scaleBounds(bounds());
    const CGRect scaled = layoutRectInRect(whole);
    CGPoint p = scalePointInRect(location, whole);
    p.x -= CGRectGetMinX(scaled) - CGRectGetMinX(whole);
    CGPathRef path = CGPathCreateWithRect(scaled, nullptr);
    CTFrameRef frame = formatedCTFrameWithPath(path);
    CGPathRelease(path);
    const std::vector<CTLineRef>& lines = CTFrameGetLines(frame);
    NSInteger index = lengthOf(text_);
    if (!lines.empty()) {
        std::vector<CGPoint> origins(lines.size());
        CTFrameGetLineOrigins(frame, CFRangeMake(0, 0), origins.data());
        const CGFloat o = alignment_ == QZTextFieldTopAlign      ? 0
                          : alignment_ == QZTextFieldCenterAlign ? origins.back().y * 0.5f
                                                                 : origins.back().y;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (origins[i].y >= p.y + o) continue;
            const CGFloat pen = CGFloat(CTLineGetPenOffsetForFlush(lines[i], 0.5f, scaled.size.width));
            index = NSInteger(CTLineGetStringIndexForPosition(lines[i], CGPointMake(p.x - pen, p.y)));
            break;
        }
    }
    CFRelease(frame);
    return index;
}

void QZTextField::moveTextViewToPosition(NSInteger index)
{
    auto begin = textView_->beginningOfDocument();
    auto position = textView_->positionFromPositionOffset(
        begin, std::min(index, NSInteger(NSStringUTF16Length(textView_->text()))));
    if (!position) return;
    textView_->setSelectedTextRange(textView_->textRangeFromPositionToPosition(position, position));
}

void QZTextField::handleTouchInLocation(CGPoint location)
{
    if (text_.empty()) return;
    const NSInteger index = textPostionForLocation(location);
    if (index == kCFNotFound) return;
    currentOffset_ = index;
    moveTextViewToPosition(index);
    setNeedsDisplay();
}

void QZTextField::didTap(UILongPressGestureRecognizer* recognizer)
{
    if (recognizer->state() != UIGestureRecognizerStateEnded) return;
    if (textView_->isFirstResponder())
        handleTouchInLocation(recognizer->locationInView(this));
    else
        textView_->becomeFirstResponder();
}

// ---- The hidden view's callbacks ----

std::optional<bool> QZTextField::textViewShouldChangeTextInRangeReplacementText(UITextView* textView, NSRange,
                                                                                const std::string& replacement)
{
    const std::string typed = withoutControlCharacters(replacement);
    if (typed.size() == replacement.size()) return true;
    // Only an insertion carries characters: it replaces the selection, as the clean text does.
    if (!typed.empty()) textView->insertText(typed);
    return false;
}

void QZTextField::textViewDidBeginEditing(UITextView*)
{
    NSCancelPreviousPerformRequests(cursorView_);
    cursorView_->setBlinkEnabled(QZTextFieldCursorBlink);
    if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(this);
}

void QZTextField::textViewDidChange(UITextView* textView)
{
    NSCancelPreviousPerformRequests(cursorView_);
    cursorView_->setBlinkEnabled(QZTextFieldCursorSteady);
    setText(textView->text());
    NSPerformAfterDelay(
        cursorView_, [](QZTextFieldCursorView& cursor) { cursor.setBlinkEnabled(QZTextFieldCursorBlink); }, 0.5);
    // The field shows the hidden view's text now, so the cursor stands where the view put its caret,
    // also after a change over a text the view did not hold (a paste over a placeholder).
    const NSRange selected = textView->selectedRange();
    currentOffset_ = std::min(NSInteger(selected.location + selected.length), lengthOf(text_));
    setNeedsDisplay();
    if (auto delegate = delegate_.lock()) delegate->textFieldDidChange(this);
}

void QZTextField::textViewDidChangeSelection(UITextView* textView)
{
    // Over a placeholder the view holds no text, and the cursor stays.
    if (text_ != textView->text()) return;
    const NSRange selected = textView->selectedRange();
    currentOffset_ = NSInteger(selected.location + selected.length);
    NSCancelPreviousPerformRequests(cursorView_);
    cursorView_->setBlinkEnabled(QZTextFieldCursorSteady);
    NSPerformAfterDelay(
        cursorView_, [](QZTextFieldCursorView& cursor) { cursor.setBlinkEnabled(QZTextFieldCursorBlink); }, 0.5);
    setNeedsDisplay();
}

void QZTextField::textViewDidEndEditing(UITextView*)
{
    NSCancelPreviousPerformRequests(cursorView_);
    cursorView_->setBlinkEnabled(QZTextFieldCursorOff);
    setNeedsDisplay();  // without the selection's highlight
    if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(this);
}

}  // namespace tessel
