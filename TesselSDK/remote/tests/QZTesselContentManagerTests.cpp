// What the screens see of the content store: look-ups, saves of the private contexts reaching the
// main-queue context, and the availability announcements.

#include <thread>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "QZContentManagerFixture.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"

namespace tessel {

namespace {

class QZTesselContentManagerTest : public QZContentManagerFixture {
protected:
    // Builds the smallest pack document the mapping takes: identifier, packType and packVersion,
    // with the version "1.0" by default.
    static Value pack(const char* identifier, const char* packType, const char* packVersion = "1.0")
    {
        return Value::dictionary({{"identifier", identifier}, {"packType", packType}, {"packVersion", packVersion}});
    }
    // Maps through the QZContentPack class on the given context. The save test expects an
    // identifier that already exists to be updated, not duplicated, since only two packs remain.
    static std::shared_ptr<QZManagedObject> mapPack(const Value& document, NSManagedObjectContext& context)
    {
        return QZManagedObjectClass::classNamed("QZContentPack")->updateOrCreateWithDictionary(document, context);
    }
    static void saveOnItsQueue(const std::shared_ptr<NSManagedObjectContext>& context,
                               const std::function<void()>& change)
    {
        // performBlockAndWait runs the change and the save on the context's own queue and blocks
        // until both end. That wait is what makes the by-reference captures valid and the result
        // readable right after.
        context->performBlockAndWait([&] {
            change();
            std::shared_ptr<NSError> error;
            EXPECT_TRUE(context->save(&error)) << (error ? error->description() : "");
        });
    }
};

TEST_F(QZTesselContentManagerTest, LookUpsAnswerPacksOfEveryKindFromTheMainQueueContext)
{
    // The type string doubles as the identifier, so each lookup below can check the subclass that
    // packType chose.
    for (const char* type : {"effect", "frame", "sticker"})
        ASSERT_TRUE(manager()->insertPackForTesting(pack(type, type)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QZEffectContentPack>(manager()->packWithIdentifier("effect")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QZFrameContentPack>(manager()->packWithIdentifier("frame")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QZStickerContentPack>(manager()->packWithIdentifier("sticker")));
    // An unknown identifier gives a null pointer rather than an error.
    EXPECT_FALSE(manager()->packWithIdentifier("nobody"));
    std::vector<std::string> identifiers;
    for (const auto& p : manager()->contentPacks()) identifiers.push_back(p->identifier());
    // contentPacks() promises no order, so sorting makes the comparison independent of it.
    std::sort(identifiers.begin(), identifiers.end());
    EXPECT_EQ(identifiers, (std::vector<std::string>{"effect", "frame", "sticker"}));
}

TEST_F(QZTesselContentManagerTest, SavesOfBothPrivateContextsReachObjectsTheScreensAlreadyHold)
{
    auto held = manager()->insertPackForTesting(pack("alpha", "effect", "1.0"));
    ASSERT_TRUE(held);
    // The update context writes through its own coordinator. Its saves can reach the object held
    // in the main context only by a merge, which this test checks.
    auto update = manager()->contentPackUpdateManagedObjectContext();
    EXPECT_NE(update->persistentStoreCoordinator(), manager()->contentPackPersistentStoreCoordinator())
        << "the content update writes through a coordinator of its own";
    saveOnItsQueue(update, [&] {
        mapPack(pack("alpha", "effect", "2.0"), *update);
        mapPack(pack("beta", "frame"), *update);
    });

    std::shared_ptr<NSManagedObjectContext> messages;
    // Asked for on another thread, because asking on the main thread logs a warning, as the next
    // test shows.
    std::thread([&] { messages = manager()->messagesUpdateManagedObjectContext(); }).join();
    // Unlike the update context, the messages context shares the main coordinator.
    EXPECT_EQ(messages->persistentStoreCoordinator(), manager()->contentPackPersistentStoreCoordinator());
    saveOnItsQueue(messages, [&] {
        auto same =
            QZManagedObjectClass::classNamed("QZContentPack")->findObjectWithIdentifier(Value("alpha"), *messages);
        ASSERT_TRUE(same);
        same->setValueForKey(Value("Renamed"), "displayName");
    });

    // Merges into the main context arrive later, so the check polls. On timeout the message shows
    // the last version and name seen.
    EXPECT_TRUE(pumpUntil([&] {
        return held->packVersion() == "2.0" && held->valueForKey("displayName") == Value("Renamed");
    })) << held->packVersion()
        << " " << held->valueForKey("displayName").description();
    // Pointer equality shows that the merge refreshed the held object in place.
    EXPECT_EQ(manager()->packWithIdentifier("alpha"), held) << "the same object, not a copy";
    EXPECT_TRUE(std::dynamic_pointer_cast<QZFrameContentPack>(manager()->packWithIdentifier("beta")));
    EXPECT_EQ(manager()->contentPacks().size(), 2u);
    // After both merges the main context has no unsaved changes of its own.
    EXPECT_FALSE(manager()->contentPackManagedObjectContext()->hasChanges());
}

TEST_F(QZTesselContentManagerTest, TheMessagesContextAskedForOnTheMainThreadIsLoggedAndStillAnswered)
{
    NSLogCapture log;
    EXPECT_TRUE(manager()->messagesUpdateManagedObjectContext());
    EXPECT_TRUE(log.contains("-[QZTesselContentManager messagesUpdateManagedObjectContext] Should not be calling "
                             "update context from main thread"));
}

TEST_F(QZTesselContentManagerTest, APackIsAnnouncedOncePerRecordObjectOnceItsThumbnailsArePresent)
{
    // One entry per notification, with its thread kept so the test can check delivery on the
    // caller's thread.
    struct Heard {
        std::string identifier;
        std::shared_ptr<QZManagedObjectClass> packClass;
        std::thread::id thread;
    };
    std::vector<Heard> heard;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        QZPhotoEditorControllerContentPackAvailabilityNotification, nullptr, [&](const auto& notification) {
            EXPECT_FALSE(notification->object());
            const Value& info = notification->userInfo();
            heard.push_back({info[kQZPhotoEditorControllerContentPackAvailabiltyIdenfiter].stringValue(),
                             info[kQZPhotoEditorControllerContentPackAvailabiltyClass].object<QZManagedObjectClass>(),
                             std::this_thread::get_id()});
        });

    auto bare = manager()->insertPackForTesting(pack("bare", "effect"));
    auto ready = manager()->insertPackForTesting(pack("ready", "frame"));
    // The test expects a "<identifier>_thumbnail.zip" file in the resources directory to make
    // "ready" announceable; "bare" gets none.
    write(std::filesystem::path(QZFileSystemUtils::resourcesDirectoryURL().value()) / "ready_thumbnail.zip", "zip");

    manager()->notifyForPackAvailabilityIfNecessary(bare);
    EXPECT_TRUE(heard.empty()) << "no thumbnails, no announcement";
    manager()->notifyForPackAvailabilityIfNecessary(ready);
    // A second call for the same record object must not announce again.
    manager()->notifyForPackAvailabilityIfNecessary(ready);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].identifier, "ready");
    // The recorded class is the concrete subclass chosen by packType, not another pack class.
    EXPECT_EQ(heard[0].packClass, QZManagedObjectClass::classNamed("QZFrameContentPack"));
    EXPECT_NE(heard[0].packClass, QZManagedObjectClass::classNamed("QZEffectContentPack"));
    EXPECT_EQ(heard[0].thread, std::this_thread::get_id());

    // A new run reads fresh record objects: each displayable pack is announced again, once.
    restart();
    // After restart the record objects are new, so "ready" is announced once more and "bare" stays
    // silent. The repeat call adds nothing.
    manager()->notifyForAllPackAvailabilityIfNecessary();
    manager()->notifyForAllPackAvailabilityIfNecessary();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].identifier, "ready");
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(QZTesselContentManagerTest, EditorVersionGatesDocuments)
{
    struct Case {
        const char* version;
        bool compatible;
    } cases[] = {{"3.3.11", true}, {"3.3.2", true}, {"3.3.12", false}, {"3.10", false}, {"2", true}};
    for (const auto& c : cases)
        EXPECT_EQ(QZTesselContentManager::compatibleWithSDKVersion(c.version), c.compatible) << c.version;
}

}  // namespace

}  // namespace tessel
