// Typing into a text view through the keyboard: edits of the selection, what the delegate may
// refuse, what backspace takes, and the keyboard's capitalisation.
#include "UIKeyInputTestSupport.h"

#include "Foundation/NSStringUTF16.h"

namespace tessel {

namespace {

using Log = std::vector<std::string>;

// Each case sets the text, which puts the caret at its end. It then sets the selection and the
// delegate's answer, presses one key, and checks the text, the caret and whether one change was
// reported.
TEST_F(KeyInputTest, KeysEditTheSelectionAsTheDelegateAllows)
{
    enum class Key { Type, Backspace, Return };
    struct Case {
        const char* name;
        const char* text;
        NSRange selection;
        Key key;
        const char* typed;
        std::optional<bool> allow;
        const char* result;
        NSUInteger caret;
        bool changed;
    };
    // Selections are {location, length} in UTF-16 units: "hello" with {1, 3} typed over by "a"
    // leaves "h" + "a" + "o" = "hao", with the caret at 2. "a\U0001F600" is three units, so the
    // caret at 3 sits after the whole emoji. The flag is four units after the "x", so the caret
    // sits at 5.
    const Case cases[] = {
        {"insert over a selection", "hello", {1, 3}, Key::Type, "a", std::nullopt, "hao", 2, true},
        {"insert at the caret", "hello", {5, 0}, Key::Type, "!", true, "hello!", 6, true},
        {"refused insert", "abc", {1, 0}, Key::Type, "x", false, "abc", 1, false},
        {"return", "ab", {1, 0}, Key::Return, "", std::nullopt, "a\nb", 2, true},
        {"backspace at the start", "abc", {0, 0}, Key::Backspace, "", std::nullopt, "abc", 0, false},
        {"backspace of a selection", "hello", {1, 3}, Key::Backspace, "", std::nullopt, "ho", 1, true},
        {"backspace of an emoji, whole", "a\U0001F600", {3, 0}, Key::Backspace, "", std::nullopt, "a", 1, true},
        {"backspace of a flag, both halves",
         "x\U0001F1F5\U0001F1F9",
         {5, 0},
         Key::Backspace,
         "",
         std::nullopt,
         "x",
         1,
         true},
        {"backspace of a letter with its mark", "ce\u0301", {3, 0}, Key::Backspace, "", std::nullopt, "c", 1, true},
        {"refused backspace", "abc", {3, 0}, Key::Backspace, "", false, "abc", 3, false},
    };
    auto view = typingTextView("t");
    ASSERT_TRUE(view->isFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        // UTF-16 units, not bytes: "a\U0001F600" is 3 units but 5 UTF-8 bytes.
        EXPECT_EQ(view->selectedRange(), NSMakeRange(NSStringUTF16Length(c.text), 0))
            << "setting moves the caret to the end";
        view->setSelectedRange(c.selection);
        // The view is reused across cases, so each case sets the delegate's answer anew, nullopt
        // included.
        delegateOf(*view)->allowChanges = c.allow;
        log.clear();
        switch (c.key) {
        case Key::Type: ASSERT_TRUE(driver.typeText(c.typed)); break;
        case Key::Backspace: ASSERT_TRUE(driver.pressBackspace()); break;
        case Key::Return: ASSERT_TRUE(driver.pressReturn()); break;
        }
        EXPECT_EQ(view->text(), c.result);
        EXPECT_EQ(view->selectedRange(), NSMakeRange(c.caret, 0));
        // A refused key, or backspace with nothing before the caret, reports no change.
        EXPECT_EQ(log, c.changed ? Log{"t change"} : Log{});
    }
    log.clear();
    view->setText("set");
    EXPECT_TRUE(log.empty()) << "setting the text is no edit";
}

// A hardware keyboard's editing keys: the caret by composed characters and lines, Delete forward,
// Shift extending the selection from the end that moved last.
TEST_F(KeyInputTest, EditingKeysMoveTheCaretAndDeleteForward)
{
    using K = UIKeyInputEditingKey;
    struct Press {
        K key;
        bool shift = false;
    };
    struct Case {
        const char* name;
        const char* text;
        NSRange selection;
        std::vector<Press> keys;
        const char* result;
        NSRange selected;
    };
    // "up keeps the column": the caret at 7 is column 4 of "cdef", and "ab" has only 2 columns, so
    // it lands at 2. "down keeps the column": column 1 of "abcd" becomes 5 + 1 = 6 in "xyz".
    // "shift back over the anchor": the anchor stays at 2, Right gives {2, 1}, Left gives {2, 0},
    // and Left again gives {1, 1}.
    const Case cases[] = {
        {"left twice", "abcd", {4, 0}, {{K::Left}, {K::Left}}, "abcd", {2, 0}},
        {"left at the start", "abcd", {0, 0}, {{K::Left}}, "abcd", {0, 0}},
        {"right over an emoji with its modifier", "a👍🏽b", {1, 0}, {{K::Right}}, "a👍🏽b", {5, 0}},
        {"left over a letter with its mark", "céx", {3, 0}, {{K::Left}}, "céx", {1, 0}},
        {"left collapses a selection to its start", "hello", {1, 3}, {{K::Left}}, "hello", {1, 0}},
        {"right collapses a selection to its end", "hello", {1, 3}, {{K::Right}}, "hello", {4, 0}},
        {"home of the middle line", "ab\ncdef\ng", {5, 0}, {{K::Home}}, "ab\ncdef\ng", {3, 0}},
        {"end of the middle line", "ab\ncdef\ng", {4, 0}, {{K::End}}, "ab\ncdef\ng", {7, 0}},
        {"up keeps the column, at most the line's end", "ab\ncdef", {7, 0}, {{K::Up}}, "ab\ncdef", {2, 0}},
        {"down keeps the column", "abcd\nxyz", {1, 0}, {{K::Down}}, "abcd\nxyz", {6, 0}},
        {"up from the first line goes to the start", "abc", {2, 0}, {{K::Up}}, "abc", {0, 0}},
        {"down from the last line goes to the end", "ab\ncd", {3, 0}, {{K::Down}}, "ab\ncd", {5, 0}},
        {"delete forward", "abcd", {1, 0}, {{K::DeleteForward}}, "acd", {1, 0}},
        {"delete forward of a flag, whole", "x🇵🇹y", {1, 0}, {{K::DeleteForward}}, "xy", {1, 0}},
        {"delete forward at the end", "ab", {2, 0}, {{K::DeleteForward}}, "ab", {2, 0}},
        {"delete forward of a selection", "hello", {1, 3}, {{K::DeleteForward}}, "ho", {1, 0}},
        {"shift extends to the left", "abcd", {3, 0}, {{K::Left, true}, {K::Left, true}}, "abcd", {1, 2}},
        {"shift back over the anchor",
         "abcd",
         {2, 0},
         {{K::Right, true}, {K::Left, true}, {K::Left, true}},
         "abcd",
         {1, 1}},
        {"shift end selects to the line's end", "ab\ncd", {0, 0}, {{K::End, true}}, "ab\ncd", {0, 2}},
    };
    auto view = typingTextView("t");
    ASSERT_TRUE(view->isFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        view->setSelectedRange(c.selection);
        // Every press must be taken by the view, or the rest of the case means nothing.
        for (const Press& press : c.keys) ASSERT_TRUE(driver.pressEditingKey(press.key, press.shift));
        EXPECT_EQ(view->text(), c.result);
        EXPECT_EQ(view->selectedRange(), c.selected);
    }
    // "abcd", Left, Left, "X": typed where the caret went.
    view->setText("abcd");
    log.clear();
    ASSERT_TRUE(driver.pressEditingKey(K::Left));
    ASSERT_TRUE(driver.pressEditingKey(K::Left));
    ASSERT_TRUE(driver.typeText("X"));
    EXPECT_EQ(view->text(), "abXcd");
    EXPECT_EQ(log, (Log{"t selection", "t selection", "t change"}));
}

// One insertText per composed character, each with the selection it replaces.
TEST_F(KeyInputTest, EachComposedCharacterIsOneKey)
{
    auto view = typingTextView("t");
    ASSERT_TRUE(view->isFirstResponder());
    // typeText splits the string into composed characters. A thumb with its skin modifier, "e"
    // with its combining mark, and the two halves of a flag each go to the delegate as one insert.
    ASSERT_TRUE(driver.typeText("a\U0001F44D\U0001F3FDe\u0301 \U0001F1F5\U0001F1F9"));
    EXPECT_EQ(delegateOf(*view)->asked, (Log{"a", "\U0001F44D\U0001F3FD", "e\u0301", " ", "\U0001F1F5\U0001F1F9"}));
    EXPECT_EQ(view->selectedRange(), NSMakeRange(NSStringUTF16Length(view->text()), 0));
}

TEST_F(KeyInputTest, TheKeyboardCapitalisesAsTheResponderAsks)
{
    struct Case {
        UITextAutocapitalizationType type;
        const char* typed;
        const char* result;
    };
    // In sentence mode a letter after ". ", "! ", "? " or a newline is capitalised, but "yes.no"
    // has no space after the period, so "no" stays lower case. All-characters mode maps "ß" to
    // "SS". Arabic letters have no case, and the "a" after a digit stays as typed.
    const Case cases[] = {
        {UITextAutocapitalizationTypeNone, "hello world. bye\nnew", "hello world. bye\nnew"},
        {UITextAutocapitalizationTypeWords, "hello world. bye\nnew", "Hello World. Bye\nNew"},
        {UITextAutocapitalizationTypeSentences, "hello world. bye\nnew one! ok? yes.no",
         "Hello world. Bye\nNew one! Ok? Yes.no"},
        {UITextAutocapitalizationTypeAllCharacters, "straße ok", "STRASSE OK"},
        {UITextAutocapitalizationTypeSentences, "\u0645\u0631\u062d\u0628\u0627 1a",
         "\u0645\u0631\u062d\u0628\u0627 1a"},
    };
    auto view = textView("t");
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied each case so the first letter typed starts a sentence.
        view->setText("");
        view->setAutocapitalizationType(c.type);
        ASSERT_TRUE(driver.typeText(c.typed));
        EXPECT_EQ(view->text(), c.result);
    }
    // The text before the caret decides: typed in the middle of a sentence, no capital.
    view->setAutocapitalizationType(UITextAutocapitalizationTypeSentences);
    view->setText("Hi. x");
    // The caret sits after "Hi.". The typed space then makes "a" follow ". ", so it becomes "A";
    // the " x" after the caret plays no part.
    view->setSelectedRange(NSMakeRange(3, 0));
    ASSERT_TRUE(driver.typeText(" a"));
    EXPECT_EQ(view->text(), "Hi. A x");
}

// Whoever draws the text hears of every change of the selection, not only a key's: select-all
// or a tap sets it, and the highlight and the caret must be drawn anew. Setting the same range
// again is no change; a Shift move after select-all moves the range's end.
TEST_F(KeyInputTest, SettingTheSelectionTellsTheDelegateWhenItChanges)
{
    auto view = typingTextView("t");
    ASSERT_TRUE(view->isFirstResponder());
    view->setText("hello there");
    log.clear();
    view->setSelectedRange(NSMakeRange(0, 11));
    EXPECT_EQ(log, Log{"t selection"}) << "select-all";
    // A length of 50 is cut to the text's 11 units. That range is already selected, so nothing is
    // reported.
    view->setSelectedRange(NSMakeRange(0, 50));
    EXPECT_EQ(log, Log{"t selection"}) << "cut to the same range: no change";
    auto at = view->positionFromPositionOffset(view->beginningOfDocument(), 4);
    view->setSelectedTextRange(view->textRangeFromPositionToPosition(at, at));
    EXPECT_EQ(log, (Log{"t selection", "t selection"})) << "a caret placed by offset";
    view->setSelectedRange(NSMakeRange(0, 11));
    // After select-all the moving end is the range's end, so Shift-Left shortens {0, 11} to {0,
    // 10}.
    ASSERT_TRUE(driver.pressEditingKey(UIKeyInputEditingKey::Left, true));
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 10));
}

TEST_F(KeyInputTest, DocumentPositionsStayInsideTheText)
{
    auto view = textView("t");
    view->setText("a\U0001F600b");  // four UTF-16 units
    auto begin = view->beginningOfDocument();
    EXPECT_EQ(view->endOfDocument()->offset(), 4);
    // Offsets past 4 or below 0 give no position rather than being clamped.
    EXPECT_EQ(view->positionFromPositionOffset(begin, 5), nullptr);
    EXPECT_EQ(view->positionFromPositionOffset(begin, -1), nullptr);
    // Offset 3 lies after the two-unit emoji, before "b".
    auto at = view->positionFromPositionOffset(begin, 3);
    ASSERT_NE(at, nullptr);
    view->setSelectedTextRange(view->textRangeFromPositionToPosition(at, at));
    EXPECT_EQ(view->selectedRange(), NSMakeRange(3, 0));
    view->setSelectedTextRange(view->textRangeFromPositionToPosition(at, begin));
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 3)) << "the two ends in document order";
    // A range needs both ends; a null end gives no range.
    EXPECT_EQ(view->textRangeFromPositionToPosition(at, nullptr), nullptr);
    // Setting a null range leaves the selection as it was, {0, 3}.
    view->setSelectedTextRange(nullptr);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 3));
}

}  // namespace

}  // namespace tessel
