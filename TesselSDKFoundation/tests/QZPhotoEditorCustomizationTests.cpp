/*
 * Exercises the photo editor customization store: registered options with their defaults, typed
 * setters and validation, key-path checks against a key tree, inheritance of less specific values,
 * modifiers after a "-", value blocks, image and colour options, the resource bundle's status, and
 * a missing bundle. SetUp writes a key tree plist and a plugins plist with writePlist, giving crop
 * settings two presets, and starts on the pad idiom. Static calls on Customization act on the
 * class-wide options, while make builds a separate store from a given tree, so the tests on tree
 * shape leave the class-wide options alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSLogCapture.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/tests/QZResourceFixture.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"

namespace tessel {

namespace {

// Builds a dictionary with one key per given name, which is how this file writes the key tree's
// name lists.
Value names(std::initializer_list<const char*> list)
{
    Value dictionary = Value::dictionary();
    for (const char* name : list) dictionary.setObject("", name);
    return dictionary;
}

// Sixteen tool keys, whose order the default editor.toolOrder must match, as the first test
// checks.
const std::initializer_list<const char*> kToolKeys = {"enhance", "effects",     "frames",    "stickers", "focus",  "orientation",
                                                       "crop",    "adjustments", "sharpness", "splash",   "draw",   "text",
                                                       "redeye",  "whiten",      "blemish",   "meme"};

// An array of the tool keys in the same order, compared with Value equality.
Value toolKeys()
{
    Value keys = Value::array();
    for (const char* key : kToolKeys) keys.addObject(key);
    return keys;
}

// A key tree with the registered keys, "tint" inheritable from "editor" down, and "grid"
// valid below "tool" only.
Value fixtureKeyTree()
{
    // Crop's own option names; none of them is valid elsewhere.
    Value crop = Value::dictionary(
        {{"non-inheritable", names({"cellWidth", "presets", "enableInvert", "enableOriginal", "enableCustom"})}});
    Value text = Value::dictionary({{"non-inheritable", names({"fontName"})}});
    // "grid" is listed directly under tool, so it is valid at editor.tool but not one level
    // deeper. "draw" is an empty entry that adds no names of its own.
    Value tool = Value::dictionary(
        {{"non-inheritable", names({"grid"})},
         {"subkeys", Value::dictionary({{"crop", crop}, {"text", text}, {"draw", Value::dictionary()}})}});
    // Editor's non-inheritable names are the registered top-level options, and "tint" is
    // inheritable, so it is valid at editor and at every level below it.
    Value editor = Value::dictionary(
        {{"non-inheritable",
          names({"disableLocalization", "leftNavigationBarButtonTitle", "rightNavigationBarButtonTitle", "supportedOrientations",
                 "toolOrder", "purgesGPUMemory", "statusBarColor", "statusBarStyle", "useTDVStagingEnvironment", "usingIOS6SDK"})},
         {"inheritable", names({"tint"})},
         {"subkeys", Value::dictionary({{"tool", tool}})}});
    // The tree has a single root key, "editor", and every valid path starts with it.
    return Value::dictionary({{"editor", editor}});
}

Value preset(Value width, Value height) { return Value::dictionary({{"width", width}, {"height", height}}); }

// Presets 1:1 and 4:3, written to the plugins plist below and expected back as the default of
// editor.tool.crop.presets.
Value fixturePresets() { return Value::array({preset(1, 1), preset(4, 3)}); }

class QZPhotoEditorCustomizationTest : public QZResourceFixture {
protected:
    void SetUp() override
    {
        QZResourceFixture::SetUp();
        // The key tree must be written before any store reads it.
        writePlist("QZCustomizationDictionary.plist", fixtureKeyTree());
        Value plugins = Value::dictionary();
        // One plugin entry per tool, each with its key.
        for (const char* key : kToolKeys) plugins.setObject(Value::dictionary({{"key", key}}), key);
        // This replaces the crop entry written by the loop, so crop carries the presets settings
        // and no key entry.
        plugins.setObject(Value::dictionary({{"settings", Value::dictionary({{"presets", fixturePresets()}})}}), "crop");
        writePlist("TesselSDKPlugins.plist", Value::dictionary({{"plugins", plugins}, {"packs", Value::dictionary()}}));
        // Pad idiom so that stored orientations are read back rather than the default.
        PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad);
    }
};

using Customization = QZPhotoEditorCustomization;

TEST_F(QZPhotoEditorCustomizationTest, RegisteredOptionsReadDefaultsStoredValuesAndDefaultsForRefusedValues)
{
    auto red = Value(UIColor::redColor());
    struct Row {
        const char* key;
        Value defaultValue;
        std::function<void()> typedSetter;  // stores `stored`
        Value stored;
        // A value of the wrong kind or out of range for that option; setting it must leave the
        // option reading its default.
        Value refused;
    } rows[] = {
        {"editor.disableLocalization", false, [] { Customization::disableLocalization(true); }, true, "YES"},
        {"editor.leftNavigationBarButtonTitle", "Cancel", [] { Customization::setLeftNavigationBarButtonTitle("Back"); },
         "Back", "done"},
        {"editor.rightNavigationBarButtonTitle", "Done", [] { Customization::setRightNavigationBarButtonTitle("Send"); },
         "Send", "Cancel"},
        {"editor.supportedOrientations", Value::array({1}),
         [] { Customization::setSupportedIpadOrientations(Value::array({3, 4})); }, Value::array({3, 4}),
         Value::array({1, 5})},
        {"editor.toolOrder", toolKeys(), [] { Customization::setToolOrder(Value::array({"crop", "text"})); },
         Value::array({"crop", "text"}), Value::array({"crop", "blur"})},
        {"editor.purgesGPUMemory", false, [] { Customization::purgeGPUMemoryWhenPossible(true); }, true, "1"},
        {"editor.statusBarColor", Value(UIColor::blackColor()),
         [red] { Customization::setStatusBarBackgroundColor(red.object<UIColor>()); }, red, "#FF0000"},
        {"editor.statusBarStyle", 1, [] { Customization::setStatusBarStyle(0); }, 0, "0"},
        {"editor.useTDVStagingEnvironment", false, [] { Customization::useTDVStagingEnvironment(true); }, true, "YES"},
        {"editor.usingIOS6SDK", false, [] { Customization::setUsingIOS6SDK(true); }, true, Value::array()},
        {"editor.tool.text.fontName", "ArialMT", [] { Customization::setOptionValue("Helvetica", "editor.tool.text.fontName"); },
         "Helvetica", 12},
        {"editor.tool.crop.cellWidth", 60.0f, [] { Customization::setCropToolCellWidth(100); }, 100.0f, 150.0f},
        {"editor.tool.crop.presets", fixturePresets(),
         [] { Customization::setCropToolPresets(Value::array({preset(16, 9)})); }, Value::array({preset(16, 9)}),
         Value::array({preset("16", 9)})},
        {"editor.tool.crop.enableInvert", true, [] { Customization::setCropToolInvertEnabled(false); }, false, "NO"},
        {"editor.tool.crop.enableOriginal", true, [] { Customization::setCropToolOriginalEnabled(false); }, false, "NO"},
        {"editor.tool.crop.enableCustom", true, [] { Customization::setCropToolCustomEnabled(false); }, false, "NO"},
    };
    // Sixteen rows match the sixteen registered options counted next, so every registered option
    // is covered.
    ASSERT_EQ(std::size(rows), 16u);
    // One capture spans all rows, so the final check sees anything any refused value logged.
    NSLogCapture log;
    ASSERT_EQ(Customization::options()->instanceOptions().size(), 16u);
    for (Row& row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(Customization::options()->instanceOptions().count(row.key));
        // The colour default is an object, compared with isEqual rather than Value equality.
        if (row.defaultValue.isObject()) {
            auto color = Customization::optionValueForKey(row.key).object<UIColor>();
            ASSERT_TRUE(color);
            EXPECT_TRUE(color->isEqual(*UIColor::blackColor()));
        } else {
            EXPECT_EQ(Customization::optionValueForKey(row.key), row.defaultValue);
        }
        // Each typed setter must store exactly the value the generic read returns.
        row.typedSetter();
        EXPECT_EQ(Customization::optionValueForKey(row.key), row.stored);
        // The refused value also drops the value just stored. For example, cellWidth: 100 is
        // stored, then 150, above the 120 limit, is refused, and the option reads its default of
        // 60.
        Customization::setOptionValue(row.refused, row.key);
        if (!row.defaultValue.isObject()) EXPECT_EQ(Customization::optionValueForKey(row.key), row.defaultValue);
        else EXPECT_TRUE(Customization::optionValueForKey(row.key).object<UIColor>()->isEqual(*UIColor::blackColor()));
    }
    // A refused value is never reported.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(QZPhotoEditorCustomizationTest, OrientationsOnAPhoneAlwaysReadTheDefault)
{
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPhone);
    // The value is set while on the phone idiom.
    Customization::setSupportedIpadOrientations(Value::array({1, 2, 3, 4}));
    EXPECT_EQ(Customization::optionValueForKey("editor.supportedOrientations"), Value::array({1}));
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad);
    // Back on the pad idiom, the value set under the phone idiom is read, so the phone idiom
    // changed only what reads return, not what was stored.
    EXPECT_EQ(Customization::optionValueForKey("editor.supportedOrientations"), Value::array({1, 2, 3, 4}));
}

TEST_F(QZPhotoEditorCustomizationTest, KeyPathsValidateAgainstTheTree)
{
    // A separate store built from the tree, leaving the class-wide options untouched.
    auto store = Customization::make(fixtureKeyTree());
    // Validity follows the tree. "-narrow" is accepted after a registered name; toolOrder fails
    // below tool because editor's non-inheritable names stop at editor; a path must start at the
    // root, and the empty path fails.
    struct Row {
        const char* keyPath;
        bool valid;
    } rows[] = {
        {"editor.toolOrder", true},
        {"editor.tool.crop.cellWidth", true},
        {"editor.tool.crop.cellWidth-narrow", true},
        {"editor.tint", true},
        {"editor.tool.crop.tint", true},   // inheritable names stay for the rest of the path
        {"editor.tool.grid", true},
        {"editor.tool.crop.grid", false},  // non-inheritable names are replaced at each entry
        {"editor.tool.toolOrder", false},
        {"editor.tool.crop.blur", false},
        {"editor.nowhere.tint", false},
        {"editor.tint.tool.crop.cellWidth", true},  // a passed name does not move down the tree
        {"tool.crop.cellWidth", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(store->validateKeyPath(row.keyPath), row.valid) << row.keyPath;
}

// A key tree from a content pack with the wrong kind at a key validates nothing below that key,
// and a very deep one is walked without trouble; neither crashes, and reads below answer nil.
TEST_F(QZPhotoEditorCustomizationTest, ABrokenKeyTreeValidatesNothingBelowTheBreak)
{
    NSLogCapture log;
    // A copy of the tree whose editor subkeys are an array instead of a dictionary.
    Value subkeysAnArray = fixtureKeyTree();
    Value editor = subkeysAnArray["editor"];
    editor.setObject(Value::array({"tool"}), "subkeys");
    subkeysAnArray.setObject(editor, "editor");
    // A copy whose editor non-inheritable names are a single string instead of a dictionary.
    Value namesAString = fixtureKeyTree();
    editor = namesAString["editor"];
    editor.setObject("toolOrder", "non-inheritable");
    namesAString.setObject(editor, "editor");
    // Nests 600 levels of subkeys named "n" around a leaf, so the path is "n." repeated 600 times
    // followed by "leaf".
    Value deep = Value::dictionary({{"non-inheritable", names({"leaf"})}});
    std::string deepPath = "leaf";
    for (int i = 0; i < 600; ++i) {
        deep = Value::dictionary({{"subkeys", Value::dictionary({{"n", deep}})}});
        deepPath = "n." + deepPath;
    }
    // With editor at the root, the deep path has 602 dot-separated parts.
    deep = Value::dictionary({{"editor", deep}});
    struct Row {
        const char* name;
        Value tree;
        std::string keyPath;
        bool valid;
    } rows[] = {
        {"editor a string", Value::dictionary({{"editor", "text"}}), "editor.toolOrder", false},
        {"tree an array", Value::array({"editor"}), "editor.toolOrder", false},
        {"subkeys an array", subkeysAnArray, "editor.tool.grid", false},
        {"subkeys an array, above the break", subkeysAnArray, "editor.toolOrder", true},
        {"names a string", namesAString, "editor.toolOrder", false},
        {"600 levels deep", deep, "editor." + deepPath, true},
    };
    // Each row gets its own store built from its tree.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = Customization::make(row.tree);
        EXPECT_EQ(store->validateKeyPath(row.keyPath), row.valid);
        // An invalid path must read nil rather than fall back to a default.
        if (!row.valid) {
            EXPECT_TRUE(store->instanceOptionValueForKey(row.keyPath).isNil());
        }
    }
}

TEST_F(QZPhotoEditorCustomizationTest, ToolKeysInheritLessSpecificValuesAndRemovalRestoresInheritance)
{
    auto store = Customization::make(fixtureKeyTree());
    // The option is registered at editor with the default "grey".
    store->addOption("editor.tint", "grey");
    // A more specific option with its own default.
    store->addOption("editor.tool.draw.tint", "drawDefault");

    // With no value anywhere the most specific registered option answers with its default.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.draw.tint"), Value("drawDefault"));
    // Crop has no tint option of its own, so the nearest registered one, editor.tint, answers.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("grey"));

    // Storing below "editor.tool.crop" copies the inherited option there.
    store->setOption("crop", "editor.tool.crop.tint");
    // The store now holds a separate option at the crop path.
    ASSERT_TRUE(store->instanceOptions().count("editor.tool.crop.tint"));
    // The copy is a different object from the original, so values stored on one do not reach the
    // other.
    EXPECT_NE(store->instanceOptions().at("editor.tool.crop.tint"), store->instanceOptions().at("editor.tint"));
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("crop"));
    // The original keeps reading its default.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tint"), Value("grey"));

    // A less specific option holding a value beats a more specific one holding only its default.
    store->setOption("all", "editor.tint");
    // Draw's own option holds only its default, so editor's stored "all" wins.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.draw.tint"), Value("all"));
    // The crop copy holds a stored value, which beats the less specific "all".
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("crop"));

    // The copy validates like its original: the kind of "grey" is a string.
    store->setOption(7, "editor.tool.crop.tint");
    // The refused 7 also drops "crop", and the copy reads the default it took from editor.tint.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("grey"));

    // Removing the only value of a copied option drops it: the key inherits again.
    store->removeOptionValueAtKeyPath("editor.tool.crop.tint");
    EXPECT_FALSE(store->instanceOptions().count("editor.tool.crop.tint"));
    // With the copy gone, crop inherits editor's stored "all".
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("all"));

    // An option the tree lists at its own place keeps its registration and reads its default.
    store->setOption(100.0f, "editor.tool.crop.cellWidth");
    store->removeOptionValueAtKeyPath("editor.tool.crop.cellWidth");
    ASSERT_TRUE(store->instanceOptions().count("editor.tool.crop.cellWidth"));
    // The tree lists cellWidth at crop, so removing the value keeps the option, which reads its
    // default of 60.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.cellWidth"), Value(60.0f));
    // Deletion is decided by the path: an option the tree lists at that place is kept, while a
    // copied or unknown path may go.
    EXPECT_FALSE(store->shouldDeleteValueAtKeyPath("editor.tool.crop.cellWidth"));
    EXPECT_TRUE(store->shouldDeleteValueAtKeyPath("editor.tool.crop.tint"));
    EXPECT_TRUE(store->shouldDeleteValueAtKeyPath("editor.nowhere.tint"));

    // A name listed as inheritable at its own place keeps its registration too.
    store->removeOptionValueAtKeyPath("editor.tint");
    EXPECT_TRUE(store->instanceOptions().count("editor.tint"));
    // With editor's value removed, draw's own default answers again.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.draw.tint"), Value("drawDefault"));
}

TEST_F(QZPhotoEditorCustomizationTest, InvalidKeyPathsStoreNothingAndModifiersKeepValuesApart)
{
    auto store = Customization::make(fixtureKeyTree());
    // The count of registered options, which the invalid sets below must not change.
    const size_t registered = store->instanceOptions().size();
    {
        NSLogCapture log;
        // blur is not in the tree, so nothing is stored.
        store->setOption(5, "editor.tool.crop.blur");
        EXPECT_EQ(store->instanceOptions().size(), registered);
        EXPECT_TRUE(log.lines().empty());  // storing nothing is not reported
        // The read, unlike the set, writes one log line naming the key.
        EXPECT_TRUE(store->instanceOptionValueForKey("editor.tool.crop.blur").isNil());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "-[QZPhotoEditorCustomization optionValueForKey:] invalid key, editor.tool.crop.blur");
    }
    {
        // A valid path whose leaf has no registered option on any level stores nothing either.
        NSLogCapture log;
        // The path is valid because tint is inheritable, but this store has no tint option yet,
        // since editor.tint is added only near the end of this test.
        store->setOption("blue", "editor.tool.draw.tint");
        store->setOptionWithBlock([] { return Value("blue"); }, "editor.tool.draw.tint");
        EXPECT_EQ(store->instanceOptions().size(), registered);
        EXPECT_TRUE(store->instanceOptionValueForKey("editor.tool.draw.tint").isNil());
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // An invalid default key is logged and registered anyway, but reads nil.
        NSLogCapture log;
        // The invalid default key is logged, yet the option is registered anyway.
        store->addOption("editor.tool.crop.blur", 3);
        EXPECT_TRUE(log.contains("-[QZPhotoEditorCustomization addOption:defaultValue:validate:] invalid default key, "
                                 "editor.tool.crop.blur"));
        EXPECT_TRUE(store->instanceOptions().count("editor.tool.crop.blur"));
        EXPECT_TRUE(store->instanceOptionValueForKey("editor.tool.crop.blur").isNil());
    }

    // The text after a single "-" is the modifier.
    EXPECT_EQ(store->modifierForKey("editor.tool.text.fontName-bold"), "bold");
    EXPECT_EQ(store->modifierForKey("editor.tool.text.fontName"), "");
    // With two "-" the modifier is empty, and the unmodified key drops everything from the first
    // "-".
    EXPECT_EQ(store->modifierForKey("editor.tool.text.fontName-bold-x"), "");
    EXPECT_EQ(store->unModifiedKeyForKey("editor.tool.text.fontName-bold-x"), "editor.tool.text.fontName");

    // The value stored under a modifier leaves the unmodified key on its default.
    store->setOption("Bold", "editor.tool.text.fontName-bold");
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName-bold"), Value("Bold"));
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName"), Value("ArialMT"));
    // Two "-": the empty modifier.
    store->setOption("Plain", "editor.tool.text.fontName-bold-x");
    // The empty modifier shares the unmodified key's value, so "Plain" becomes what fontName
    // reads.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName"), Value("Plain"));
    // Any path with two "-" also maps to the empty modifier.
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName-italic-x"), Value("Plain"));
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName-bold"), Value("Bold"));
    // Removing one modifier's value leaves the other's.
    store->removeOptionValueAtKeyPath("editor.tool.text.fontName-bold");
    // The bold key falls back to the default, ArialMT, rather than to the unmodified key's
    // "Plain".
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName-bold"), Value("ArialMT"));
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.text.fontName"), Value("Plain"));

    // A modifier stored below a tool copies the inherited option for that modifier only.
    store->addOption("editor.tint", "grey");
    store->setOptionWithBlock([] { return Value("dark"); }, "editor.tool.crop.tint-dark");
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint-dark"), Value("dark"));
    // The copy holds only the "dark" modifier, so the unmodified crop tint still inherits "grey".
    EXPECT_EQ(store->instanceOptionValueForKey("editor.tool.crop.tint"), Value("grey"));
}

TEST_F(QZPhotoEditorCustomizationTest, ValueBlocksRunAtEveryReadAndNilReadsTheDefault)
{
    int calls = 0;
    Value result = "Helvetica";
    Customization::setOptionValueWithBlock(
        [&] {
            ++calls;
            return result;
        },
        "editor.tool.text.fontName");
    // Setting a block does not call it.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Customization::optionValueForKey("editor.tool.text.fontName"), Value("Helvetica"));
    result = "Courier";
    EXPECT_EQ(Customization::optionValueForKey("editor.tool.text.fontName"), Value("Courier"));
    // Two reads make two calls, and each sees the current `result`.
    EXPECT_EQ(calls, 2);
    result = Value();
    // A block that returns nil makes the read fall back to the default, and that read still counts
    // as a call.
    EXPECT_EQ(Customization::optionValueForKey("editor.tool.text.fontName"), Value("ArialMT"));
    EXPECT_EQ(calls, 3);
    // A plain value replaces the block in the same entry.
    Customization::setOptionValue("Times", "editor.tool.text.fontName");
    EXPECT_EQ(Customization::optionValueForKey("editor.tool.text.fontName"), Value("Times"));
    // The block is gone after the plain set and is not called again.
    EXPECT_EQ(calls, 3);
}

TEST_F(QZPhotoEditorCustomizationTest, ImageOptionsLoadTheMainBundleImageAtEveryRead)
{
    // Registers tint on the class-wide options with no default and a UIImage kind check.
    Customization::options()->addOption("editor.tint", Value(), QZValueClass::objectsOf<UIImage>("UIImage"));
    // A 3 by 2 PNG written into the main bundle.
    writePNG(mainBundle() / "swatch.png", 3, 2);
    // At scale 1 the image's size in points equals its 3 by 2 pixels.
    PlatformSettings::setScreenScale(1);
    Customization::setOptionWithImageNamed("swatch.png", "editor.tint");
    auto image = Customization::optionValueForKey("editor.tint").object<UIImage>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 3);
    EXPECT_EQ(image->size().height, 2);
    Customization::setOptionWithImageNamed("missing.png", "editor.tint");
    // A missing image reads nil rather than the earlier swatch, since the image is loaded again at
    // each read.
    EXPECT_TRUE(Customization::optionValueForKey("editor.tint").isNil());
}

TEST_F(QZPhotoEditorCustomizationTest, ColoursComeFromTheColourTableWithEveryFaultLogged)
{
    // Entries for the colour table: a full dictionary, a bare string, entries of the wrong kinds,
    // and one with no alpha.
    writePlist("Colors.plist",
               Value::dictionary({{"red", Value::dictionary({{"hex", "#FF0000"}, {"alpha", 0.5}})},
                                  {"plain", "#00FF00"},
                                  {"wrongTypes", Value::dictionary({{"hex", 0xFF0000}, {"alpha", "1"}})},
                                  {"noAlpha", Value::dictionary({{"hex", "x0000FF"}})}}));
    const std::string method = "+[QZPhotoEditorCustomization colorOptionValueForKey:] ";
    const std::string wrongForm = method + "Invalid keypath for color option. Must be of the form editor.*";
    struct Row {
        const char* key;
        bool readsRed;
        std::vector<std::string> log;
    } rows[] = {
        {"editor.red", true, {}},
        {"theme.red", true, {wrongForm}},
        {"editor.red.more", true, {wrongForm}},
        {"red", false, {wrongForm}},
        {"editor.missing", false, {method + "Can't find option missing"}},
        {"editor.plain", false, {method + "Item for key path plain is not a dictionary"}},
        {"editor.wrongTypes", false,
         {method + "Item for key path wrongTypes does not have the expected hex and alpha entries. If they exist, they may "
                   "be of the wrong type"}},
        {"editor.noAlpha", false,
         {method + "Item for key path noAlpha does not have the expected hex and alpha entries. If they exist, they may be "
                   "of the wrong type"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // A new capture for each row, so each row's log is compared exactly.
        NSLogCapture log;
        auto color = Customization::colorOptionValueForKey(row.key);
        EXPECT_EQ(log.lines(), row.log);
        if (!row.readsRed) {
            EXPECT_FALSE(color);
            continue;
        }
        ASSERT_TRUE(color);
        CGFloat r, g, b, a;
        // The entry's hex gives full red and its alpha gives 0.5.
        ASSERT_TRUE(color->getRed(&r, &g, &b, &a));
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(a, 0.5f);
    }
    // Read once per process: a changed table is not seen, even after the bundle is unloaded.
    writePlist("Colors.plist", Value::dictionary());
    QZSDKResources::unloadResources();
    // The table cached from the earlier reads still answers red.
    EXPECT_TRUE(Customization::colorOptionValueForKey("editor.red"));
    // The store does not answer colour keys, nor the colour table store keys.
    EXPECT_TRUE(Customization::optionValueForKey("editor.red").isNil());
}

TEST_F(QZPhotoEditorCustomizationTest, ExportStatusGivesItsMessageOrNoError)
{
    // The message for any status that is not one of the three known ones, including the lowercase,
    // empty and numeric values.
    const std::string modified = "It appears that you have manually modified the resource bundle. Please try exporting "
                                 "from the TesselSDKCustomizer again.";
    struct Row {
        Value status;  // nil: no Status.plist
        std::string message;  // empty: no error
    } rows[] = {
        {Value(), "Cannot determine the status of the Tessel Resource Bundle. Please try exporting from the "
                  "TesselSDKCustomizer again."},
        {"Unfinished", "Your export from the TesselSDKCustomizer did not complete. Please try exporting from the "
                       "TesselSDKCustomizer again."},
        {"Uncompressed", "Your resource bundle contains uncompressed PNGS. Please be sure to export from the "
                         "TesselSDKCustomizer again with the \"Compress PNGs\" option checked before production."},
        {"Completed", ""},
        {"completed", modified},
        {"", modified},
        {1, modified},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status.description());
        // Removed before each row, so a row with a nil status really has no status file.
        std::filesystem::remove(bundle() / "Status.plist");
        if (!row.status.isNil()) writePlist("Status.plist", Value::dictionary({{"status", row.status}}));
        QZSDKResources::unloadResources();  // the bundle read again, as at the next start
        // The out-parameter is always written: a stale error from an earlier call goes.
        auto error = NSError::errorWithDescription("stale", 9, "stale");
        Customization::checkForResourceBundleError(&error);
        if (row.message.empty()) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        // Every message comes with code 1 in the resource bundle domain.
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->domain(), kQZResourceBundleErrorDomain);
        EXPECT_EQ(error->localizedDescription(), row.message);
    }
    // Without an out-parameter the check still runs.
    Customization::checkForResourceBundleError(nullptr);
}

TEST_F(QZPhotoEditorCustomizationTest, WithoutTheBundleEveryReadIsNilAndTheCropPresetsAreLogged)
{
    // Removes the whole bundle, so neither plist exists.
    std::filesystem::remove_all(bundle());
    NSLogCapture log;
    // Every read is nil without the bundle.
    EXPECT_TRUE(Customization::optionValueForKey("editor.toolOrder").isNil());
    EXPECT_TRUE(log.contains("-[QZPhotoEditorCustomization(Defaults) fetchDefaultCropPresets] nil plugins!"));
    EXPECT_TRUE(log.contains("invalid default key, editor.tool.crop.cellWidth"));
    // Clearing also logs its own warning.
    Customization::clearCustomization();
    EXPECT_TRUE(log.contains("+[QZPhotoEditorCustomization clearCustomization] should only be used in testing!!"));
}

}  // namespace

}  // namespace tessel
