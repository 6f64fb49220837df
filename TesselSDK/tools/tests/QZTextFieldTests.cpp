// The Core Text field through the keyboard and by touch: what it tells its delegate, where its
// cursor goes and stands, how it measures, and which character a tap lands on.
#include "QZTextToolTestSupport.h"

#include "UIKit/UIGraphics.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace tessel {

namespace {

using Heard = std::vector<std::string>;

bool blinking(const QZTextField& field)
{
    return field.cursorView()->layer()->animationForKey("opacity") != nullptr;
}

TEST_F(QZTextToolTest, TypingTellsTheDelegateAndHoldsTheCursorSteadyForHalfASecond)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    EXPECT_EQ(f->cursorView()->alpha(), 0) << "no cursor before editing";
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::sharedKeyboard()->isVisible());
    EXPECT_TRUE(blinking(*f));

    ASSERT_TRUE(driver_.typeText("abc"));
    EXPECT_EQ(f->text(), "abc");
    EXPECT_EQ(f->accessibilityLabel(), "abc");
    EXPECT_EQ(f->currentOffset(), 3);
    EXPECT_EQ(log_->heard, (Heard{"begin", "change", "change", "change"}));
    EXPECT_FALSE(blinking(*f));
    EXPECT_EQ(f->cursorView()->alpha(), 1) << "steady while typing";
    driver_.advance(0.4);
    EXPECT_FALSE(blinking(*f)) << "each key restarts the half second";
    driver_.advance(0.15);
    EXPECT_TRUE(blinking(*f));

    ASSERT_TRUE(driver_.pressBackspace());
    EXPECT_EQ(f->currentOffset(), 2);
    ASSERT_TRUE(f->textView()->resignFirstResponder());
    EXPECT_EQ(log_->heard.back(), "end");
    EXPECT_FALSE(blinking(*f));
    EXPECT_EQ(f->cursorView()->alpha(), 0) << "off once editing ends";
    driver_.advance(0.6);
    EXPECT_FALSE(blinking(*f)) << "the pending blink was cancelled";
}

// A field showing a text its hidden view does not hold (a placeholder): a key or a paste there
// puts the cursor at the end of what went in. A paste longer than the shown text once left it as
// many characters in as the paste was longer ("Pa|sted ...").
TEST_F(QZTextToolTest, TheFirstKeyOrPasteOverAShownTextPutsTheCursorAfterIt)
{
    for (const char* typed : {"H", "Pasted, longer than the text shown"}) {
        SCOPED_TRACE(typed);
        auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
        f->setText("Enter text here");
        f->setCurrentOffset(0);
        ASSERT_TRUE(f->becomeFirstResponder());
        f->textView()->insertText(typed);
        EXPECT_EQ(f->text(), typed);
        EXPECT_EQ(f->currentOffset(), NSInteger(std::string(typed).size()));
    }
}

TEST_F(QZTextToolTest, TheTextMeasuresItsLinesWithRoomForATrailingLineFeed)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    f->setText("");
    EXPECT_EQ(f->textSize().width, 0);
    EXPECT_EQ(f->textSize().height, 0);
    f->setText("ab");
    const CGSize ab = f->textSize();
    CFMutableAttributedStringRef string = f->attributedStringWithString("ab");
    CTLineRef line = CTLineCreateWithAttributedString(string);
    CFRelease(string);
    EXPECT_NEAR(ab.width, CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) + 20, 0.5);
    CFRelease(line);
    f->setText("ab\n");
    EXPECT_EQ(f->textSize().width, ab.width);
    EXPECT_EQ(f->textSize().height, ab.height + f->fontSize());
    f->setText("ab\ncd");
    EXPECT_GT(f->textSize().height, ab.height * 1.8f);
}

// Typed key by key into a wrapping field (most keys measure only the last line again), the text
// measures at every step as the same text measured afresh: words, line feeds, a long unbroken
// word, Thai and Chinese without spaces, letters with none, one word over and over, and keys that
// take characters away.
TEST_F(QZTextToolTest, AWrappedTextMeasuresTheSameKeyByKeyAsAtOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // "\b": backspace
    };
    auto letters = [](const std::string& text) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            keys.push_back(text.substr(i, length));
            i += length;
        }
        return keys;
    };
    std::vector<std::string> editing = letters("the quick brown fox jumps over the lazy dog and on");
    editing.insert(editing.end(), 6, "\b");
    for (const std::string& key : letters(" again and again, wider")) editing.push_back(key);
    std::string unbroken(60, 'W');
    unbroken += " and then words after it, wrapping";  // appended: GCC 12 warns of + on a temporary
    const Case cases[] = {
        {"words", letters("the quick brown fox jumps over the lazy dog, the quick brown fox jumps again")},
        {"line feeds", letters("one two three four\nfive six seven eight nine\n\nten eleven twelve")},
        {"an unbroken word", letters(unbroken)},
        {"Thai", letters("สวัสดีครับ ยินดีต้อนรับสู่การแก้ไขภาพถ่ายของเรา")},
        {"Chinese with its punctuation", letters("我们今天在公园里拍了很多照片。「天气很好」，大家都很开心！我们明天还去。")},
        {"letters with no space", letters("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz-abcdefghij")},
        {"one word over and over", letters("Tessel Tessel Tessel Tessel Tessel Tessel Tessel Tessel Tessel")},
        {"backspaces", editing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto typed = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
        typed->setWrapWidth(150);
        // A field that never measured anything before.
        auto afresh = [&](const std::string& text) {
            auto other = UIView::viewWithFrame<QZTextField>(CGRectMake(10, 100, 300, 100));
            other->createFont();
            other->setWrapWidth(150);
            other->setText(text);
            return other->textSize();
        };
        ASSERT_TRUE(typed->becomeFirstResponder());
        int wrapped = 0;
        for (const std::string& key : c.keys) {
            if (key == "\b")
                ASSERT_TRUE(driver_.pressBackspace());
            else
                ASSERT_TRUE(driver_.typeText(key));
            const CGSize measured = typed->textSize(), expected = afresh(typed->text());
            ASSERT_NEAR(measured.height, expected.height, 1e-3) << "\"" << typed->text() << "\"";
            ASSERT_EQ(measured.width, expected.width) << "\"" << typed->text() << "\"";
            wrapped += measured.height > 2.5f * typed->fontSize();
        }
        EXPECT_GT(wrapped, 0) << "never wrapped into three lines";
        ASSERT_TRUE(typed->textView()->resignFirstResponder());
    }
}

// NUL, escape, a carriage return: no key types them, so whatever sends them to the hidden view
// (the keyboard, a host's text event) the text keeps only the rest, with the caret after it.
TEST_F(QZTextToolTest, ControlCharactersFromAnySourceNeverReachTheText)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(driver_.typeText("ab"));
    f->textView()->insertText(std::string("c\0d\x1b\re\tf", 9));
    EXPECT_EQ(f->text(), "abcde\tf");
    EXPECT_EQ(f->currentOffset(), 7);
    f->textView()->insertText(std::string("\0", 1));
    f->textView()->insertText("\x7f\xc2\x85\xc2\xa9\x01");
    EXPECT_EQ(f->text(), "abcde\tf\xc2\xa9") << "DEL and C1 go, the copyright sign stays";
    ASSERT_TRUE(driver_.pressReturn());
    EXPECT_EQ(f->text(), "abcde\tf\xc2\xa9\n") << "the return key's line feed stays";
}

// Taps on "hello\nworld" (centred, scale 1) land on the characters under the finger.
TEST_F(QZTextToolTest, ATapWhileEditingPlacesTheCursorAtTheTouchedCharacter)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(driver_.typeText("hello"));
    ASSERT_TRUE(driver_.pressReturn());
    ASSERT_TRUE(driver_.typeText("world"));
    struct Case {
        CGPoint at;  // in the field
        NSInteger offset;
    };
    // The first line's glyphs run from about y 20 to 50, the second's from 55 to 85.
    const Case cases[] = {{{2, 72}, 6}, {{298, 72}, 11}, {{298, 38}, 5}, {{2, 38}, 0}, {{150, 99}, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        f->setCurrentOffset(3);
        driver_.tap(UITestDriver::windowPoint(*f, c.at));
        EXPECT_EQ(f->currentOffset(), c.offset);
        EXPECT_EQ(f->textView()->selectedRange(), NSMakeRange(NSUInteger(c.offset), 0)) << "the hidden caret follows";
    }
    // A character in the middle of the second line.
    const CGPoint middle = UITestDriver::windowPoint(*f, CGPointMake(150, 72));
    driver_.tap(middle);
    EXPECT_GT(f->currentOffset(), 6);
    EXPECT_LT(f->currentOffset(), 11);
}

// A mouse click is as short as the hand makes it: released in the turn it was pressed (a touchpad
// tap, a click sent by a program) or a few milliseconds later, it places the cursor as a finger's
// tap does, and editing goes on.
TEST_F(QZTextToolTest, AClickOfAnyLengthWhileEditingPlacesTheCursor)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(driver_.typeText("hello"));
    const CGPoint end = UITestDriver::windowPoint(*f, CGPointMake(298, 50));
    const CGPoint start = UITestDriver::windowPoint(*f, CGPointMake(2, 50));
    for (double held : {0.0, 0.005, 0.05}) {
        SCOPED_TRACE(testing::Message() << "held " << held << " s");
        f->setCurrentOffset(2);
        driver_.clickHeld(start, held);
        EXPECT_TRUE(f->isFirstResponder()) << "editing ended";
        EXPECT_EQ(f->currentOffset(), 0);
        driver_.clickHeld(end, held);
        EXPECT_EQ(f->currentOffset(), 5);
        EXPECT_EQ(f->textView()->selectedRange(), NSMakeRange(5, 0));
        ASSERT_TRUE(driver_.typeText("!"));
        EXPECT_EQ(f->text(), "hello!") << "typing goes on at the clicked place";
        ASSERT_TRUE(driver_.pressBackspace());
    }
}

TEST_F(QZTextToolTest, ATapWithoutEditingOnlyRaisesTheKeyboardAndAnEmptyTextIgnoresTaps)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(driver_.typeText("hello"));
    ASSERT_TRUE(f->textView()->resignFirstResponder());
    driver_.advance(0.3);
    driver_.tap(UITestDriver::windowPoint(*f, CGPointMake(2, 50)));
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->currentOffset(), 5) << "the cursor stays where it was";

    f->clearText();
    f->setCurrentOffset(0);
    driver_.tap(UITestDriver::windowPoint(*f, CGPointMake(280, 50)));
    EXPECT_EQ(f->currentOffset(), 0);
    EXPECT_EQ(f->textPostionForLocation(CGPointMake(280, 50)), 0) << "no line: the text's length";
}

// Where a picture shows the selection's colour: the box round those pixels, and how many.
struct Highlight {
    InkBox box;
    long pixels = 0;
};
Highlight highlightOf(const std::shared_ptr<UIImage>& image)
{
    const std::shared_ptr<UIColor> wanted = QZTextField::selectionColor();
    CGFloat r = 0, g = 0, b = 0, a = 0;
    wanted->getRed(&r, &g, &b, &a);
    Highlight found;
    CGImageRef pixels = image->CGImage();
    const std::uint8_t* bytes = CGImageGetBytes(pixels);
    for (std::size_t y = 0; y < CGImageGetHeight(pixels); ++y)
        for (std::size_t x = 0; x < CGImageGetWidth(pixels); ++x) {
            const std::uint8_t* p = bytes + y * CGImageGetBytesPerRow(pixels) + x * 4;
            if (std::abs(p[0] - r * 255) > 2 || std::abs(p[1] - g * 255) > 2 || std::abs(p[2] - b * 255) > 2 ||
                p[3] < 253)
                continue;
            ++found.pixels;
            InkBox& box = found.box;
            if (box.top < 0) box.top = int(y);
            box.bottom = int(y);
            box.left = box.left < 0 ? int(x) : std::min(box.left, int(x));
            box.right = std::max(box.right, int(x));
        }
    return found;
}

// Shift and an arrow select; the selection is drawn behind its glyphs, on both lines it reaches,
// and only while editing; typing replaces what is seen selected.
TEST_F(QZTextToolTest, TheSelectionIsDrawnBehindItsGlyphsWhileEditing)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(driver_.typeText("hello"));
    ASSERT_TRUE(driver_.pressReturn());
    ASSERT_TRUE(driver_.typeText("world"));
    EXPECT_EQ(highlightOf(UITestDriver::snapshot(*f)).pixels, 0) << "nothing selected, nothing drawn";

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver_.pressEditingKey(UIKeyInputEditingKey::Left, true));
    ASSERT_EQ(f->textView()->selectedRange(), NSMakeRange(8, 3));
    const auto picture = UITestDriver::snapshot(*f);
    const Highlight rld = highlightOf(picture);
    ASSERT_GT(rld.pixels, 0) << "the selection is not drawn";
    // "rld" is the end of the second line: the highlight stands on that line's glyphs, from its
    // middle to its end, and the glyphs are drawn over it.
    const InkBox second = inkOf(picture, CGRectMake(0, 55, 300, 45));
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(rld.box.right, second.right, 3);
    EXPECT_GT(rld.box.left, (second.left + second.right) / 2);
    EXPECT_LE(rld.box.top, second.top);
    EXPECT_GE(rld.box.bottom, second.bottom);
    EXPECT_FALSE(
        inkOf(picture, CGRectMake(CGFloat(rld.box.left), CGFloat(rld.box.top),
                                  CGFloat(rld.box.right - rld.box.left + 1), CGFloat(rld.box.bottom - rld.box.top + 1)))
            .empty())
        << "the glyphs are hidden under the highlight";

    // Over the line feed: both lines show it.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(driver_.pressEditingKey(UIKeyInputEditingKey::Left, true));
    const Highlight both = highlightOf(UITestDriver::snapshot(*f));
    EXPECT_LT(both.box.top, 50) << "the first line's end is selected too";
    EXPECT_GT(both.box.bottom, 55);

    ASSERT_TRUE(driver_.typeText("X"));
    EXPECT_EQ(f->text(), "heX") << "typing replaces the selection";
    EXPECT_EQ(highlightOf(UITestDriver::snapshot(*f)).pixels, 0);

    for (int i = 0; i < 2; ++i) ASSERT_TRUE(driver_.pressEditingKey(UIKeyInputEditingKey::Left, true));
    EXPECT_GT(highlightOf(UITestDriver::snapshot(*f)).pixels, 0);
    ASSERT_TRUE(f->textView()->resignFirstResponder());
    EXPECT_EQ(highlightOf(UITestDriver::snapshot(*f)).pixels, 0) << "no highlight once editing ends";
}

// What the field's backing image holds, and what a whole drawing of the field now would draw there.
std::vector<std::uint8_t> keptPixels(QZTextField& f)
{
    CGImageRef image = f.layer()->backingImage();
    if (!image) return {};
    const std::uint8_t* bytes = CGImageGetBytes(image);
    return {bytes, bytes + CGImageGetBytesPerRow(image) * CGImageGetHeight(image)};
}

std::vector<std::uint8_t> wholeDrawing(QZTextField& f)
{
    CALayer& layer = *f.layer();
    const CGFloat scale = layer.contentsScale();
    const CGRect b = layer.bounds();
    const auto w = size_t(std::ceil(b.size.width * scale)), h = size_t(std::ceil(b.size.height * scale));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    CGContextTranslateCTM(c, 0, CGFloat(h));
    CGContextScaleCTM(c, scale, -scale);
    CGContextSetShadowBaseSpace(c, scale, true);
    CGContextTranslateCTM(c, -b.origin.x, -b.origin.y);
    UIGraphicsPushContext(c);
    f.drawRect(b);
    UIGraphicsPopContext();
    const auto* bytes = static_cast<const std::uint8_t*>(CGBitmapContextGetData(c));
    std::vector<std::uint8_t> pixels(bytes, bytes + w * h * 4);
    CGContextRelease(c);
    return pixels;
}

void expectKeptIsWholeDrawing(QZTextField& f)
{
    const std::vector<std::uint8_t> kept = keptPixels(f);
    ASSERT_FALSE(kept.empty());
    const std::vector<std::uint8_t> whole = wholeDrawing(f);
    ASSERT_EQ(kept.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != whole[i];
    EXPECT_EQ(differing, 0u) << "\"" << f.text() << "\"";
}

// Each key draws again only the lines it changed (and the highlight's): the field's image is then
// what drawing the whole field draws, to the byte, through typing, line feeds, wrapping, deleting
// in the middle, selecting and typing over a selection, in each alignment.
TEST_F(QZTextToolTest, EachKeyDrawsOnlyWhatChangedAndTheFieldShowsTheWholeDrawing)
{
    struct Step {
        const char* name;
        std::function<bool(UITestDriver&)> keys;
        bool fewLines;  // drawn again in part, a few lines, in every alignment
    };
    auto type = [](const char* text) { return [=](UITestDriver& d) { return d.typeText(text); }; };
    auto press = [](UIKeyInputEditingKey key, int times, bool extend) {
        return [=](UITestDriver& d) {
            for (int i = 0; i < times; ++i)
                if (!d.pressEditingKey(key, extend)) return false;
            return true;
        };
    };
    const Step steps[] = {
        {"the first words", type("the quick brown fox jumps over the lazy dog and"), false},
        {"a letter at the end", type("s"), true},
        {"a space and a word", type(" again"), true},
        {"a line feed", [](UITestDriver& d) { return d.pressReturn(); }, false},
        {"a word on the new line", type("Tessel"), false},  // the lines move up in the other alignments
        {"a letter removed at the end", [](UITestDriver& d) { return d.pressBackspace(); }, true},
        {"the caret moved back", press(UIKeyInputEditingKey::Left, 12, false), true},
        {"a letter removed in the middle", [](UITestDriver& d) { return d.pressBackspace(); }, true},
        {"three letters selected", press(UIKeyInputEditingKey::Left, 3, true), true},
        {"the selection typed over", type("X"), true},
        {"a selection over a line feed", press(UIKeyInputEditingKey::Left, 14, true), true},
        {"the selection let go", press(UIKeyInputEditingKey::Right, 1, false), true},
        {"Chinese at the end", [](UITestDriver& d) {
             return d.pressEditingKey(UIKeyInputEditingKey::End) && d.typeText("我们今天在公园里拍了很多照片");
         }, false},  // more lines
    };
    for (const QZTextViewVerticalAlignment alignment :
         {QZTextFieldTopAlign, QZTextFieldCenterAlign, QZTextFieldBottomAlign}) {
        SCOPED_TRACE(int(alignment));
        auto f = field(CGRectMake(10, 100, 300, 260), alignment);
        f->setWrapWidth(180);
        f->setTextBorderColor(UIColor::whiteColor());
        ASSERT_TRUE(f->becomeFirstResponder());
        f->layer()->displayIfNeeded();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            ASSERT_TRUE(step.keys(driver_));
            if (step.fewLines) {
                const std::optional<CGRect> part = f->layerRectToRedraw(f->layer().get());
                ASSERT_TRUE(part.has_value()) << "the whole was drawn again";
                EXPECT_LT(part->size.height, f->bounds().size.height / 2) << "more than a few lines drawn again";
            }
            f->layer()->displayIfNeeded();
            expectKeptIsWholeDrawing(*f);
        }
        // New colours, then a key at the end: every line takes them, none is kept in the old ones.
        f->setTextColor(UIColor::redColor());
        f->setTextBorderColor(UIColor::blueColor());
        ASSERT_TRUE(driver_.typeText("!"));
        f->layer()->displayIfNeeded();
        expectKeptIsWholeDrawing(*f);
    }
}

// A field that grows with its text, as the text box does: a key that adds a line keeps the lines
// above where they were and draws only the new one (and the line it came from); the image is then
// what drawing the whole field draws, to the byte, for any kind of text in each alignment, also
// when the field is resized with no key.
TEST_F(QZTextToolTest, AFieldGrowingByALineKeepsTheLinesAboveAndShowsTheWholeDrawing)
{
    struct Kind {
        const char* name;
        const char* text;
    };
    const Kind kinds[] = {
        {"prose", "the quick brown fox jumps over the lazy dog and the dog sleeps on"},
        {"one word repeated", "Tessel Tessel Tessel Tessel Tessel Tessel Tessel Tessel Tessel"},
        {"no spaces", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij"},
        {"Chinese", "我们今天在公园里拍了很多照片我们今天在公园里拍了很多照片"},
    };
    for (const QZTextViewVerticalAlignment alignment :
         {QZTextFieldTopAlign, QZTextFieldCenterAlign, QZTextFieldBottomAlign}) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " in alignment " + std::to_string(int(alignment)));
            auto f = field(CGRectMake(10, 100, 300, 60), alignment);
            f->setWrapWidth(170);
            f->setTextBorderColor(UIColor::whiteColor());
            ASSERT_TRUE(f->becomeFirstResponder());
            f->layer()->displayIfNeeded();
            int grown = 0, grownInPart = 0;  // in a box of four lines or more
            const std::string text = kind.text;
            for (std::size_t i = 0; i < text.size();) {
                std::size_t length = 1;
                while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
                    ++length;
                ASSERT_TRUE(driver_.typeText(text.substr(i, length)));
                i += length;
                // The box's height follows the text's, with a margin of a fraction of a unit.
                const CGRect before = f->bounds();
                f->setFrame(CGRectMake(10, 100, 300, f->textSize().height + 11.3f));
                if (f->bounds().size.height != before.size.height && f->bounds().size.height > 4 * f->fontSize()) {
                    ++grown;
                    const std::optional<CGRect> part = f->layerRectToRedrawAfterResize(f->layer().get(), before);
                    grownInPart += part && part->size.height < 3 * f->fontSize();
                }
                f->layer()->displayIfNeeded();
                expectKeptIsWholeDrawing(*f);
            }
            EXPECT_GE(grown, 2) << "the text wraps into lines";
            EXPECT_EQ(grownInPart, grown) << "a line added draws the lines above again";
            // Taller or shorter with no key: the lines stay in the top alignment and move in the others;
            // too short, the last line is cut, and whole again once taller.
            for (const CGFloat margin : {30.0f, 4.6f, -9.0f, 30.0f}) {
                SCOPED_TRACE(margin);
                f->setFrame(CGRectMake(10, 100, 300, f->textSize().height + margin));
                f->layer()->displayIfNeeded();
                expectKeptIsWholeDrawing(*f);
            }
            f->removeFromSuperview();
        }
    }
}

// The cursor stands on the line that holds its offset (the later one at a boundary), at the
// character's edge; after a trailing line feed, on the new empty line at the centre.
TEST_F(QZTextToolTest, TheCursorStandsOnTheGlyphsOfItsLine)
{
    struct Case {
        const char* text;
        NSInteger offset;
        int line;  // the line of text it stands on; -1: the empty line after the last
        enum { Left, Right, Centre } edge;
    };
    const Case cases[] = {
        {"hello\nworld", 0, 0, Case::Left},   {"hello\nworld", 5, 0, Case::Right}, {"hello\nworld", 6, 1, Case::Left},
        {"hello\nworld", 11, 1, Case::Right}, {"ab\n", 2, 0, Case::Right},         {"ab\n", 3, -1, Case::Centre},
    };
    for (QZTextViewVerticalAlignment alignment :
         {QZTextFieldTopAlign, QZTextFieldCenterAlign, QZTextFieldBottomAlign}) {
        auto f = field(CGRectMake(10, 100, 300, 140), alignment);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << ", " << c.text << " at " << c.offset);
            f->setText(c.text);
            f->setCurrentOffset(c.offset);
            f->setNeedsDisplay();
            const auto picture = UITestDriver::snapshot(*f);
            const CGRect cursor = f->cursorView()->cursorBounds();
            // The lines' ink, from the picture: split where a blank row falls between them.
            const InkBox all = inkOf(picture);
            ASSERT_FALSE(all.empty());
            std::vector<InkBox> lines;
            int top = all.top;
            for (int row = all.top; row <= all.bottom + 1; ++row) {
                const bool blank = row > all.bottom || inkOf(picture, CGRectMake(0, CGFloat(row), 300, 1)).empty();
                if (blank && top >= 0) {
                    lines.push_back(inkOf(picture, CGRectMake(0, CGFloat(top), 300, CGFloat(row - top))));
                    top = -1;
                } else if (!blank && top < 0) {
                    top = row;
                }
            }
            const CGFloat middle = CGRectGetMidY(cursor);
            if (c.line < 0) {
                EXPECT_GT(cursor.origin.y, lines.back().bottom - 4) << "below the last line";
                EXPECT_EQ(cursor.origin.x, 150);
                continue;
            }
            ASSERT_LT(std::size_t(c.line), lines.size());
            const InkBox& line = lines[std::size_t(c.line)];
            EXPECT_GE(middle, line.top) << "top of line " << line.top;
            EXPECT_LE(middle, line.bottom) << "bottom of line " << line.bottom;
            const CGFloat edge = c.edge == Case::Left ? CGFloat(line.left) : CGFloat(line.right + 1);
            EXPECT_NEAR(cursor.origin.x, edge, 4);
        }
        f->removeFromSuperview();
    }
}

TEST_F(QZTextToolTest, AnEmptyTextPutsTheCursorAtTheAlignmentsPlace)
{
    struct Case {
        QZTextViewVerticalAlignment alignment;
        CGFloat y;
    };
    // Bounds 300 x 100, fontSize 30: 4 from the top; half a font above the bottom edge (the
    // bottom, not the middle); 4 and a font above it.
    for (const Case& c :
         {Case{QZTextFieldTopAlign, 4}, Case{QZTextFieldCenterAlign, 85}, Case{QZTextFieldBottomAlign, 66}}) {
        auto f = field(CGRectMake(10, 100, 300, 100), c.alignment);
        f->setText("");
        UITestDriver::snapshot(*f);
        const CGRect cursor = f->cursorView()->cursorBounds();
        EXPECT_EQ(cursor.origin.x, 150);
        EXPECT_EQ(cursor.origin.y, c.y) << c.alignment;
        EXPECT_EQ(cursor.size.width, 4);
        EXPECT_EQ(cursor.size.height, 30);
        f->removeFromSuperview();
    }
}

// Baked into a bitmap at twice the scale, the text keeps its centre and doubles its ink.
TEST_F(QZTextToolTest, DrawingIntoARectangleScalesAboutItsCentre)
{
    auto f = field(CGRectMake(10, 100, 300, 100), QZTextFieldCenterAlign);
    f->setText("Tessel");
    auto bake = [&](CGFloat scale) {
        f->setScale(scale);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(400, 200), false, 1);
        f->drawTextInRect(CGRectMake(100, 50, 200, 100));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return inkOf(image);
    };
    const InkBox one = bake(1), two = bake(2);
    ASSERT_FALSE(one.empty());
    EXPECT_NEAR((two.right - two.left), 2 * (one.right - one.left), 3);
    EXPECT_NEAR((two.left + two.right) / 2.0, (one.left + one.right) / 2.0, 2);
    EXPECT_NEAR((two.top + two.bottom) / 2.0, (one.top + one.bottom) / 2.0, 3);
}

}  // namespace

}  // namespace tessel
