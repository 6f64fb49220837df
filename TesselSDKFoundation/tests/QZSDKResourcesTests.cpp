/*
 * Checks localized-string lookup and QZSDKResources' bundle images, drawn images, replacement
 * images and plugin list against a fixture bundle written to disk before each test. Each test sets
 * platform state such as preferred languages or screen scale, calls the lookups, and inspects both
 * the results and what the caches hold. Order matters throughout. The bundle is read once and
 * reflects files as they were then, so files written later only appear after unloadResources.
 * String tables stay cached until NSCache::simulateMemoryPressure drops them.
 */
#include <gtest/gtest.h>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSCache.h"
#include "Foundation/NSLogCapture.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/tests/QZResourceFixture.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// The fixture writes an English and a Portuguese string table and a customization plist into the
// bundle directory on top of the base fixture's setup.
class QZSDKResourcesTest : public QZResourceFixture {
protected:
    void SetUp() override
    {
        QZResourceFixture::SetUp();
        // The English table holds Cancel and Crop, while the Portuguese one holds only Cancel, so
        // a Crop lookup under Portuguese shows what a key missing from the chosen table returns.
        write("en.lproj/Localizable.strings", "\"Cancel\" = \"Cancel (en)\";\n\"Crop\" = \"Crop (en)\";\n");
        write("pt.lproj/Localizable.strings", "/* Portuguese */\n\"Cancel\" = \"Cancelar\";\n");
        // The plist lists disableLocalization and knob as non-inheritable options under editor,
        // each with an empty-string value. The disabled-localisation and replacement-image tests
        // both use these options.
        writePlist("QZCustomizationDictionary.plist",
                   Value::dictionary({{"editor", Value::dictionary({{"non-inheritable",
                                                                     Value::dictionary({{"disableLocalization", ""},
                                                                                        {"knob", ""}})}})}}));
    }
};

TEST_F(QZSDKResourcesTest, StringsComeFromTheTableOfTheFirstPreferredLanguage)
{
    // Each row gives the preferred-language list, the key looked up and the text expected back.
    struct Row {
        std::vector<std::string> languages;
        const char* key;
        const char* text;
    } rows[] = {
        {{"pt-BR"}, "Cancel", "Cancelar"},     // the language part of a region
        {{"pt"}, "Cancel", "Cancelar"},
        {{"pt_PT"}, "Cancel", "Cancelar"},     // canonicalised first
        {{"ja"}, "Cancel", "Cancel (en)"},     // no table of its own: the development table
        {{"en-GB"}, "Crop", "Crop (en)"},
        {{"pt-BR"}, "Crop", "Crop"},           // a key missing from the table comes back unchanged
        {{"en"}, "Blemish", "Blemish"},
    };
    // The trace shows the first preferred language, so a failing row is identifiable in the
    // output.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.languages.front());
        // The languages are set before each lookup, so a table is chosen per call and not fixed
        // for the whole test.
        PlatformSettings::setPreferredLanguages(row.languages);
        EXPECT_EQ(QZLocalizedString(row.key), row.text);
    }
    // With an explicit language, pt-BR resolves to pt.lproj, an unrecognised language falls back
    // to en.lproj, and a resource with no file anywhere gives nullopt.
    EXPECT_EQ(QZPathForLocalizedResource("Localizable", "strings", "pt-BR"), (bundle() / "pt.lproj/Localizable.strings").string());
    EXPECT_EQ(QZPathForLocalizedResource("Localizable", "strings", "not a language"),
              (bundle() / "en.lproj/Localizable.strings").string());
    EXPECT_EQ(QZPathForLocalizedResource("Missing", "strings", "pt"), std::nullopt);
}

// The cache key is the preferred language exactly as given, here pt-BR, even though the table read
// is pt.lproj. Nothing is cached while localization is disabled.
TEST_F(QZSDKResourcesTest, DisabledLocalisationReturnsTheKeyWithoutReadingATable)
{
    PlatformSettings::setPreferredLanguages({"pt-BR"});
    QZPhotoEditorCustomization::disableLocalization(true);
    EXPECT_TRUE(QZLocalization::isLocalizationDisabled());
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancel");
    EXPECT_TRUE(QZLocalizedStringCache()->objectForKey("pt-BR").isNil());
    QZPhotoEditorCustomization::disableLocalization(false);
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancelar");
    EXPECT_FALSE(QZLocalizedStringCache()->objectForKey("pt-BR").isNil());
}

// A table that fails to parse, here one missing its closing semicolon, yields the key and is left
// out of the cache. The corrected file is therefore read on the very next lookup.
TEST_F(QZSDKResourcesTest, TablesAreCachedPerLanguageButNotWhenUnreadable)
{
    PlatformSettings::setPreferredLanguages({"pt"});
    write("pt.lproj/Localizable.strings", "\"Cancel\" = \"Cancelar\"");  // no closing ";"
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancel");
    EXPECT_TRUE(QZLocalizedStringCache()->objectForKey("pt").isNil());
    write("pt.lproj/Localizable.strings", "\"Cancel\" = \"Cancelar\";");
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancelar");
    // Cached: a changed file is not read again until the cache drops the table.
    write("pt.lproj/Localizable.strings", "\"Cancel\" = \"Voltar\";");
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancelar");
    // Dropping the cached table forces a fresh read, which now finds the changed text.
    NSCache::simulateMemoryPressure();
    EXPECT_EQ(QZLocalizedString("Cancel"), "Voltar");
}

// Images come from the bundle by name, picking the screen-scale variant, and are cached under
// their name or directory-qualified path until the resources are unloaded.
TEST_F(QZSDKResourcesTest, BundleImagesAreCachedByNameUntilUnloaded)
{
    PlatformSettings::setScreenScale(2);
    writePNG(bundle() / "dot.png", 2, 2);
    writePNG(bundle() / "dot@2x.png", 4, 4);
    writePNG(bundle() / "icons/dot.png", 6, 6);
    write("broken.png", "not a PNG");

    auto first = QZSDKResources::imageNamed("dot.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->scale(), 2);  // the screen-scale variant
    EXPECT_EQ(first->size().width, 2);
    EXPECT_EQ(QZSDKResources::imageNamed("dot.png"), first);
    EXPECT_EQ(QZSDKResources::cachedImageForKey("dot.png"), first);

    // A directory-qualified key is its own entry.
    auto inDirectory = QZSDKResources::imageNamed("dot.png", "icons");
    ASSERT_TRUE(inDirectory);
    EXPECT_NE(inDirectory, first);
    EXPECT_EQ(inDirectory->size().width, 6);
    // The key for a lookup in a directory is the directory and name joined with a slash.
    EXPECT_EQ(QZSDKResources::cachedImageForKey("icons/dot.png"), inDirectory);
    EXPECT_EQ(QZSDKResources::imageNamed("dot.png"), first);

    // A file that does not load is not cached: once it is mended it loads, from the bundle as it is
    // read again (the bundle loaded shows what it held when loaded, a file changed since included).
    EXPECT_FALSE(QZSDKResources::imageNamed("broken.png"));
    EXPECT_FALSE(QZSDKResources::cachedImageForKey("broken.png"));
    writePNG(bundle() / "broken.png", 1, 1);
    writePNG(bundle() / "added.png", 1, 1);
    // These files were written after the bundle was first read, so both stay unloadable until the
    // bundle is read again.
    EXPECT_FALSE(QZSDKResources::imageNamed("broken.png"));
    EXPECT_FALSE(QZSDKResources::imageNamed("added.png"));
    EXPECT_FALSE(QZSDKResources::imageNamed("absent.png"));

    // Unloading drops the image cache and the bundle, so the next lookup builds a new image object
    // and sees the files written since.
    QZSDKResources::unloadResources();
    auto reloaded = QZSDKResources::imageNamed("dot.png");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, first);
    EXPECT_TRUE(QZSDKResources::imageNamed("broken.png"));
    EXPECT_TRUE(QZSDKResources::imageNamed("added.png"));
}

// The draw block runs in a bitmap context sized in pixels as the point size times the screen
// scale, so 10 by 4 at scale 2 gives 20 by 8 pixels. The result is cached under a key built from
// the name and the size, shown below as drawCache-badge-{10, 4}. The same name with another size
// is therefore drawn again.
TEST_F(QZSDKResourcesTest, DrawnImagesAreDrawnOncePerNameAndSize)
{
    PlatformSettings::setScreenScale(2);
    int draws = 0;
    size_t pixelWidth = 0, pixelHeight = 0;
    auto draw = [&] {
        ++draws;
        CGContextRef context = UIGraphicsGetCurrentContext();
        pixelWidth = CGBitmapContextGetWidth(context);
        pixelHeight = CGBitmapContextGetHeight(context);
    };
    auto small = QZSDKResources::cachedImageForKey("badge", CGSizeMake(10, 4), draw);
    ASSERT_TRUE(small);
    EXPECT_EQ(pixelWidth, 20u);
    EXPECT_EQ(pixelHeight, 8u);
    EXPECT_EQ(small->scale(), 2);
    EXPECT_EQ(QZSDKResources::cachedImageForKey("badge", CGSizeMake(10, 4), draw), small);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(QZSDKResources::cachedImageForKey("drawCache-badge-{10, 4}"), small);

    auto large = QZSDKResources::cachedImageForKey("badge", CGSizeMake(12, 4), draw);
    ASSERT_TRUE(large);
    EXPECT_NE(large, small);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(large->size().width, 12);

    // Without a block the image is transparent, and still cached.
    auto blank = QZSDKResources::cachedImageForKey("blank", CGSizeMake(1, 1), nullptr);
    ASSERT_TRUE(blank);
    EXPECT_EQ(QZSDKResources::cachedImageForKey("blank", CGSizeMake(1, 1), nullptr), blank);
}

// A draw size with zero width returns nil without calling the block. It also leaves the caller's
// own image context current, so pairing that context with its end call still works.
TEST_F(QZSDKResourcesTest, AnEmptyDrawSizeLeavesTheCallersImageContextAlone)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 3), false, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    bool drawn = false;
    EXPECT_FALSE(QZSDKResources::cachedImageForKey("empty", CGSizeMake(0, 5), [&] { drawn = true; }));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    // This balances the begin call above and ends the outer context the test opened.
    UIGraphicsEndImageContext();
}

// A registered replacement maps a bundle image name to an option key; the option's value is used
// only when it is an image, and otherwise the bundle image is used and a message is logged.
TEST_F(QZSDKResourcesTest, ReplacementImagesComeFromTheirOptionWhenTheValueIsAnImage)
{
    PlatformSettings::setScreenScale(1);
    writePNG(bundle() / "knob.png", 2, 2);
    writePNG(mainBundle() / "hostKnob.png", 5, 5);
    // No validator: the option accepts any value, so a non-image can reach the replacement.
    QZPhotoEditorCustomization::options()->addOption("editor.knob", Value(), validatorBlock());
    QZSDKResources::registerReplacementForImageNamed("knob.png", "editor.knob");
    // The table stores the option key string under the image name.
    EXPECT_EQ(QZSDKResources::replacementImageDictionary()["knob.png"], Value("editor.knob"));

    // No value: the option reads nil, so the bundle image.
    NSLogCapture log;
    auto bundleImage = QZSDKResources::imageNamed("knob.png");
    ASSERT_TRUE(bundleImage);
    EXPECT_EQ(bundleImage->size().width, 2);

    // The value stored here is an image loaded from the host's main bundle, 5 by 5 pixels at scale
    // 1, so the replacement is 5 points wide.
    QZPhotoEditorCustomization::setOptionWithImageNamed("hostKnob.png", "editor.knob");
    auto replaced = QZSDKResources::imageNamed("knob.png");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size().width, 5);
    // The streamed front() runs only when the check fails, which means the list is non-empty at
    // that point.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // A plain string is not an image. The lookup therefore returns the bundle image already cached
    // above, the very same object, and logs a message.
    QZPhotoEditorCustomization::setOptionValue("hostKnob.png", "editor.knob");
    EXPECT_EQ(QZSDKResources::imageNamed("knob.png"), bundleImage);
    EXPECT_TRUE(log.contains("+[QZSDKResources imageNamed:] Replacement for image knob.png under editor.knob is not an "
                             "image; using the bundle image"));

    // The table outlives unloading.
    QZSDKResources::unloadResources();
    EXPECT_EQ(QZSDKResources::replacementImageDictionary()["knob.png"], Value("editor.knob"));
}

// Before the plist exists, plugins() is nil. Writing the file is not enough by itself: the bundle
// must be read again before the plugin and pack tables appear.
TEST_F(QZSDKResourcesTest, TheToolTableAndPacksComeFromThePluginsList)
{
    EXPECT_TRUE(QZSDKResources::plugins().isNil());
    writePlist("TesselSDKPlugins.plist",
               Value::dictionary({{"plugins", Value::dictionary({{"crop", Value::dictionary({{"key", "crop"}})}})},
                                  {"packs", Value::dictionary({{"effects", Value::array()}})}}));
    // Read with the bundle, as the next start reads it.
    QZSDKResources::unloadResources();
    EXPECT_EQ(QZSDKResources::plugins()["crop"]["key"], Value("crop"));
    EXPECT_TRUE(QZSDKResources::packs()["effects"].isArray());
    EXPECT_EQ(QZSDKResources::imageCache()->name(), "TesselSDKImageCache");
    // The bundle object is kept between calls and replaced only after an unload.
    auto bundleObject = QZSDKResources::resourceBundle();
    ASSERT_TRUE(bundleObject);
    EXPECT_EQ(QZSDKResources::resourceBundle(), bundleObject);
    QZSDKResources::unloadResources();
    EXPECT_NE(QZSDKResources::resourceBundle(), bundleObject);
}

// With the bundle directory removed, each lookup reports nothing, and string lookups return their
// keys.
TEST_F(QZSDKResourcesTest, WithoutTheBundleLookupsGiveNilAndStringsTheirKeys)
{
    std::filesystem::remove_all(bundle());
    EXPECT_FALSE(QZSDKResources::resourceBundle());
    EXPECT_FALSE(QZSDKResources::imageNamed("dot.png"));
    EXPECT_TRUE(QZSDKResources::plugins().isNil());
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancel");
}

}  // namespace

}  // namespace tessel
