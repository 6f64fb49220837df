// tessel_editor's script lines as read before anything is acted out: what each command carries,
// and the usage a malformed one answers with.
#include "TesselEditorScriptLine.h"
#include "TesselScriptText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace tessel {

namespace {

using tessel_editor::parseScriptLine;
using tessel_editor::ScriptLine;
using Kind = ScriptLine::Kind;

// Every case must parse with no error. Fields a command does not use are expected at zero or
// empty, so a stray value left by the parser fails the case. For example, "tap 1,2 3" has a blank
// after its coordinates, so it is no point and the whole rest is taken as a label. "expect changed
// photo" stays a plain Expect, because only the lone word counts as ExpectChanged.
TEST(TesselEditorScriptLine, CommandsCarryTheirValues)
{
    // One expected parse: the line's text, its kind, and the points, seconds and text it should
    // carry.
    struct Case {
        const char* line;
        Kind kind;
        CGPoint from, to;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {"", Kind::Skip, {}, {}, 0, ""},
        {"  # tap Done", Kind::Skip, {}, {}, 0, ""},
        {"wait 0.5\r", Kind::Wait, {}, {}, 0.5, ""},
        {"wait 3600", Kind::Wait, {}, {}, 3600, ""},
        {"wait  update ", Kind::WaitForUpdate, {}, {}, 0, ""},
        {"tap 12.5,-3", Kind::TapPoint, {12.5, -3}, {}, 0, ""},
        {"tap  Photo Editor ", Kind::TapLabel, {}, {}, 0, "Photo Editor"},
        {"tap 1,2 3", Kind::TapLabel, {}, {}, 0, "1,2 3"},
        {"drag 1,2 3,4 0.25", Kind::Drag, {1, 2}, {3, 4}, 0.25, ""},
        {"press 5,6 2", Kind::Press, {5, 6}, {}, 2, ""},
        {"screenshot 01-home", Kind::Screenshot, {}, {}, 0, "01-home"},
        {"expect Restore Original", Kind::Expect, {}, {}, 0, "Restore Original"},
        {"expect  changed ", Kind::ExpectChanged, {}, {}, 0, "changed"},
        {"expect changed photo", Kind::Expect, {}, {}, 0, "changed photo"},
        {"type  two  blanks kept \r", Kind::Type, {}, {}, 0, " two  blanks kept "},
        {"type a\tb \xc2\xa9", Kind::Type, {}, {}, 0, "a\tb \xc2\xa9"},
        {"key return", Kind::Key, {}, {}, 0, "return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is parsed alone, with no state from earlier lines, so the cases can run in any
        // order.
        const ScriptLine line = parseScriptLine(c.line);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.kind, c.kind);
        // The points are checked one coordinate at a time against the case's values.
        EXPECT_EQ(line.from.x, c.from.x);
        EXPECT_EQ(line.from.y, c.from.y);
        EXPECT_EQ(line.to.x, c.to.x);
        EXPECT_EQ(line.to.y, c.to.y);
        EXPECT_EQ(line.seconds, c.seconds);
        // Label text is trimmed on both sides ("tap  Photo Editor " gives "Photo Editor"). Type
        // text loses only the single blank after the command and a final carriage return, so " two
        // blanks kept " keeps its inner and trailing blanks.
        EXPECT_EQ(line.text, c.text);
    }
}

// A bad line must come back as Skip, carrying only the exact message. Numbers that parse but lie
// outside the range are refused: 3600.5 is just past the upper bound and 1e30 is far past it.
// Infinite coordinates are refused too, and so are words in the wrong case ("wait Update").
TEST(TesselEditorScriptLine, MalformedLinesSayHowAndCarryNothing)
{
    // The NUL case gives the string its length of 8, since the literal would otherwise end at the
    // NUL and never reach the parser.
    const std::pair<std::string, const char*> cases[] = {
        {"jump 3,4", "unknown command \"jump\""},
        {"wait", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait 3600.5", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait 1e30", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait -1", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait nan", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait 1s", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait update 2", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"wait Update", "usage: wait SECONDS (0 to 3600) | wait update"},
        {"tap", "usage: tap LABEL | tap X,Y"},
        {"drag 1,2 3", "usage: drag X1,Y1 X2,Y2 SECONDS (0 to 3600)"},
        {"drag 1,inf 3,4 1", "usage: drag X1,Y1 X2,Y2 SECONDS (0 to 3600)"},
        {"drag 1,2 3,4 1e30", "usage: drag X1,Y1 X2,Y2 SECONDS (0 to 3600)"},
        {"press 1,2 7200", "usage: press X,Y SECONDS (0 to 3600)"},
        {"press 1e400,2 1", "usage: press X,Y SECONDS (0 to 3600)"},
        {"press 2,-1e39 1", "usage: press X,Y SECONDS (0 to 3600)"},
        {"drag 1,2 1e39,4 1", "usage: drag X1,Y1 X2,Y2 SECONDS (0 to 3600)"},
        {"screenshot ../escape", "usage: screenshot NAME (a file name without folders)"},
        {"screenshot ..", "usage: screenshot NAME (a file name without folders)"},
        {"screenshot two words", "usage: screenshot NAME (a file name without folders)"},
        {"expect", "usage: expect LABEL | expect changed"},
        {"type", "usage: type TEXT"},
        {"type \xff\xfe", "type: the text is not valid UTF-8"},
        {std::string("type a\0b", 8), "type: the text holds a control character no keyboard types"},
        {"type a\x1b[2Jb", "type: the text holds a control character no keyboard types"},
        {"type a\rb", "type: the text holds a control character no keyboard types"},
        {"type a\x7f\xc2\x85", "type: the text holds a control character no keyboard types"},
        {"key escape", "usage: key return|backspace"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const ScriptLine line = parseScriptLine(text);
        // The message is compared in full, so any change to the usage text must change these cases
        // too.
        EXPECT_EQ(line.error, message);
        // Because the kind is Skip, a runner that acts on the kind does nothing for a line that
        // failed to parse.
        EXPECT_EQ(line.kind, Kind::Skip);
    }
}

// A script file's text: the UTF-8 mark is dropped (once, at the start only), UTF-16 in either order
// is refused, and a refused file leaves the text as it was.
TEST(TesselEditorScriptText, TheMarkIsDroppedAndUTF16Refused)
{
    // One file's bytes, whether they should be read, and the expected text or, on refusal, the
    // expected reason.
    struct Case {
        std::string file;
        bool read;
        std::string text;  // or the reason
    };
    const std::string utf16Reason = "the script is UTF-16; save it as UTF-8";
    // Only the first of two leading marks is dropped, and a mark later in the text stays. Each
    // UTF-16 case begins with its byte-order mark.
    const Case cases[] = {
        {"wait 1\n", true, "wait 1\n"},
        {"\xEF\xBB\xBFwait 1\n", true, "wait 1\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFtap Done", true, "\xEF\xBB\xBFtap Done"},
        {"tap \xEF\xBB\xBF", true, "tap \xEF\xBB\xBF"},
        {"", true, ""},
        {std::string("\xFF\xFEw\0", 4), false, utf16Reason},
        {std::string("\xFE\xFF\0w", 4), false, utf16Reason},
    };
    // One path is rewritten for every case. The file is opened in binary mode, so the bytes reach
    // the reader with no newline translation.
    const std::string path = ::testing::TempDir() + "script-text.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(path, std::ios::binary) << c.file;
        // The text starts as "before" so that a refusal can be shown to leave it untouched.
        std::string text = "before", reason;
        ASSERT_EQ(tessel_editor::readScriptFile(path, 1 << 20, &text, &reason), c.read);
        // A read is checked by its text and a refusal by its reason.
        EXPECT_EQ(c.read ? text : reason, c.text);
        if (!c.read) {
            EXPECT_EQ(text, "before");
        }
    }
    std::remove(path.c_str());
}

}  // namespace

}  // namespace tessel
