/*
 * Caption text view that answers each pending edit by laying the new text out in its box. It may
 * change the size first, growing the type on deletions and shrinking it down toward 21 on other
 * edits. Sizes come from a per-face cache, and adoptFontSize retains the cached font it installs.
 * An accepted edit sets the text and moves the cursor past the replacement. The cursor stays
 * steady while typing and blinks again half a second after the last accepted edit.
 */
#include "TesselSDK/tools/meme/QZMemeTextView.h"

#include "TesselSDK/tools/meme/QZMemeDefaultFont.h"

#include "Foundation/NSDelayedPerform.h"
#include "Foundation/NSStringUTF16.h"
#include "UIKit/UIColor.h"

#include <algorithm>
#include <cstdint>

namespace tessel {

namespace {

constexpr CGFloat kOutlineAlpha = 0.9f;
constexpr double kSteadyCursorSeconds = 0.5;

}  // namespace

void QZMemeTextView::prepareView()
{
    QZTextField::prepareView();
    setFontSize(kDefaultFontSize);
    setTextColor(UIColor::whiteColor());
    setTextBorderColor(UIColor::colorWithWhite(0, kOutlineAlpha));
    setAutocapitalizationType(UITextAutocapitalizationTypeAllCharacters);
    setTextAlpha(1);
}

void QZMemeTextView::createFont()
{
    setFont(createDefaultMemeFont());
}

void QZMemeTextView::clearText()
{
    QZTextField::clearText();
    // Only a caption whose type shrank gets a new face at 100.
    if (fontSize() != kDefaultFontSize) {
        setFont(createDefaultMemeFont());
        setFontSize(kDefaultFontSize);
    }
}

bool QZMemeTextView::textFitsInFont(const std::string& text, CTFontRef font) const
{
    CFMutableAttributedStringRef string = attributedStringWithStringFont(text, font);
    CTFramesetterRef framesetter = CTFramesetterCreateWithAttributedString(string);
    CFRelease(string);
    CGPathRef path = CGPathCreateWithRect(scaleBounds(bounds()), nullptr);
    CTFrameRef frame = CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path, nullptr);
    CGPathRelease(path);
    CFRelease(framesetter);
    // CoreText ranges count UTF-16 units, so the text's length is taken in those units. The text
    // fits only when every unit is visible.
    const bool fits = CTFrameGetVisibleStringRange(frame).length == CFIndex(NSStringUTF16Length(text));
    CFRelease(frame);
    return fits;
}

bool QZMemeTextView::textFitsAtSize(const std::string& text, CGFloat size)
{
    // The cached font is not retained here; the cache keeps it until the face changes or the cache
    // is cleared.
    return textFitsInFont(text, fonts_.fontAtSize(font(), size));
}

void QZMemeTextView::adoptFontSize(CGFloat size)
{
    // Retained because the cache keeps its own reference and releases it on clear or on a change
    // of face.
    setFont(CFRetain(fonts_.fontAtSize(font(), size)));
    setFontSize(size);
}

std::optional<bool> QZMemeTextView::textViewShouldChangeTextInRangeReplacementText(UITextView* textView, NSRange range,
                                                                                   const std::string& replacement)
{
    if (QZTextField::textViewShouldChangeTextInRangeReplacementText(textView, range, replacement) == false) return false;
    const std::string old = text();
    const std::uint64_t oldLength = NSStringUTF16Length(old);
    // A range past the end is cut to the text.
    const std::uint64_t location = std::min<std::uint64_t>(range.location, oldLength);
    // Example: old text "abc" with location 5 and length 2 gives location 3 and length 0, an
    // insertion at the end.
    const std::uint64_t length = std::min<std::uint64_t>(range.length, oldLength - location);
    // The range is in UTF-16 units, but the text is UTF-8, so each end is converted to a byte
    // offset.
    const std::size_t from = NSStringUTF8OffsetForUTF16Index(old, NSUInteger(location));
    const std::size_t to = NSStringUTF8OffsetForUTF16Index(old, NSUInteger(location + length));
    const std::string changed = old.substr(0, from) + replacement + old.substr(to);
    // A final line feed opens a line that holds nothing yet: measured, it counts.
    const std::string measured = !changed.empty() && changed.back() == '\n' ? changed + "a" : changed;

    bool accepted = true;
    // Text shorter than before is taken as a deletion and is always accepted; its size can only
    // grow.
    if (NSStringUTF16Length(measured) < oldLength) {
        if (fontSize() < kDefaultFontSize && textFitsAtSize(measured, fontSize() + 1)) {
            CGFloat size = fontSize() + 1;
            adoptFontSize(size);
            while (size + 1 < kDefaultFontSize && textFitsAtSize(measured, size + 1)) adoptFontSize(++size);
        }
    } else if (!textFitsInFont(measured, font())) {
        accepted = false;
        // Example: at 100 the text no longer fits, so 99, 98, … 21 are tried, and the first that
        // fits is adopted. If none fits, the edit is refused at the old size.
        for (CGFloat size = fontSize() - 1; size > kSmallestRefusedFontSize; --size) {
            if (!textFitsAtSize(measured, size)) continue;
            adoptFontSize(size);
            accepted = true;
            break;
        }
    }

    // Cancelling the pending reblink keeps the cursor steady across quick keystrokes.
    NSCancelPreviousPerformRequests(cursorView());
    cursorView()->setBlinkEnabled(QZTextFieldCursorSteady);
    if (accepted) {
        setText(changed);
        NSPerformAfterDelay(
            cursorView(), [](QZTextFieldCursorView& cursor) { cursor.setBlinkEnabled(QZTextFieldCursorBlink); },
            kSteadyCursorSeconds);
        // The offset is in UTF-16 units, just past the replacement.
        setCurrentOffset(NSInteger(location + NSStringUTF16Length(replacement)));
    }
    // Redrawn whether the edit was taken or not.
    setNeedsDisplay();
    return accepted;
}

}  // namespace tessel
