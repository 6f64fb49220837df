// Text measured with no width limit from pieces kept between calls gives exactly the figures of
// its lines laid out from scratch, after every edit of a sequence: typing at the end, inserting and
// deleting in the middle, joining and splitting words, a word the faces kern with the space before
// it over and over, paragraphs coming and going, and text the pieces cannot measure coming and
// going.
#include <gtest/gtest.h>

#include "CTTestSupport.h"
#include "CoreText/CTInternal.h"

#include <ostream>
#include <string>
#include <vector>

namespace tessel {

namespace {

struct Edit {
    size_t at;      // byte offset; past the end: at the end
    size_t erased;  // bytes removed there first
    std::string inserted;
};

struct EditCase {
    const char* name;
    std::string start;
    std::vector<Edit> edits;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr size_t kEnd = size_t(-1);

std::string words(size_t length)
{
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text.append(1 + i % 9, char('a' + i % 26));
        text.push_back(' ');
    }
    text.resize(length);
    return text;
}

// Each character of `text` typed at the end, one edit a key.
std::vector<Edit> typed(const std::string& text)
{
    std::vector<Edit> edits;
    for (char c : text) edits.push_back({kEnd, 0, std::string(1, c)});
    return edits;
}

const std::vector<EditCase> kCases = {
    {"TypingAtTheEnd", "", typed("The quick brown fox, AVAT To Ty  jumps (over) 12 lazy dogs.  ")},
    {"TypingIntoALongText", words(1500), typed(" Wave AWAY To")},
    // Words the faces kern with the space before them ("T"): cut before the space instead.
    {"TypingOneWordOverAndOver", "", typed("Tessel Tessel Tessel  Tessel. Tall To Ya AV Tessel")},
    {"EditingAboutACutBeforeASpace",
     "Tessel Tessel Tessel Tessel",
     {{6, 0, "x"}, {6, 1, ""}, {7, 1, ""}, {6, 0, "T"}, {13, 0, "  "}, {kEnd, 0, " T"}, {kEnd, 0, "."}, {20, 1, ""}}},
    {"InsertingAndDeletingInTheMiddle",
     words(600),
     {{300, 0, "X"}, {300, 1, ""}, {120, 5, ""}, {10, 0, "Tall AVA words "}, {250, 0, " "}, {0, 0, "Lead "}}},
    {"JoiningAndSplittingWords",
     "ab cd ef gh ij",
     {{9, 1, "A"},
      {9, 1, "g"},
      {2, 1, ""},
      {2, 0, " "},
      {5, 1, ""},
      {4, 0, "  "},
      {0, 0, " "},
      {0, 1, ""},
      {kEnd, 0, "   "}}},
    {"Paragraphs",
     "first line\nsecond line\n",
     {{kEnd, 0, "third"}, {11, 0, "\n"}, {11, 1, ""}, {5, 0, "\n\n"}, {0, 0, "\n"}, {kEnd, 0, "\n\n"}, {3, 0, " AV "}}},
    {"TextThePiecesCannotMeasure",
     "plain words here",
     {{6, 0, "\xC3\xA9"}, {6, 2, ""}, {0, 0, "\t"}, {0, 1, ""}, {kEnd, 0, "\xD7\x90"}, {16, 2, ""}}},
    {"OnlyWhiteSpaceAndPunctuation", "   ", {{kEnd, 0, "..."}, {0, 0, "(1) "}, {1, 0, "\n"}}},
};

bool printable(const std::string& text)
{
    for (char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

std::vector<CTLineExtent> fromScratch(CFAttributedStringRef string)
{
    std::vector<CTLineExtent> extents;
    for (const CTRef<CTLine>& line :
         CTLayoutLines(string, CFRangeMake(0, CFIndex(string->text.size())), -1, kCTLineBreakByWordWrapping))
        extents.push_back({line->range.location + line->range.length, line->ascent, line->descent, line->leading,
                           line->visibleWidth()});
    return extents;
}

class CTUnwrappedMeasure : public ::testing::TestWithParam<EditCase> {};

TEST_P(CTUnwrappedMeasure, EveryEditMeasuresAsTheTextLaidOutFromScratch)
{
    const EditCase& c = GetParam();
    // Faces with kerning and ligatures of their own; the fallback face for text they lack.
    for (const char* name : {"ArialMT", "Helvetica-Bold", "Impact"}) {
        HeldFont face = font(name, 30);
        CGColorRef red = rgbColor(1, 0, 0, 1);
        std::string text = c.start;
        for (size_t step = 0; step <= c.edits.size(); ++step) {
            if (step > 0) {
                const Edit& e = c.edits[step - 1];
                const size_t at = std::min(e.at, text.size());
                text.replace(at, e.erased, e.inserted);
            }
            SCOPED_TRACE(std::string(name) + ", after edit " + std::to_string(step) + ": \"" + text + "\"");
            // Two runs of one font: the colour does not part the pieces.
            HeldString string = attributed(text, face.get());
            if (text.size() > 2)
                CFAttributedStringSetAttribute(string.get(), CFRangeMake(1, 1), kCTForegroundColorAttributeName, red);
            const std::vector<CTLineExtent> expected = fromScratch(string.get());
            std::vector<CTLineExtent> measured;
            const bool inPieces = CTMeasureUnwrappedLines(string.get(), CFRangeMake(0, CFIndex(text.size())), measured);
            EXPECT_EQ(inPieces, printable(text));
            if (!inPieces) continue;
            ASSERT_EQ(measured.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(measured[i].end, expected[i].end) << "line " << i;
                EXPECT_EQ(measured[i].ascent, expected[i].ascent) << "line " << i;
                EXPECT_EQ(measured[i].descent, expected[i].descent) << "line " << i;
                EXPECT_EQ(measured[i].leading, expected[i].leading) << "line " << i;
                EXPECT_EQ(measured[i].visibleWidth, expected[i].visibleWidth) << "line " << i;
            }
        }
        CGColorRelease(red);
    }
}

std::string caseName(const ::testing::TestParamInfo<EditCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Edits, CTUnwrappedMeasure, ::testing::ValuesIn(kCases), caseName);

}  // namespace

}  // namespace tessel
