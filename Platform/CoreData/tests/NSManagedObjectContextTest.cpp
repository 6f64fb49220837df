/*
 * Tests the managed object context against file stores made by the fixture. It covers saving and
 * reading back every attribute type, the type checks done at save, and predicates over saved and
 * unsaved objects. It also covers to-many counts, relationship inverses and delete rules, merges
 * between coordinators and contexts, and the fault hook. Most tests write with one context and
 * check with another on a fresh coordinator, so the checks show what reached the file rather than
 * what a context kept in memory. The helpers openStore, contextOn, save, fetch and identifiers,
 * and the shared model and path, come from the fixture.
 */
#include "StoreTestFixture.h"

#include <tuple>

#include "CoreData/CoreDataErrors.h"
#include "CoreData/ValueComparison.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace tessel {

namespace {

// Inserts an object of `entity` with an identifier; `index` defaults to nil, so a test can leave
// it unset, as the Pack "none" does.
std::shared_ptr<NSManagedObject> insertPack(const std::shared_ptr<NSManagedObjectContext>& context,
                                            const std::string& entity, const std::string& identifier, Value index = {})
{
    auto pack = context->insertNewObjectForEntityForName(entity);
    pack->setValueForKey(Value(identifier), "identifier");
    pack->setValueForKey(index, "index");
    return pack;
}

TEST_F(StoreTest, EveryAttributeTypeRoundTripsThroughAFileIntoTheRightClasses)
{
    auto writer = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto effect = insertPack(writer, "EffectPack", "fx", 3);
    // awakenings counts the insert hook: 1 for this newly inserted object, against 0 for the
    // reader's fetched copy below.
    EXPECT_EQ(std::dynamic_pointer_cast<TestPack>(effect)->awakenings, 1);
    EXPECT_EQ(effect->valueForKey("displayName").stringValue(), "fresh");
    effect->setValueForKey(Value(4.25), "rating");
    effect->setValueForKey(Value(true), "requiresDownload");
    // A half second in the date checks that the file keeps sub-second precision.
    effect->setValueForKey(Value::date(1700000000.5), "releaseDate");
    // The explicit length 3 keeps the NUL and 0xff bytes; the round trip must give back all three.
    effect->setValueForKey(Value::data("\0\x01\xff", 3), "archive");
    // A custom object for the colour attribute; after the round trip it is checked with isEqual,
    // not by pointer.
    effect->setValueForKey(Value(TestColour::make(0.5)), "colour");
    auto frame = insertPack(writer, "FramePack", "fr", 1);
    frame->setValueForKey(Value(12.5), "width");
    auto item = writer->insertNewObjectForEntityForName("Item");
    item->setValueForKey(Value("fx.1"), "identifier");
    item->setValueForKey(Value(effect), "pack");
    save(writer);

    // A second coordinator on the same file reads what the first saved.
    auto reader = contextOn(openStore(), NSMainQueueConcurrencyType);
    // Fetching Pack answers its subentities too; descending index puts the EffectPack (3) before
    // the FramePack (1).
    auto packs = fetch(reader, "Pack", nullptr, {NSSortDescriptor::sortDescriptorWithKey("index", false)});
    ASSERT_EQ(packs.size(), 2u);
    auto readEffect = packs[0];
    EXPECT_EQ(readEffect->entity()->name(), "EffectPack");
    EXPECT_TRUE(std::dynamic_pointer_cast<TestPack>(readEffect));
    EXPECT_EQ(std::dynamic_pointer_cast<TestPack>(readEffect)->awakenings, 0);  // fetched, not inserted
    EXPECT_EQ(packs[1]->entity()->name(), "FramePack");
    EXPECT_FALSE(std::dynamic_pointer_cast<TestPack>(packs[1]));  // no class named: plain objects
    EXPECT_EQ(readEffect->valueForKey("identifier"), Value("fx"));
    EXPECT_EQ(readEffect->valueForKey("index"), Value(3));
    EXPECT_EQ(readEffect->valueForKey("rating"), Value(4.25));
    EXPECT_EQ(readEffect->valueForKey("requiresDownload"), Value(true));
    EXPECT_EQ(readEffect->valueForKey("releaseDate"), Value::date(1700000000.5));
    EXPECT_EQ(readEffect->valueForKey("archive"), Value::data("\0\x01\xff", 3));
    EXPECT_TRUE(readEffect->valueForKey("colour").object<TestColour>()->isEqual(*TestColour::make(0.5)));
    EXPECT_EQ(packs[1]->valueForKey("width"), Value(12.5));
    // The to-many has no column of its own; its one item is found because that item's pack column
    // names this row.
    auto items = readEffect->valueForKey("items");
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items[0].object<NSManagedObject>()->valueForKey("pack").object<NSManagedObject>(), readEffect);
    // IDs from two coordinators on one file are equal when they name the same row.
    EXPECT_TRUE(readEffect->objectID()->isEqual(*effect->objectID()));
    EXPECT_EQ(fetch(reader, "EffectPack").size(), 1u);
    auto exact = NSFetchRequest::fetchRequestWithEntityName("Pack");
    // With subentities excluded, only rows whose concrete entity is Pack itself qualify; both
    // saved rows belong to subentities, so the answer is empty.
    exact->setIncludesSubentities(false);
    EXPECT_EQ(reader->executeFetchRequest(*exact, nullptr)->size(), 0u);

    // The URI of an ID names the same row in another coordinator.
    auto id = reader->persistentStoreCoordinator()->managedObjectIDForURIRepresentation(
        effect->objectID()->URIRepresentation());
    ASSERT_TRUE(id);
    EXPECT_EQ(fetch(reader, "Pack", NSPredicate::selfIn({id})), Objects{readEffect});
    // A URI that names no row of this store resolves to no ID at all.
    EXPECT_FALSE(
        reader->persistentStoreCoordinator()->managedObjectIDForURIRepresentation("x-coredata://other/Pack/p1"));
}

TEST_F(StoreTest, SaveChecksValueTypesAndWritesNothingWhenOneIsWrong)
{
    // Each case sets one attribute of a new Pack and saves. `reads` is what the file and the
    // saving object must then hold, or nullopt when the save must fail with `code`.
    struct Case {
        const char* key;
        Value value;
        std::optional<Value> reads;  // nullopt: the save fails
        NSInteger code = NSManagedObjectValidationError;
    };
    // Integers truncate toward zero (1.9 gives 1, -1.9 gives -1), YES becomes 1, and 1e300, beyond
    // 64 bits, fails. A real field takes 2 as 2.0, and a Boolean is true for any nonzero number,
    // so 0.5 reads YES.
    const std::vector<Case> cases = {
        {"displayName", Value::null(), std::nullopt},
        {"displayName", Value(12), std::nullopt},
        {"releaseDate", Value("2014-01-01"), std::nullopt},
        {"index", Value(1.9), Value(1)},
        {"index", Value(-1.9), Value(-1)},
        {"index", Value(true), Value(1)},
        {"index", Value(1e300), std::nullopt},
        {"index", Value::array({1}), std::nullopt},
        {"rating", Value(2), Value(2.0)},
        {"rating", Value("2"), std::nullopt},
        {"requiresDownload", Value(0.5), Value(true)},
        {"requiresDownload", Value(0), Value(false)},
        {"archive", Value("bytes"), std::nullopt},
        {"colour", Value(TestColour::make(1)), Value(TestColour::make(1))},
        {"colour", Value("red"), std::nullopt},
        {"colour", Value(NSObject::create<TestColourTransformer>()), std::nullopt},
    };
    // Every case saves through one coordinator; the reader sits on a second one, so each check
    // passes through the file.
    auto coordinator = openStore();
    auto reader = contextOn(openStore(), NSMainQueueConcurrencyType);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.description());
        auto context = contextOn(coordinator, NSMainQueueConcurrencyType);
        auto pack = insertPack(context, "Pack", "p");
        pack->setValueForKey(c.value, c.key);
        std::shared_ptr<NSError> error;
        bool saved = context->save(&error);
        EXPECT_EQ(saved, c.reads.has_value());
        if (!saved) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
            // The message names the entity and the key together, for example "Pack.index".
            EXPECT_NE(error->localizedDescription().find(std::string("Pack.") + c.key), std::string::npos);
            // A failed save leaves the context's changes in place, so the caller can correct them
            // and save again.
            EXPECT_TRUE(context->hasChanges());
            EXPECT_EQ(pack->valueForKey(c.key), c.value);  // kept as set
            // The reader's empty fetch shows that the failed save wrote no row, not even part of
            // one.
            EXPECT_TRUE(fetch(reader, "Pack").empty());    // nothing written
            continue;
        }
        // Reset drops what the reader fetched in the previous case, so this fetch reads the file
        // afresh.
        reader->reset();
        auto stored = fetch(reader, "Pack");
        ASSERT_EQ(stored.size(), 1u);
        // storeValuesEqual lets 2 and 2.0 match, and compares colours with isEqual.
        EXPECT_TRUE(storeValuesEqual(stored[0]->valueForKey(c.key), *c.reads));
        EXPECT_TRUE(storeValuesEqual(pack->valueForKey(c.key), *c.reads));  // the saving object too
        // Deleted and saved, so that the next case again finds exactly one Pack.
        context->deleteObject(pack);
        save(context);
    }
    // A required attribute left nil.
    auto context = contextOn(coordinator, NSMainQueueConcurrencyType);
    // An Item with nothing set fails with the missing-property code rather than the general
    // validation error.
    context->insertNewObjectForEntityForName("Item");
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error->code(), NSValidationMissingMandatoryPropertyError);
}

TEST_F(StoreTest, FetchesSeeUnsavedChangesAndEvaluateEveryPredicateForm)
{
    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto a = insertPack(context, "EffectPack", "a", 2);
    auto b = insertPack(context, "FramePack", "b", 10);
    auto none = insertPack(context, "Pack", "none");  // index nil
    a->setValueForKey(Value::date(100), "releaseDate");
    b->setValueForKey(Value::date(300), "releaseDate");
    auto item = context->insertNewObjectForEntityForName("Item");
    item->setValueForKey(Value("a.1"), "identifier");
    item->setValueForKey(Value(a), "pack");
    save(context);
    // Pending changes: an insert, a changed value and a deletion.
    auto pending = insertPack(context, "EffectPack", "pending", 5);
    // b's saved index 10 now reads 1 in memory, so index comparisons must use 1.
    b->setValueForKey(Value(1), "index");
    // none is deleted but not saved, so no case may answer it.
    context->deleteObject(none);

    using Op = NSPredicateOperatorType;
    auto P = [](const char* key, Op op, Value v) { return NSPredicate::compare(key, op, std::move(v)); };
    // Each case fetches Pack and its subentities, sorted by identifier. For example, index > 1
    // answers a (2) and pending (5), but not b (now 1) and not none (deleted).
    const std::vector<std::pair<std::shared_ptr<NSPredicate>, std::vector<std::string>>> cases = {
        {nullptr, {"a", "b", "pending"}},
        {P("identifier", Op::Equal, "pending"), {"pending"}},
        {P("index", Op::Equal, true), {"b"}},  // YES == 1
        {P("index", Op::NotEqual, 2), {"b", "pending"}},
        {P("index", Op::LessThan, 5), {"a", "b"}},
        {P("index", Op::LessThanOrEqual, 5), {"a", "b", "pending"}},
        {P("index", Op::GreaterThan, 1), {"a", "pending"}},
        {P("index", Op::GreaterThanOrEqual, 2.0), {"a", "pending"}},
        {NSPredicate::isNil("releaseDate"), {"pending"}},
        {NSPredicate::orPredicate(
             {NSPredicate::isNil("releaseDate"), P("releaseDate", Op::GreaterThan, Value::date(200))}),
         {"b", "pending"}},
        {NSPredicate::andPredicate({P("releaseDate", Op::LessThan, Value::date(200)), P("index", Op::Equal, 2)}),
         {"a"}},
        {NSPredicate::notPredicate(P("identifier", Op::Equal, "a")), {"b", "pending"}},
        {NSPredicate::selfIn({a->objectID(), none->objectID()}), {"a"}},
    };
    auto byIdentifier = NSSortDescriptor::sortDescriptorWithKey("identifier", true);
    for (const auto& [predicate, expected] : cases)
        EXPECT_EQ(identifiers(fetch(context, "Pack", predicate, {byIdentifier})), expected);

    // A key path through a to-one relationship, and the objects answered are the registered ones.
    auto items = fetch(context, "Item", P("pack.identifier", Op::Equal, "a"));
    // Equal by pointer: the fetch answers the very object inserted, not a copy.
    EXPECT_EQ(items, Objects{item});
    // Sorting puts nil first; a limit of 1 keeps the first.
    none->setValueForKey(Value(), "identifier");
    // An unsaved Pack with every attribute nil; with a, b and pending it makes four, and none
    // stays out as deleted.
    context->insertNewObjectForEntityForName("Pack");
    auto byIndex = NSSortDescriptor::sortDescriptorWithKey("index", true);
    auto sorted = fetch(context, "Pack", nullptr, {byIndex});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_TRUE(sorted[0]->valueForKey("index").isNil());
    // b's in-memory 1 sorts before a (2) and pending (5).
    EXPECT_EQ(identifiers({sorted.begin() + 1, sorted.end()}), (std::vector<std::string>{"b", "a", "pending"}));
    // The limit applies after unsaved objects are merged in and sorted, so b is the one kept out
    // of a, b and pending.
    EXPECT_EQ(identifiers(fetch(context, "Pack", P("index", Op::GreaterThan, 0), {byIndex}, 1)),
              std::vector<std::string>{"b"});
}

// A fetch by a string value or by object IDs reads only the matching rows; what this context
// changed since must still decide, whichever way it went.
TEST_F(StoreTest, FetchesByAStringOrByIDsSeeWhatTheRowsNoLongerSay)
{
    // Set before any store opens, so both coordinators use a model in which identifier is indexed.
    model->entityNamed("Pack")->attributeNamed("identifier")->setIndexed(true);
    auto writer = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto a = insertPack(writer, "EffectPack", "a", 1);
    auto b = insertPack(writer, "FramePack", "b", 2);
    auto c = insertPack(writer, "Pack", "c", 3);
    auto d = insertPack(writer, "Pack", "a", 4);  // a second "a"
    save(writer);

    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    // Maps an object saved by the writer to this context's object for the same row.
    auto reader = [&](const std::shared_ptr<NSManagedObject>& written) {
        return context->objectWithID(written->objectID());
    };
    reader(b)->setValueForKey(Value("a"), "identifier");  // now matches, its row does not
    reader(d)->setValueForKey(Value("z"), "identifier");  // its row matches, it no longer does
    context->deleteObject(reader(c));
    // An unsaved insert with identifier "a" and index 9; it must appear among the "a" results.
    insertPack(context, "EffectPack", "a", 9);  // not saved

    using Op = NSPredicateOperatorType;
    auto indexes = [](const Objects& objects) {
        std::vector<long long> values;
        for (const auto& o : objects) values.push_back(o->valueForKey("index").longLongValue());
        return values;
    };
    // Each case lists the indexes expected in fetch order. "a" answers 1 (a), 2 (b, renamed to
    // "a") and 9 (unsaved), but not 4: d's row still says "a", but d now says "z".
    const std::vector<std::tuple<std::string, std::shared_ptr<NSPredicate>, std::vector<long long>>> cases = {
        {"Pack", NSPredicate::equal("identifier", "a"), {1, 2, 9}},
        {"EffectPack", NSPredicate::equal("identifier", "a"), {1, 9}},
        {"Pack", NSPredicate::equal("identifier", "z"), {4}},
        {"Pack", NSPredicate::equal("identifier", "c"), {}},
        {"Pack", NSPredicate::equal("identifier", "b"), {}},
        {"Pack", NSPredicate::compare("identifier", Op::NotEqual, "a"), {4}},
        {"Pack", NSPredicate::selfIn({a->objectID(), c->objectID(), d->objectID()}), {1, 4}},
        {"FramePack", NSPredicate::selfIn({a->objectID(), b->objectID()}), {2}},
    };
    for (const auto& [entity, predicate, expected] : cases) {
        SCOPED_TRACE(entity);
        EXPECT_EQ(indexes(fetch(context, entity, predicate)), expected);
    }
    // What a fetch answers is the registered object, changes and all.
    EXPECT_EQ(fetch(context, "Pack", NSPredicate::equal("identifier", "z")), Objects{reader(d)});
}

// A fetch by an integer or a Boolean value reads only the matching rows; it answers what a
// walk of every row answers, values SQLite keeps in another form and unsaved changes included.
TEST_F(StoreTest, FetchesByAnIntegerOrABooleanAnswerWhatEveryRowWould)
{
    auto writer = contextOn(openStore(), NSMainQueueConcurrencyType);
    // Index and requiresDownload for p0 to p5; p2 leaves both nil.
    const std::vector<std::pair<Value, Value>> stored = {{1, true}, {2, false}, {{}, {}},
                                                         {7, true}, {5, false}, {0, true}};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::string identifier = "p";
        identifier += std::to_string(i);
        insertPack(writer, "Pack", identifier, stored[i].first)->setValueForKey(stored[i].second, "requiresDownload");
    }
    save(writer);
    // As another program may have written them: p3's index as text, p4's as a real, p5's flag as 2.
    sqlite3* db = nullptr;
    // A raw connection to the fixture's file, outside any store, writes values in storage classes
    // the store itself would not use.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const char* sql : {"UPDATE E_Pack SET A_index = '7x' WHERE A_identifier = 'p3'",
                            "UPDATE E_Pack SET A_index = 5.5 WHERE A_identifier = 'p4'",
                            "UPDATE E_Pack SET A_requiresDownload = 2 WHERE A_identifier = 'p5'"})
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);

    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto byIdentifier = NSSortDescriptor::sortDescriptorWithKey("identifier", true);
    // Sorted by identifier, so all[i] is p<i>.
    auto all = fetch(context, "Pack", nullptr, {byIdentifier});
    ASSERT_EQ(all.size(), stored.size());
    all[1]->setValueForKey(Value(1), "index");                 // now matches index 1, its row does not
    all[0]->setValueForKey(Value(false), "requiresDownload");  // its row matches YES, it no longer does

    using Names = std::vector<std::string>;
    // Expected names are those whose in-memory value compares equal. Index 7 answers p3, whose
    // column holds '7x'; index 5 answers p4, whose column holds 5.5. YES answers p5, whose column
    // holds 2, but not p0, now NO in memory.
    const std::vector<std::pair<std::shared_ptr<NSPredicate>, Names>> cases = {
        {NSPredicate::equal("index", 1), {"p0", "p1"}},
        {NSPredicate::equal("index", true), {"p0", "p1"}},
        {NSPredicate::equal("index", 7), {"p3"}},
        {NSPredicate::equal("index", 5), {"p4"}},
        {NSPredicate::equal("index", 0), {"p5"}},
        {NSPredicate::equal("requiresDownload", true), {"p3", "p5"}},
        {NSPredicate::equal("requiresDownload", 1), {"p3", "p5"}},
        {NSPredicate::equal("requiresDownload", false), {"p0", "p1", "p4"}},
        {NSPredicate::equal("requiresDownload", 0), {"p0", "p1", "p4"}},
        {NSPredicate::equal("requiresDownload", 2), {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(identifiers(fetch(context, "Pack", cases[i].first, {byIdentifier})), cases[i].second);
    }
}

// Reading one object stops its query at the first row: the connection must not keep the
// snapshot it read, or another coordinator's later save stays unseen.
TEST_F(StoreTest, AReaderSeesALaterSaveOfAnotherCoordinatorAfterReadingOneObject)
{
    auto writer = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto pack = insertPack(writer, "Pack", "p", 1);
    save(writer);
    auto reader = contextOn(openStore(), NSMainQueueConcurrencyType);
    // objectWithID reads one row, the single-row read that must leave no snapshot open on the
    // reader's connection.
    auto read = reader->objectWithID(pack->objectID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->valueForKey("index"), Value(1));

    pack->setValueForKey(Value(2), "index");
    insertPack(writer, "Pack", "q", 3);
    save(writer);
    // false drops the in-memory values, so the next access reads the row again from the file.
    reader->refreshObject(read, false);
    EXPECT_EQ(read->valueForKey("index"), Value(2));
    // q did not exist at the reader's first read, so finding it shows the connection sees the
    // writer's later save.
    EXPECT_EQ(
        identifiers(fetch(reader, "Pack", nullptr, {NSSortDescriptor::sortDescriptorWithKey("identifier", true)})),
        (std::vector<std::string>{"p", "q"}));
}

// A to-many's count is taken from the store unless this context changed which objects link to
// its source; either way it is what reading the objects answers.
TEST_F(StoreTest, AToManyCountIsWhatReadingItsObjectsAnswers)
{
    auto writer = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto a = insertPack(writer, "Pack", "a");
    auto b = insertPack(writer, "EffectPack", "b");
    // Inserts an Item, linking it to `pack` only when one is given; "loose" gets no pack.
    auto item = [](const std::shared_ptr<NSManagedObjectContext>& context, const char* identifier,
                   const std::shared_ptr<NSManagedObject>& pack) {
        auto made = context->insertNewObjectForEntityForName("Item");
        made->setValueForKey(Value(identifier), "identifier");
        if (pack) made->setValueForKey(Value(pack), "pack");
        return made;
    };
    item(writer, "a1", a);
    item(writer, "a2", a);
    item(writer, "b1", b);
    item(writer, "loose", nullptr);
    save(writer);

    using Context = std::shared_ptr<NSManagedObjectContext>;
    // The first object of `entity` with that identifier as this context sees it, or null when
    // there is none.
    auto named = [](const Context& context, const char* entity, const char* identifier) {
        auto found = fetch(context, entity, NSPredicate::equal("identifier", identifier));
        return found.empty() ? nullptr : found.front();
    };
    // Each case makes one unsaved change in a fresh context; inA and inB are the item counts then
    // expected for packs a and b.
    struct Case {
        const char* change;
        std::function<void(const Context&)> make;
        std::size_t inA, inB;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const Context&) {}, 2, 1},
        {"an item inserted into a", [&](const Context& c) { item(c, "a3", named(c, "Pack", "a")); }, 3, 1},
        {"an item inserted into no pack", [&](const Context& c) { item(c, "new", nullptr); }, 2, 1},
        {"an item of a deleted", [&](const Context& c) { c->deleteObject(named(c, "Item", "a1")); }, 1, 1},
        {"an item moved from a to b",
         [&](const Context& c) { named(c, "Item", "a2")->setValueForKey(Value(named(c, "Pack", "b")), "pack"); }, 1, 2},
        {"the loose item put into b",
         [&](const Context& c) { named(c, "Item", "loose")->setValueForKey(Value(named(c, "Pack", "b")), "pack"); }, 2,
         2},
        {"a's item renamed",
         [&](const Context& c) { named(c, "Item", "a1")->setValueForKey(Value("x"), "identifier"); }, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh coordinator for each case, so no earlier case's change carries over.
        auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
        c.make(context);
        for (const auto& [pack, expected] : {std::pair{"a", c.inA}, std::pair{"b", c.inB}}) {
            auto source = named(context, "Pack", pack);
            ASSERT_TRUE(source);
            // Counted before the items are read, then read.
            const std::size_t counted = source->mutableSetValueForKey("items").count();
            EXPECT_EQ(counted, expected) << pack;
            EXPECT_EQ(source->mutableSetValueForKey("items").allObjects().size(), expected) << pack;
        }
    }
}

TEST_F(StoreTest, RelationshipsKeepTheirInversesAndDeleteRulesActAtSave)
{
    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto first = insertPack(context, "Pack", "first");
    auto second = insertPack(context, "Pack", "second");
    std::vector<std::shared_ptr<NSManagedObject>> items;
    for (int i = 0; i < 3; ++i) {
        auto item = context->insertNewObjectForEntityForName("Item");
        std::string identifier = "i";
        identifier += std::to_string(i);  // not "i" + ...: GCC 12 misreads that concatenation (-Wrestrict)
        item->setValueForKey(Value(identifier), "identifier");
        // Adding to the to-many sets each item's inverse to-one, as the first check shows.
        first->mutableSetValueForKey("items").addObject(item);
        items.push_back(item);
    }
    EXPECT_EQ(items[0]->valueForKey("pack").object<NSManagedObject>(), first);
    // Replacing second's items with [i2] also takes i2 out of first's set, leaving two there.
    second->setValueForKey(Value::array({Value(items[2])}), "items");
    EXPECT_EQ(first->mutableSetValueForKey("items").count(), 2u);
    EXPECT_EQ(items[2]->valueForKey("pack").object<NSManagedObject>(), second);
    // Removing from the set clears the item's pack.
    first->mutableSetValueForKey("items").removeObject(items[1]);
    EXPECT_TRUE(items[1]->valueForKey("pack").isNil());
    // Linked back from the to-one side, so at save first holds i0 and i1.
    items[1]->setValueForKey(Value(first), "pack");

    auto analytics = context->insertNewObjectForEntityForName("Analytics");
    analytics->setValueForKey(Value(first), "pack");
    EXPECT_EQ(first->valueForKey("analytics").object<NSManagedObject>(), analytics);
    second->setValueForKey(Value(analytics), "analytics");  // one-to-one: re-linked
    EXPECT_TRUE(first->valueForKey("analytics").isNil());
    EXPECT_EQ(analytics->valueForKey("pack").object<NSManagedObject>(), second);
    save(context);

    auto reader = contextOn(openStore(), NSMainQueueConcurrencyType);
    // Before the delete, all three items are in the file.
    EXPECT_EQ(fetch(reader, "Item").size(), 3u);
    // Deleting second acts on its relationships only when the context saves.
    context->deleteObject(second);
    EXPECT_EQ(fetch(context, "Pack").size(), 1u);  // gone from fetches at once
    save(context);
    // Cascade: the second pack's item rows are gone; nullify: the analytics row stays, unlinked.
    reader->reset();
    EXPECT_EQ(
        identifiers(fetch(reader, "Item", nullptr, {NSSortDescriptor::sortDescriptorWithKey("identifier", true)})),
        (std::vector<std::string>{"i0", "i1"}));
    auto storedAnalytics = fetch(reader, "Analytics");
    ASSERT_EQ(storedAnalytics.size(), 1u);
    EXPECT_TRUE(storedAnalytics[0]->valueForKey("pack").isNil());
    // The cascaded item stays marked deleted in memory after the save.
    EXPECT_TRUE(items[2]->isDeleted());
    EXPECT_FALSE(items[2]->managedObjectContext());  // let go after the save
}

TEST_F(StoreTest, APrivateSaveMergedIntoMainShowsOnTheLoadedObjectAndKeepsItsChanges)
{
    auto mainContext = contextOn(openStore(), NSMainQueueConcurrencyType, NSMergeByPropertyStoreTrumpMergePolicy);
    auto pack = insertPack(mainContext, "EffectPack", "fx", 1);
    save(mainContext);
    pack->setValueForKey(Value("kept"), "displayName");  // dirty here, not saved

    // A separate coordinator on a private queue; its save reaches mainContext only through the
    // merge dispatched below.
    auto update = contextOn(openStore(), NSPrivateQueueConcurrencyType, NSMergeByPropertyObjectTrumpMergePolicy);
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSManagedObjectContextDidSaveNotification, update, [mainContext](const std::shared_ptr<NSNotification>& n) {
            dispatch_async(dispatch_get_main_queue(),
                           [mainContext, n] { mainContext->mergeChangesFromContextDidSaveNotification(n); });
        });
    // Only the ID is captured for the private queue, where the block looks up that context's own
    // object for the row.
    std::shared_ptr<NSManagedObjectID> id = pack->objectID();
    update->performBlock([update, id] {
        auto mine = update->objectWithID(id);
        mine->setValueForKey(Value(7), "index");
        mine->setValueForKey(Value("theirs"), "displayName");
        update->save(nullptr);
    });
    auto* testPack = dynamic_cast<TestPack*>(pack.get());
    // faults counts the fault hook, so the merge's single run of it can be told apart.
    int faultsBefore = testPack->faults;
    // Spins the main queue until the merge has applied the private context's index.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return pack->valueForKey("index") == Value(7); }, 10));
    EXPECT_EQ(testPack->faults, faultsBefore + 1);               // the hook ran before the new values
    EXPECT_EQ(pack->valueForKey("displayName"), Value("kept"));  // the dirty property stays
    // The kept displayName is still unsaved, so the object stays updated after the merge.
    EXPECT_TRUE(pack->isUpdated());
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(StoreTest, MergePoliciesDecideAPropertyChangedOnBothSides)
{
    // NSErrorMergePolicy must fail the save on the conflict; the two by-property policies choose
    // only displayName's winner and keep every other property.
    for (auto policy :
         {NSMergeByPropertyObjectTrumpMergePolicy, NSMergeByPropertyStoreTrumpMergePolicy, NSErrorMergePolicy}) {
        SCOPED_TRACE(static_cast<int>(policy));
        auto mine = contextOn(openStore(), NSMainQueueConcurrencyType, policy);
        auto pack = insertPack(mine, "Pack", "p", 1);
        pack->setValueForKey(Value("original"), "displayName");
        save(mine);
        // A second coordinator changes displayName and rating in the file after mine loaded the
        // object.
        auto other = contextOn(openStore(), NSMainQueueConcurrencyType);
        auto theirs = fetch(other, "Pack").at(0);
        theirs->setValueForKey(Value("store"), "displayName");
        theirs->setValueForKey(Value(2.5), "rating");  // a property only they change
        save(other);

        pack->setValueForKey(Value("object"), "displayName");
        pack->setValueForKey(Value(9), "index");  // a property only we change
        std::shared_ptr<NSError> error;
        bool saved = mine->save(&error);
        // A fresh reader shows what the file holds after mine's save or failed save.
        auto reader = contextOn(openStore(), NSMainQueueConcurrencyType);
        auto stored = fetch(reader, "Pack").at(0);
        if (policy == NSErrorMergePolicy) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error->code(), NSManagedObjectMergeError);
            // After the failure the file keeps the old index 1, so the 9 set in mine was not
            // written either.
            EXPECT_EQ(stored->valueForKey("index"), Value(1));
        } else {
            EXPECT_TRUE(saved);
            std::string winner = policy == NSMergeByPropertyObjectTrumpMergePolicy ? "object" : "store";
            EXPECT_EQ(stored->valueForKey("displayName"), Value(winner));
            EXPECT_EQ(pack->valueForKey("displayName"), Value(winner));
            EXPECT_EQ(stored->valueForKey("index"), Value(9));
            EXPECT_EQ(stored->valueForKey("rating"), Value(2.5));  // not undone by our save
        }
        // Resetting both contexts and removing the files give the next policy a fresh store on the
        // same path; WAL journaling leaves -wal and -shm files beside it, so those go too.
        mine->reset();
        other->reset();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
    }
}

TEST_F(StoreTest, AnUpdateToARowAnotherContextDeletedIsDropped)
{
    auto mine = contextOn(openStore(), NSMainQueueConcurrencyType, NSMergeByPropertyObjectTrumpMergePolicy);
    auto pack = insertPack(mine, "Pack", "p", 1);
    save(mine);
    auto other = contextOn(openStore(), NSMainQueueConcurrencyType);
    other->deleteObject(fetch(other, "Pack").at(0));
    save(other);
    // A change to an object whose row the other coordinator has already deleted.
    pack->setValueForKey(Value(2), "index");
    // The save drops the update: the object leaves the context, and no row comes back.
    save(mine);
    EXPECT_FALSE(pack->managedObjectContext());
    EXPECT_TRUE(fetch(contextOn(openStore(), NSMainQueueConcurrencyType), "Pack").empty());
}

TEST_F(StoreTest, TwoPrivateContextsSavingInALoopKeepEachOthersWork)
{
    auto setup = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto id = insertPack(setup, "Pack", "shared", 0)->objectID();
    save(setup);
    // Fetched after the save, so the ID is one read from the store.
    id = fetch(setup, "Pack").at(0)->objectID();
    auto run = [&](const char* key, std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
        // Each thread changes a different key, so by-property merging keeps all three. Forty saves
        // per thread keep the saves overlapping.
        auto context = contextOn(coordinator, NSPrivateQueueConcurrencyType, NSMergeByPropertyObjectTrumpMergePolicy);
        context->performBlockAndWait([&] {
            auto pack = context->objectWithID(id);
            for (int i = 1; i <= 40; ++i) {
                pack->setValueForKey(Value(i), key);
                EXPECT_TRUE(context->save(nullptr));
            }
        });
    };
    // Two threads share one coordinator and the third has its own, so both same-coordinator and
    // cross-coordinator saves overlap.
    auto shared = openStore();
    std::thread a([&] { run("index", shared); });
    std::thread b([&] { run("rating", shared); });
    std::thread c([&] { run("requiresDownload", openStore()); });
    a.join();
    b.join();
    c.join();
    auto stored = fetch(contextOn(openStore(), NSMainQueueConcurrencyType), "Pack").at(0);
    EXPECT_EQ(stored->valueForKey("index"), Value(40));
    EXPECT_EQ(stored->valueForKey("rating"), Value(40.0));
    // requiresDownload was last set to 40, which reads YES.
    EXPECT_EQ(stored->valueForKey("requiresDownload"), Value(true));
}

TEST_F(StoreTest, RefreshAndResetRunTheFaultHook)
{
    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    auto pack = std::dynamic_pointer_cast<TestPack>(insertPack(context, "Pack", "p", 1));
    save(context);
    pack->setValueForKey(Value(5), "index");
    // true keeps the unsaved change, so the 5 survives.
    context->refreshObject(pack, true);
    EXPECT_EQ(pack->valueForKey("index"), Value(5));
    // false drops it and rereads the stored 1, leaving nothing to save.
    context->refreshObject(pack, false);
    EXPECT_EQ(pack->valueForKey("index"), Value(1));
    EXPECT_FALSE(context->hasChanges());
    context->reset();
    // The hook ran once for each of the two refreshes and once for the reset.
    EXPECT_EQ(pack->faults, 3);
    EXPECT_TRUE(context->registeredObjects().empty());
    // Reset unregisters every object, so the fetch builds a new object for the same row.
    EXPECT_NE(fetch(context, "Pack").at(0), pack);  // a new object for the row
}

#ifndef NDEBUG
// Debug builds only: touching a private-queue context from the test's own thread aborts the
// process with a message naming the context.
TEST_F(StoreTest, UseOffTheContextsQueueStopsWithItsName)
{
    auto context = contextOn(openStore(), NSPrivateQueueConcurrencyType);
    context->setName("update context");
    EXPECT_DEATH(context->hasChanges(), "update context is used off its queue");
}
#endif

}  // namespace

}  // namespace tessel
