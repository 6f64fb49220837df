/*
 * Tests the content update's stand-alone readers: the version document, the manifest and a pack
 * document, plus two rewrites applied to pack documents before they are stored. Each test builds
 * JSON text inline and passes it to a reader. It then checks whether the text is accepted, that a
 * refusal fills the reason string, and which fields come back. The manifest tests also count log
 * lines through NSLogCapture, so how many messages get logged is part of what they fix. The two
 * helpers below turn text into Value::Data and build a minimal pack document that each case can
 * vary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSLogCapture.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"

namespace tessel {

namespace {

// Copies the characters byte for byte with no conversion, so cases can hand malformed or non-JSON
// text to the readers unchanged.
Value::Data bytes(const std::string& text)
{
    return Value::Data(text.begin(), text.end());
}

// Every field the check requires is present for identifier "p1". `extra` is spliced in before the
// items and must start with a comma. An empty `items` leaves the key out, which differs from
// passing "null": that writes "items": null and is refused below.
std::string packDocument(const std::string& type, const std::string& items, const std::string& extra = "")
{
    return R"({"identifier": "p1", "packType": ")" + type +
           R"(", "displayName": "P", "displayDescription": "D", "codeName": "c", "assetVersion": "1",
              "requiresDownload": true)" +
           extra + (items.empty() ? "" : ", \"items\": " + items) + "}";
}

}  // namespace

// Both manifestVersion and manifestURL must be present as strings. A number, null, a missing key,
// truncated text, a top-level array, an HTML page, an object of another shape and an empty body
// are all refused.
TEST(QZContentUpdateDocumentsTest, VersionDocumentsNeedBothStrings)
{
    struct Case {
        const char* body;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"({"manifestVersion": "1.1", "manifestURL": "http://h/m.json"})", true},
        {R"({"manifestVersion": 1.1, "manifestURL": "http://h/m.json"})", false},
        {R"({"manifestURL": "http://h/m.json"})", false},
        {R"({"manifestVersion": "1.1", "manifestURL": null})", false},
        {R"({"manifestVersion": "1.1", "manifestURL": "http://h/m.j)", false},
        {R"(["1.1"])", false},
        {"<html><body>500 Internal Server Error</body></html>", false},
        {R"({"error": "internal"})", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        auto read = QZReadVersionDocument(bytes(c.body), &reason);
        EXPECT_EQ(read.has_value(), c.accepted) << c.body;
        if (!read) {
            // Every refusal must fill the reason, so a caller that logs it never logs an empty
            // string.
            EXPECT_FALSE(reason.empty()) << c.body;
        }
    }
    std::string reason;
    // Rereads the accepted body to show that both strings are kept as written, for example "1.1"
    // stays text and is not read as a number.
    auto read = QZReadVersionDocument(bytes(cases[0].body), &reason);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->manifestVersion, "1.1");
    EXPECT_EQ(read->manifestURL, "http://h/m.json");
}

// A wrong shape for the whole manifest aborts the read: packs missing or not an array, or a
// version that is not a string. A deletedPacks value that is not an array is tolerated, and a bad
// single entry refuses only that entry.
TEST(QZContentUpdateDocumentsTest, ManifestShapesAbortOrRefuseSingleEntries)
{
    struct Case {
        const char* body;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"({"sdkVersion": "3.3", "manifestVersion": "1", "packs": []})", true},
        {R"({"sdkVersion": "3.3", "manifestVersion": "1", "packs": {}})", false},
        {R"({"sdkVersion": "3.3", "manifestVersion": "1"})", false},
        {R"({"sdkVersion": 3.3, "manifestVersion": "1", "packs": []})", false},
        {R"({"sdkVersion": "3.3", "manifestVersion": null, "packs": []})", false},
        {R"({"sdkVersion": "3.3", "manifestVersion": "1", "packs": [], "deletedPacks": "all"})", true},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(QZReadManifest(bytes(c.body), &reason).has_value(), c.accepted) << c.body;
    }

    NSLogCapture log;
    std::string reason;
    // deletedPacks keeps only its string members, so 4 and null drop out and {"gone"} remains.
    auto manifest = QZReadManifest(bytes(R"({"sdkVersion": "3.3", "manifestVersion": "1.1",
        "deletedPacks": ["gone", 4, null],
        "packs": [{"identifier": "a", "packVersion": "1.0", "manifestURL": "http://h/a.json"},
                  "b",
                  {"identifier": "../evil", "packVersion": "1.0", "manifestURL": "http://h/e.json"},
                  {"identifier": "c", "manifestURL": "http://h/c.json"},
                  {"identifier": "a", "packVersion": "2.0", "manifestURL": "http://h/a2.json"},
                  {"identifier": "d", "packVersion": "1.0"},
                  {"identifier": 5, "manifestURL": "http://h/5.json"},
                  {"identifier": "..", "manifestURL": "http://h/dots.json"},
                  {"identifier": "e", "packVersion": 2, "manifestURL": "http://h/e.json"}]})"),
                                   &reason);
    ASSERT_TRUE(manifest) << reason;
    EXPECT_EQ(manifest->sdkVersion, "3.3");
    EXPECT_EQ(manifest->manifestVersion, "1.1");
    EXPECT_EQ(manifest->deletedPacks, (std::set<std::string>{"gone"}));
    // Traced by array position: 0 "a" is kept; 1 "b" is not an object; 2 "../evil" leaves the
    // directory; 3 "c" is kept without a version; 4 repeats "a" and is skipped; 5 "d" has no URL;
    // 6 has a numeric identifier; 7 ".." is refused; 8 "e" is kept. That leaves three packs, at
    // indexes 0, 3 and 8.
    ASSERT_EQ(manifest->packs.size(), 3u);
    // The first entry of an identifier wins; positions are those of the array.
    EXPECT_EQ(manifest->packs[0].identifier, "a");
    EXPECT_EQ(manifest->packs[0].manifestURL, "http://h/a.json");
    EXPECT_EQ(manifest->packs[0].index, 0);
    EXPECT_EQ(manifest->packs[1].identifier, "c");
    EXPECT_EQ(manifest->packs[1].packVersion, "");
    EXPECT_EQ(manifest->packs[1].index, 3);
    EXPECT_EQ(manifest->packs[2].identifier, "e");
    EXPECT_EQ(manifest->packs[2].packVersion, "") << "a version that is no string reads as none";
    EXPECT_EQ(manifest->packs[2].index, 8);
    // "b", "../evil", "d" (no URL), 5 and "..": refused, each counted; the repeat is only logged.
    EXPECT_EQ(manifest->refusedEntries.size(), 5u);
    // Six lines means exactly one per dropped entry, whether refused or repeated, and no extra
    // summary line.
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST(QZContentUpdateDocumentsTest, AManifestGivesAtMostItsLimitOfPacks)
{
    // Refused and repeated entries take no place; the count of those left out is kept.
    std::string entries = R"({"identifier": "../x", "manifestURL": "u"}, {"identifier": "p0", "manifestURL": "u"})";
    // The array already holds one refused entry and "p0", so the loop's own "p0" is a repeat. The
    // kept packs are then "p0" followed by p1 to p(limit-1), which fills the limit exactly, and
    // p(limit) to p(limit+9) are the ten left out.
    for (std::size_t i = 0; i < kQZManifestPackLimit + 10; ++i) {
        entries += R"(, {"identifier": "p)";
        entries += std::to_string(i);
        entries += R"(", "manifestURL": "u"})";
    }
    const std::string text = R"({"sdkVersion": "1", "manifestVersion": "1", "packs": [)" + entries + "]}";
    std::string reason;
    NSLogCapture log;
    auto manifest = QZReadManifest(Value::Data(text.begin(), text.end()), &reason);
    ASSERT_TRUE(manifest) << reason;
    ASSERT_EQ(manifest->packs.size(), kQZManifestPackLimit);
    // Appended: GCC 12 takes "p" + ... for an overlapping copy (-Wrestrict).
    std::string last = "p";
    last += std::to_string(kQZManifestPackLimit - 1);
    EXPECT_EQ(manifest->packs.back().identifier, last);
    // Only entries past the limit count as ignored: the leading "../x" goes to refusedEntries, and
    // the repeated "p0" is counted in neither.
    EXPECT_EQ(manifest->ignoredEntries, 10u);
    EXPECT_EQ(manifest->refusedEntries.size(), 1u);
    EXPECT_TRUE(log.contains("lists 10 entries past the first 2000 packs"));
}

// Checks a pack document against the identifier its manifest entry gave. Only frame items need a
// width, and it must be a number: 0.3 passes, while 0, -5, 0.5, 1e30, text, null and a missing
// width fail. Required fields are checked for presence and not null, but other fields' types are
// not checked, so a text releaseDate passes here.
TEST(QZContentUpdateDocumentsTest, PackDocumentCheck)
{
    struct Case {
        const char* name;
        std::string document;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"sticker without items", packDocument("sticker", ""), true},
        {"frame item with width", packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": 0.3}])"),
         true},
        {"frame item with width -5", packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": -5}])"),
         false},
        {"frame item with width 0", packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": 0}])"),
         false},
        {"frame item with width 0.5, its bands meeting",
         packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": 0.5}])"), false},
        {"frame item with width 1e30",
         packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": 1e30}])"), false},
        {"frame item with width as text",
         packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": "0.1"}])"), false},
        {"frame item without width", packDocument("frame", R"([{"identifier": "i", "displayName": "I"}])"), false},
        {"frame item with null width",
         packDocument("frame", R"([{"identifier": "i", "displayName": "I", "width": null}])"), false},
        {"sticker item without width", packDocument("sticker", R"([{"identifier": "i", "displayName": "I"}])"), true},
        {"item without identifier", packDocument("sticker", R"([{"displayName": "I"}])"), false},
        {"item that is no object", packDocument("sticker", R"(["i"])"), false},
        {"items that are no array", packDocument("sticker", R"("x")"), false},
        {"null items", packDocument("sticker", "null"), false},
        {"brush type passes", packDocument("brush", R"([{"identifier": "i", "displayName": "I"}])"), true},
        {"null displayName", R"({"identifier": "p1", "packType": "sticker", "displayName": null,
            "displayDescription": "D", "codeName": "c", "assetVersion": "1", "requiresDownload": true})",
         false},
        {"no codeName", R"({"identifier": "p1", "packType": "sticker", "displayName": "P",
            "displayDescription": "D", "assetVersion": "1", "requiresDownload": true})",
         false},
        {"wrongly typed but present values pass the check",
         packDocument("sticker", "", R"(, "releaseDate": "yesterday")"), true},
    };
    for (const Case& c : cases) {
        std::string reason;
        // "p1" is the identifier packDocument writes, so the identifier comparison passes in every
        // row.
        EXPECT_EQ(QZPackDocumentIsValid(Value::fromJSON(c.document), "p1", &reason), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
    std::string reason;
    // A document answering for another entry, or naming a place outside the content directory.
    EXPECT_FALSE(QZPackDocumentIsValid(Value::fromJSON(packDocument("sticker", "")), "p2", &reason));
    Value climbing = Value::fromJSON(packDocument("sticker", ""));
    climbing.setObject("../p1", "identifier");
    EXPECT_FALSE(QZPackDocumentIsValid(climbing, "p1", &reason));
    // A numeric identifier is refused even though its text "1" equals the expected one, so a
    // non-string identifier is never converted and compared.
    climbing.setObject(1, "identifier");
    EXPECT_FALSE(QZPackDocumentIsValid(climbing, "1", &reason));
}

// QZFormattedEffectPack leaves each effect item with only identifier, displayName and effectJSON.
// Everything else, here index, processors and a non-ASCII note, survives only inside effectJSON.
TEST(QZContentUpdateDocumentsTest, EffectItemsKeepTheirRecipeOnlyInsideEffectJSON)
{
    const Value item = Value::fromJSON(R"({"identifier": "fx", "displayName": "Warm", "index": 9,
        "processors": [{"name": "contrast", "parameters": {"value": 1.25}}], "note": "ünï"})");
    Value document = Value::fromJSON(packDocument("effect", "[]"));
    document.setObject(Value::array({item}), "items");

    const Value formatted = QZFormattedEffectPack(document)["items"][0];
    // Comparing the exact key list means any other item key left at the top level fails here.
    EXPECT_EQ(formatted.allKeys(), (std::vector<std::string>{"displayName", "effectJSON", "identifier"}));
    EXPECT_EQ(formatted["identifier"], Value("fx"));
    EXPECT_EQ(formatted["displayName"], Value("Warm"));
    const std::string json = formatted["effectJSON"].stringValue();
    EXPECT_EQ(json.find('\n'), std::string::npos) << "compact text";
    // Parsing the text back gives a Value equal to the whole original item, including its
    // identifier and displayName and the non-ASCII note.
    EXPECT_EQ(Value::fromJSON(json), item);
}

TEST(QZContentUpdateDocumentsTest, TranslationsLeaveTheDocumentAndReachTheStoreWhenGiven)
{
    Value document = Value::fromJSON(packDocument("sticker", "", R"(,
        "translatedDisplayName": [{"language": "fr", "value": "Formes"}],
        "translatedDisplayDescription": [])"));
    // Both translated keys are removed from the document, but only the non-empty list gives an
    // update. That update pairs the base displayName "P" with its translations, here the single
    // French value.
    const std::vector<Value> updates = QZTakePackTranslations(document);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["value"], Value("P"));
    EXPECT_EQ(updates[0]["translations"][0]["value"], Value("Formes"));
    EXPECT_TRUE(document["translatedDisplayName"].isNil());
    EXPECT_TRUE(document["translatedDisplayDescription"].isNil());
}

}  // namespace tessel
