// The shipped TesselSDKResources.bundle, as the build makes it.

#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIDevice.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// Points the main bundle at the folder that holds the built resource bundle, so the process's own
// search finds the shipped bundle under the main bundle, the first place it looks.
class QZResourceBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main bundle is the parent of the built bundle's folder, so the built folder itself
        // must be named TesselSDKResources.bundle for the main-bundle place to match it.
        PlatformSettings::setMainBundlePath(std::filesystem::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
        // The pad idiom is set because option defaults that are orientation lists only validate on
        // a pad.
        PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad);
        // Asserting in SetUp stops each test at once when the build left no bundle, and the
        // message names the folder that was expected.
        ASSERT_TRUE(QZSDKResources::resourceBundle()) << TESSEL_SDK_RESOURCES_BUNDLE_DIR;
    }
    void TearDown() override
    {
        // Unloading before the settings reset means the next test loads the bundle again under its
        // own settings.
        QZSDKResources::unloadResources();
        PlatformSettings::reset();
    }
};

TEST_F(QZResourceBundleTest, PassesTheExportCheck)
{
    // The error starts out non-null so the check has to clear it; a check that left it untouched
    // would fail here.
    auto error = NSError::errorWithDescription("stale", 1, "stale");
    QZPhotoEditorCustomization::checkForResourceBundleError(&error);
    EXPECT_FALSE(error) << error->localizedDescription();
}

TEST_F(QZResourceBundleTest, EveryRegisteredKeyValidatesAndKeepsItsRegistration)
{
    NSLogCapture log;
    auto store = QZPhotoEditorCustomization::options();
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Sixteen options must be registered, and loading them must log nothing.
    ASSERT_EQ(store->instanceOptions().size(), 16u);
    for (const auto& [keyPath, option] : store->instanceOptions()) {
        SCOPED_TRACE(keyPath);
        EXPECT_TRUE(store->validateKeyPath(keyPath));
        // Listed at its own place, so removing a value never drops the option and its default.
        EXPECT_FALSE(store->shouldDeleteValueAtKeyPath(keyPath));
        // Each default is one its own validator accepts (on a pad, which allows orientation lists).
        EXPECT_TRUE(option->validateValue(option->defaultValue()));
    }
    // The crop presets option must give exactly the crop tool's presets from the tool table.
    EXPECT_EQ(QZPhotoEditorCustomization::optionValueForKey("editor.tool.crop.presets"),
              QZSDKResources::plugins()["crop"]["settings"]["presets"]);
    // The root screen copies its canvas colour in, but no option takes it.
    QZPhotoEditorCustomization::setOptionValue("#202020", "editor.canvasColor");
    // Setting a key that no option takes must not add a seventeenth option or empty the crop
    // presets.
    EXPECT_EQ(store->instanceOptions().size(), 16u);
    EXPECT_GT(QZPhotoEditorCustomization::optionValueForKey("editor.tool.crop.presets").count(), 0u);
}

TEST_F(QZResourceBundleTest, TheToolTableDescribesTheSixteenTools)
{
    Value toolOrder = QZPhotoEditorCustomization::optionValueForKey("editor.toolOrder");
    ASSERT_EQ(toolOrder.count(), 16u);
    Value plugins = QZSDKResources::plugins();
    EXPECT_EQ(plugins.count(), 16u);
    // Each key in the tool order must name a dictionary entry whose "key" field repeats it, with
    // string fields and a settings dictionary.
    for (const Value& key : *toolOrder.asArray()) {
        SCOPED_TRACE(key.stringValue());
        Value entry = plugins[key.stringValue()];
        ASSERT_TRUE(entry.isDictionary());
        for (const char* field : {"class", "key", "title", "icon"}) EXPECT_TRUE(entry[field].isString()) << field;
        EXPECT_TRUE(entry["settings"].isDictionary());
        EXPECT_EQ(entry["key"], key);
    }
    // The draw and text tools need a colour list with more than one colour to choose from.
    for (const char* tool : {"draw", "text"}) {
        Value colors = plugins[tool]["settings"]["colors"];
        ASSERT_TRUE(colors.isArray()) << tool;
        EXPECT_GT(colors.count(), 1u);
    }
}

TEST_F(QZResourceBundleTest, EveryLocalisationTranslatesTheTitlesAndTheHomeScreensTexts)
{
    auto bundle = QZSDKResources::resourceBundle();
    ASSERT_EQ(bundle->developmentLocalization(), "en");
    std::vector<std::string> keys = {"Cancel", "Back", "Exit", "Done", "Save", "Next", "Send",
                                     // the home screen's buttons, panels and alerts
                                     "Restore Original", "Retake Photo", "Leave the App?", "Send Feedback",
                                     "Visit the Developer Site", "Powered by Tessel", "Set up Mail",
                                     "Tessel is the world's leading photo editing platform. Developers: learn how "
                                     "to add it to your app in minutes."};
    Value plugins = QZSDKResources::plugins();
    // Every tool's title joins the keys, so a new tool's title must be translated in every
    // localisation.
    for (const auto& [tool, entry] : *plugins.asDictionary()) keys.push_back(entry["title"].stringValue());
    // At least two localisations are required, so the loop checks more than the development
    // language.
    ASSERT_GE(bundle->localizations().size(), 2u);
    for (const std::string& language : bundle->localizations()) {
        SCOPED_TRACE(language);
        // A language without a Localizable.strings file fails here, before its table is read.
        auto path = QZPathForLocalizedResource("Localizable", "strings", language);
        ASSERT_TRUE(path);
        std::shared_ptr<NSError> error;
        Value table = Value::fromPropertyListFile(*path, &error);
        ASSERT_TRUE(table.isDictionary()) << (error ? error->localizedDescription() : "");
        for (const std::string& key : keys) EXPECT_TRUE(table[key].isString()) << key;
    }
    // With pt-BR preferred, the lookup must pick the Portuguese table, where "Cancel" reads
    // "Cancelar".
    PlatformSettings::setPreferredLanguages({"pt-BR"});
    EXPECT_EQ(QZLocalizedString("Cancel"), "Cancelar");
}

TEST_F(QZResourceBundleTest, ColourKeysInUseResolve)
{
    NSLogCapture log;
    for (const char* key : {"editor.textColor", "editor.textShadowColor", "editor.highlightedTextColor",
                            "editor.navigationBarTextColor", "editor.navigationBarTextShadowColor",
                            "editor.applyButtonDefaultTextColor", "editor.cancelButtonDefaultTextColor"})
        EXPECT_TRUE(QZPhotoEditorCustomization::colorOptionValueForKey(key)) << key;
    // Any log line during the lookups fails the test, even when every key returned a colour.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(QZResourceBundleTest, IconsAreRenderedAtOneAndTwoTimes)
{
    // Each row reloads resources at a new screen scale: the knob keeps a width of 24 points, while
    // its pixel width is 24 × scale, e.g. 2 → 48.
    struct Row {
        float scale;
        size_t pixels;
    } rows[] = {{1, 24}, {2, 48}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        PlatformSettings::setScreenScale(row.scale);
        // Without this unload the knob from the previous row's scale could come back.
        QZSDKResources::unloadResources();
        auto knob = QZSDKResources::imageNamed("smallKnob.png");
        ASSERT_TRUE(knob);
        EXPECT_EQ(knob->scale(), row.scale);
        EXPECT_EQ(CGImageGetWidth(knob->CGImage()), row.pixels);
        EXPECT_EQ(knob->size().width, 24);
    }
}

}  // namespace

}  // namespace tessel
