// The packs the editor ships: a new content root starts from the prebuilt store, whose packs read
// their files from the resource bundle with nothing downloaded; and the build tool that makes them
// refuses broken sources without writing anything.

#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/store/QZFrameContentPackItem.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKFoundation/QZSDKResources.h"

#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIImage.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace tessel {

namespace fs = std::filesystem;

namespace {

// Each test gets a sandbox main bundle whose resources bundle links to the built one, and the
// shared content manager is reset on both sides of the test, so each test starts from a new
// content root.
class QZShippedPacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before the first sharedManager call builds the store.
        TesselSDKRemoteRegisterClasses();
        fs::create_directories(sandbox_.mainBundlePath());
        fs::create_directory_symlink(TESSEL_SDK_RESOURCES_BUNDLE_DIR,
                                     sandbox_.mainBundlePath() + "/TesselSDKResources.bundle");
        // Reset here as well as in TearDown, so the first sharedManager access in the test builds
        // a fresh manager over this sandbox.
        QZTesselContentManager::resetSharedManagerForTesting();
    }
    void TearDown() override
    {
        QZTesselContentManager::resetSharedManagerForTesting();
        // Unloaded so the next test loads resources again through its own sandbox link.
        QZSDKResources::unloadResources();
    }

    // Keys packs by identifier, and a later pack with the same identifier replaces an earlier one.
    // Looking up a missing key with operator[] gives a null pointer, which the tests' ASSERT_TRUE
    // catches.
    std::map<std::string, std::shared_ptr<QZContentPack>> packs()
    {
        std::map<std::string, std::shared_ptr<QZContentPack>> byIdentifier;
        for (const auto& pack : QZTesselContentManager::sharedManager()->contentPacks())
            byIdentifier[pack->identifier()] = pack;
        return byIdentifier;
    }

    TestSandbox sandbox_;
};

std::vector<std::string> itemIdentifiers(QZContentPack& pack)
{
    std::vector<std::string> identifiers;
    for (const auto& item : pack.orderedItems()) identifiers.push_back(item->identifier());
    return identifiers;
}

Value jsonFile(const fs::path& path)
{
    std::ifstream in(path);
    return Value::fromJSON(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(QZShippedPacksTest, ANewRootStartsWithTheShippedPacksReadyToUse)
{
    auto all = packs();
    // Exactly three packs. The manifest version stored in user defaults shows that the prebuilt
    // store was adopted.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(kQZContentManagerCurrentContentManifestVersion),
              Value("1.0.0"));
    const struct {
        const char* identifier;
        const char* type;
        const char* name;
        std::vector<std::string> items;
    } rows[] = {
        {"classic_effects", "effect", "Classics", {"tintype", "warm_film"}},
        {"classic_frames", "frame", "Classic Frames", {"oak", "slate"}},
        {"doodle_stickers", "sticker", "Doodles", {"star", "heart", "sun", "cloud", "smile", "bolt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        auto pack = all[row.identifier];
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->packType(), row.type);
        EXPECT_EQ(pack->localizedDisplayName(), row.name);
        EXPECT_EQ(itemIdentifiers(*pack), row.items);
        EXPECT_TRUE(pack->availableForDisplay());
        EXPECT_TRUE(pack->assetsAvailableForHighResUse());
        // The thumbnails are in the bundle; the high-resolution provider still counts only an archive.
        EXPECT_EQ(pack->thumbnailResourceProvider()->state(), QZContentPackResourceProviderStateDownloaded);
        EXPECT_EQ(pack->highResolutionResourceProvider()->state(), QZContentPackResourceProviderStateNotDownloaded);
        auto preview = pack->packPreviewImage();
        ASSERT_TRUE(preview);
        // Checked in points: 55 wide.
        EXPECT_FLOAT_EQ(preview->size().width, 55);
    }
    EXPECT_EQ(all["classic_frames"]->orderedItems()[0]->localizedDisplayName(), "Oak");
    EXPECT_EQ(all["doodle_stickers"]->orderedItems()[2]->localizedDisplayName(), "Sun");
}

TEST_F(QZShippedPacksTest, EveryItemsImagesComeThroughThePacksProviders)
{
    auto all = packs();
    for (const auto& item : all["classic_frames"]->orderedItems()) {
        SCOPED_TRACE(item->identifier());
        auto frame = std::dynamic_pointer_cast<QZFrameContentPackItem>(item);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->thumbnailImage());
        // With kQZFramePieceCount = 2n, pieces n..2n-1 are the editing versions of pieces 0..n-1.
        // Piece n+k is compared with piece k.
        for (std::size_t i = 0; i < kQZFramePieceCount; ++i) {
            const auto piece = static_cast<QZFramePiece>(i);
            auto image = frame->pieceImage(piece);
            ASSERT_TRUE(image) << QZFrameContentPackItem::suffixForPiece(piece);
            if (i >= kQZFramePieceCount / 2) {
                // The editing pieces are a quarter the size of the picture's.
                auto full = frame->pieceImage(static_cast<QZFramePiece>(i - kQZFramePieceCount / 2));
                EXPECT_FLOAT_EQ(image->size().width * 4, full->size().width);
                EXPECT_FLOAT_EQ(image->size().height * 4, full->size().height);
            }
        }
        // Corners are squares of the band, a sixth of the side; sides run between them.
        EXPECT_FLOAT_EQ(frame->pieceImage(QZFramePiece::TopLeft)->size().width, 200);
        EXPECT_FLOAT_EQ(frame->pieceImage(QZFramePiece::Top)->size().width, 800);
        EXPECT_FLOAT_EQ(frame->pieceImage(QZFramePiece::Left)->size().height, 800);
    }
    for (const auto& item : all["doodle_stickers"]->orderedItems()) {
        SCOPED_TRACE(item->identifier());
        auto sticker = std::dynamic_pointer_cast<QZStickerContentPackItem>(item);
        ASSERT_TRUE(sticker);
        EXPECT_TRUE(sticker->thumbnailImage());
        ASSERT_TRUE(sticker->smallImage());
        ASSERT_TRUE(sticker->largeImage());
        EXPECT_FLOAT_EQ(sticker->smallImage()->size().width, 160);
        EXPECT_FLOAT_EQ(sticker->largeImage()->size().width, 512);
    }
    // Each effect's recipe is its source file's processors.
    const fs::path sources = TESSEL_SHIPPED_PACK_SOURCES_DIR;
    for (const auto& item : all["classic_effects"]->orderedItems()) {
        SCOPED_TRACE(item->identifier());
        auto effect = std::dynamic_pointer_cast<QZEffectContentPackItem>(item);
        ASSERT_TRUE(effect);
        // The recipe is the item's stored effect JSON, parsed. Its processors must equal those in
        // the source file, and it must not nest a "recipe" key.
        const Value recipe = Value::fromJSON(effect->effectJSON());
        EXPECT_EQ(recipe["identifier"], Value(item->identifier()));
        EXPECT_EQ(recipe["processors"],
                  jsonFile(sources / "classic_effects" / (item->identifier() + ".json"))["processors"]);
        EXPECT_TRUE(recipe["recipe"].isNil());
    }
}

TEST_F(QZShippedPacksTest, TheBundleHoldsOneStoreFileAndTheFolders)
{
    const fs::path bundle = TESSEL_SDK_RESOURCES_BUNDLE_DIR;
    EXPECT_TRUE(fs::is_regular_file(bundle / "TesselContentPackCompiledDatabase.sqlite"));
    for (const char* companion : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(bundle / (std::string("TesselContentPackCompiledDatabase.sqlite") + companion)));
    for (const char* folder : {"classic_effects", "classic_frames", "doodle_stickers"})
        for (const char* preview : {"iap_preview.png", "iap_preview@2x.png"})
            EXPECT_TRUE(fs::is_regular_file(bundle / folder / preview)) << folder << "/" << preview;
}

// ---- The build tool ----

class QZCompileContentStoreTest : public ::testing::Test {
protected:
    // A status of -1 means popen failed or the tool did not exit normally. Output holds stdout and
    // stderr together.
    struct Run {
        int status = -1;
        std::string output;
    };
    // Runs the tool through the shell with stderr sent to the pipe, so a test can search the whole
    // message for a file name.
    Run compile(const fs::path& sources, const fs::path& out)
    {
        // Every path quoted: the checkout's may hold a space.
        std::string command = "'";  // appended: GCC 12 takes "'" + ... for an overlapping copy
        command += QZ_COMPILE_CONTENT_STORE_PATH;
        command += std::string("' --rsvg-convert '") + RSVG_CONVERT_PATH + "' '" + sources.string() + "' '" +
                   out.string() + "' 2>&1";
        Run run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
        const int status = pclose(pipe);
        // Only a normal exit gives a code. A signal or other stop is reported as -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // A copy of the shipped sources, changed by `edit`.
    fs::path sources(const std::function<void(const fs::path&)>& edit)
    {
        const fs::path copy = sandbox_.path("sources");
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(TESSEL_SHIPPED_PACK_SOURCES_DIR))
            if (entry.is_directory())
                fs::copy(entry.path(), copy / entry.path().filename(), fs::copy_options::recursive);
        edit(copy);
        return copy;
    }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sorted full paths, so comparing two listings finds any file that was added or removed, but
    // not a change to a file's contents.
    static std::vector<std::string> listing(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestSandbox sandbox_;
};

TEST_F(QZCompileContentStoreTest, BrokenSourcesStopTheBuildNamingTheFileAndWriteNothing)
{
    // Each row breaks exactly one thing in a fresh copy and names the file the error message must
    // mention.
    const struct {
        const char* name;
        const char* file;  // named in the message
        std::function<void(const fs::path&)> edit;
    } rows[] = {
        {"frame item without width", "classic_frames/pack.json",
         [](const fs::path& s) {
             std::string text = read(s / "classic_frames/pack.json");
             // Relies on the shipped pack.json containing this exact spelling, and drops only its
             // first occurrence.
             text.replace(text.find(", \"width\": 0.08"), std::strlen(", \"width\": 0.08"), "");
             write(s / "classic_frames/pack.json", text);
         }},
        {"unsafe item identifier", "doodle_stickers/pack.json",
         [](const fs::path& s) {
             std::string text = read(s / "doodle_stickers/pack.json");
             // Only the first occurrence of "star" is changed, giving that item an identifier that
             // climbs out of its folder.
             text.replace(text.find("\"star\""), std::strlen("\"star\""), "\"../star\"");
             write(s / "doodle_stickers/pack.json", text);
         }},
        {"missing recipe", "classic_effects/warm_film.json",
         [](const fs::path& s) { fs::remove(s / "classic_effects/warm_film.json"); }},
        {"not JSON", "classic_frames/pack.json",
         [](const fs::path& s) { write(s / "classic_frames/pack.json", "{\"identifier\": "); }},
        {"missing drawing", "doodle_stickers/bolt.svg",
         [](const fs::path& s) { fs::remove(s / "doodle_stickers/bolt.svg"); }},
    };
    const fs::path out = sandbox_.path("bundle");
    fs::create_directories(out);
    // A file that already exists in the output folder. It shows whether a failed build deleted or
    // added anything.
    write(out / "kept.txt", "a bundle's own file");
    const std::vector<std::string> before = listing(out);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Run run = compile(sources(row.edit), out);
        // Broken sources exit with 1, set apart from the usage error's 2 below.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(row.file), std::string::npos) << run.output;
        // The output folder's listing must not change, so a failed build writes no partial store
        // and no images.
        EXPECT_EQ(listing(out), before);
    }
    // The same sources unbroken build.
    const Run run = compile(sources([](const fs::path&) {}), out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(out / "TesselContentPackCompiledDatabase.sqlite"));
    // The editing piece files are written next to the store, under the pack's folder.
    EXPECT_TRUE(fs::is_regular_file(out / "classic_frames/oak_tl-editing.png"));
    EXPECT_EQ(read(out / "kept.txt"), "a bundle's own file");
    // A command line without the folders is malformed.
    std::string usage = "'";  // appended: GCC 12 takes "'" + ... for an overlapping copy
    usage += QZ_COMPILE_CONTENT_STORE_PATH;
    usage += "' '" + out.string() + "' 2>/dev/null";
    // Given only one folder, the tool must exit with 2. Its stderr is discarded, because only the
    // code is checked.
    const int status = std::system(usage.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

}  // namespace

}  // namespace tessel
