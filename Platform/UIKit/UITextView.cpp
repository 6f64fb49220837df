/*
 * Keeps the typed text as UTF-8 bytes while every index, range and selection is counted in UTF-16
 * units, converting through the NSString helpers at each edit or line search. Key edits first cut
 * the selection to the text through setSelectedRange, then go through replace, which asks the
 * delegate, splices the bytes, puts the caret after the new text and reports the change. Caret
 * moves are computed by caretAfterKey and applied by pressEditingKey, which keeps selectionAnchor_
 * as the end that a Shift move leaves in place.
 */
#include "UIKit/UITextView.h"

#include "Foundation/NSStringUTF16.h"

#include <algorithm>

namespace tessel {

void UITextView::setText(std::string text)
{
    text_ = std::move(text);
    // Counts the new text in UTF-16 units, so for "héllo" the caret lands at 5.
    selectedRange_ = NSMakeRange(length(), 0);
}

NSUInteger UITextView::length() const
{
    return NSStringUTF16Length(text_);
}

void UITextView::setSelectedRange(NSRange range)
{
    const NSUInteger end = length();
    const NSUInteger location = std::min(range.location, end);
    // The location is cut to the text first, so end - location cannot wrap: with a length of 5,
    // {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    const NSRange selected = NSMakeRange(location, std::min(range.length, end - location));
    // An unchanged range returns before the anchor is reset or the delegate is told, so the key
    // handlers' own calls with the current selection stay silent and keep the anchor.
    if (selected.location == selectedRange_.location && selected.length == selectedRange_.length) return;
    selectedRange_ = selected;
    // A range that is set anchors at its start, so a following Shift move moves its end.
    selectionAnchor_ = location;
    // Whoever draws the text draws the selection and the caret anew (select-all, a tap).
    if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(this);
}

std::shared_ptr<UITextPosition> UITextView::endOfDocument() const
{
    return UITextPosition::make(NSInteger(length()));
}

std::shared_ptr<UITextPosition> UITextView::positionFromPositionOffset(const std::shared_ptr<UITextPosition>& position,
                                                                       NSInteger offset) const
{
    if (!position) return nullptr;
    const NSInteger at = position->offset() + offset;
    // A negative start position, a negative result or a result past the length gives nil; for
    // example, offset 3 plus -5 is -2, which gives nil.
    if (position->offset() < 0 || at < 0 || at > NSInteger(length())) return nullptr;
    return UITextPosition::make(at);
}

std::shared_ptr<UITextRange>
UITextView::textRangeFromPositionToPosition(const std::shared_ptr<UITextPosition>& from,
                                            const std::shared_ptr<UITextPosition>& to) const
{
    const NSInteger end = NSInteger(length());
    if (!from || !to || from->offset() < 0 || to->offset() < 0 || from->offset() > end || to->offset() > end)
        return nullptr;
    // The endpoints are passed through in the given order, so from may lie after to.
    return UITextRange::make(from->offset(), to->offset());
}

std::shared_ptr<UITextRange> UITextView::selectedTextRange() const
{
    return UITextRange::make(NSInteger(selectedRange_.location),
                             NSInteger(selectedRange_.location + selectedRange_.length));
}

void UITextView::setSelectedTextRange(const std::shared_ptr<UITextRange>& range)
{
    if (!range) return;
    const NSInteger start = std::max<NSInteger>(0, range->start()->offset());
    // A negative start becomes 0, and an end before the start collapses to the start: offsets 4 to
    // 2 give {4, 0}. setSelectedRange then cuts both to the text.
    const NSInteger end = std::max(start, range->end()->offset());
    setSelectedRange(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
}

bool UITextView::replace(NSRange range, const std::string& replacement)
{
    auto delegate = delegate_.lock();
    // A delegate that is gone or does not implement the question lets the change through, and a
    // gone delegate is not told of it afterwards either.
    if (delegate && !delegate->textViewShouldChangeTextInRangeReplacementText(this, range, replacement).value_or(true))
        return false;
    const std::size_t from = NSStringUTF8OffsetForUTF16Index(text_, range.location);
    const std::size_t to = NSStringUTF8OffsetForUTF16Index(text_, range.location + range.length);
    // The delegate may have changed the text: the byte offsets are taken after it answered.
    text_.replace(from, to - from, replacement);
    // The caret is found as a byte offset after the new text and converted back: replacing {1, 2}
    // of "abcd" with "é" gives "aéd", byte 1 + 2 = 3, which is UTF-16 index 2.
    selectedRange_ = NSMakeRange(NSStringUTF16IndexForUTF8Offset(text_, from + replacement.size()), 0);
    // Only textViewDidChange is sent; the caret move that comes with an edit does not send
    // textViewDidChangeSelection.
    if (delegate) delegate->textViewDidChange(this);
    return true;
}

void UITextView::insertText(const std::string& text)
{
    // Cuts the selection to the text before it is used as the range to replace; an in-range
    // selection is left unchanged, with no delegate call.
    setSelectedRange(selectedRange_);
    replace(selectedRange_, text);
}

void UITextView::deleteBackward()
{
    setSelectedRange(selectedRange_);
    if (selectedRange_.length > 0) {
        replace(selectedRange_, "");
        return;
    }
    // A caret at the start has nothing before it to delete.
    if (selectedRange_.location == 0) return;
    // A caret inside a character (set by offset) takes only the part before it.
    const NSRange character = NSStringRangeOfComposedCharacterSequenceAtIndex(text_, selectedRange_.location - 1);
    // Deletes from the character's start up to the caret: with a caret at 3 after an emoji at {1,
    // 2}, the range {1, 2} is removed.
    replace(NSMakeRange(character.location, selectedRange_.location - character.location), "");
}

NSUInteger UITextView::lineStart(NSUInteger index) const
{
    const std::size_t at = NSStringUTF8OffsetForUTF16Index(text_, index);
    // The search starts one byte before the index, so a caret just after a line feed starts its
    // own line. In "ab\ncd", index 4 gives 3, while index 2, on the feed itself, gives 0.
    const std::size_t feed = at == 0 ? std::string::npos : text_.rfind('\n', at - 1);
    return feed == std::string::npos ? 0 : NSStringUTF16IndexForUTF8Offset(text_, feed + 1);
}

NSUInteger UITextView::lineEnd(NSUInteger index) const
{
    // A line feed at the index itself counts as the end of that line: in "ab\ncd", index 1 gives
    // 2, and index 4 finds no feed and gives the length, 5.
    const std::size_t feed = text_.find('\n', NSStringUTF8OffsetForUTF16Index(text_, index));
    return feed == std::string::npos ? length() : NSStringUTF16IndexForUTF8Offset(text_, feed);
}

NSUInteger UITextView::characterStart(NSUInteger index) const
{
    // Indices at or past the end give the length, so a caret can always rest after the last
    // character.
    if (index >= length()) return length();
    return NSStringRangeOfComposedCharacterSequenceAtIndex(text_, index).location;
}

NSUInteger UITextView::caretAfterKey(UIKeyInputEditingKey key, NSUInteger from) const
{
    switch (key) {
    case UIKeyInputEditingKey::Left:
        // Left goes to the start of the composed character just before the caret, so a whole emoji
        // is skipped at once.
        return from == 0 ? 0 : NSStringRangeOfComposedCharacterSequenceAtIndex(text_, from - 1).location;
    case UIKeyInputEditingKey::Right: {
        if (from >= length()) return length();
        const NSRange character = NSStringRangeOfComposedCharacterSequenceAtIndex(text_, from);
        // Right goes past the whole composed character that starts at or spans the caret.
        return character.location + character.length;
    }
    case UIKeyInputEditingKey::Home: return lineStart(from);
    case UIKeyInputEditingKey::End: return lineEnd(from);
    case UIKeyInputEditingKey::Up: {
        const NSUInteger start = lineStart(from);
        if (start == 0) return 0;
        const NSUInteger above = lineStart(start - 1);
        // The column from - start is capped at start - 1, which is the line above's feed and so
        // its end, then moved back to a character start. In "ab\nxyzw", from 6 has column 3 and
        // gives min(0 + 3, 2) = 2, the end of "ab".
        return characterStart(std::min(above + (from - start), start - 1));
    }
    case UIKeyInputEditingKey::Down: {
        const NSUInteger start = lineStart(from), end = lineEnd(from);
        // With no line feed after the caret's line, Down goes to the text's end.
        if (end >= length()) return length();
        const NSUInteger below = end + 1;
        // The next line starts one past the feed. In "abcd\nxy", from 3 gives min(5 + 3, 7) = 7,
        // the end of "xy".
        return characterStart(std::min(below + (from - start), lineEnd(below)));
    }
    // DeleteForward is handled by pressEditingKey; here it leaves the caret where it is.
    case UIKeyInputEditingKey::DeleteForward: break;
    }
    return from;
}

void UITextView::pressEditingKey(UIKeyInputEditingKey key, bool extendSelection)
{
    // An in-range selection is unchanged by this call, so selectionAnchor_ survives for a Shift
    // move.
    setSelectedRange(selectedRange_);
    const NSUInteger start = selectedRange_.location, end = start + selectedRange_.length;
    if (key == UIKeyInputEditingKey::DeleteForward) {
        if (end > start) {
            replace(selectedRange_, "");
        } else if (start < length()) {
            const NSRange character = NSStringRangeOfComposedCharacterSequenceAtIndex(text_, start);
            // Deletes the whole composed character at the caret; at the text's end nothing
            // happens.
            replace(NSMakeRange(start, character.location + character.length - start), "");
        }
        // replace does not touch the anchor, so it is moved to the new caret here.
        selectionAnchor_ = selectedRange_.location;
        return;
    }
    NSRange moved;
    if (extendSelection) {
        // When the anchor matches neither end, the start is taken as the anchor; for a caret, both
        // ends are the same.
        const NSUInteger anchor = selectionAnchor_ == end ? end : start;
        const NSUInteger caret = caretAfterKey(key, anchor == start ? end : start);
        // With {2, 3} anchored at 2, Left moves the end 5 to 4, giving {2, 2}; anchored at 5, Left
        // moves 2 to 1, giving {1, 4}. A caret that crosses the anchor flips the range around it.
        moved = NSMakeRange(std::min(anchor, caret), caret > anchor ? caret - anchor : anchor - caret);
        selectionAnchor_ = anchor;
    } else {
        const bool backwards = key == UIKeyInputEditingKey::Left || key == UIKeyInputEditingKey::Up;
        const NSUInteger caret =
            end > start && (key == UIKeyInputEditingKey::Left || key == UIKeyInputEditingKey::Right)
                ? (backwards ? start : end)
                : caretAfterKey(key, backwards ? start : end);
        moved = NSMakeRange(caret, 0);
        selectionAnchor_ = caret;
    }
    // The range is set here rather than through setSelectedRange, which would reset the anchor
    // that was just chosen to the range's start.
    if (moved.location == selectedRange_.location && moved.length == selectedRange_.length) return;
    selectedRange_ = moved;
    if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(this);
}

void UITextView::didBecomeFirstResponder()
{
    if (auto delegate = delegate_.lock()) delegate->textViewDidBeginEditing(this);
}

void UITextView::didResignFirstResponder()
{
    if (auto delegate = delegate_.lock()) delegate->textViewDidEndEditing(this);
}

}  // namespace tessel
