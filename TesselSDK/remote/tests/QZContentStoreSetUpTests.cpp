// How the content manager finds, copies, repairs or gives up on its store file, and what a
// restart does to packs marked for deletion.

#include <sys/mount.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "CoreData/NSPersistentStore.h"
#include "CoreData/NSPersistentStoreCoordinator.h"
#include "QZContentManagerFixture.h"
#include "testing/SmallFileSystem.h"
#include "TesselSDK/remote/store/QZContentPackClass.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/store/QZContentPacksDataModel.h"

namespace tessel {

namespace {

// Adds helpers that build prebuilt stores, find damaged stores kept aside, plant a foreign
// write-ahead log, set the stored version keys and check that they were removed.
class QZContentStoreSetUpTest : public QZContentManagerFixture {
protected:
    // A store of the pack model holding one pack, as a single file (no write-ahead log).
    static void writePrebuiltStore(const std::filesystem::path& path, const std::string& packIdentifier)
    {
        writePrebuiltStore(path, {Value::dictionary({{"identifier", packIdentifier}, {"packType", "effect"}})});
    }
    // The same with these pack documents (items included).
    static void writePrebuiltStore(const std::filesystem::path& path, const std::vector<Value>& packs)
    {
        // Parent folders are created first because the store may be written into the resource
        // bundle or a program folder that does not exist yet.
        std::filesystem::create_directories(path.parent_path());
        auto coordinator = NSPersistentStoreCoordinator::coordinator(QZContentPacksDataModel());
        std::shared_ptr<NSError> error;
        // With journal_mode DELETE every committed row is in the main file, so the later readFile,
        // truncation and copying see the whole store.
        ASSERT_TRUE(coordinator->addPersistentStoreWithType(
            NSSQLiteStoreType, path.string(),
            Value::dictionary({{NSSQLitePragmasOption, Value::dictionary({{"journal_mode", "DELETE"}})}}), &error));
        auto context = NSManagedObjectContext::context(NSMainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        for (const Value& pack : packs)
            QZManagedObjectClass::classNamed("QZContentPack")->updateOrCreateWithDictionary(pack, *context);
        // An ASSERT in a helper only returns from the helper; the calling test keeps running, so a
        // failed save shows up later as missing packs.
        ASSERT_TRUE(context->save(&error));
    }
    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path prebuiltPath() { return resourceBundle() / "TesselContentPackCompiledDatabase.sqlite"; }
    // The files beside the store named as a damaged store kept aside.
    std::vector<std::filesystem::path> damagedStoresKept() const
    {
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(supportDirectory())) {
            const std::string name = entry.path().filename().string();
            // rfind at position 0 tests the prefix TesselContentPackData.damaged-, and the .sqlite
            // extension check leaves out -wal and -shm companions of a kept file.
            if (name.rfind("TesselContentPackData.damaged-", 0) == 0 && entry.path().extension() == ".sqlite")
                kept.push_back(entry.path());
        }
        return kept;
    }

    // The "-wal" file of another database, with a committed table that was never checkpointed:
    // replayed into the store, it would bring that table along.
    static std::string strangerWriteAheadLog(const std::filesystem::path& directory)
    {
        const std::string path = (directory / "stranger.sqlite").string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Disabling the checkpoint on close leaves the inserted row only in the -wal file read
        // back below; otherwise closing would fold the log into the database and remove it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE Intruder (x); INSERT INTO Intruder VALUES (1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::ifstream in(path + "-wal", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void setEarlierInstallVersions()
    {
        // Gives the content and messaging manifest versions and the last update time non-default
        // values, so a case can tell whether set-up reset, removed or kept them.
        defaults()->setObject(Value("7.0.0"), kQZContentManagerCurrentContentManifestVersion);
        defaults()->setObject(Value(4), "kQZContentManagerCurrentMessagingManifestVerion");
        defaults()->setObject(Value(1234.5), "kQZCDSLastUpdate");
        defaults()->synchronize();
    }
    void expectCommittedVersionsGone()
    {
        EXPECT_TRUE(defaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion).isNil());
        EXPECT_TRUE(defaults()->objectForKey("kQZContentManagerCurrentMessagingManifestVerion").isNil());
        EXPECT_TRUE(defaults()->objectForKey("kQZCDSLastUpdate").isNil());
    }
    bool reportedStoreFailure() const
    {
        // Only a failure event whose error Message is non-empty counts; an event with an empty
        // message is ignored.
        for (const auto& [name, attributes] : session->events)
            if (name == "contentPackPersistentStoreCoordinator: Failure" &&
                !attributes["error Message"].stringValue().empty())
                return true;
        return false;
    }
};

TEST_F(QZContentStoreSetUpTest, TheStoreIsCopiedRepairedOrReplacedAndTheCommittedVersionsFollowIt)
{
    // Each case prepares files and defaults in a fresh sandbox, then opens the main context once
    // and checks the results against the log captured during that opening.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void(const NSLogCapture&)> check;
    };
    const std::vector<Case> cases = {
        {"a prebuilt store in the bundle is copied",
         [&] {
             setEarlierInstallVersions();
             writePrebuiltStore(resourceBundle() / "TesselContentPackCompiledDatabase.sqlite", "seeded");
         },
         [&](const NSLogCapture& log) {
             // After a successful copy, the test expects the manifest versions 1.0.0 and 0 in
             // place of the earlier install's 7.0.0 and 4.
             EXPECT_EQ(defaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion), Value("1.0.0"));
             EXPECT_EQ(defaults()->objectForKey("kQZContentManagerCurrentMessagingManifestVerion"), Value(0));
             EXPECT_TRUE(manager()->packWithIdentifier("seeded"));
             // The prebuilt file was written in DELETE mode, so wal here shows the copied store
             // was reopened in WAL mode.
             EXPECT_EQ(sqlite(storePath(), "PRAGMA journal_mode"), "wal");
             char mark = 0;
             // The attribute is expected to hold the byte 1; a file system without extended
             // attributes reports ENOTSUP, which the test accepts instead.
             if (getxattr(storePath().c_str(), "user.com.apple.MobileBackup", &mark, 1) == 1)
                 EXPECT_EQ(mark, 1);
             else
                 EXPECT_EQ(errno, ENOTSUP) << "the store is not marked against backups";
             EXPECT_FALSE(log.contains("Error copying precompiled database"));
             EXPECT_FALSE(reportedStoreFailure());
         }},
        {"without a prebuilt store the copy failure is logged and the store starts empty",
         [&] { setEarlierInstallVersions(); },
         [&](const NSLogCapture& log) {
             // With nothing to copy, the failure is only logged: the store is created empty, the
             // versions are removed, and no failure event is sent.
             EXPECT_TRUE(log.contains("Error copying precompiled database into place with error: "));
             EXPECT_TRUE(manager()->contentPacks().empty());
             EXPECT_TRUE(std::filesystem::exists(storePath()));
             expectCommittedVersionsGone();
             EXPECT_FALSE(reportedStoreFailure());
         }},
        {"a damaged store with stale companions is recreated empty and usable",
         [&] {
             setEarlierInstallVersions();
             // A real -wal from another database is placed beside a garbage store, with an -shm of
             // 32768 bytes of 0x7f. This checks that recreating the store does not replay leftover
             // companions into the new file.
             const std::string wal = strangerWriteAheadLog(sandbox->root());
             ASSERT_FALSE(wal.empty());
             write(storePath(), "this is no database, only garbage of the right sort of length......");
             write(storePath() + "-wal", wal);
             write(storePath() + "-shm", std::string(32768, '\x7f'));
         },
         [&](const NSLogCapture&) {
             EXPECT_TRUE(manager()->contentPacks().empty());
             ASSERT_TRUE(
                 manager()->insertPackForTesting(Value::dictionary({{"identifier", "new"}, {"packType", "frame"}})));
             EXPECT_TRUE(manager()->packWithIdentifier("new"));
             // The Intruder table exists only in the stranger's log, so finding none shows that
             // log was not applied to the new store.
             EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Intruder'"), "0");
             EXPECT_EQ(sqlite(storePath(), "PRAGMA integrity_check"), "ok");
             expectCommittedVersionsGone();
             // The damaged file is moved aside exactly once rather than deleted.
             EXPECT_EQ(damagedStoresKept().size(), 1u);
             EXPECT_FALSE(reportedStoreFailure());
         }},
        {"a store cut to 100 bytes is kept aside and the new one starts from the prebuilt store",
         [&] {
             setEarlierInstallVersions();
             writePrebuiltStore(prebuiltPath(), "seeded");
             std::filesystem::create_directories(supportDirectory());
             // The first 100 bytes are just the SQLite file header with no pages after it, so the
             // file looks like a database yet cannot be read. That sends set-up down the
             // damaged-store path while a prebuilt store is available.
             write(storePath(), readFile(prebuiltPath()).substr(0, 100));
         },
         [&](const NSLogCapture& log) {
             EXPECT_TRUE(manager()->packWithIdentifier("seeded")) << "the shipped packs come back";
             const auto kept = damagedStoresKept();
             ASSERT_EQ(kept.size(), 1u);
             // Matching the truncated bytes exactly shows the file was set aside without being
             // opened for repair; its new path must also appear in the log.
             EXPECT_EQ(readFile(kept[0]), readFile(prebuiltPath()).substr(0, 100)) << "the damaged file, untouched";
             EXPECT_TRUE(log.contains("it is kept as " + kept[0].string()));
             // The next update asks for every pack: the lost records of downloaded ones come back.
             expectCommittedVersionsGone();
             EXPECT_EQ(sqlite(storePath(), "PRAGMA integrity_check"), "ok");
             EXPECT_FALSE(reportedStoreFailure());
         }},
        {"a file where Application Support belongs leaves the store in memory",
         [&] {
             setEarlierInstallVersions();
             // A plain file at the path of the Application Support directory makes creating the
             // store folder impossible, which is the case that leaves the store in memory.
             write(sandbox->sandboxRoot() + "/Library/Application Support", "a file where the directory belongs");
         },
         [&](const NSLogCapture& log) {
             // Unlike the other cases, this one must log Unresolved error and send the failure
             // event with a message.
             EXPECT_TRUE(log.contains("Unresolved error "));
             EXPECT_TRUE(reportedStoreFailure());
             EXPECT_TRUE(manager()->contentPacks().empty());
             EXPECT_FALSE(manager()->packWithIdentifier("anything"));
             // The contexts still work; nothing reaches a file.
             ASSERT_TRUE(
                 manager()->insertPackForTesting(Value::dictionary({{"identifier", "kept"}, {"packType", "effect"}})));
             EXPECT_TRUE(manager()->packWithIdentifier("kept"));
             auto update = manager()->contentPackUpdateManagedObjectContext();
             // The update context shares the manager's coordinator, so writes through it reach the
             // same in-memory store that the main context reads.
             EXPECT_EQ(update->persistentStoreCoordinator(), manager()->contentPackPersistentStoreCoordinator());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty sandbox, and events are cleared afterwards, so one case's
        // files, defaults and reports cannot leak into the next.
        freshSandbox();
        c.prepare();
        {
            NSLogCapture log;
            // Requesting the main context runs store set-up here, inside the capture, so check
            // sees the lines it logged.
            manager()->contentPackManagedObjectContext();
            c.check(log);
        }
        session->events.clear();
    }
}

TEST_F(QZContentStoreSetUpTest, APackMarkedForDeletionStaysUntilARestartThenLeavesTheFile)
{
    manager()->contentPackManagedObjectContext();  // the editor is running
    auto update = manager()->contentPackUpdateManagedObjectContext();
    // Both packs are written through the private update context on its own queue; only marked
    // carries shouldDelete true.
    update->performBlockAndWait([&] {
        for (const char* identifier : {"marked", "kept"})
            QZManagedObjectClass::classNamed("QZContentPack")
                ->updateOrCreateWithDictionary(
                    Value::dictionary({{"identifier", identifier},
                                       {"packType", "sticker"},
                                       {"shouldDelete", std::string(identifier) == "marked"}}),
                    *update);
        std::shared_ptr<NSError> error;
        ASSERT_TRUE(update->save(&error));
    });
    // Pumps the main queue until the saved change is visible through the main context.
    pumpUntil([] { return manager()->packWithIdentifier("marked") != nullptr; });
    EXPECT_TRUE(manager()->packWithIdentifier("marked")) << "readable until the next run";
    // Both rows are still in the file: marking a pack deletes nothing during this run.
    EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM E_Pack"), "2");

    // After the restart, marked is gone from the context and its row from the file, while kept
    // remains.
    restart();
    EXPECT_FALSE(manager()->packWithIdentifier("marked"));
    EXPECT_TRUE(manager()->packWithIdentifier("kept"));
    EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM E_Pack WHERE A_identifier = 'marked'"), "0");
    EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM E_Pack WHERE A_identifier = 'kept'"), "1");
}

// A store made before a pack shipped gains it at the next start, once, with its items; what the
// store holds stays as it is, and a shipped pack the service withdrew does not come back.
TEST_F(QZContentStoreSetUpTest, AStoreLackingAShippedPackGetsItOnceAtTheNextStart)
{
    // Builds a sticker pack document with a display name and one item document per identifier.
    auto document = [](const char* identifier, const char* name, std::vector<const char*> items) {
        Value::Array itemDocuments;
        for (const char* item : items) itemDocuments.push_back(Value::dictionary({{"identifier", item}}));
        return Value::dictionary({{"identifier", identifier},
                                  {"packType", "sticker"},
                                  {"displayName", name},
                                  {"items", Value(std::move(itemDocuments))}});
    };
    writePrebuiltStore(prebuiltPath(), {document("old", "Old", {"o1"})});
    manager()->contentPackManagedObjectContext();
    ASSERT_TRUE(manager()->packWithIdentifier("old"));
    // The person's store has its own version of "old" by now.
    manager()->packWithIdentifier("old")->setValueForKey(Value("Old, renamed"), "displayName");
    // Synchronized so the rename is in the store and survives the restart below.
    manager()->synchronize();

    // The editor now ships two packs more.
    std::filesystem::remove(prebuiltPath());
    writePrebuiltStore(prebuiltPath(), {document("old", "Old", {"o1"}), document("doodles", "Doodles", {"d1", "d2"}),
                                        document("withdrawn", "Withdrawn", {})});
    restart();
    auto doodles = manager()->packWithIdentifier("doodles");
    ASSERT_TRUE(doodles) << "added at the next start";
    EXPECT_EQ(doodles->valueForKey("displayName"), Value("Doodles"));
    EXPECT_EQ(doodles->orderedItems().size(), 2u);
    // The shipped copy of old is not reapplied over the store's own record: the renamed display
    // name stays.
    EXPECT_EQ(manager()->packWithIdentifier("old")->valueForKey("displayName"), Value("Old, renamed"));

    // The service withdraws one; it leaves at the next start and stays away.
    manager()->packWithIdentifier("withdrawn")->setValueForKey(Value(true), "shouldDelete");
    manager()->synchronize();
    restart();
    manager()->contentPackManagedObjectContext();
    EXPECT_FALSE(manager()->packWithIdentifier("withdrawn"));
    restart();
    manager()->contentPackManagedObjectContext();
    EXPECT_FALSE(manager()->packWithIdentifier("withdrawn")) << "not added back";
    for (const char* identifier : {"old", "doodles"})
        EXPECT_EQ(
            sqlite(storePath(), std::string("SELECT COUNT(*) FROM E_Pack WHERE A_identifier = '") + identifier + "'"),
            "1")
            << identifier << " once";
    // Three items: o1, d1 and d2; withdrawn had none, and no item was added twice.
    EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM E_PackItem"), "3");
}

// A root that cannot be written (a service account's home, a read-only mount): the shipped packs
// are read from the bundle as it is, so they are there all the same, and nothing is written.
TEST_F(QZContentStoreSetUpTest, ARootThatCannotBeWrittenStillShowsTheShippedPacks)
{
    writePrebuiltStore(prebuiltPath(), "seeded");
    const std::string root = sandbox->sandboxRoot();
    std::filesystem::create_directories(root);
    // The root is bind-mounted onto itself so that it can then be remounted read-only on its own;
    // where mounting is refused, the test is skipped.
    if (mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    // readOnly records whether the remount worked. The checks run only then, and the mount is
    // detached in both cases before any skip.
    const bool readOnly = mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (readOnly) {
        NSLogCapture log;
        // storeFailure is non-empty, yet the shipped pack is still found, read straight from the
        // bundle.
        EXPECT_FALSE(manager()->storeFailure().empty());
        EXPECT_TRUE(manager()->packWithIdentifier("seeded")) << "the shipped pack, from the bundle";
    }
    umount2(root.c_str(), MNT_DETACH);
    if (!readOnly) GTEST_SKIP() << "no read-only remount here";
    // Checked after detaching, on the directory itself, to show nothing was created under the
    // root.
    EXPECT_TRUE(std::filesystem::is_empty(root)) << "nothing was written under the root";
}

// A full disk: the store is read as it is (every pack it holds, nothing saved), left whole, and
// the next start with room writes to it again.
TEST_F(QZContentStoreSetUpTest, AFullDiskLeavesTheStoreWholeAndTheNextStartWithRoomFindsEveryPack)
{
    // A file system of 1 << 20 bytes (1 MiB) is mounted over Application Support so the disk can
    // be filled; the test is skipped where none can be mounted.
    SmallFileSystem disk(std::filesystem::path(sandbox->sandboxRoot()) / "Library" / "Application Support", 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason();
    writePrebuiltStore(prebuiltPath(), "seeded");
    // downloaded exists only in the store, not in the prebuilt file, so finding it later shows the
    // store itself was read.
    ASSERT_TRUE(
        manager()->insertPackForTesting(Value::dictionary({{"identifier", "downloaded"}, {"packType", "effect"}})));
    // The version is set so the test can check that the full-disk path keeps it, unlike the
    // damaged-store cases, which remove it.
    defaults()->setObject(Value("7.0.0"), kQZContentManagerCurrentContentManifestVersion);
    defaults()->synchronize();
    restart();
    // Closed, the store keeps no companions; opening it again must make its -shm on a full disk.
    std::filesystem::remove(storePath() + "-shm");
    std::filesystem::remove(storePath() + "-wal");
    // fill takes the remaining space and returns the filler's path so it can be deleted later.
    const std::filesystem::path filler = disk.fill();
    // The store's bytes before opening, compared afterwards to show the open wrote nothing into
    // it.
    const std::string stored = readFile(storePath());

    {
        NSLogCapture log;
        // The failure names the support directory, and the store is read as it is rather than
        // moved aside, so no damaged copy appears.
        EXPECT_EQ(manager()->storeFailure(), "the disk holding " + supportDirectory().string() + " is full");
        EXPECT_TRUE(manager()->storeReadAsItIs());
        EXPECT_TRUE(manager()->packWithIdentifier("seeded"));
        EXPECT_TRUE(manager()->packWithIdentifier("downloaded")) << "read from the store as it is";
        EXPECT_TRUE(log.contains("Nothing is saved: the disk holding ")) << "the reason is logged";
        EXPECT_TRUE(damagedStoresKept().empty());
        EXPECT_EQ(readFile(storePath()), stored) << "the store is left as it is";
        EXPECT_EQ(defaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion), Value("7.0.0"));
    }

    // Freeing the filler and restarting clears the failure and brings back a writable store.
    std::filesystem::remove(filler);
    restart();
    EXPECT_TRUE(manager()->storeFailure().empty());
    EXPECT_FALSE(manager()->storeReadAsItIs());
    EXPECT_TRUE(manager()->packWithIdentifier("downloaded")) << "found again once there is room";
    EXPECT_TRUE(manager()->packWithIdentifier("seeded"));
    restart();
}

TEST_F(QZContentStoreSetUpTest, TheStoresOfTwoProgramsOnOneRootAreMergedOnceKeepingTheNewerVersionOfEachPack)
{
    // Counts the log lines that announce a merge; one is expected for each program store merged.
    auto mergeLines = [](const NSLogCapture& log) {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Merged the content store") != std::string::npos;
        });
    };
    auto document = [](const char* identifier, const char* version, const char* item) {
        return Value::dictionary({{"identifier", identifier},
                                  {"packType", "sticker"},
                                  {"packVersion", version},
                                  {"items", Value::array({Value::dictionary({{"identifier", item}})})}});
    };
    // What earlier versions left: a store and archives per program.
    const std::filesystem::path programs = supportDirectory().parent_path();
    // The two program folders sit beside the support directory. shared is at 1.0 in the editor
    // store and at 2.0 in the content store, each with a different item.
    writePrebuiltStore(programs / "tessel_editor" / kQZContentStoreFileName,
                       {document("shared", "1.0", "old_item"), document("editor_only", "1.0", "e1")});
    writePrebuiltStore(programs / "tessel_content" / kQZContentStoreFileName,
                       {document("shared", "2.0", "new_item"), document("content_only", "1.0", "c1")});
    // Archives in the per-program layout. The test expects editor_only.zip to become
    // packs/editor_only/resources.zip and content_only_thumbnail.zip to become
    // packs/content_only/thumbnails.zip. shared.zip belongs to the losing 1.0 version and is not
    // moved.
    write(programs / "tessel_editor" / kQZContentDirectoryName / "shared.zip", "the editor's 1.0 set");
    write(programs / "tessel_editor" / kQZContentDirectoryName / "editor_only.zip", "editor_only's set");
    write(programs / "tessel_content" / kQZContentDirectoryName / "content_only_thumbnail.zip", "thumbnails");
    defaults()->setObject(Value("7.0.0"), kQZContentManagerCurrentContentManifestVersion);
    defaults()->synchronize();

    {
        NSLogCapture log;
        manager()->contentPackManagedObjectContext();
        // Two merge lines, one for each program store.
        EXPECT_EQ(mergeLines(log), 2);
    }
    for (const char* identifier : {"shared", "editor_only", "content_only"})
        EXPECT_TRUE(manager()->packWithIdentifier(identifier)) << identifier;
    auto shared = manager()->packWithIdentifier("shared");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->packVersion(), "2.0") << "the newer version wins";
    ASSERT_EQ(shared->orderedItems().size(), 1u);
    EXPECT_EQ(shared->orderedItems()[0]->valueForKey("identifier"), Value("new_item"));
    // The winning version's items replace the loser's, so old_item leaves no row in the merged
    // store.
    EXPECT_EQ(sqlite(storePath(), "SELECT COUNT(*) FROM E_PackItem WHERE A_identifier = 'old_item'"), "0");
    EXPECT_EQ(defaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion), Value("7.0.0"))
        << "the committed version describes the merged packs";
    const std::filesystem::path content = supportDirectory() / kQZContentDirectoryName;
    EXPECT_EQ(readFile(content / "packs" / "editor_only" / "resources.zip"), "editor_only's set");
    EXPECT_EQ(readFile(content / "packs" / "content_only" / "thumbnails.zip"), "thumbnails");
    EXPECT_FALSE(std::filesystem::exists(content / "packs" / "shared")) << "the older version's set stays behind";
    // Each merged program store is removed; the next start then has nothing left to merge.
    for (const char* program : {"tessel_editor", "tessel_content"})
        EXPECT_FALSE(std::filesystem::exists(programs / program / kQZContentStoreFileName)) << program;

    // Once: the next start merges nothing and keeps every pack.
    restart();
    {
        NSLogCapture log;
        manager()->contentPackManagedObjectContext();
        // No merge line after the restart.
        EXPECT_EQ(mergeLines(log), 0);
    }
    for (const char* identifier : {"shared", "editor_only", "content_only"})
        EXPECT_TRUE(manager()->packWithIdentifier(identifier)) << identifier;
}

}  // namespace

}  // namespace tessel
