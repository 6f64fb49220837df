/*
 * Checks what mapping a JSON pack document produces. The packType picks the pack and item record
 * classes, their entity names and the tool key. Only the item named original yields a module,
 * packVersion comparison decides when an update is needed, and analytics records are made once and
 * deleted with their pack. Every document is mapped through the fixture's mapPack into its single
 * main-queue context. Row counts are read from the SQLite file after save, so they reflect only
 * saved state. An NSLogCapture collects the log lines emitted after it is constructed, so a test
 * can assert which warnings appeared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QZContentStoreFixture.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDK/remote/store/QZContentPackAnalytics.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/store/QZFrameContentPackItem.h"
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"
#include "TesselSDKImaging/Modules/QZOriginalModule.h"

namespace tessel {

namespace {

using QZContentPackTest = QZContentStoreFixture;

TEST_F(QZContentPackTest, ThePackTypeChoosesTheRecordClassesAndTheToolKey)
{
    // The one log line expected when packType is missing, is not a string, or is not one of
    // effect, frame and sticker; such a document still maps, falling back to the base pack and
    // item classes with no tool key.
    const std::string noType =
        "+[QZContentPack updateOrCreateWithDictionary:inManagedObjectContext:] Expected a valid 'packType' attribute.";
    // One row per packType variant. The document fragment ends in a comma so it fits before items;
    // the row also holds the expected pack and item classes and entities, the tool key constant or
    // null, and the log.
    struct Case {
        std::string typeEntry;  // the document's "packType" member, or nothing
        std::string className;
        std::string entity;
        std::string itemClassName;
        std::string itemEntity;
        const char* toolKey;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {R"("packType": "effect",)",
         "QZEffectContentPack",
         "EffectPack",
         "QZEffectContentPackItem",
         "EffectPackItem",
         kQZEffects,
         {}},
        {R"("packType": "frame",)",
         "QZFrameContentPack",
         "FramePack",
         "QZFrameContentPackItem",
         "FramePackItem",
         kQZFrames,
         {}},
        {R"("packType": "sticker",)",
         "QZStickerContentPack",
         "StickerPack",
         "QZStickerContentPackItem",
         "StickerPackItem",
         kQZStickers,
         {}},
        {R"("packType": "brush",)", "QZContentPack", "Pack", "QZContentPackItem", "PackItem", nullptr, {noType}},
        {R"("packType": 3,)", "QZContentPack", "Pack", "QZContentPackItem", "PackItem", nullptr, {noType}},
        {"", "QZContentPack", "Pack", "QZContentPackItem", "PackItem", nullptr, {noType}},
    };
    // Each case gets its own pack identifier: the second character is bumped before use, so the
    // cases map pB, pC, pD and so on and never update one another's record.
    char identifier[] = "pA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeEntry);
        ++identifier[1];
        NSLogCapture log;
        // For the first case this builds {"identifier": "pB", "packType": "effect", "items":
        // [{"identifier": "i"}]}; the empty fragment gives a document with no packType member at
        // all.
        auto pack = mapPack(std::string(R"({"identifier": ")") + identifier + "\", " + c.typeEntry +
                            R"( "items": [{"identifier": "i"}]})");
        ASSERT_TRUE(pack);
        EXPECT_EQ(log.lines(), c.log);
        EXPECT_EQ(pack->className(), c.className);
        EXPECT_EQ(pack->entity()->name(), c.entity);
        ASSERT_EQ(pack->orderedItems().size(), 1u);
        EXPECT_EQ(pack->orderedItems()[0]->className(), c.itemClassName);
        EXPECT_EQ(pack->orderedItems()[0]->entity()->name(), c.itemEntity);
        // Either side may be null, so both are turned into strings with nil standing for null
        // before they are compared.
        EXPECT_EQ(pack->toolKey() ? std::string(pack->toolKey()) : "nil", c.toolKey ? c.toolKey : "nil");
    }
}

TEST_F(QZContentPackTest, OnlyTheOriginalEffectItemAnswersAModule)
{
    auto pack = mapPack(R"({"identifier": "fx", "packType": "effect",
                            "items": [{"identifier": "original"}, {"identifier": "sepia"}]})");
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->orderedItems().size(), 2u);
    // Items keep document order, so index 0 is original and index 1 is sepia; the casts fail if
    // the effect pack built plain items.
    auto original = std::dynamic_pointer_cast<QZEffectContentPackItem>(pack->orderedItems()[0]);
    auto sepia = std::dynamic_pointer_cast<QZEffectContentPackItem>(pack->orderedItems()[1]);
    ASSERT_TRUE(original && sepia);

    NSLogCapture log;
    auto first = original->module();
    EXPECT_TRUE(std::dynamic_pointer_cast<QZOriginalModule>(first));
    // The comparison is by pointer, so equal results would mean the item had cached its module.
    EXPECT_NE(original->module(), first) << "each call makes a new module";
    EXPECT_TRUE(log.lines().empty());
    // The log was empty just before, so the single line comes from this call: an item with no
    // module class answers null and logs it.
    EXPECT_EQ(sepia->module(), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Expected non-nil module class."});
}

TEST_F(QZContentPackTest, TargetClassForPackTypeAnswersOnTheBaseClassAndItselfOnASubclass)
{
    struct Case {
        const char* classObject;
        const char* packType;
        const char* expected;  // null: no class
    };
    const Case cases[] = {
        {"QZContentPack", "effect", "QZEffectContentPack"},
        {"QZContentPack", "sticker", "QZStickerContentPack"},
        {"QZContentPack", "frame", "QZFrameContentPack"},
        {"QZContentPack", "brush", nullptr},
        {"QZContentPack", "", nullptr},
        {"QZFrameContentPack", "effect", "QZFrameContentPack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classObject) + " " + c.packType);
        // On the base class, a type maps to its subclass, and an unknown or empty type maps to
        // null. On a subclass the answer is that subclass whatever type is asked, as the last case
        // shows: frame asked for effect still answers frame.
        auto found = packClass(c.classObject)->targetClassForPackType(c.packType);
        EXPECT_EQ(found ? found->name() : "nil", c.expected ? c.expected : "nil");
    }
}

TEST_F(QZContentPackTest, AnEmptyOrLowerPackVersionAsksForAnUpdate)
{
    struct Case {
        const char* stored;
        const char* offered;
        bool update;
    };
    // Versions compare part by part as numbers. With 1.2 stored and 1.10 offered, 2 < 10, so an
    // update is needed; with 1.10 stored and 1.9 offered, 10 > 9, so none is; equal versions need
    // none.
    const Case cases[] = {{"", "1.0", true}, {"1.2", "1.10", true}, {"1.2", "1.2", false}, {"1.10", "1.9", false}};
    auto pack = mapPack(R"({"identifier": "p", "packType": "effect"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.offered);
        // An empty stored string is written as a nil value, not as an empty string, so the first
        // case tests a pack that has no version.
        pack->setValueForKey(*c.stored ? Value(c.stored) : Value(), "packVersion");
        EXPECT_EQ(pack->requiresUpdateToVersion(c.offered), c.update);
    }
}

TEST_F(QZContentPackTest, AnalyticsAreMadeOnceAndGoWithTheirPack)
{
    auto pack = mapPack(R"({"identifier": "p", "packType": "sticker",
                            "items": [{"identifier": "a"}, {"identifier": "b"}, {"identifier": "gone"}]})");
    // Remapping the same identifier with only a and b updates the existing pack. The item gone
    // drops out of the pack, but its row stays, as the counts after the delete show.
    mapPack(R"({"identifier": "p", "packType": "sticker", "items": [{"identifier": "a"}, {"identifier": "b"}]})");
    auto analytics = pack->analytics();
    ASSERT_TRUE(analytics);
    // Asking twice gives the same object, so analytics are made on first access and reused after
    // that.
    EXPECT_EQ(pack->analytics(), analytics);
    EXPECT_EQ(analytics->valueForKey("featuredViewCount"), Value(0));
    auto item = pack->orderedItems().at(0);
    auto itemAnalytics = item->analytics();
    ASSERT_TRUE(itemAnalytics);
    EXPECT_EQ(item->analytics(), itemAnalytics);
    EXPECT_EQ(itemAnalytics->valueForKey("packItem").object(), item);
    ASSERT_TRUE(save());
    // One item analytics row although three items exist, because only the first item's analytics
    // were requested.
    EXPECT_EQ(rowCount("E_PackAnalytics"), 1);
    EXPECT_EQ(rowCount("E_PackItemAnalytics"), 1);
    EXPECT_EQ(rowCount("E_PackItem"), 3);

    // Deleting the pack also removes the items still in it and both analytics records, but not the
    // item the second document dropped.
    context->deleteObject(pack);
    ASSERT_TRUE(save());
    EXPECT_EQ(rowCount("E_Pack"), 0);
    EXPECT_EQ(rowCount("E_PackItem"), 1);  // the item the last document dropped
    EXPECT_EQ(rowCount("E_PackAnalytics"), 0);
    EXPECT_EQ(rowCount("E_PackItemAnalytics"), 0);
}

}  // namespace

}  // namespace tessel
