#include "StoreTestFixture.h"

#include "CoreData/CoreDataErrors.h"
#include "CoreData/ValueComparison.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <fstream>

namespace tessel {

namespace {

std::string pragma(const std::string& path, const std::string& name)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // Finalize and close run on every path, including when prepare failed and statement is still
    // null, which sqlite3_finalize accepts as a no-op.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The default store is WAL, an NSSQLitePragmasOption entry overrides that, and an in-memory store
// opens with an empty path and no options.
TEST_F(StoreTest, StoresOpenInWriteAheadLogModeUnlessAPragmaSaysOtherwise)
{
    openStore();
    EXPECT_EQ(pragma(path, "journal_mode"), "wal");
    auto coordinator = NSPersistentStoreCoordinator::coordinator(model);
    std::string other = sandbox.path("delete.sqlite");
    ASSERT_TRUE(coordinator->addPersistentStoreWithType(
        NSSQLiteStoreType, other,
        Value::dictionary({{NSSQLitePragmasOption, Value::dictionary({{"journal_mode", "DELETE"}})}}), nullptr));
    // SQLite reports the journal mode in lower case, so "DELETE" reads back as "delete".
    EXPECT_EQ(pragma(other, "journal_mode"), "delete");
    auto memory = NSPersistentStoreCoordinator::coordinator(model);
    EXPECT_TRUE(memory->addPersistentStoreWithType(NSInMemoryStoreType, "", Value(), nullptr));
}

// A new store takes the identifier it is given (one built from given contents is the same file at
// every build), a store that exists keeps its own, and an identifier that is not hex digits and
// dashes fails the opening.
TEST_F(StoreTest, ANewStoreTakesTheIdentifierItIsGiven)
{
    const std::string given = "73D487CB-3FF0-8216-A298-653E8F27FB3E";
    // Opens a file with NSStoreUUIDKey set and returns the resulting identifier, or the marker
    // "(refused)" when adding the store fails, so success and refusal compare in one EXPECT_EQ.
    auto open = [&](const std::string& file, const Value& identifier) -> std::string {
        auto coordinator = NSPersistentStoreCoordinator::coordinator(model);
        if (!coordinator->addPersistentStoreWithType(NSSQLiteStoreType, sandbox.path(file),
                                                     Value::dictionary({{NSStoreUUIDKey, identifier}}), nullptr))
            return "(refused)";
        return coordinator->persistentStore()->identifier();
    };
    EXPECT_EQ(open("given.sqlite", Value(given)), given);
    // The file now exists, so the new value "0000" is ignored and the identifier stored at
    // creation is reported.
    EXPECT_EQ(open("given.sqlite", Value("0000")), given);
    // The values cover quotes and SQL text, an empty string, a non-string number and a letter
    // outside hex; SCOPED_TRACE names whichever one was accepted.
    for (const Value& malformed : {Value("1'); DROP TABLE Z_METADATA; --"), Value(""), Value(7), Value("UUID g")}) {
        SCOPED_TRACE(malformed.description());
        EXPECT_EQ(open("malformed.sqlite", malformed), "(refused)");
    }
    // Without one, each new store has one of its own.
    auto plain = NSPersistentStoreCoordinator::coordinator(model);
    ASSERT_TRUE(plain->addPersistentStoreWithType(NSSQLiteStoreType, sandbox.path("a.sqlite"), Value(), nullptr));
    auto other = NSPersistentStoreCoordinator::coordinator(model);
    ASSERT_TRUE(other->addPersistentStoreWithType(NSSQLiteStoreType, sandbox.path("b.sqlite"), Value(), nullptr));
    EXPECT_NE(plain->persistentStore()->identifier(), other->persistentStore()->identifier());
}

// Relationship keys and attributes marked indexed get "I_"-named indexes. The expected set has
// entries for the to-one sides only (Item.pack, Analytics.pack, Pack.analytics) and none for
// Pack's to-many items. An index added to the model later appears when the existing file is
// reopened.
TEST_F(StoreTest, ReferencesAndIndexedAttributesGainAnIndexAlsoInAStoreMadeWithout)
{
    auto indexesOf = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        std::set<std::string> names;
        // GLOB 'I_*' keeps only the store's own indexes and leaves out SQLite's automatic
        // sqlite_autoindex entries.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name GLOB 'I_*'", -1,
                           &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return names;
    };
    const std::set<std::string> references = {"I_E_Analytics_R_pack", "I_E_Item_R_pack", "I_E_Pack_R_analytics"};
    openStore();
    EXPECT_EQ(indexesOf(), references);
    // This changes the fixture's shared model, so the next openStore reopens the existing file
    // with migrating options and must add the new index.
    model->entityNamed("Pack")->attributeNamed("identifier")->setIndexed(true);
    openStore();
    std::set<std::string> withIdentifier = references;
    withIdentifier.insert("I_E_Pack_A_identifier");
    EXPECT_EQ(indexesOf(), withIdentifier);
}

TEST_F(StoreTest, AGarbageFileFailsToOpenAndAfterDestroyingItANewStoreOpensEmpty)
{
    {
        auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
        context->insertNewObjectForEntityForName("Pack");
        save(context);
        // The log exists while a connection is open; keep a copy to lay beside the garbage.
        std::filesystem::copy_file(path + "-wal", sandbox.path("saved-wal"));
    }
    // A stale "-wal" of the old store beside a file that is no database.
    std::ofstream(path, std::ios::trunc) << std::string(4096, 'g');
    // overwrite_existing lets the copy succeed whether or not closing the earlier connection left
    // a "-wal" at the path.
    std::filesystem::copy_file(sandbox.path("saved-wal"), path + "-wal",
                               std::filesystem::copy_options::overwrite_existing);
    auto coordinator = NSPersistentStoreCoordinator::coordinator(model);
    std::shared_ptr<NSError> error;
    // Even with migrating options, the garbage file is refused, and the error is in the Cocoa
    // domain.
    EXPECT_FALSE(coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, migratingOptions(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain);

    // Destroying succeeds on a file that is no database and removes it along with every "-wal",
    // "-shm" and "-journal" sibling checked below.
    EXPECT_TRUE(coordinator->destroyPersistentStoreAtURL(path, &error));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(path + suffix));
    auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
    // The new store is empty, so the stale log's saved Pack did not come back.
    EXPECT_TRUE(fetch(context, "Pack").empty());
}

TEST_F(StoreTest, AdditiveModelChangesMigrateAndOthersFail)
{
    {
        auto context = contextOn(openStore(), NSMainQueueConcurrencyType);
        context->insertNewObjectForEntityForName("Pack")->setValueForKey(Value("kept"), "identifier");
        save(context);
    }
    // The grown model adds Pack.codeName and a Note entity, both purely additive.
    auto grown = makeStoreTestModel(true);
    auto strict = NSPersistentStoreCoordinator::coordinator(grown);
    std::shared_ptr<NSError> error;
    // Without migration options, even an additive change is refused with
    // NSPersistentStoreIncompatibleVersionHashError.
    EXPECT_FALSE(strict->addPersistentStoreWithType(NSSQLiteStoreType, path, Value(), &error));
    EXPECT_EQ(error->code(), NSPersistentStoreIncompatibleVersionHashError);

    // With migratingOptions, the same grown model opens. The old row keeps its value, and both the
    // new column and the new table accept writes.
    auto context = contextOn(openStore(grown), NSMainQueueConcurrencyType);
    auto pack = fetch(context, "Pack").at(0);
    EXPECT_EQ(pack->valueForKey("identifier"), Value("kept"));
    pack->setValueForKey(Value("new column"), "codeName");
    context->insertNewObjectForEntityForName("Note")->setValueForKey(Value("new table"), "text");
    save(context);
    EXPECT_EQ(fetch(context, "Note").size(), 1u);

    // A type change is no addition.
    auto retyped = NSManagedObjectModel::model();
    auto note = NSEntityDescription::entity("Note");
    note->addProperty(NSAttributeDescription::attribute("text", NSAttributeType::Integer64));
    auto original = makeStoreTestModel(false);
    for (const auto& e : original->entities()) retyped->addEntity(e);
    retyped->addEntity(note);
    auto coordinator = NSPersistentStoreCoordinator::coordinator(retyped);
    EXPECT_FALSE(coordinator->addPersistentStoreWithType(NSSQLiteStoreType, path, migratingOptions(), &error));
    EXPECT_EQ(error->code(), NSPersistentStoreIncompatibleVersionHashError);
}

TEST_F(StoreTest, AFullStoreFailsTheSaveWritingNothingAndKeepingTheChanges)
{
    auto coordinator = openStore();
    auto context = contextOn(coordinator, NSMainQueueConcurrencyType);
    context->insertNewObjectForEntityForName("Pack")->setValueForKey(Value("small"), "identifier");
    save(context);
    // Caps the file at one page above its current size, so the Pack about to be saved with a 1 <<
    // 20 archive cannot fit.
    coordinator->setMaximumPageCountForTesting(std::stoi(pragma(path, "page_count")) + 1);
    auto big = context->insertNewObjectForEntityForName("Pack");
    big->setValueForKey(Value(Value::Data(1 << 20, 7)), "archive");
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
    EXPECT_NE(error->localizedDescription().find("full"), std::string::npos) << error->localizedDescription();
    // The failed save leaves the object inserted in the context, so the changes are kept for a
    // retry.
    EXPECT_TRUE(big->isInserted());
    // A fresh coordinator sees only the first Pack, showing that the failed save wrote nothing.
    EXPECT_EQ(fetch(contextOn(openStore(), NSMainQueueConcurrencyType), "Pack").size(), 1u);
}

}  // namespace

}  // namespace tessel
