/*
 * Each test gets its own sandbox with its own store file. SetUp registers the record classes
 * before opening the coordinator and context, because mapPack and packClass look classes up by
 * name; TearDown unloads SDK resources. Tests map JSON into the one context, call save to write
 * it, then check the file with rowCount. rowCount opens its own read-only SQLite connection, so it
 * sees only saved rows.
 */
#pragma once
// Test support: the content model in a store file inside a fresh test sandbox, a main-queue
// context over it, the record classes registered, and row counts read with SQLite itself.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "CoreData/NSManagedObjectContext.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "Foundation/NSLogCapture.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackClass.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "testing/TestSandbox.h"

namespace tessel {

class QZContentStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TesselSDKRemoteRegisterClasses();
        coordinator = openStore();
        context = newContext();
    }
    void TearDown() override { QZSDKResources::unloadResources(); }

    std::shared_ptr<NSPersistentStoreCoordinator> openStore()
    {
        auto opened = NSPersistentStoreCoordinator::coordinator(QZContentPacksDataModel());
        std::shared_ptr<NSError> error;
        // A failure to add the store fails the test but the coordinator is still returned, so the
        // test carries on with a coordinator that has no store.
        EXPECT_TRUE(opened->addPersistentStoreWithType(NSSQLiteStoreType, storePath, Value::dictionary(), &error))
            << (error ? error->description() : "");
        return opened;
    }
    std::shared_ptr<NSManagedObjectContext> newContext()
    {
        auto made = NSManagedObjectContext::context(NSMainQueueConcurrencyType);
        made->setPersistentStoreCoordinator(coordinator);
        return made;
    }

    // Looks a record class up by name and narrows it to the pack class; the cast gives null for a
    // name that is not a pack class.
    static std::shared_ptr<const QZContentPackClass> packClass(const char* name = "QZContentPack")
    {
        return std::dynamic_pointer_cast<const QZContentPackClass>(QZManagedObjectClass::classNamed(name));
    }
    std::shared_ptr<QZContentPack> mapPack(const std::string& json)
    {
        Value document = Value::fromJSON(json);
        EXPECT_TRUE(document.isDictionary()) << json;
        // The mapped record is cast to QZContentPack, so the result is null when mapping returns
        // nothing or a record that is not a pack.
        return std::dynamic_pointer_cast<QZContentPack>(packClass()->updateOrCreateWithDictionary(document, *context));
    }
    bool save()
    {
        std::shared_ptr<NSError> error;
        // The error is dropped; callers only learn whether the save succeeded.
        return context->save(&error);
    }

    // Rows of the table as SQLite reads the file (-1 when it cannot be read).
    int rowCount(const std::string& table, const std::string& where = "") const
    {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // Table and where are pasted into the SQL text as they are, so they must be a valid
            // table name and expression; otherwise prepare fails and the count stays -1.
            std::string sql = "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
            // sqlite3_finalize and sqlite3_close both accept null, so cleanup runs on every path,
            // and a failed open still leaves a handle that close releases.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return count;
    }

    TestSandbox sandbox;
    // Members are built in declaration order, so sandbox exists before this path is taken from it.
    std::string storePath = sandbox.path("TesselContentPacks.sqlite");
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator;
    std::shared_ptr<NSManagedObjectContext> context;
};

}  // namespace tessel
