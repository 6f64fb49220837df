// The theme record: fallbacks, key-value access, and the defaults file.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Model/OverallAppearance.h"
#include "Model/QZCustomizationDefaults.h"
#include "Render/NSLog.h"
#include "Render/QZColorHelpers.h"
#include "support/QZTestFolders.h"

namespace customizer::testing {
namespace {

// Alpha defaults to 1, so rgba(r, g, b) is an opaque colour.
NSColorPtr rgba(double r, double g, double b, double a = 1)
{
    return NSColor::colorWithCalibratedRed(r, g, b, a);
}

// Returns null whenever the value holds anything but a colour, such as monostate for an unset key,
// so unset and wrong-kind values both compare as nil.
NSColorPtr colorOf(const QZAttributeValue& value)
{
    const auto* color = std::get_if<NSColorPtr>(&value);
    return color ? *color : nullptr;
}

::testing::AssertionResult sameColor(const NSColorPtr& actual, const NSColorPtr& expected)
{
    // Two nulls match, and two colours match only by isEqual. A null on just one side fails, and
    // the message prints "nil" for that side.
    if (!actual && !expected) return ::testing::AssertionSuccess();
    if (actual && expected && actual->isEqual(*expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (actual ? actual->description() : "nil") << " instead of "
                                         << (expected ? expected->description() : "nil");
}

// Each attribute that reads through another while unset, and that other.
struct Fallback {
    const char* attribute;
    const char* source;
};
const Fallback kFallbacks[] = {
    {"navBarColor", "bottomBarColor"},
    {"navBarInnerStrokeColor", "bottomBarInnerStrokeColor"},
    {"navBarOuterStrokeColor", "bottomBarOuterStrokeColor"},
    {"applyButtonGradientTopColor", "accentGradientTopColor"},
    {"applyButtonGradientBottomColor", "accentGradientBottomColor"},
    {"cancelButtonColor", "navBarColor"},
    {"highlightedIconGlowColor", "accentGradientTopColor"},
    {"highlightedIconGradientTopColor", "accentGradientTopColor"},
    {"highlightedIconGradientBottomColor", "accentGradientBottomColor"},
    {"highlightedTextColor", "highlightedIconGradientTopColor"},
    {"navigationBarTextColor", "textColor"},
    {"cancelButtonDefaultTextColor", "textColor"},
    {"cancelButtonHighlightedTextColor", "textColor"},
    {"applyButtonDefaultTextColor", "textColor"},
    {"applyButtonHighlightedTextColor", "textColor"},
    {"textShadowColor", "defaultIconDropShadowColor"},
    {"navigationBarTextShadowColor", "textShadowColor"},
    {"cancelButtonDefaultTextShadowColor", "textShadowColor"},
    {"applyButtonDefaultTextShadowColor", "textShadowColor"},
    {"cameraIconGradientTopColor", "defaultIconGradientTopColor"},
    {"cameraIconGradientBottomColor", "defaultIconGradientBottomColor"},
    {"cameraIconInnerStrokeColor", "defaultIconInnerShadowColor"},
    {"cameraIconOuterStrokeColor", "defaultIconStrokeColor"},
    {"galleryAlbumNameTextColor", "textColor"},
    {"galleryAlbumNameTextShadowColor", "textShadowColor"},
};

TEST(OverallAppearance, AnUnsetAttributeReadsThroughItsSourceUntilItIsSet)
{
    ASSERT_EQ(std::size(kFallbacks), 25u);  // with canvasColor, 26
    NSColorPtr source = rgba(0.2, 0.4, 0.6, 0.8), own = rgba(0.9, 0.1, 0.3);
    // Each pair is checked on a fresh theme: unset reads nil, setting the source makes the
    // attribute read the source's colour, and setting the attribute itself then takes precedence.
    for (const Fallback& f : kFallbacks) {
        SCOPED_TRACE(f.attribute);
        OverallAppearance theme;
        EXPECT_TRUE(sameColor(colorOf(theme.valueForKey(f.attribute)), nullptr));
        ASSERT_TRUE(theme.setValueForKey(source, f.source));
        EXPECT_TRUE(sameColor(colorOf(theme.valueForKey(f.attribute)), source));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(theme.accessValueForKey(f.attribute, "handleColor")));
        ASSERT_TRUE(theme.setValueForKey(own, f.attribute));
        EXPECT_TRUE(sameColor(colorOf(theme.valueForKey(f.attribute)), own));
    }
    // Not an attribute, and always the text shadow.
    OverallAppearance theme;
    theme.setValueForKey(source, "defaultIconDropShadowColor");
    EXPECT_TRUE(sameColor(theme.highlightedTextShadowColor(), source));
    theme.setValueForKey(own, "textShadowColor");
    EXPECT_TRUE(sameColor(theme.highlightedTextShadowColor(), own));
}

TEST(OverallAppearance, TwoStepChainsAndTheCanvasFollowTheirLastSource)
{
    NSColorPtr end = rgba(0.5, 0.25, 0.75, 0.5);
    struct Chain {
        std::vector<const char*> attributes;
        const char* end;
    } chains[] = {
        {{"cancelButtonColor", "navBarColor"}, "bottomBarColor"},
        {{"highlightedTextColor", "highlightedIconGradientTopColor"}, "accentGradientTopColor"},
        {{"navigationBarTextShadowColor", "cancelButtonDefaultTextShadowColor", "applyButtonDefaultTextShadowColor",
          "galleryAlbumNameTextShadowColor", "textShadowColor"},
         "defaultIconDropShadowColor"},
    };
    // Setting only the last link colours every attribute in the chain. For example, setting
    // bottomBarColor makes navBarColor read it, and cancelButtonColor then reads navBarColor.
    for (const Chain& chain : chains) {
        OverallAppearance theme;
        theme.setValueForKey(end, chain.end);
        for (const char* attribute : chain.attributes)
            EXPECT_TRUE(sameColor(colorOf(theme.valueForKey(attribute)), end)) << attribute;
    }

    OverallAppearance theme;
    EXPECT_EQ(theme.canvasColor(), nullptr);
    theme.setValueForKey(end, "bottomBarColor");
    // While unset, the canvas is its source darkened by 0.07 brightness. It first follows
    // bottomBarColor through navBarColor, then navBarColor itself once that is set.
    NSColorPtr darker = QZNSColorByShiftingBrightness(end, -0.07);
    EXPECT_TRUE(sameColor(theme.canvasColor(), darker));
    // The red component drops, which confirms the shift darkens the colour rather than only
    // matching the helper's own output.
    EXPECT_LT(theme.canvasColor()->redComponent(), end->redComponent());
    NSColorPtr nav = rgba(0.1, 0.6, 0.3);
    theme.setValueForKey(nav, "navBarColor");
    EXPECT_TRUE(sameColor(theme.canvasColor(), QZNSColorByShiftingBrightness(nav, -0.07)));
    // Once set, no shift.
    theme.setValueForKey(end, "canvasColor");
    EXPECT_TRUE(sameColor(theme.canvasColor(), end));
}

TEST(OverallAppearance, ColoursWithoutFallbackStayUnsetAndFlagsReadUnsetAsNo)
{
    // Every colour that has a fallback is set; each colour without one must then still read nil,
    // which shows fallbacks never fill them. There are 28 such colours.
    OverallAppearance everythingElse;
    for (const QZAttributeDescription& d : QZAppearanceAttributes())
        if (d.kind == QZAttributeKind::Color && d.fallback) everythingElse.setValue(d.attribute, rgba(0.3, 0.3, 0.3));
    int withoutFallback = 0;
    for (const QZAttributeDescription& d : QZAppearanceAttributes()) {
        if (d.kind != QZAttributeKind::Color || d.fallback) continue;
        ++withoutFallback;
        EXPECT_EQ(everythingElse.color(d.attribute), nullptr) << d.name;
    }
    EXPECT_EQ(withoutFallback, 28);
    // An unset flag reads false through its accessor but monostate through valueForKey, and reads
    // true once set.
    EXPECT_FALSE(everythingElse.useNoise());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(everythingElse.valueForKey("useNoise")));
    everythingElse.setValueForKey(true, "useNoise");
    EXPECT_TRUE(everythingElse.useNoise());
    EXPECT_FALSE(everythingElse.usesBlackTesselLogo());
}

TEST(OverallAppearance, KeyValueAccessRefusesUnknownKeysAndValuesOfTheOtherKind)
{
    OverallAppearance theme;
    NSLogCapture log;
    // The four refused calls (a misspelt key, a flag value for a colour, a colour for a flag, and
    // an unknown key on read) log one line each and leave the theme equal to a fresh one.
    EXPECT_FALSE(theme.setValueForKey(rgba(1, 0, 0), "navbarColor"));
    EXPECT_FALSE(theme.setValueForKey(true, "navBarColor"));
    EXPECT_FALSE(theme.setValueForKey(rgba(1, 0, 0), "useNoise"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(theme.valueForKey("noSuchKey")));
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(theme == OverallAppearance());

    // A null colour unsets, like nil.
    theme.setValueForKey(rgba(1, 0, 0), "textColor");
    EXPECT_TRUE(theme.setValueForKey(NSColorPtr(), "textColor"));
    EXPECT_TRUE(theme == OverallAppearance());
}

TEST(QZCustomizationDefaults, EntriesOfTheWrongFormAreSkippedWithALogLine)
{
    QZTemporaryFolder folder;
    writeFile(folder / "defaults.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>textColor</key><dict><key>hex</key><string>#ff8000</string><key>alpha</key><real>0.25</real></dict>
  <key>bottomBarColor</key><dict><key>hex</key><integer>16711680</integer><key>alpha</key><real>1</real></dict>
  <key>navBarColor</key><string>#00ff00</string>
  <key>handleColor</key><dict><key>hex</key><string>no digits</string><key>alpha</key><real>1</real></dict>
  <key>useNoise</key><true/>
  <key>usesBlackTesselLogo</key><string>YES</string>
  <key>notAnAttribute</key><true/>
</dict></plist>)");
    // Of the entries, textColor and useNoise have the right form and four others are skipped. The
    // log must then hold exactly four lines, one of them naming bottomBarColor.
    NSLogCapture log;
    std::string error;
    auto defaults = QZCustomizationDefaults::readFromFile(folder / "defaults.plist", &error);
    ASSERT_TRUE(defaults) << error;
    // Converting the colour back to hex and alpha shows that both the hex string and the alpha
    // survived the read.
    QZHexAndAlpha text = *QZHexAndAlphaDictWithNSColor(colorOf(defaults->defaultFor(QZAttribute::textColor)));
    EXPECT_EQ(text.hex, "#ff8000");
    EXPECT_FLOAT_EQ(float(text.alpha), 0.25f);
    for (QZAttribute skipped : {QZAttribute::bottomBarColor, QZAttribute::navBarColor, QZAttribute::handleColor,
                                QZAttribute::usesBlackTesselLogo})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(defaults->defaultFor(skipped)))
            << QZDescriptionOf(skipped).name;
    EXPECT_EQ(std::get<bool>(defaults->defaultFor(QZAttribute::useNoise)), true);
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("bottomBarColor"));

    // A missing file and a plist whose root is an array both fail the read, and in each case the
    // error must name the file. array.plist is written only on its own iteration.
    for (const char* bad : {"missing.plist", "array.plist"}) {
        if (std::string(bad) == "array.plist") writeFile(folder / bad, "<plist version=\"1.0\"><array/></plist>");
        EXPECT_FALSE(QZCustomizationDefaults::readFromFile(folder / bad, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// A binary list may hold a string with a NUL in it (UTF-16 U+0000), which libplist's own string
// reader aborts on: here {textColor: {hex: "\0#f", alpha: 1}}, a colour of the wrong form.
TEST(QZCustomizationDefaults, AStringHoldingANulIsAColourOfTheWrongForm)
{
    const std::string objects[] = {
        "\xD1\x01\x02",
        "\x59textColor",
        "\xD2\x03\x04\x05\x06",
        "\x53hex",
        "\x55" "alpha",
        std::string("\x63\x00\x00\x00#\x00" "f", 7),
        std::string("\x23\x3F\xF0\x00\x00\x00\x00\x00\x00", 9),
    };
    // Each object's start offset is stored as a single byte, which works only while the header and
    // objects stay under 256 bytes.
    std::string bytes = "bplist00", offsets;
    for (const std::string& object : objects) {
        offsets += char(bytes.size());
        bytes += object;
    }
    std::string trailer(6, '\0');
    trailer += "\x01\x01";
    // The trailer ends with three fields written as 8-byte big-endian values: the object count,
    // the top object's index 0, and the offset table's start. That start equals the length of the
    // header and objects, since the table follows them.
    for (std::uint64_t field : {std::uint64_t(std::size(objects)), std::uint64_t(0), std::uint64_t(bytes.size())})
        for (int shift = 56; shift >= 0; shift -= 8) trailer += char(field >> shift & 0xFF);
    QZTemporaryFolder folder;
    writeFile(folder / "defaults.plist", bytes + offsets + trailer);
    NSLogCapture log;
    std::string error;
    // The read must still succeed, leaving only textColor unset and logging a line that names it.
    auto defaults = QZCustomizationDefaults::readFromFile(folder / "defaults.plist", &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(defaults->defaultFor(QZAttribute::textColor)));
    EXPECT_TRUE(log.contains("textColor"));
}

// The shipped defaults give every colour without a fallback and both flags a value, and leave the
// others to their fallbacks: every colour then resolves.
TEST(QZCustomizationDefaults, TheShippedDefaultsResolveEveryColour)
{
    std::string error;
    auto defaults = QZCustomizationDefaults::readFromFile(
        std::string(TESSEL_CUSTOMIZER_RESOURCES_DIR) + "/CustomizationDefaults.plist", &error);
    ASSERT_TRUE(defaults) << error;
    const OverallAppearance& theme = defaults->appearance();
    for (const QZAttributeDescription& d : QZAppearanceAttributes()) {
        SCOPED_TRACE(d.name);
        // primitiveValue reads only what the file stored, so colours with a fallback show no value
        // here. color() resolves fallbacks, so it must be non-null for every colour.
        bool hasDefault = !std::holds_alternative<std::monostate>(theme.primitiveValue(d.attribute));
        EXPECT_EQ(hasDefault, d.kind == QZAttributeKind::Flag || !d.fallback);
        if (d.kind == QZAttributeKind::Color) {
            EXPECT_NE(theme.color(d.attribute), nullptr);
        }
    }
}

}  // namespace
}  // namespace customizer::testing
