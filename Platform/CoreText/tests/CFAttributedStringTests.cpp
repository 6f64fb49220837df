/*
 * Tests how attributed strings keep attribute runs through text edits, how they repair invalid
 * UTF-8, and how they handle out-of-range edits. spansOf reads a string back as runs by jumping
 * from one effective range to the next, so each test can compare whole run layouts in one
 * expectation. Invalid bytes become U+FFFD, and the last test checks that this repair matches
 * GLib's g_utf8_make_valid. Ranges outside the text are refused with a log line and change neither
 * the text nor the attributes.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

#include "CTTestSupport.h"
#include "Foundation/NSLogCapture.h"

namespace tessel {

namespace {

// A run as a half-open range [from, to) with its attribute value. The defaulted == compares the
// value pointers, so runs match only when they hold the very same object.
struct Span {
    CFIndex from, to;
    const void* value;
    bool operator==(const Span&) const = default;
};

// The string's runs of one attribute, walked with the effective ranges.
std::vector<Span> spansOf(CFAttributedStringRef s, CFStringRef name)
{
    std::vector<Span> spans;
    // Each step jumps to the end of the effective range, so the loop ends only if every range
    // reported reaches past `at`.
    for (CFIndex at = 0; at < CFAttributedStringGetLength(s);) {
        CFRange r;
        const void* v = CFAttributedStringGetAttribute(s, at, name, &r);
        // For example, the font set at (6, 5) below comes back as {6, 11}.
        spans.push_back({r.location, r.location + r.length, v});
        at = r.location + r.length;
    }
    return spans;
}

TEST(CFAttributedString, AttributesFollowReplacementsAndKeepTheirOwnRanges)
{
    HeldFont a = font("ArialMT", 12), b = font("Impact", 20);
    CGColorRef red = rgbColor(1, 0, 0, 1);
    HeldString s = attributed("hello world", a.get());
    // Font b covers "world", characters 6 to 11; the colour below covers "lo wo", characters 3 to
    // 8.
    CFAttributedStringSetAttribute(s.get(), CFRangeMake(6, 5), kCTFontAttributeName, b.get());
    CFAttributedStringSetAttribute(s.get(), CFRangeMake(3, 5), kCTForegroundColorAttributeName, red);
    CGColorRelease(red);  // the string holds its own reference
    EXPECT_EQ(spansOf(s.get(), kCTFontAttributeName), (std::vector<Span>{{0, 6, a.get()}, {6, 11, b.get()}}));
    // The middle value is read back from the string rather than taken from `red`, so this
    // expectation checks the ranges; the next line checks that the value is present.
    EXPECT_EQ(
        spansOf(s.get(), kCTForegroundColorAttributeName),
        (std::vector<Span>{{0, 3, nullptr},
                           {3, 8, CFAttributedStringGetAttribute(s.get(), 3, kCTForegroundColorAttributeName, nullptr)},
                           {8, 11, nullptr}}));
    EXPECT_NE(CFAttributedStringGetAttribute(s.get(), 3, kCTForegroundColorAttributeName, nullptr), nullptr);

    // Replaced text takes the first replaced character's attributes; inserted text the one before.
    CFAttributedStringReplaceString(s.get(), CFRangeMake(6, 5), "there, all");
    CFAttributedStringReplaceString(s.get(), CFRangeMake(5, 0), "!!");
    CFAttributedStringReplaceString(s.get(), CFRangeMake(0, 0), ">");
    EXPECT_EQ(CFAttributedStringGetString(s.get()), ">hello!! there, all");
    EXPECT_EQ(spansOf(s.get(), kCTFontAttributeName), (std::vector<Span>{{0, 9, a.get()}, {9, 19, b.get()}}));
    // Deleting a whole run leaves its neighbours.
    CFAttributedStringReplaceString(s.get(), CFRangeMake(9, 10), "");
    EXPECT_EQ(spansOf(s.get(), kCTFontAttributeName), (std::vector<Span>{{0, 9, a.get()}}));
}

TEST(CFAttributedString, BadTextAndRangesLoseNothing)
{
    HeldFont a = font("ArialMT", 12), b = font("Impact", 20);
    NSLogCapture log;
    // The literal is split because "\xfe" "c" written together would read as a single longer hex
    // escape.
    HeldString s = attributed("ab\xff\xfe"
                              "c",
                              a.get());
    EXPECT_EQ(CFAttributedStringGetString(s.get()), "ab\uFFFD\uFFFD"
                                                    "c");  // invalid UTF-8 replaced
    // Each replacement character is one UTF-16 unit.
    EXPECT_EQ(CFAttributedStringGetLength(s.get()), 5);
    // Setting font b on the second U+FFFD alone splits the font run into three.
    CFAttributedStringSetAttribute(s.get(), CFRangeMake(3, 1), kCTFontAttributeName, b.get());
    EXPECT_EQ(spansOf(s.get(), kCTFontAttributeName),
              (std::vector<Span>{{0, 3, a.get()}, {3, 4, b.get()}, {4, 5, a.get()}}));
    // Ranges off the text change nothing and say so.
    for (CFRange r : {CFRangeMake(-1, 2), CFRangeMake(5, 10), CFRangeMake(10, 0), CFRangeMake(2, -1)}) {
        // Cleared so that each range's message is checked on its own.
        log.clear();
        CFAttributedStringReplaceString(s.get(), r, "x");
        CFAttributedStringSetAttribute(s.get(), r, kCTFontAttributeName, a.get());
        EXPECT_TRUE(log.contains("is outside a string of length 5")) << r.location << "," << r.length;
    }
    EXPECT_EQ(CFAttributedStringGetString(s.get()), "ab\uFFFD\uFFFD"
                                                    "c");
    EXPECT_EQ(spansOf(s.get(), kCTFontAttributeName).size(), 3u);
    // Reading at index 5, the string's length, gives no attribute.
    EXPECT_EQ(CFAttributedStringGetAttribute(s.get(), 5, kCTFontAttributeName, nullptr), nullptr);
}

// Long plain text and text with bad bytes, NULs or wide characters among plain words all come out
// as GLib mends them.
TEST(CFAttributedString, ReplacementsAreMendedAsGLibMendsThem)
{
    // The NUL case is given an explicit length so the embedded NUL and the bytes after it reach
    // the string; a bare literal would stop at the NUL.
    const std::string cases[] = {
        "plain words longer than a word of eight bytes",
        "plain words longer than eight bytes, then a bad byte \xff",
        "\xfe then plain words longer than eight bytes",
        "plain words with caf\u00E9 and \U0001F600 among them",
        std::string("plain words with a NUL\0 inside them", 36),
        "\x7f delete and \x01 control bytes in plain words",
    };
    HeldFont a = font("ArialMT", 12);
    for (const std::string& text : cases) {
        // The explicit length lets GLib see bytes past an embedded NUL. The result is newly
        // allocated, hence the g_free.
        gchar* mended = g_utf8_make_valid(text.data(), gssize(text.size()));
        const std::string expected(mended);
        g_free(mended);
        // Starting from an empty string sends the whole text through one replacement.
        HeldString s = attributed("", a.get());
        CFAttributedStringReplaceString(s.get(), CFRangeMake(0, 0), text);
        EXPECT_EQ(CFAttributedStringGetString(s.get()), expected) << text;
    }
}

}  // namespace

}  // namespace tessel
