// Pack texts in the device's language: the shipped string tables first, then what updates stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/translations/QZTranslationManager.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

// Each test gets its own sandbox, and the main bundle is pointed at the folder holding the shipped
// SDK resources. TearDown drops the shared manager and unloads resources so the next test builds a
// new manager.
class QZTranslationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TesselSDKRemoteRegisterClasses();
        // The shipped bundle: its Portuguese table translates "Effects".
        PlatformSettings::setMainBundlePath(
            std::filesystem::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
    }
    void TearDown() override
    {
        // sharedManager() is a process-wide instance. Resetting it makes the next manager() build
        // one that reads the store from disk again, which is how the damaged-store test imitates a
        // new run.
        QZTranslationManager::resetSharedManagerForTesting();
        QZSDKResources::unloadResources();
    }

    static std::shared_ptr<QZTranslationManager> manager() { return QZTranslationManager::sharedManager(); }
    // Builds an update document: the English text under "value" and a list of {language, value}
    // translations.
    static Value entry(const char* english, std::vector<std::pair<const char*, const char*>> translations)
    {
        Value::Array list;
        for (const auto& [language, text] : translations)
            list.push_back(Value::dictionary({{"language", language}, {"value", text}}));
        return Value::dictionary({{"value", english}, {"translations", Value(std::move(list))}});
    }
    // Waits for the queued updates, their saves and the merges into the main context.
    static void waitForUpdates()
    {
        // The empty sync block returns only after every update queued before it. The empty
        // performBlockAndWait then waits for the context's save, and draining the run loop lets
        // the merge into the main context run. Each step waits only for work the step before it
        // queued, so the order matters.
        manager()->translationUpdateQueue()->sync([] {});
        // The update context can be null, as when no store could be made in the last test.
        if (auto update = manager()->updateManagedObjectContext()) update->performBlockAndWait([] {});
        DispatchRunLoop::drain();
    }
    static std::string on(const char* language, const char* key)
    {
        // The language preference is global, so it is set before each lookup.
        PlatformSettings::setPreferredLanguages({language});
        return manager()->translationForKey(key);
    }
    static void write(const std::string& path, const std::string& contents)
    {
        // Parent directories are made first because the ofstream will not create them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    TestSandbox sandbox;
};

TEST_F(QZTranslationManagerTest, EachDeviceLanguageReadsTheTableThenTheStoreThenTheKey)
{
    manager()->updateWithDictionary(entry("Vintage", {{"fr", "Ancien"}, {"pt", "Antigo"}}));
    manager()->updateWithDictionary(entry("Bold", {{"de", "Kräftig"}}));
    manager()->updateWithDictionary(entry("Effects", {{"fr", "Effets du service"}, {"pt", "Efeitos do serviço"}}));
    waitForUpdates();

    struct Case {
        const char* language;
        const char* vintage;  // stored for the language
        const char* bold;     // stored for another language only
        const char* absent;   // never stored
        const char* effects;  // stored, and in the shipped Portuguese table
    };
    // "en-GB" and "fr-CA" fall back to their base language. For "pt", the shipped table's
    // "Efeitos" wins over the stored text, while "fr" has no shipped entry and gets the stored
    // one. A key stored only for "de" answers with itself elsewhere.
    const std::vector<Case> cases = {
        {"en", "Vintage", "Bold", "Absent", "Effects"},
        {"en-GB", "Vintage", "Bold", "Absent", "Effects"},
        {"fr", "Ancien", "Bold", "Absent", "Effets du service"},
        {"fr-CA", "Ancien", "Bold", "Absent", "Effets du service"},
        {"pt", "Antigo", "Bold", "Absent", "Efeitos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(on(c.language, "Vintage"), c.vintage);
        EXPECT_EQ(on(c.language, "Bold"), c.bold);
        EXPECT_EQ(on(c.language, "Absent"), c.absent);
        EXPECT_EQ(on(c.language, "Effects"), c.effects);
    }
}

TEST_F(QZTranslationManagerTest, EqualTextsOfTwoKeysOrTwoLanguagesAreAllKept)
{
    manager()->updateWithDictionary(entry("Hello", {{"fr", "Salut"}}));
    manager()->updateWithDictionary(entry("Hi", {{"fr", "Salut"}}));
    // Equal texts for two keys or two languages are each kept, while the second "Retro" update
    // replaces the first for "fr".
    manager()->updateWithDictionary(entry("Okay", {{"fr", "D'accord!"}, {"de", "D'accord!"}}));
    manager()->updateWithDictionary(entry("Retro", {{"fr", "Rétro"}}));
    manager()->updateWithDictionary(entry("Retro", {{"fr", "Rétro (nouveau)"}}));
    waitForUpdates();
    EXPECT_EQ(on("fr", "Hello"), "Salut");
    EXPECT_EQ(on("fr", "Hi"), "Salut");
    EXPECT_EQ(on("fr", "Okay"), "D'accord!");
    EXPECT_EQ(on("de", "Okay"), "D'accord!");
    EXPECT_EQ(on("fr", "Retro"), "Rétro (nouveau)") << "a later update replaces the language's text";
}

TEST_F(QZTranslationManagerTest, ADamagedStoreIsRecreatedWithoutItsStaleCompanions)
{
    const std::string store = QZTranslationManager::storeURL();
    ASSERT_FALSE(store.empty());
    // The store and its "-wal" and "-shm" companions hold junk. The test expects the manager to
    // recreate the store and still save the update.
    write(store, "garbage that is no database at all, long enough to look like one.....");
    write(store + "-wal", std::string(4096, '\x5a'));
    write(store + "-shm", std::string(32768, '\x7f'));
    manager()->updateWithDictionary(entry("Vintage", {{"fr", "Ancien"}}));
    waitForUpdates();
    EXPECT_EQ(on("fr", "Vintage"), "Ancien");

    // A new run reads it back from the file.
    QZTranslationManager::resetSharedManagerForTesting();
    EXPECT_EQ(on("fr", "Vintage"), "Ancien");
}

TEST_F(QZTranslationManagerTest, WithoutAStoreEveryKeyAnswersItselfAndUpdatesAreDropped)
{
    // A plain file sits where the Application Support directory belongs, so no store can be
    // created.
    write(sandbox.sandboxRoot() + "/Library/Application Support", "a file where the directory belongs");
    NSLogCapture log;
    manager()->updateWithDictionary(entry("Vintage", {{"fr", "Ancien"}}));
    waitForUpdates();
    EXPECT_TRUE(log.contains("-[QZTranslationManager persistentStoreCoordinator] Unresolved error "));
    EXPECT_EQ(on("fr", "Vintage"), "Vintage");
    // Without a store the shipped table still answers, and only stored texts are lost.
    EXPECT_EQ(on("pt", "Effects"), "Efeitos");
}

}  // namespace

}  // namespace tessel
