// The screens read the main-queue context while the content update and the message update save
// through their private contexts.

#include <atomic>
#include <thread>

#include "QZContentManagerFixture.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"

namespace tessel {

namespace {

using QZContentStoreConcurrencyTest = QZContentManagerFixture;

// Builds a minimal pack document. The version is written as its decimal string, so version n reads
// back as the text of n.
Value packDocument(const std::string& identifier, const char* packType, int version)
{
    return Value::dictionary(
        {{"identifier", identifier}, {"packType", packType}, {"packVersion", std::to_string(version)}});
}

// Maps thirty packs, prefix1 to prefix30, saving after each one inside performBlockAndWait so the
// work runs on the context's own queue. With touchShared, each round also rewrites the shared pack
// at version n, so its last version is 30.
void writeRepeatedly(const std::shared_ptr<NSManagedObjectContext>& context, const char* prefix, const char* packType,
                     bool touchShared)
{
    auto packClass = QZManagedObjectClass::classNamed("QZContentPack");
    for (int n = 1; n <= 30; ++n)
        context->performBlockAndWait([&] {
            packClass->updateOrCreateWithDictionary(packDocument(prefix + std::to_string(n), packType, n), *context);
            if (touchShared) packClass->updateOrCreateWithDictionary(packDocument("shared", "effect", n), *context);
            std::shared_ptr<NSError> error;
            EXPECT_TRUE(context->save(&error)) << (error ? error->description() : "");
        });
}

TEST_F(QZContentStoreConcurrencyTest, MainQueueReadsGoOnWhileBothPrivateContextsSave)
{
    auto held = manager()->insertPackForTesting(packDocument("shared", "effect", 0));
    ASSERT_TRUE(held);
    auto update = manager()->contentPackUpdateManagedObjectContext();
    std::shared_ptr<NSManagedObjectContext> messages;
    // Requested from a worker thread and joined at once, so the context exists before either
    // writer starts.
    std::thread([&] { messages = manager()->messagesUpdateManagedObjectContext(); }).join();

    std::atomic<int> finished{0};
    std::thread contentUpdate([&] {
        writeRepeatedly(update, "u", "frame", true);
        ++finished;
    });
    std::thread messageUpdate([&] {
        writeRepeatedly(messages, "m", "sticker", false);
        ++finished;
    });
    std::size_t seen = 0;
    // Pumps the main queue while both writers run. Each turn reads the pack list and the held
    // pack's version, so main-queue reads overlap the private saves; seen keeps the largest count
    // observed.
    pumpUntil([&] {
        seen = std::max(seen, manager()->contentPacks().size());
        held->packVersion();
        return finished == 2;
    });
    contentUpdate.join();
    messageUpdate.join();
    // 61 is 30 frame packs, 30 sticker packs and the shared pack. The held main-queue object must
    // show version 30 once the saved changes have reached it.
    EXPECT_TRUE(pumpUntil([&] { return manager()->contentPacks().size() == 61 && held->packVersion() == "30"; }))
        << manager()->contentPacks().size() << " packs, shared at " << held->packVersion();
    // No read during the writes saw more packs than exist at the end.
    EXPECT_LE(seen, 61u);
}

}  // namespace

}  // namespace tessel
