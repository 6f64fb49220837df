// The item strips of the effects and frames tools without a GL context: where each item sits, what
// a pack that is not ready shows, the first choice, downloads that finish while the tool is up
// (real downloads from the loopback fixture server, through the checked table updates), choosing
// by touch, and what Apply announces.

#include "QZPackToolTestSupport.h"

#include "TesselSDK/packs/QZContentAppliedNotification.h"
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/packs/QZFrameContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/packs/QZFrameContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "TesselSDKFoundation/QZFileSystemUtils.h"

#include "Foundation/NSLogCapture.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIGraphics.h"
#include "testing/TesselFixtureServer.h"
#include "testing/ZipBuilder.h"

#include <fstream>
#include <iterator>
#include <map>

namespace tessel {

namespace {

// The tools as they are, but their previews only noted (there is no GL context to draw on).
template <class Tool>
class QZNotingTool : public Tool {
public:
    using Tool::Tool;
    // Each item the tool was asked to preview, in order, by identifier. The tests compare whole
    // sequences, so both a missing preview and an extra one show up as a mismatch.
    std::vector<std::string> previews;
    void displayPreviewForContentPackItem(const typename Tool::Item& item) override
    {
        // A request with no item is still recorded, as "(nil)", so it keeps its place in the
        // sequence instead of vanishing.
        previews.push_back(item ? item->identifier() : "(nil)");
    }
};
using QZNotingEffectsTool = QZNotingTool<QZEffectContentPackUnifiedSelectionViewController>;
using QZNotingFramesTool = QZNotingTool<QZFrameContentPackUnifiedSelectionViewController>;

// Records every status the tool finishes with. When `order` is set, it also appends "finished" to
// a sequence shared with the notification observer, so a test can check that the announcement came
// before the tool finished.
struct StatusRecorder : QZToolViewControllerDelegate {
    // Not owned: QZItemChoiceTest points it at its own `order_`. Left null, only `statuses` is
    // filled.
    std::vector<std::string>* order = nullptr;
    std::vector<QZToolViewControllerStatus> statuses;
    void toolControllerFinishedWithStatus(QZToolViewController*, QZToolViewControllerStatus status) override
    {
        statuses.push_back(status);
        if (order) order->push_back("finished");
    }
};

// The test packs are "p0", "p1", ...
std::string packName(int index)
{
    // packName(2) gives "p2". The index is the pack's position in installPacks, so
    // download(packName(row.downloaded)) names the pack that a table row refers to.
    std::string name("p");
    name.append(std::to_string(index));
    return name;
}

// A small, valid archive where a provider looks for its set.
void writeArchive(const std::string& name)
{
    // The archive holds one deflated status.json reporting OK, which is enough for a provider that
    // looks for its set to find a readable archive.
    ZipBuilder zip;
    zip.addDeflated("status.json", R"({"status": "OK"})");
    std::string error;
    // ASSERT_TRUE in a void helper ends only this helper on failure. The caller's test is marked
    // failed but carries on.
    ASSERT_TRUE(zip.writeTo(*QZFileSystemUtils::resourcesDirectoryURL() + "/" + name, &error)) << error;
}

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty string, because
// the iterator starts at end of stream.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pack of `items` items "<id>_1", ... named "<Id> 1", ...; ready means it needs no download.
Value packDocument(const std::string& type, const std::string& identifier, int index, int items, bool ready,
                   const std::string& base)
{
    // Items are numbered from 1. Pack "p0" with 2 items gives identifiers "p0_1" and "p0_2", shown
    // as "p0 1" and "p0 2", which are the labels tap() looks for.
    Value list = Value::array();
    for (int i = 1; i <= items; ++i) {
        Value item = Value::dictionary({{"identifier", identifier + "_" + std::to_string(i)},
                                        {"displayName", identifier + " " + std::to_string(i)}});
        // Only frame items get a width, 0.05; effect items carry none.
        if (type == "frame") item.setObject(Value(0.05), "width");
        list.addObject(item);
    }
    // requiresDownload is the negation of `ready`. highResURL points at the route that installPack
    // registers for this identifier. The thumbnail archive is written on the device instead, by
    // installPack.
    return Value::dictionary({
        {"identifier", identifier},
        {"packType", type},
        {"displayName", "Pack " + identifier},
        {"displayDescription", "A test pack"},
        {"codeName", identifier + "_code"},
        {"assetVersion", "1"},
        {"requiresDownload", !ready},
        {"index", index},
        {"highResURL", base + "/archives/" + identifier + ".zip"},
        {"thumbnailURL", base + "/archives/" + identifier + "_thumbnail.zip"},
        {"items", list},
    });
}

class QZItemStripTest : public QZPackToolTest {
protected:
    void SetUp() override
    {
        QZPackToolTest::SetUp();
        // Every test of this fixture sees the network as reachable, which the download tests rely
        // on when they fetch from the loopback server.
        SCNetworkReachabilitySetFlagsOverride(kSCNetworkReachabilityFlagsReachable);
        // The frames tool's welcome prompt has had its chance.
        NSUserDefaults::standardUserDefaults()->setObject(Value::dictionary({{"Frames", true}}),
                                                          kQZToolControllerHasLaunchedDictionary);
        // One archive is built once per test in the sandbox. Its bytes become the response served
        // for every pack's high-resolution route.
        ZipBuilder zip;
        zip.addDeflated("status.json", R"({"status": "OK"})");
        ASSERT_TRUE(zip.writeTo(sandbox_.path("served.zip")));
        // The response holds the bytes, not the path, so the served body stays the same whatever
        // later happens to the sandbox file.
        archive_.body = fileBytes(sandbox_.path("served.zip"));
        archive_.headers = {{"Content-Type", "application/zip"}};
    }

    // Only these packs installed (their thumbnails on the device), in this order, of `items`
    // each; the ready ones need no download, the others can be downloaded from the server.
    void installPacks(const std::string& type, const std::vector<std::pair<int, bool>>& itemsAndReadiness)
    {
        // The shipped packs go first, so the strip shows only these packs. For example, {{2,
        // false}, {0, true}} installs "p0" with 2 items needing a download and "p1" with none, at
        // indices 0 and 1.
        removeShippedPacks();
        for (std::size_t i = 0; i < itemsAndReadiness.size(); ++i) {
            const std::string identifier = packName(int(i));
            installPack(type, identifier, int(i), itemsAndReadiness[i].first, itemsAndReadiness[i].second);
        }
    }
    // Inserts the pack's document, puts its thumbnail archive on the device and registers its
    // download route. It returns the pack as the manager then finds it.
    std::shared_ptr<QZContentPack> installPack(const std::string& type, const std::string& identifier, int index,
                                               int items, bool ready)
    {
        manager()->insertPackForTesting(packDocument(type, identifier, index, items, ready, server_.baseURL()));
        writeArchive(identifier + "_thumbnail.zip");
        // Every pack is served the same `archive_`, so any download fetches the same status-only
        // archive.
        server_.setRoute("/archives/" + identifier + ".zip", archive_);
        return manager()->packWithIdentifier(identifier);
    }

    // The pack's download from the server, to its end and the notifications it posts.
    void download(QZContentPackIAPSelectionViewController& tool, const std::shared_ptr<QZContentPack>& pack)
    {
        // The download is started through the tool, so the tool is the one that reacts when it
        // finishes.
        tool.beginDownloadingContentPack(pack);
        // Waits for both conditions, with 30 as the limit passed to runUntil. Checking only the
        // state could let the test go on while the provider is still marked as downloading.
        ASSERT_TRUE(DispatchRunLoop::runUntil(
            [&] {
                return pack->highResolutionResourceProvider()->state() ==
                           QZContentPackResourceProviderStateDownloaded &&
                       !pack->highResolutionResourceProvider()->isDownloading();
            },
            30));
        // Runs the work queued by the finished download, so the strip has made its table updates
        // before the caller inspects it.
        DispatchRunLoop::drain();
    }

    // Takes section first and row second, the reverse of the NSIndexPath factory's argument order.
    // Swapping them swaps the coordinates.
    static std::shared_ptr<NSIndexPath> path(NSInteger section, NSInteger row)
    {
        return NSIndexPath::indexPathForRowInSection(row, section);
    }
    // What the strip's table holds: rows per section.
    static std::vector<NSInteger> rowsOf(const QZContentPackSelectionViewController& tool)
    {
        // The table is laid out before it is asked, so the counts are those of the data it
        // currently shows.
        auto table = tool.selectionView()->tableView();
        table->layoutIfNeeded();
        std::vector<NSInteger> rows;
        // A section with no rows still gets an entry, 0; for example {3, 0, 3} for packs of 2, 0
        // and 3 items, with "Original" added to the first.
        for (NSInteger s = 0; s < table->numberOfSections(); ++s) rows.push_back(table->numberOfRowsInSection(s));
        return rows;
    }
    // The cell the strip shows at a path: "pack:<id>" for a download cell, else the item's identifier.
    static std::string shown(QZContentPackUnifiedSelectionViewController& tool, NSInteger section, NSInteger row)
    {
        // Asks the tool's data source directly rather than the table's visible cells, so rows
        // outside the view are reported too.
        auto cell = std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(
            tool.selectionViewSelectionViewCellForRowAtIndexPath(tool.selectionView().get(), path(section, row)));
        if (!cell) return "(none)";
        // The pack is checked before the item, so a download cell reads "pack:<id>" even if an
        // item was left on it. "(empty)" is a cell with neither; "(none)" is no unified cell at
        // all.
        if (cell->contentPack()) return "pack:" + cell->contentPack()->identifier();
        return cell->contentPackItem() ? cell->contentPackItem()->identifier() : "(empty)";
    }
    static std::vector<std::vector<std::string>> layoutOf(QZContentPackUnifiedSelectionViewController& tool)
    {
        std::vector<std::vector<std::string>> layout;
        const std::vector<NSInteger> rows = rowsOf(tool);
        for (std::size_t s = 0; s < rows.size(); ++s) {
            layout.emplace_back();
            for (NSInteger r = 0; r < rows[s]; ++r) layout.back().push_back(shown(tool, NSInteger(s), r));
        }
        return layout;
    }
    // Reads the presentation layer, the value on screen in the middle of an animation, not the
    // target value. A cell that is not unified gives -1, which fails both the "== 0" and the ">
    // 0.5" checks.
    static float shownAlpha(const std::shared_ptr<UITableViewCell>& cell)
    {
        auto unified = std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(cell);
        return unified ? unified->previewContainerView()->layer()->presentationLayer()->opacity() : -1;
    }

    TesselFixtureServer server_;
    TesselFixtureServer::Response archive_;
};

using Layout = std::vector<std::vector<std::string>>;

// ---- Where items sit ----

// Every place the strip shows an item maps to that item and back; "Original" is at (0, 0).
void expectPlacesRoundTrip(QZContentPackUnifiedSelectionViewController& tool, const std::vector<NSInteger>& rows,
                           const std::function<bool(NSInteger, NSInteger)>& isDownloadCell)
{
    // Names the tool in any failure message, because the same helper runs on both strips.
    SCOPED_TRACE(tool.contentPackDescriptor());
    auto path = [](NSInteger section, NSInteger row) { return NSIndexPath::indexPathForRowInSection(row, section); };
    for (std::size_t s = 0; s < rows.size(); ++s)
        for (NSInteger r = 0; r < rows[s]; ++r) {
            // Download cells stand for a pack, not an item, so they have no item to map back from.
            if (isDownloadCell(NSInteger(s), r)) continue;
            auto item = tool.contentPackItemForIndexPath(path(NSInteger(s), r));
            ASSERT_TRUE(item) << s << ", " << r;
            // The item found at (s, r) must lead back to that same path, so both lookups agree on
            // every shift of sections.
            auto back = tool.indexPathForContentPackItem(item);
            ASSERT_TRUE(back) << item->identifier();
            EXPECT_EQ(back->section(), NSInteger(s));
            EXPECT_EQ(back->row(), r);
        }
    auto original = tool.indexPathForContentPackItem(tool.originalContentPackItem());
    ASSERT_TRUE(original);
    EXPECT_EQ(original->section(), 0);
    EXPECT_EQ(original->row(), 0);
    // Places beyond the strip hold nothing.
    EXPECT_FALSE(tool.contentPackItemForIndexPath(path(NSInteger(rows.size()), 0)));
    EXPECT_FALSE(tool.contentPackItemForIndexPath(path(-1, 0)));
}

TEST_F(QZItemStripTest, EveryPlaceMapsToItsItemAndBackInBothStrips)
{
    // Three packs of 2, 0 and 3 items in the plain strip (effects)...
    installPacks("effect", {{2, true}, {0, true}, {3, true}});
    auto effects = show<QZNotingEffectsTool>();
    // The middle section has no rows because "p1" has no items. "Original" is counted in the first
    // section, 1 + 2 = 3.
    EXPECT_EQ(rowsOf(*effects), (std::vector<NSInteger>{3, 0, 3}));
    EXPECT_EQ(layoutOf(*effects), (Layout{{"original", "p0_1", "p0_2"}, {}, {"p2_1", "p2_2", "p2_3"}}));
    expectPlacesRoundTrip(*effects, rowsOf(*effects), [](NSInteger, NSInteger) { return false; });
    const auto effectsOriginal = effects->originalContentPackItem();

    // ... and in the download strip (frames) with its "Original" section: the first pack is not
    // ready, the others are.
    installPacks("frame", {{2, false}, {0, true}, {3, true}});
    // installPacks removes the shipped packs before installing these, so the frames strip shows
    // only these three.
    auto frames = show<QZNotingFramesTool>();
    ASSERT_TRUE(frames->hasSectionForOriginalItem());
    // "Original" takes a section of its own, so each pack's section is its index plus 1.
    EXPECT_EQ(frames->currentSectionShift(), 1);
    EXPECT_EQ(layoutOf(*frames), (Layout{{"original"}, {"pack:p0"}, {}, {"p2_1", "p2_2", "p2_3"}}));
    // The only download cell is "p0"'s, at (1, 0).
    expectPlacesRoundTrip(*frames, rowsOf(*frames),
                          [](NSInteger section, NSInteger row) { return section == 1 && row == 0; });
    EXPECT_EQ(frames->contentPackForIndexPath(path(1, 0))->identifier(), "p0");
    // Section 3 minus the shift of 1 is pack index 2, "p2". Section 0 holds only "Original", which
    // belongs to no pack.
    EXPECT_EQ(frames->contentPackForIndexPath(path(3, 2))->identifier(), "p2");
    EXPECT_FALSE(frames->contentPackForIndexPath(path(0, 0)));

    // An item of no installed pack has no place.
    EXPECT_FALSE(frames->indexPathForContentPackItem(effectsOriginal));
    // Headers: every section but the first, titled with the pack shown in it.
    QZContentPackSelectionView* strip = frames->selectionView().get();
    EXPECT_FALSE(frames->selectionViewHasHeaderInSection(strip, 0));
    EXPECT_TRUE(frames->selectionViewHasHeaderInSection(strip, 1));
    // The title is the pack's displayName, "Pack " + identifier, as packDocument writes it.
    EXPECT_EQ(frames->selectionViewHeaderTitleForSection(strip, 1), "Pack p0");
    EXPECT_EQ(frames->selectionViewHeaderTitleForSection(strip, 3), "Pack p2");
}

// The strip counts a section's rows from the store and reads its items only when their cells
// are made: both agree with the pack's items, also while the context holds changes to them.
TEST_F(QZItemStripTest, EachSectionShowsTheItemsItsPackHoldsWithUnsavedChangesCounted)
{
    installPacks("effect", {{2, true}, {1, true}, {3, true}});
    // The changes below are made in the context and not saved, so the strip must count them as the
    // context holds them.
    auto context = manager()->contentPackManagedObjectContext();
    auto item = [&](const std::string& pack, std::size_t at) {
        return manager()->packWithIdentifier(pack)->orderedItems().at(at);
    };
    // Deleting "p0_1" leaves "p0" with "p0_2" only. Moving "p2_3" into "p1" puts it after "p1_1"
    // and leaves "p2" with two items.
    context->deleteObject(item("p0", 0));
    item("p2", 2)->setValueForKey(Value(manager()->packWithIdentifier("p1")), "pack");
    auto effects = show<QZNotingEffectsTool>();
    EXPECT_EQ(layoutOf(*effects), (Layout{{"original", "p0_2"}, {"p1_1", "p2_3"}, {"p2_1", "p2_2"}}));
}

// ---- The download strip by readiness ----

struct ReadinessRow {
    const char* name;
    // Whether the first and the second pack are ready when the tool opens.
    bool first, second;  // ready
    Layout layout;
    bool originalSection;
    bool applyButton;
    // The identifier the tool has chosen on opening; "" when nothing is chosen.
    const char* firstChoice;  // "" for none
};

class QZDownloadStripReadinessTest : public QZItemStripTest, public ::testing::WithParamInterface<ReadinessRow> {};

TEST_P(QZDownloadStripReadinessTest, ShowsItemsOfReadyPacksAndOneDownloadCellForEachOther)
{
    const ReadinessRow& row = GetParam();
    // Two frame packs of two items each, "p0" and "p1", ready as the row says.
    installPacks("frame", {{2, row.first}, {2, row.second}});
    auto tool = show<QZNotingFramesTool>();
    EXPECT_EQ(layoutOf(*tool), row.layout);
    EXPECT_EQ(tool->hasSectionForOriginalItem(), row.originalSection);
    // The Apply button is the navigation item's right bar button; its presence is compared, not
    // its contents.
    EXPECT_EQ(tool->navigationItem()->rightBarButtonItem() != nullptr, row.applyButton);
    // No selection reads as "", so it compares directly with a row's "" first choice.
    const std::string chosen = tool->selectedItem() ? tool->selectedItem()->identifier() : "";
    EXPECT_EQ(chosen, row.firstChoice);
    // The tool previews the first choice once when it opens, and nothing if nothing was chosen.
    EXPECT_EQ(tool->previews,
              row.firstChoice[0] ? std::vector<std::string>{row.firstChoice} : std::vector<std::string>{});
    // The "Original" item reads "None" in the frames strip.
    if (!row.layout.empty() && row.layout[0][0] == "original") {
        auto cell = std::dynamic_pointer_cast<QZFrameContentPackUnifiedSelectionViewCell>(
            tool->selectionViewSelectionViewCellForRowAtIndexPath(tool->selectionView().get(), path(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title(), "None");
    }
}

// Makes gtest print a row by its name rather than dumping its fields.
void PrintTo(const ReadinessRow& row, std::ostream* out)
{
    *out << row.name;
}

// Names each instantiated test after the row, so a failure shows, for example,
// "Table/QZDownloadStripReadinessTest.ShowsItems.../NoneReady".
std::string readinessName(const ::testing::TestParamInfo<ReadinessRow>& row)
{
    return row.param.name;
}

// "Original" gets a section of its own only when the first pack is not ready but another is. When
// no pack is ready there is no "Original" and no Apply button; when the first pack is ready,
// "Original" shares its section.
INSTANTIATE_TEST_SUITE_P(
    Table, QZDownloadStripReadinessTest,
    ::testing::Values(
        ReadinessRow{
            "BothReady", true, true, {{"original", "p0_1", "p0_2"}, {"p1_1", "p1_2"}}, false, true, "original"},
        // Nothing chosen at first: (0, 0) asks about the first pack, which is not ready.
        ReadinessRow{"FirstNotReady", false, true, {{"original"}, {"pack:p0"}, {"p1_1", "p1_2"}}, true, true, ""},
        ReadinessRow{"NoneReady", false, false, {{"pack:p0"}, {"pack:p1"}}, false, false, ""},
        ReadinessRow{
            "SecondNotReady", true, false, {{"original", "p0_1", "p0_2"}, {"pack:p1"}}, false, true, "original"}),
    readinessName);

// With no installed pack there is nothing at (0, 0) to choose: both tools open empty.
TEST_F(QZItemStripTest, NoInstalledPackChoosesNothing)
{
    // With every pack removed, both tools' tables have no sections at all.
    removeShippedPacks();
    auto frames = show<QZNotingFramesTool>();
    EXPECT_EQ(rowsOf(*frames), std::vector<NSInteger>{});
    EXPECT_FALSE(frames->selectedItem());
    // The frames tool shows no Apply button; for the effects tool, only the absence of a choice
    // and of any preview is checked.
    EXPECT_FALSE(frames->navigationItem()->rightBarButtonItem());
    auto effects = show<QZNotingEffectsTool>();
    EXPECT_EQ(rowsOf(*effects), std::vector<NSInteger>{});
    EXPECT_FALSE(effects->selectedItem());
    EXPECT_TRUE(effects->previews.empty());
}

// ---- Downloads finishing while the tool is up ----

struct DownloadRow {
    const char* name;
    bool first, second;  // ready at first
    // The index of the pack whose download finishes; packName turns it into "p0" or "p1".
    int downloaded;      // which pack's download finishes
    Layout before, after;
    bool originalSectionAfter;
    // The section whose cells must start hidden and fade in one after another.
    NSInteger flyingSection;  // its cells fly in after the update
    const char* choiceAfter;
};

// On a tablet: every cell of the strip is in view.
class QZDownloadFinishedTest : public QZItemStripTest, public ::testing::WithParamInterface<DownloadRow> {
protected:
    // On a tablet every cell is laid out, so cellForRowAtIndexPath returns a cell for every row
    // the loops below visit.
    void SetUp() override
    {
        QZItemStripTest::SetUp();
        useDevice(UIUserInterfaceIdiomPad);
    }
};

TEST_P(QZDownloadFinishedTest, ThePacksCellsTakeTheDownloadCellsPlaceAndFlyIn)
{
    const DownloadRow& row = GetParam();
    installPacks("frame", {{2, row.first}, {2, row.second}});
    auto tool = show<QZNotingFramesTool>();
    ASSERT_EQ(layoutOf(*tool), row.before);
    auto table = tool->selectionView()->tableView();

    // The pack is looked up again by name, so the same pack object the manager holds is the one
    // downloaded.
    download(*tool, manager()->packWithIdentifier(packName(row.downloaded)));
    // Once the update has run, the marker for the section to animate is back at -1.
    EXPECT_EQ(tool->shouldAnimateSection(), -1);
    EXPECT_EQ(tool->hasSectionForOriginalItem(), row.originalSectionAfter);
    EXPECT_EQ(layoutOf(*tool), row.after);
    EXPECT_TRUE(tool->navigationItem()->rightBarButtonItem());
    const std::string chosen = tool->selectedItem() ? tool->selectedItem()->identifier() : "";
    EXPECT_EQ(chosen, row.choiceAfter);

    // The pack's cells grow in one after another, 0.15 s apart, each over 0.2 s; the others do not.
    const NSInteger rows = table->numberOfRowsInSection(row.flyingSection);
    // A flying section with no rows would let the timing loop below check nothing at all.
    ASSERT_GT(rows, 0);
    // Right after the update only the flying section is hidden. Every other cell must already
    // show, above half opacity.
    for (NSInteger s = 0; s < table->numberOfSections(); ++s)
        for (NSInteger r = 0; r < table->numberOfRowsInSection(s); ++r) {
            auto cell = table->cellForRowAtIndexPath(path(s, r));
            ASSERT_TRUE(cell) << s << ", " << r;
            if (s == row.flyingSection)
                EXPECT_FLOAT_EQ(shownAlpha(cell), 0) << r;
            else
                EXPECT_GT(shownAlpha(cell), 0.5f) << s << ", " << r;
        }
    // Samples 0.01 s before each row's start and 0.01 s after its end. With two rows, starting at
    // 0.15 and 0.30, the samples are 0.14, 0.36, 0.29 and 0.51.
    std::vector<double> moments;
    for (NSInteger r = 0; r < rows; ++r) {
        moments.push_back(double(r + 1) * 0.15 - 0.01);
        moments.push_back(double(r + 1) * 0.15 + 0.21);
    }
    // Sorting interleaves the rows' samples; for two rows the order becomes 0.14, 0.29, 0.36,
    // 0.51, so every step forward is non-negative.
    std::sort(moments.begin(), moments.end());
    double clock = 0;
    for (double moment : moments) {
        // The driver's clock only moves forward, so each step is the gap since the last sample. At
        // 0.29 row 0 is mid-fade and unchecked, while row 1 must still be at 0.
        driver_.advance(moment - clock);
        clock = moment;
        for (NSInteger r = 0; r < rows; ++r) {
            const double start = double(r + 1) * 0.15;
            const float alpha = shownAlpha(table->cellForRowAtIndexPath(path(row.flyingSection, r)));
            // A row caught between its start and its end is mid-fade, so its alpha is not checked.
            if (clock < start) {
                EXPECT_FLOAT_EQ(alpha, 0) << "row " << r << " at " << clock;
            } else if (clock > start + 0.2) {
                EXPECT_FLOAT_EQ(alpha, 1) << "row " << r << " at " << clock;
            }
        }
    }
}

void PrintTo(const DownloadRow& row, std::ostream* out)
{
    *out << row.name;
}

std::string downloadName(const ::testing::TestParamInfo<DownloadRow>& row)
{
    return row.param.name;
}

// In "LaterPackFirst", "p1" appears in section 2, after "Original" and p0's download cell. In
// "FirstPackJoinsOriginal", "Original" loses its own section and p0's cells fly in at section 0.
// In "SectionsUnchanged", p1 replaces its download cell in place at section 1.
INSTANTIATE_TEST_SUITE_P(Table, QZDownloadFinishedTest,
                         ::testing::Values(
                             // A later pack ready first: "Original" gains a section of its own before every pack.
                             DownloadRow{"LaterPackFirst",
                                         false,
                                         false,
                                         1,
                                         {{"pack:p0"}, {"pack:p1"}},
                                         {{"original"}, {"pack:p0"}, {"p1_1", "p1_2"}},
                                         true,
                                         2,
                                         ""},
                             // The first pack ready: its items join "Original" in the first section.
                             DownloadRow{"FirstPackJoinsOriginal",
                                         false,
                                         true,
                                         0,
                                         {{"original"}, {"pack:p0"}, {"p1_1", "p1_2"}},
                                         {{"original", "p0_1", "p0_2"}, {"p1_1", "p1_2"}},
                                         false,
                                         0,
                                         "original"},
                             DownloadRow{"SectionsUnchanged",
                                         true,
                                         false,
                                         1,
                                         {{"original", "p0_1", "p0_2"}, {"pack:p1"}},
                                         {{"original", "p0_1", "p0_2"}, {"p1_1", "p1_2"}},
                                         false,
                                         1,
                                         "original"}),
                         downloadName);

TEST_F(QZItemStripTest, APackInstalledAfterTheToolOpenedLeavesTheStripAsItIs)
{
    // The tool opens on a single ready pack; "late" is inserted afterwards and is not ready.
    installPacks("frame", {{2, true}});
    auto tool = show<QZNotingFramesTool>();
    const Layout before = layoutOf(*tool);
    auto late = installPack("frame", "late", 5, 2, false);
    NSLogCapture log;
    // The tool finds no section for "late": it logs "ContentPack not found" and changes no row.
    download(*tool, late);
    EXPECT_TRUE(log.contains("ContentPack not found"));
    EXPECT_EQ(layoutOf(*tool), before);
}

// ---- Choosing by touch, and Apply ----

class QZItemChoiceTest : public QZItemStripTest {
protected:
    void SetUp() override
    {
        QZItemStripTest::SetUp();
        center_ = NSNotificationCenter::defaultCenter();
        // Every applied notification must have no object. Its userInfo is kept, and "posted" goes
        // into the same sequence the status recorder writes "finished" to.
        observer_ = center_->addObserverForName(QZContentAppliedNotification, nullptr,
                                                [this](const std::shared_ptr<NSNotification>& note) {
                                                    EXPECT_EQ(note->object(), nullptr);
                                                    posted_.push_back(note->userInfo());
                                                    order_.push_back("posted");
                                                });
        // Shares `order_` with the recorder, so the test can see which came first, the
        // notification or the finish.
        statuses_->order = &order_;
    }
    void TearDown() override
    {
        // The observer's block captures `this`, so it is removed before the fixture is torn down.
        center_->removeObserver(observer_);
        QZItemStripTest::TearDown();
    }
    template <class T>
    std::shared_ptr<T> showWithDelegate()
    {
        auto tool = makeTool<T>();
        // The delegate is set before show, so no status the tool finishes with is lost.
        tool->setDelegate(statuses_);
        return show(tool);
    }
    bool tap(const std::string& label) { return driver_.tapViewWithLabel(label); }
    void tapApply(QZToolViewController& tool) { driver_.tap(*tool.applyButton()->customView()); }
    // Returns the first event of that name, pointing into `analytics_->events`; the pointer holds
    // only while that list is not changed.
    const Value* event(const std::string& name) const
    {
        for (const auto& [eventName, attributes] : analytics_->events)
            if (eventName == name) return &attributes;
        return nullptr;
    }
    // The attributes the tool gave, without the facade's standard ones.
    static std::map<std::string, Value> own(const Value& attributes)
    {
        // A key the tool sets to the same value as a standard attribute is dropped as well; only
        // differing values count as the tool's own.
        const Value standard = QZAnalytics::standardAttributes();
        std::map<std::string, Value> mine;
        if (const Value::Dictionary* all = attributes.asDictionary())
            for (const auto& [key, value] : *all)
                if (standard[key] != value) mine.emplace(key, value);
        return mine;
    }

    std::shared_ptr<NSNotificationCenter> center_;
    std::shared_ptr<NSObject> observer_;
    std::vector<Value> posted_;
    std::vector<std::string> order_;
    std::shared_ptr<StatusRecorder> statuses_ = std::make_shared<StatusRecorder>();
};

TEST_F(QZItemChoiceTest, ASecondTapReturnsToOriginalAndOriginalTappedAgainOnlyReports)
{
    auto tool = show<QZNotingEffectsTool>();
    // The effects tool chooses "Original" on opening, and its cell, row 0, is the raised one.
    ASSERT_TRUE(tool->selectedItem());
    EXPECT_EQ(tool->selectedItem(), tool->originalContentPackItem());
    auto cellOf = [&](NSInteger row) {
        return std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(
            tool->selectionView()->tableView()->cellForRowAtIndexPath(path(0, row)));
    };
    ASSERT_TRUE(cellOf(0) && cellOf(1));
    EXPECT_TRUE(cellOf(0)->isActive());

    ASSERT_TRUE(tap("Tintype"));
    EXPECT_EQ(tool->selectedItem()->identifier(), "tintype");
    EXPECT_FALSE(cellOf(0)->isActive());
    EXPECT_TRUE(cellOf(1)->isActive());
    // A second tap on the chosen item returns the choice to "Original".
    ASSERT_TRUE(tap("Tintype"));
    EXPECT_EQ(tool->selectedItem(), tool->originalContentPackItem());
    EXPECT_TRUE(cellOf(0)->isActive());
    EXPECT_FALSE(cellOf(1)->isActive());
    // Tapping "Original" while it is chosen leaves the choice as it is; the strip still records
    // "original :selected", but there is no new preview.
    ASSERT_TRUE(tap("Original"));
    EXPECT_EQ(tool->selectedItem(), tool->originalContentPackItem());
    EXPECT_TRUE(cellOf(0)->isActive());

    // Three previews for four choices: the one on opening, "tintype", then "original". The last
    // tap adds none.
    EXPECT_EQ(tool->previews, (std::vector<std::string>{"original", "tintype", "original"}));
    // The first "original :selected" is the choice made on opening, recorded before "Effects:
    // opened".
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"original :selected", "Effects: opened", "tintype :selected",
                                                      "original :selected", "original :selected"}));
    EXPECT_TRUE(own(*event("tintype :selected")).empty());
}

// Cells come back from the reuse pool in any order: the raised one must be the chosen item's.
TEST_F(QZItemChoiceTest, OnlyTheChosenItemsCellIsRaisedAfterTheStripReloads)
{
    // Two different items, each checked over three reloads, so the raised cell cannot be right
    // merely by which cell comes back first.
    for (const char* chosen : {"Tintype", "Warm Film"}) {
        SCOPED_TRACE(chosen);
        auto tool = show<QZNotingEffectsTool>();
        ASSERT_TRUE(tap(chosen));
        for (int reload = 0; reload < 3; ++reload) {
            tool->selectionView()->reloadData();
            auto table = tool->selectionView()->tableView();
            table->layoutIfNeeded();
            std::vector<std::string> raised;
            for (const auto& cell : table->visibleCells())
                if (auto item = std::dynamic_pointer_cast<QZContentPackUnifiedSelectionViewCell>(cell);
                    item && item->isActive())
                    raised.push_back(item->title());
            // Exactly one raised cell, titled with the chosen item; a recycled cell that stays
            // raised adds a second title.
            EXPECT_EQ(raised, std::vector<std::string>{chosen}) << "after reload " << reload;
        }
    }
}

TEST_F(QZItemChoiceTest, ApplyingAnItemAnnouncesItOnceBeforeTheToolFinishes)
{
    auto tool = showWithDelegate<QZNotingEffectsTool>();
    ASSERT_TRUE(tap("Tintype"));
    // A preview still running: the first press waits, a second one changes nothing.
    tool->setReadyToApply(false);
    tapApply(*tool);
    tool->applyButtonPressed();
    EXPECT_TRUE(statuses_->statuses.empty());
    // Becoming ready completes the waiting press: the notification is posted once, then the tool
    // finishes.
    tool->setReadyToApply(true);
    EXPECT_EQ(order_, (std::vector<std::string>{"posted", "finished"}));
    ASSERT_EQ(posted_.size(), 1u);
    // userInfo names the pack type, the pack and the item.
    EXPECT_EQ(posted_[0], Value::dictionary({{kQZContentPackType, "effect"},
                                             {kQZContentPackIdentifier, "classic_effects"},
                                             {kQZContentItemIdentifier, "tintype"}}));
    EXPECT_EQ(statuses_->statuses, std::vector<QZToolViewControllerStatus>{QZToolViewControllerStatusApplied});
    ASSERT_TRUE(event("tintype :applied"));
    // The per-item event carries no attributes of its own; the tool's event carries the pack and
    // the item.
    EXPECT_TRUE(own(*event("tintype :applied")).empty());
    ASSERT_TRUE(event("Effects :applied"));
    EXPECT_EQ(own(*event("Effects :applied")),
              (std::map<std::string, Value>{{"pack", Value("classic_effects")}, {"item", Value("tintype")}}));
}

TEST_F(QZItemChoiceTest, ApplyingOriginalOrNothingAnnouncesNothingAndStillApplies)
{
    // "Original", an item of no pack.
    auto effects = showWithDelegate<QZNotingEffectsTool>();
    // Applying "Original" posts no notification but still finishes the tool as applied.
    tapApply(*effects);
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(statuses_->statuses, std::vector<QZToolViewControllerStatus>{QZToolViewControllerStatusApplied});
    ASSERT_TRUE(event("original :applied"));
    // The tool's event reports "Original" with pack "originalImage" and item "original".
    EXPECT_EQ(own(*event("Effects :applied")),
              (std::map<std::string, Value>{{"pack", Value("originalImage")}, {"item", Value("original")}}));

    // Nothing chosen: the first pack is not ready.
    installPacks("frame", {{1, false}, {1, true}});
    // The recorder is shared by both tools, so the effects tool's status is cleared before the
    // frames tool finishes.
    statuses_->statuses.clear();
    auto frames = showWithDelegate<QZNotingFramesTool>();
    // The first pack is not ready, so (0, 0) holds its download cell and nothing is chosen.
    ASSERT_FALSE(frames->selectedItem());
    tapApply(*frames);
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(statuses_->statuses, std::vector<QZToolViewControllerStatus>{QZToolViewControllerStatusApplied});
    EXPECT_TRUE(frames->frameProcessors().empty());
    // With no choice the item reads "unknown", the pack "originalImage", and the tool hands over
    // no frame processors.
    ASSERT_TRUE(event("unknown :applied"));
    EXPECT_EQ(own(*event("Frames :applied")),
              (std::map<std::string, Value>{{"pack", Value("originalImage")}, {"item", Value("unknown")}}));
}

TEST_F(QZItemChoiceTest, APackNotReadyOpensItsStorePageAndItsNeighboursStayChoosable)
{
    // Section 0 holds only "Original", because the first pack is not ready; "p0"'s download cell
    // is at (1, 0).
    useDevice(UIUserInterfaceIdiomPad);  // every cell in view
    installPacks("frame", {{1, false}, {2, true}});
    auto tool = show<QZNotingFramesTool>();
    ASSERT_TRUE(tap("p1 2"));
    EXPECT_EQ(tool->selectedItem()->identifier(), "p1_2");
    ASSERT_TRUE(tap("None"));
    EXPECT_EQ(tool->selectedItem(), tool->originalContentPackItem());
    // The download cell (the header before it reads the same name).
    auto cell = tool->selectionView()->tableView()->cellForRowAtIndexPath(path(1, 0));
    ASSERT_TRUE(cell);
    driver_.tap(*cell);
    ASSERT_TRUE(tool->detailIAPViewController());
    // Tapping the download cell opens the not-ready pack's store page.
    EXPECT_EQ(tool->detailIAPViewController()->contentPack()->identifier(), "p0");
    // Only the two item taps were previewed; the download cell adds no preview, and nothing was
    // chosen on opening.
    EXPECT_EQ(tool->previews, (std::vector<std::string>{"p1_2", "original"}));
}

// ---- The effects cell ----

TEST_F(QZItemStripTest, AnEffectCellShowsOnlyTheThumbnailOfTheContextItHolds)
{
    auto pack = manager()->packWithIdentifier("classic_effects");
    ASSERT_TRUE(pack);
    const auto items = pack->orderedItems();
    // The shipped effects pack has exactly two items, so items[0] and items[1] are distinct.
    ASSERT_EQ(items.size(), 2u);
    auto cell = UITableViewCell::cellWithStyle<QZEffectContentPackUnifiedSelectionViewCell>(
        UITableViewCellStyleDefault, QZEffectContentPackUnifiedSelectionViewController::kItemCellIdentifier);
    auto thumbnail = [] {
        UIGraphicsBeginImageContext(CGSizeMake(4, 4));
        std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    };

    // Asked for A, then reused for B before A's thumbnail came.
    auto first = QZImageViewContext::make();
    cell->setImageViewContext(first);
    cell->setContentPackItem(items[0]);
    // The spinner runs from the moment the cell is given an item until that item's own thumbnail
    // arrives.
    EXPECT_TRUE(cell->activityIndicator()->isAnimating());
    auto second = QZImageViewContext::make();
    cell->setImageViewContext(second);
    cell->setContentPackItem(items[1]);
    first->setImage(thumbnail());
    // The first context is no longer the cell's, so its late thumbnail must neither show nor stop
    // the spinner.
    cell->finishedLoadingPreviewWithContext(first);
    EXPECT_FALSE(cell->previewImageView()->image());
    EXPECT_TRUE(cell->activityIndicator()->isAnimating());
    second->setImage(thumbnail());
    // The cell's current context arriving shows the thumbnail, stops the spinner and shows the
    // outline.
    cell->finishedLoadingPreviewWithContext(second);
    ASSERT_TRUE(cell->previewImageView()->image());
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    EXPECT_FALSE(cell->outlineImageView()->isHidden());

    // Reused for a pack: the pack's preview, and an item's late thumbnail does not replace it.
    auto third = QZImageViewContext::make();
    cell->setImageViewContext(third);
    cell->setContentPackItem(items[0]);
    // A pack set after the item takes over the cell: its preview replaces the item thumbnail and
    // the outline is hidden.
    cell->setContentPack(pack);
    const std::shared_ptr<UIImage> preview = cell->previewImageView()->image();
    third->setImage(thumbnail());
    // The item's thumbnail arrives after the pack was set. It comes through the cell's current
    // context, yet the pack's preview must stay.
    cell->finishedLoadingPreviewWithContext(third);
    EXPECT_EQ(cell->previewImageView()->image(), preview);
    EXPECT_TRUE(cell->outlineImageView()->isHidden());
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
}

}  // namespace

}  // namespace tessel
