// The bundle export: the file set and its sizes, the property lists, compression and progress,
// and exports that fail.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "Export/NSImageSaveToFile.h"
#include "Export/QZBundleFormat.h"
#include "Export/QZImageSaver.h"
#include "Export/QZImageWriters.h"
#include "Generators/QZMemeFieldImages.h"
#include "Model/QZCustomizationDefaults.h"
#include "Model/QZPropertyList.h"
#include "Render/NSLog.h"
#include "Render/QZColorHelpers.h"
#include "support/QZChildProcesses.h"
#include "support/QZExpectedBundleFiles.h"
#include "support/QZTestFolders.h"
#include "support/QZTestImages.h"

namespace customizer::testing {
namespace {

namespace fs = std::filesystem;

// Alpha defaults to opaque, so rgba(1, 0, 0) is solid red.
NSColorPtr rgba(double r, double g, double b, double a = 1)
{
    return NSColor::colorWithCalibratedRed(r, g, b, a);
}

// One icon and one chip keep the export's file set small but still cover both per-item lists.
const std::vector<std::string> kIcons = {"tool-enhance"};
const std::vector<std::string> kChips = {"0xffff0000"};

// Reads the shipped defaults. EXPECT rather than ASSERT lets the caller go on with an empty
// appearance, and the failure is still reported.
OverallAppearance defaultTheme()
{
    std::string error;
    auto defaults = QZCustomizationDefaults::readFromFile(
        std::string(TESSEL_CUSTOMIZER_RESOURCES_DIR) + "/CustomizationDefaults.plist", &error);
    EXPECT_TRUE(defaults) << error;
    return defaults ? defaults->appearance() : OverallAppearance();
}

// Records each delegate call as a string in call order, so one vector comparison checks both the
// progress counts and their order.
class Recorder : public QZImageSaverDelegate {
public:
    void imageSaverFinishedSavingImageGroup(QZImageSaver&, int64_t saved, int64_t total) override
    {
        events.push_back("group " + std::to_string(saved) + "/" + std::to_string(total));
    }
    void imageSaverFinishedSavingAllImages(QZImageSaver&) override { events.push_back("saved"); }
    void imageSaverFinishedCrushingImage(QZImageSaver&, int64_t crushed, int64_t total) override
    {
        events.push_back("crush " + std::to_string(crushed) + "/" + std::to_string(total));
    }
    void imageSaverFinishedCrushingAllImages(QZImageSaver&) override { events.push_back("crushed"); }

    std::vector<std::string> events;
};

// The progress of an export without compression: 26 groups, reported as "group 1/26" through
// "group 26/26", then "saved".
std::vector<std::string> savingEvents()
{
    std::vector<std::string> events;
    for (int i = 1; i <= 26; ++i) events.push_back("group " + std::to_string(i) + "/26");
    events.push_back("saved");
    return events;
}

// Writes a /bin/sh script with the given body and makes it executable, so it can stand in for the
// PNG compressor.
std::string script(const QZTemporaryFolder& folder, const std::string& name, const std::string& body)
{
    std::string path = folder / name;
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// provider_ is declared before folder_, so the resource provider is installed before the temporary
// folder is made and outlives it. The body runs after both members exist.
class QZBundleExportTest : public ::testing::Test {
protected:
    // The export folder is an application's carrying the editor's bundle, as every export needs.
    QZBundleExportTest() : provider_(std::make_shared<NSResourceFolderImageProvider>(TESSEL_CUSTOMIZER_RESOURCES_DIR))
    {
        makeEditorApplication(exportFolder());
    }

    // A fresh saver per call, so no progress counters carry over between exports within one test.
    QZImageSaver saver(const OverallAppearance& theme) { return QZImageSaver(theme, QZExportLists{kIcons, kChips}); }
    fs::path bundle() const { return folder_.path() / "export" / kQZBundleFolderName; }
    std::string exportFolder() const { return folder_ / "export"; }

    ScopedImageProvider provider_;
    QZTemporaryFolder folder_;
};

TEST(QZBundleFormat, ColorsListEveryAttributeWithFallbacksResolved)
{
    OverallAppearance theme;
    theme.setValue(QZAttribute::bottomBarColor, rgba(1.0, 0.5, 0, 0.25));
    theme.setValue(QZAttribute::useNoise, true);
    QZTemporaryFolder folder;
    writeFile(folder / "Colors.plist", QZColorsPropertyList(theme));
    std::string error;
    QZPlist colors = QZReadPropertyListFile(folder / "Colors.plist", &error);
    ASSERT_TRUE(colors) << error;
    ASSERT_EQ(plist_get_node_type(colors.get()), PLIST_DICT);
    // The count covers every colour and flag attribute. A new attribute that is not written, or an
    // extra key, changes it.
    EXPECT_EQ(plist_dict_get_size(colors.get()), 56u);

    auto expectColour = [&](const char* key, const char* hex, double alpha) {
        plist_t entry = plist_dict_get_item(colors.get(), key);
        ASSERT_TRUE(entry && plist_get_node_type(entry) == PLIST_DICT) << key;
        EXPECT_EQ(QZPlistString(plist_dict_get_item(entry, "hex")), hex) << key;
        plist_t alphaNode = plist_dict_get_item(entry, "alpha");
        ASSERT_EQ(plist_get_node_type(alphaNode), PLIST_REAL) << key;
        EXPECT_EQ(QZPlistNumber(alphaNode), alpha) << key;
    };
    expectColour("bottomBarColor", "#ff8000", 0.25);
    expectColour("navBarColor", "#ff8000", 0.25);        // through its fallback
    expectColour("cancelButtonColor", "#ff8000", 0.25);  // two steps
    QZHexAndAlpha canvas = *QZHexAndAlphaDictWithNSColor(theme.canvasColor());
    expectColour("canvasColor", canvas.hex.c_str(), 0.25);
    // Proves the canvas did not merely inherit the bottom bar colour: it resolved its own value
    // and kept only the alpha of 0.25.
    EXPECT_NE(canvas.hex, "#ff8000");

    auto expectFlag = [&](const char* key, bool value) {
        plist_t entry = plist_dict_get_item(colors.get(), key);
        ASSERT_TRUE(entry && plist_get_node_type(entry) == PLIST_BOOLEAN) << key;
        // Starts at 2, neither true nor false, so a read that leaves the value untouched cannot
        // pass as either.
        uint8_t flag = 2;
        plist_get_bool_val(entry, &flag);
        EXPECT_EQ(flag, value) << key;
    };
    expectFlag("useNoise", true);
    expectFlag("usesBlackTesselLogo", false);  // unset
    expectFlag("textColor", false);            // unset, no fallback
    // Both keys are written as booleans, even though they are colour attributes when set.
    expectFlag("accentGradientTopColor", false);
}

TEST_F(QZBundleExportTest, WritesExactlyTheBundlesFilesAtBothScalesKeepingOtherFiles)
{
    fs::create_directories(bundle());
    writeFile(bundle() / "unrelated.txt", "kept");
    // A stale image and an unrelated file are seeded: the export must keep unrelated.txt as it is.
    writeFile(bundle() / "apply.png", "an earlier apply button");
    OverallAppearance theme = defaultTheme();
    QZImageSaver exporter = saver(theme);
    Recorder recorder;
    exporter.setDelegate(&recorder);
    QZExportResult result = exporter.saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.status, UncompressedStatus);
    EXPECT_EQ(recorder.events, savingEvents());

    // Only the bundle in the export folder: the staging folder is gone.
    EXPECT_EQ(entriesOf(exportFolder()), std::set<std::string>{kQZBundleFolderName});
    std::set<std::string> expected = expectedBundleFiles(kIcons, kChips);
    // Pins the size of the expected set at 138, so any change to the bundle's file list shows up
    // here as well as in the comparison below.
    EXPECT_EQ(expected.size(), 130u + 4 + 2 + 2);
    expected.insert("unrelated.txt");
    // These two names are expected in the bundle along with the bundle files: the seeded
    // unrelated.txt and TesselSDKPlugins.plist.
    expected.insert("TesselSDKPlugins.plist");
    EXPECT_EQ(entriesOf(bundle()), expected);
    EXPECT_EQ(readFile(bundle() / "unrelated.txt"), "kept");
    EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(UncompressedStatus));
    EXPECT_EQ(readFile(bundle() / "Colors.plist"), QZColorsPropertyList(theme));

    for (const std::string& base : expectedImageBases(kIcons, kChips)) {
        auto normal = pngSize(bundle() / (base + ".png")), retina = pngSize(bundle() / (base + "@2x.png"));
        ASSERT_TRUE(normal && retina) << base;
        EXPECT_GT(normal->first, 0u);
        // Each image exists at both scales, and the @2x file is exactly double in width and
        // height, e.g. 22×22 beside 44×44.
        EXPECT_EQ(retina->first, 2 * normal->first) << base;
        EXPECT_EQ(retina->second, 2 * normal->second) << base;
    }
    struct Size {
        const char* base;
        uint32_t width, height;
    } procedural[] = {{"toolBar", 4, 100}, {"navBar", 320, 44}, {"homeBarBackground", 8, 113}, {"canvas", 8, 8}};
    for (const Size& s : procedural)
        EXPECT_EQ(pngSize(bundle() / (std::string(s.base) + ".png")), std::pair(s.width, s.height)) << s.base;

    // The meme field is the masked one of the later group, not the drawn one.
    NSImagePtr memeField =
        stretchableMemeFieldImageWithColors(theme.bottomBarColor(), theme.bottomBarOuterStrokeColor());
    // The written retina file must match the masked meme field shrunk to a quarter: a
    // 400-pixel-wide field gives 100 pixels.
    NSImagePtr expectedRetina =
        QZ_imageResize(memeField, CGSizeMake(memeField->size().width / 4, memeField->size().height / 4));
    CGImageRef written = CGImage::imageWithContentsOfPNGFile(bundle() / "memeField@2x.png");
    ASSERT_TRUE(written && expectedRetina);
    ASSERT_EQ(written->width(), expectedRetina->CGImage()->width());
    ASSERT_EQ(written->height(), expectedRetina->CGImage()->height());
    // ASSERT inside the loop stops at the first pixel off by more than 1.5/255, instead of
    // reporting every pixel.
    for (int y = 0; y < written->height(); ++y)
        for (int x = 0; x < written->width(); ++x)
            ASSERT_TRUE(colorNear(written->colorAt(x, y), expectedRetina->CGImage()->colorAt(x, y), 1.5 / 255))
                << x << ", " << y;
}

TEST_F(QZBundleExportTest, CompressionRunsOncePerImageOutsideTheIcons)
{
    QZTemporaryFolder tools;
    std::string log = tools / "runs.log";
    QZImageSaver exporter = saver(defaultTheme());
    exporter.setCompressor(
        QZPNGCompressor(script(tools, "record", "printf '%s %s\\n' \"$#\" \"$1\" >> '" + log + "'")));
    Recorder recorder;
    exporter.setDelegate(&recorder);
    QZExportResult result = exporter.saveImages(exportFolder(), true);
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.status, CompletedStatus);
    EXPECT_EQ(result.compressionNotice, "");
    EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(CompletedStatus));

    std::set<std::string> compressed;
    std::istringstream runs(*readFile(log));
    for (std::string line; std::getline(runs, line);) {
        // Every line must start with "1 ", meaning the compressor got exactly one argument.
        ASSERT_EQ(line.rfind("1 ", 0), 0u) << "one argument: " << line;
        fs::path file = line.substr(2);
        // set::insert returns false for a name already present, so a file compressed twice fails
        // here.
        EXPECT_TRUE(compressed.insert(file.filename().string()).second) << file;
        // Every compressed file sits in a folder named images.
        EXPECT_EQ(file.parent_path().filename(), "images") << file;
    }
    std::set<std::string> expected;
    // The expected set is built with an empty icon list: only the chip and the other images are
    // compressed, never icons.
    for (const std::string& base : expectedImageBases({}, kChips)) {
        expected.insert(base + ".png");
        expected.insert(base + "@2x.png");
    }
    EXPECT_EQ(compressed, expected);
    EXPECT_EQ(exporter.totalImagesToCrush(), int64_t(expected.size()));

    std::vector<std::string> events = savingEvents();
    // Compression progress follows the saving events, numbered 1..N out of N, and ends with
    // "crushed".
    for (size_t i = 1; i <= expected.size(); ++i)
        events.push_back("crush " + std::to_string(i) + "/" + std::to_string(expected.size()));
    events.push_back("crushed");
    EXPECT_EQ(recorder.events, events);
}

// A compressor that fails, is missing, hangs or damages its file leaves every image as it was
// and a notice naming the program and the reason.
TEST(QZPNGCompressor, AFailedRunLeavesTheImagesIntactAndSaysWhy)
{
    QZTemporaryFolder tools;
    struct Row {
        std::string program;
        std::chrono::milliseconds limit;
        const char* reason;  // empty: succeeds
    } rows[] = {
        {script(tools, "fails", "echo refusing >&2; exit 3"), std::chrono::seconds(60), "exited with status 3"},
        {tools / "missing", std::chrono::seconds(60), "cannot be started: No such file or directory"},
        {script(tools, "hangs", "sleep 30"), std::chrono::milliseconds(300), "ran longer than 0.3 s and was stopped"},
        {script(tools, "damages", ": > \"$1\""), std::chrono::seconds(60), "no PNG of the same size"},
        {script(tools, "forks", "sleep 30 & exit 0"), std::chrono::seconds(20), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        QZTemporaryFolder images;
        for (const char* name : {"a.png", "b@2x.png"})
            ASSERT_TRUE(
                makeImage(4, 2, [](int x, int) { return x % 2 ? kRed : kBlue; })->CGImage()->writePNG(images / name));
        // A non-PNG file in the folder must be neither counted nor touched.
        writeFile(images / "notes.txt", "not an image");
        std::map<std::string, std::string> before = snapshot(images.path());
        QZImageSaver exporter(OverallAppearance(), QZExportLists{});
        exporter.setCompressor(QZPNGCompressor(row.program, row.limit));
        NSLogCapture log;
        auto start = std::chrono::steady_clock::now();
        std::optional<std::string> notice = exporter.crushPngs(images.path());
        // Far below the 30 s sleeps, so neither the hanging script nor the forked child can have
        // been waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        // Two PNGs are counted whatever the outcome; notes.txt is not one of them.
        EXPECT_EQ(exporter.totalImagesToCrush(), 2);
        if (*row.reason == '\0') {
            EXPECT_EQ(notice, std::nullopt);
            EXPECT_EQ(exporter.imagesCrushed(), 2);
        } else {
            ASSERT_TRUE(notice);
            EXPECT_NE(notice->find(row.program), std::string::npos) << *notice;
            EXPECT_NE(notice->find(row.reason), std::string::npos) << *notice;
            // The notice returned is also logged as it stands.
            EXPECT_TRUE(log.contains(*notice));
            EXPECT_EQ(exporter.imagesCrushed(), 0);
        }
        // Every file, the non-PNG too, is unchanged after each row: a failed or damaging run
        // restores the originals.
        EXPECT_EQ(snapshot(images.path()), before);
        // The files to compress are logged as a parenthesised list, one quoted name per line.
        EXPECT_TRUE(log.contains("(\n    \"a.png\",\n    \"b@2x.png\"\n)"));
    }
}

// An image that cannot be made fails the export with the file named, and the export folder
// keeps the earlier bundle byte for byte (a folder the export made is gone again).
TEST_F(QZBundleExportTest, AFailingExportLeavesTheEarlierBundleAsItWas)
{
    // The resources are copied without meme_field_core.png, so one mask is missing while the rest
    // of the export can still be drawn.
    QZTemporaryFolder resources;
    for (const auto& entry : fs::directory_iterator(TESSEL_CUSTOMIZER_RESOURCES_DIR))
        if (entry.path().filename() != "meme_field_core.png")
            fs::copy(entry.path(), resources.path() / entry.path().filename());
    ScopedImageProvider withoutOneMask(std::make_shared<NSResourceFolderImageProvider>(resources.path().string()));

    fs::create_directories(bundle());
    writeFile(bundle() / "Status.plist", QZStatusPropertyList(CompletedStatus));
    // An earlier bundle, with a Completed status and a stale meme field, that the failed export
    // must leave byte for byte.
    writeFile(bundle() / "memeField.png", "an earlier meme field");
    std::map<std::string, std::string> before = snapshot(exportFolder());

    NSLogCapture log;
    QZExportResult result = saver(defaultTheme()).saveImages(exportFolder(), false);
    EXPECT_FALSE(result.succeeded());
    // The missing mask surfaces as an invalid image, named by the file being written: the @2x file
    // comes first.
    EXPECT_NE(result.error.find("memeField@2x.png: Invalid Image"), std::string::npos) << result.error;
    EXPECT_TRUE(log.contains("Invalid Image"));
    EXPECT_EQ(snapshot(exportFolder()), before);

    // Several missing levels: the export is refused and must not leave any folder it made, down to
    // "made".
    std::string fresh = folder_ / "made/by/the/export";
    result = saver(defaultTheme()).saveImages(fresh, false);
    EXPECT_NE(result.error.find(fresh + " is not a folder"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(folder_ / "made"));
}

// The new bundle is assembled beside the earlier one: an entry of the earlier bundle that cannot
// be kept fails the export with the earlier bundle untouched; a namesake of an image, even a
// folder, is replaced whole; the earlier bundle's folders and links are kept as they were.
TEST_F(QZBundleExportTest, TheEarlierBundleIsReplacedWholeOrLeftAsItWas)
{
    // A folder named like an image, with content, must be replaced whole by the image.
    fs::create_directories(bundle() / "apply.png" / "inside");
    fs::create_directories(bundle() / "en.lproj");
    writeFile(bundle() / "en.lproj" / "Localizable.strings", "kept");
    // A relative link to a folder; it must survive as a link with the same target.
    fs::create_symlink("en.lproj", bundle() / "Base.lproj");
    // A FIFO is neither file, folder nor link, so carrying the earlier bundle over must fail
    // before anything changes.
    ASSERT_EQ(::mkfifo((bundle() / "pipe").c_str(), 0644), 0);
    const std::map<std::string, std::string> before = snapshot(exportFolder());
    QZExportResult result = saver(defaultTheme()).saveImages(exportFolder(), false);
    EXPECT_FALSE(result.succeeded());
    EXPECT_NE(result.error.find("pipe: neither a file, a folder nor a link"), std::string::npos) << result.error;
    EXPECT_EQ(snapshot(exportFolder()), before);
    // No staging folder is left behind by the failed export.
    EXPECT_EQ(entriesOf(exportFolder()), std::set<std::string>{kQZBundleFolderName});

    // With the FIFO gone, the same bundle exports cleanly, keeping its folders and link and
    // replacing the apply.png folder.
    fs::remove(bundle() / "pipe");
    result = saver(defaultTheme()).saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_TRUE(pngSize(bundle() / "apply.png"));
    EXPECT_EQ(readFile(bundle() / "en.lproj" / "Localizable.strings"), "kept");
    EXPECT_EQ(fs::read_symlink(bundle() / "Base.lproj"), "en.lproj");
    EXPECT_EQ(readFile(bundle() / "Status.plist"), QZStatusPropertyList(UncompressedStatus));
    EXPECT_EQ(entriesOf(exportFolder()), std::set<std::string>{kQZBundleFolderName});

    writeFile(folder_ / "plain", "a file");
    // A path through a regular file cannot become a folder, so the export is refused.
    result = saver(defaultTheme()).saveImages(folder_ / "plain/export", false);
    EXPECT_NE(result.error.find("is not a folder"), std::string::npos) << result.error;
}

// An export sweeps what exports that ended before their end left in its folder, and nothing else:
// staging folders of running processes, of older versions touched within a day, links and other
// names stay.
TEST_F(QZBundleExportTest, AnExportSweepsTheStagingFoldersOfExportsThatEnded)
{
    const std::string prefix = ".TesselSDKCustomizerExport-";
    // A process id above the system's highest names no process.
    long pidMax = 0;
    // pid_max is the highest pid the kernel hands out, so pid_max + 1 belongs to no process.
    // 4194304 is used when the file cannot be read.
    std::istringstream(readFile("/proc/sys/kernel/pid_max").value_or("4194304")) >> pidMax;
    const std::string ended = std::to_string(pidMax + 1), running = std::to_string(::getpid());
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "file", "not the export's");
    struct Row {
        std::string name;
        enum { Folder, OldFolder, Link, File } kind;
        bool swept;
    } rows[] = {
        {prefix + ended + "-a1B2c3", Row::Folder, true},
        {prefix + "Zz9Yy8", Row::OldFolder, true},
        {prefix + running + "-a1B2c3", Row::Folder, false},
        {prefix + "Xx7Ww6", Row::Folder, false},
        {prefix + ended + "-d4E5f6", Row::Link, false},
        {prefix + ended + "-notes.txt", Row::File, false},
        {prefix + ended + "-d4E5f6-copy", Row::Folder, false},
        {".TesselSDKCustomizerExportX-" + ended + "-a1B2c3", Row::Folder, false},
    };
    std::set<std::string> kept = {kQZBundleFolderName};
    for (const Row& row : rows) {
        const fs::path path = exportFolder() + "/" + row.name;
        if (row.kind == Row::Link) {
            // create_directory_symlink does not make parent folders, so the export folder is
            // ensured first.
            fs::create_directories(exportFolder());
            fs::create_directory_symlink(elsewhere, path);
        } else if (row.kind == Row::File) {
            writeFile(path, "notes");
        } else {
            fs::create_directories(path / "images");
            writeFile(path / "images" / "apply.png", "an image");
            if (row.kind == Row::OldFolder)
                fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(25));
        }
        if (!row.swept) kept.insert(row.name);
    }
    QZExportResult result = saver(defaultTheme()).saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(entriesOf(exportFolder()), kept);
    // The link was removed or kept without its target being emptied: the file it leads to is
    // intact.
    EXPECT_EQ(readFile(elsewhere / "file"), "not the export's");

    // Killed between the two renames of a swap where folders cannot be exchanged: no bundle, the
    // earlier one aside and the new one whole in the staging folder. The new one is put back and
    // kept files of it reach the next bundle.
    fs::remove_all(bundle());
    const fs::path staging = exportFolder() + "/" + prefix + ended + "-g7H8i9";
    // The earlier bundle, moved aside into the staging folder by the interrupted swap.
    fs::create_directories(staging / "previous.bundle");
    writeFile(staging / "previous.bundle" / "which", "earlier");
    // Gives the staging folder an application bundle, standing for the new bundle the swap had not
    // yet put back.
    makeEditorApplication(staging);
    writeFile(staging / kQZBundleFolderName / "which", "new");
    result = saver(defaultTheme()).saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    // "new" proves the staged bundle was put back rather than the aside one, and its extra file
    // carried into the next bundle.
    EXPECT_EQ(readFile(bundle() / "which"), "new");
    // The staging folder itself is swept once its bundle is recovered.
    EXPECT_EQ(entriesOf(exportFolder()), kept);
}

// What writers of the bundle's lists left in the bundle (versions that wrote them there) is swept
// before the bundle's other files are carried over; the rest is carried as ever.
TEST_F(QZBundleExportTest, AnExportSweepsTheListsTemporariesOfWritersThatEndedFromTheBundle)
{
    const std::string ended = std::to_string(QZEndedProcessId()), running = std::to_string(::getpid());
    struct Row {
        std::string name;
        bool old, swept;
    } rows[] = {
        {".Colors.plist." + ended + "-a1B2c3", false, true},
        {".Status.plist." + ended + "-a1B2c3", false, true},
        {".Status.plist.Zz9Yy8", true, true},
        {".Colors.plist." + running + "-a1B2c3", false, false},
        {".Colors.plist.Xx7Ww6", false, false},
        {".Colors.plist.99999999999999999999-a1B2c3", false, false},
        {".Colors.plist." + ended + "-a1B2c3.bak", false, false},
        {".apply.png." + ended + "-a1B2c3", false, false},
    };
    std::set<std::string> kept;
    for (const Row& row : rows) {
        writeFile(bundle() / row.name, "left");
        if (row.old)
            fs::last_write_time(bundle() / row.name, fs::file_time_type::clock::now() - std::chrono::hours(25));
        if (!row.swept) kept.insert(row.name);
    }
    const QZExportResult result = saver(defaultTheme()).saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    std::set<std::string> hidden;
    // Only hidden names are compared, since the visible bundle files are checked elsewhere.
    for (const std::string& name : entriesOf(bundle()))
        if (name[0] == '.') hidden.insert(name);
    EXPECT_EQ(hidden, kept);
}

// The bundle a link to a folder of another name, elsewhere, and an export killed between the two
// renames of a swap there: the link leads to nothing until the next export puts the new bundle back
// under the link's name for it, and sweeps the staging folder beside it.
TEST_F(QZBundleExportTest, ABundleLeftAsideBehindALinkIsPutBackUnderTheNameTheLinkLeadsTo)
{
    long pidMax = 0;
    std::istringstream(readFile("/proc/sys/kernel/pid_max").value_or("4194304")) >> pidMax;
    const fs::path kept = folder_.path() / "kept";
    // The staging folder lies beside the link's target, not in the export folder, as a swap made
    // through the link leaves it.
    const fs::path staging = kept / (".TesselSDKCustomizerExport-" + std::to_string(pidMax + 1) + "-g7H8i9");
    fs::create_directories(staging / "previous.bundle");
    writeFile(staging / "previous.bundle" / "which", "earlier");
    makeEditorApplication(staging);
    writeFile(staging / kQZBundleFolderName / "which", "new");
    fs::remove_all(bundle());
    // A relative link to a folder that does not exist yet, so the bundle name leads nowhere before
    // the export.
    fs::create_directory_symlink("../kept/Themed.bundle", bundle());

    const QZExportResult result = saver(defaultTheme()).saveImages(exportFolder(), false);
    ASSERT_TRUE(result.succeeded()) << result.error;
    // The bundle stays a link; the recovered bundle goes to its target.
    EXPECT_TRUE(fs::is_symlink(bundle()));
    EXPECT_EQ(readFile(kept / "Themed.bundle" / "which"), "new");
    EXPECT_TRUE(pngSize(kept / "Themed.bundle" / "apply.png"));
    // The target folder ends with the bundle alone: the staging folder and the aside earlier
    // bundle are both swept.
    EXPECT_EQ(entriesOf(kept), std::set<std::string>{"Themed.bundle"});
}

TEST(QZImageWriters, ShrinkingAveragesInsteadOfPickingPixels)
{
    QZTemporaryFolder folder;
    // With alternating black and white pixels, any pixel-picking shrink gives pure black or white,
    // while averaging gives grey.
    NSImagePtr checkerboard = makeImage(64, 64, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
    std::string error;
    ASSERT_TRUE(saveImageWithNameAndPath(checkerboard, "board", folder.path().string(), &error)) << error;
    // 64 pixels become 16 for @2x and 8 for 1x, the same factor of 4 the meme field check uses for
    // retina.
    for (auto [file, side] : {std::pair{"board@2x.png", 16}, std::pair{"board.png", 8}}) {
        CGImageRef image = CGImage::imageWithContentsOfPNGFile(folder / file);
        ASSERT_TRUE(image) << file;
        ASSERT_EQ(image->width(), side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ASSERT_TRUE(colorNear(image->colorAt(x, y), CGColor{0.5, 0.5, 0.5, 1}, 0.06))
                    << file << " " << x << ", " << y;
    }

    NSLogCapture log;
    EXPECT_FALSE(saveImageWithNameAndPath(nullptr, "none", folder.path().string(), &error));
    // A null image fails at its first file, the @2x one, with that full path in the error, and
    // nothing is written.
    EXPECT_EQ(error, folder / "none@2x.png: Invalid Image");
    EXPECT_TRUE(log.contains("Invalid Image"));
    EXPECT_FALSE(fs::exists(folder / "none@2x.png"));
}

}  // namespace
}  // namespace customizer::testing
