// Text in scripts the fixed faces lack: drawn with an installed face that has them, where the
// machine has one; the fixed faces keep every character they have; a character no installed face
// has shows the missing-glyph box.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CTTestSupport.h"
#include "Foundation/NSLogCapture.h"

namespace tessel {

namespace {

// Whether a face the system's own fontconfig lists has every one of the characters.
bool installedFaceHas(const std::vector<FcChar32>& characters)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcCharSet* wanted = FcCharSetCreate();
    for (FcChar32 c : characters) FcCharSetAddChar(wanted, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(config, pattern, objects);
    const bool has = found && found->nfont > 0;
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
    return has;
}

std::vector<FcChar32> charactersOf(const std::string& text)
{
    std::vector<FcChar32> characters;
    const auto* p = reinterpret_cast<const FcChar8*>(text.data());
    int left = int(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        const int used = FcUtf8ToUcs4(p, &c, left);
        if (used <= 0) break;
        characters.push_back(c);
        p += used, left -= used;
    }
    return characters;
}

// The line drawn at 40 points from x 10 on a canvas with room for it; the ink found there.
struct Drawn {
    double width = 0;
    InkBox ink;
    long inkTotal = 0;
};
Drawn draw(CTLineRef line)
{
    TextCanvas canvas(600, 80);
    CGContextSetTextMatrix(canvas.context, CGAffineTransformMakeTranslation(10, 20));
    CTLineDraw(line, canvas.context);
    return {CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr), canvas.ink(), canvas.inkInRows(0, 80)};
}

bool isFixedFace(const std::string& face)
{
    return face.rfind("Liberation", 0) == 0 || face.rfind("DejaVu", 0) == 0;
}

TEST(CTFontFallback, EveryScriptAPersonTypesIsDrawnByAnInstalledFaceThatHasIt)
{
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"Chinese", "你好世界"},
        {"Japanese", "こんにちは世界"},
        {"Korean", "안녕하세요"},
        {"Thai", "สวัสดีครับ"},
        {"Devanagari", "नमस्ते"},
        {"Bengali", "নমস্কার"},
        {"Tamil", "வணக்கம்"},
        {"Ethiopic", "ሰላም"},
    };
    HeldFont helvetica = font("Helvetica", 40);
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        if (!installedFaceHas(charactersOf(c.text))) {
            skipped += std::string(" ") + c.script + ": no installed face has all of \"" + c.text + "\";";
            continue;
        }
        HeldLine line = lineOf(c.text, helvetica.get());
        const std::vector<CTGlyphRunInfo> runs = CTLineGetGlyphRuns(line.get());
        ASSERT_FALSE(runs.empty());
        for (const CTGlyphRunInfo& run : runs) EXPECT_FALSE(isFixedFace(run.fontFullName)) << run.fontFullName;
        const Drawn drawn = draw(line.get());
        ASSERT_FALSE(drawn.ink.empty()) << "nothing drawn";
        // Every character inks: the ink runs across the line's whole width.
        EXPECT_LT(drawn.ink.left, 10 + 0.15 * drawn.width);
        EXPECT_GT(drawn.ink.right, 10 + 0.85 * drawn.width);
        const long perCharacter = drawn.inkTotal / long(charactersOf(c.text).size());
        EXPECT_GT(perCharacter, 40L * 40 * 255 / 20) << "too little ink for the characters";
    }
    if (!skipped.empty()) GTEST_SKIP() << "skipped (scripts/install-deps.sh installs the fonts):" << skipped;
}

// Latin in a text with another script keeps its fixed face, as it has it; so do the characters
// the fixed faces have beyond Latin (Arabic in DejaVu Sans).
TEST(CTFontFallback, CharactersTheFixedFacesHaveKeepThemBesideAnotherScript)
{
    if (!installedFaceHas(charactersOf("你好"))) GTEST_SKIP() << "no installed face has Chinese";
    HeldFont helvetica = font("Helvetica", 40);
    HeldLine line = lineOf("Hi 你好 \u0645\u0631\u062D\u0628\u0627", helvetica.get());
    const std::vector<CTGlyphRunInfo> runs = CTLineGetGlyphRuns(line.get());
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs.front().fontFullName, "Liberation Sans");
    EXPECT_EQ(runs.front().range.location, 0);
    bool sawChinese = false, sawArabic = false;
    for (const CTGlyphRunInfo& run : runs) {
        if (run.range.location == 3) {
            sawChinese = true;
            EXPECT_FALSE(isFixedFace(run.fontFullName)) << run.fontFullName;
        }
        if (run.rightToLeft) {
            sawArabic = true;
            EXPECT_EQ(run.fontFullName, "DejaVu Sans");
        }
    }
    EXPECT_TRUE(sawChinese);
    EXPECT_TRUE(sawArabic);
}

// Emoji come in colour from the desktop's colour emoji face, where one is installed: a face, one
// with a skin tone and a flag each draw as one picture of several colours, the caret never inside.
TEST(CTFontFallback, EmojiAreDrawnInColourAsOnePicturePerCluster)
{
    if (!installedFaceHas(charactersOf("\U0001F600\U0001F44D\U0001F3FD\U0001F1EF\U0001F1F5")))
        GTEST_SKIP() << "no installed face has the emoji (scripts/install-deps.sh installs fonts-noto-color-emoji)";
    struct Case {
        const char* name;
        const char* text;
        size_t utf16Length;
    } cases[] = {
        {"face", "\U0001F600", 2},
        {"thumb with a skin tone", "\U0001F44D\U0001F3FD", 4},
        {"flag", "\U0001F1EF\U0001F1F5", 4},
    };
    HeldFont helvetica = font("Helvetica", 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldLine line = lineOf(c.text, helvetica.get());
        TextCanvas canvas(200, 80);
        CGContextSetTextMatrix(canvas.context, CGAffineTransformMakeTranslation(10, 20));
        CTLineDraw(line.get(), canvas.context);
        const InkBox ink = canvas.ink();
        ASSERT_FALSE(ink.empty()) << "nothing drawn";
        EXPECT_GT(ink.right - ink.left, 25) << "not one picture the size of the text";
        EXPECT_LT(ink.right - ink.left, 70) << "more than one picture";
        // Colour, where black text would be drawn: opaque pixels far from grey.
        long colourful = 0;
        for (size_t y = 0; y < canvas.height; ++y)
            for (size_t x = 0; x < canvas.width; ++x) {
                const auto p = canvas.at(x, y);
                colourful += p[3] > 250 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
            }
        EXPECT_GT(colourful, 100) << "drawn without colour";
        // A click anywhere on the picture puts the caret before or after the cluster, never inside.
        const double width = CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr);
        for (double x = 0; x <= width; x += 2) {
            const CFIndex index = CTLineGetStringIndexForPosition(line.get(), CGPointMake(CGFloat(x), 0));
            EXPECT_TRUE(index == 0 || index == CFIndex(c.utf16Length)) << "at " << x << ": " << index;
        }
    }
}

// A character no installed face has takes its room and shows a box there, never nothing; the log
// says so once, naming a font package.
TEST(CTFontFallback, ACharacterNoFaceHasShowsTheMissingGlyphBox)
{
    const std::string missing = "\U0010FFFD";  // the last private use character of the last plane
    if (installedFaceHas(charactersOf(missing))) GTEST_SKIP() << "an installed face has U+10FFFD";
    HeldFont helvetica = font("Helvetica", 40);
    NSLogCapture log;
    HeldLine alone = lineOf(missing, helvetica.get());
    HeldLine again = lineOf(missing + missing, helvetica.get());
    ASSERT_EQ(log.lines().size(), 1u) << "said more than once, or not at all";
    EXPECT_TRUE(log.contains("U+10FFFD")) << log.lines()[0];
    EXPECT_TRUE(log.contains("install fonts-noto-core")) << log.lines()[0];
    const Drawn box = draw(alone.get());
    ASSERT_GT(box.width, 5);
    ASSERT_FALSE(box.ink.empty()) << "the character vanished";
    EXPECT_GE(box.ink.left, 9);
    EXPECT_LE(box.ink.right, 10 + box.width + 1) << "the box stays in the character's room";
    EXPECT_GT(box.ink.bottom - box.ink.top, 15) << "as tall as a letter";

    // Between two letters: the box's ink lies between theirs.
    HeldLine between = lineOf("l" + missing + "l", helvetica.get());
    HeldLine letters = lineOf("ll", helvetica.get());
    EXPECT_GT(draw(between.get()).inkTotal, draw(letters.get()).inkTotal + box.inkTotal / 2);
}

}  // namespace

}  // namespace tessel
