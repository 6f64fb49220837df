// The store list and the pack page on their own: the list's rows through pack changes (with and
// without the loading row), the pack states as both screens show them, the page's columns of
// previews and its header.

#include "QZPackToolTestSupport.h"

#include "TesselSDK/packs/QZContentPackIAPPageItemView.h"
#include "TesselSDK/packs/QZContentPackListIAPViewLoadingCell.h"
#include "TesselSDK/packs/QZContentPackListIAPViewProductCell.h"
#include "TesselSDK/packs/QZStickerContentPackDetailIAPViewController.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "TesselSDKFoundation/QZFileSystemUtils.h"

#include "testing/TesselFixtureServer.h"
#include "testing/ZipBuilder.h"

namespace tessel {

namespace {

// Builds the pack document that insertPackForTesting turns into a frame pack with `items` entries
// named "<identifier>_0" up to "<identifier>_<items-1>". The identifier is also the display name
// and code name, so list rows show it as the title. Both archive URLs sit under base +
// "/archives/", so a test serving that path controls the pack's download.
Value packDocument(const std::string& identifier, bool requiresDownload, std::size_t items,
                   const std::string& base = "http://127.0.0.1:9")
{
    // With items == 0 the array stays empty, which gives the empty page in
    // ItemsRunAcrossAPagesColumnsRowAfterRow.
    Value list = Value::array();
    for (std::size_t i = 0; i < items; ++i)
        list.addObject(Value::dictionary({{"identifier", identifier + "_" + std::to_string(i)},
                                          {"displayName", "Item " + std::to_string(i)},
                                          {"width", 0.05}}));
    return Value::dictionary({
        {"identifier", identifier},
        {"packType", "frame"},
        {"displayName", identifier},
        {"displayDescription", "Frames for the tests"},
        {"codeName", identifier},
        {"assetVersion", "1"},
        {"requiresDownload", requiresDownload},
        {"highResURL", base + "/archives/" + identifier + ".zip"},
        {"thumbnailURL", base + "/archives/" + identifier + "_thumbnail.zip"},
        {"items", list},
    });
}

// Pack screens built directly from packs inserted into the content manager, with no content update
// or tool in between.
class QZPackStoreScreensTest : public QZPackToolTest {
protected:
    std::shared_ptr<QZContentPack> insert(const std::string& identifier, bool requiresDownload = false,
                                          std::size_t items = 1)
    {
        // Reads base_ at call time, so a test that sets base_ to its own server before inserting
        // gets archive URLs on that server.
        return manager()->insertPackForTesting(packDocument(identifier, requiresDownload, items, base_));
    }
    // The list in a navigation controller over the window, as a tool shows it on a phone.
    std::shared_ptr<QZContentPackListIAPViewController> showList(QZContentPackListIAPViewController::Packs packs,
                                                                 bool loading)
    {
        auto list = QZContentPackListIAPViewController::makeWithPacks(std::move(packs));
        // Set before the navigation controller is made and laid out, so the first table already
        // has or lacks the loading row.
        list->setDisplayingFetchingMessage(loading);
        navigation_ = UINavigationController::makeWithRootViewController(list);
        // The same 320 x 448 frame the phone sheet ends at in the flow test. The tap points in
        // TheLoadingRowOpensNothing... assume a 44-point bar over 70-point rows here.
        navigation_->view()->setFrame(CGRectMake(0, 0, 320, 448));
        window_->addSubview(navigation_->view());
        window_->layoutIfNeeded();
        return list;
    }
    // The texts the list shows, top row first: the pack's name or "loading".
    static std::vector<std::string> rows(QZContentPackListIAPViewController& list)
    {
        // Both layouts come first so cellForRowAtIndexPath returns cells for the rows on screen.
        list.view()->layoutIfNeeded();
        list.tableView()->layoutIfNeeded();
        std::vector<std::string> shown;
        const NSInteger count = list.tableView()->numberOfRowsInSection(0);
        for (NSInteger row = 0; row < count; ++row) {
            auto cell = list.tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
            // Product rows read "<name>/<1 or 0>" from cellColor, and any other cell reads "?" so
            // a stray cell fails the comparison. The cases show the shading follows the table row,
            // loading row included: with no loading row a is row 0 (a/0); with it a is row 1
            // (a/1).
            if (std::dynamic_pointer_cast<QZContentPackListIAPViewLoadingCell>(cell))
                shown.push_back("loading");
            else if (auto product = std::dynamic_pointer_cast<QZContentPackListIAPViewProductCell>(cell))
                shown.push_back(product->textLabel()->text() + (product->cellColor() ? "/1" : "/0"));
            else
                shown.push_back("?");
        }
        return shown;
    }

    // Matches packDocument's default base, so packs inserted without a server get the same URLs
    // either way.
    std::string base_ = "http://127.0.0.1:9";
    // Kept so each case can take its list off the window before the next one is shown.
    std::shared_ptr<UINavigationController> navigation_;
};

TEST_F(QZPackStoreScreensTest, UpdatingPacksMovesTheRowsWhateverTheLoadingRowDoes)
{
    // With the shipped packs gone, the rows are only the packs inserted here.
    removeShippedPacks();
    std::vector<std::shared_ptr<QZContentPack>> all;
    for (const char* identifier : {"a", "b", "c", "d", "e"}) all.push_back(insert(identifier));
    const auto first = [&](std::size_t n) {
        // first(n) is a..e cut to n, so from/to below are pack counts.
        return QZContentPackListIAPViewController::Packs(all.begin(), all.begin() + long(n));
    };
    // Each case: pack count before and after, loading row before and after, and the rows expected.
    // The expected rows depend only on `to` and loadingAfter, whatever the list showed before.
    const struct {
        std::size_t from, to;
        bool loadingBefore, loadingAfter;
        std::vector<std::string> shown;
    } cases[] = {
        {3, 3, false, false, {"a/0", "b/1", "c/0"}},
        {3, 3, true, true, {"loading", "a/1", "b/0", "c/1"}},
        {3, 3, false, true, {"loading", "a/1", "b/0", "c/1"}},
        {3, 3, true, false, {"a/0", "b/1", "c/0"}},
        {3, 5, false, false, {"a/0", "b/1", "c/0", "d/1", "e/0"}},
        {3, 5, true, false, {"a/0", "b/1", "c/0", "d/1", "e/0"}},
        {3, 5, false, true, {"loading", "a/1", "b/0", "c/1", "d/0", "e/1"}},
        {5, 2, false, false, {"a/0", "b/1"}},
        {5, 2, true, false, {"a/0", "b/1"}},
        {5, 2, false, true, {"loading", "a/1", "b/0"}},
        {5, 2, true, true, {"loading", "a/1", "b/0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.loadingBefore ? "+loading" : "") + " -> " + std::to_string(c.to) +
                     (c.loadingAfter ? "+loading" : ""));
        auto list = showList(first(c.from), c.loadingBefore);
        // The loading flag changes before updatePacks runs, so one update has to cope with the
        // pack count and the loading row changing together.
        list->setDisplayingFetchingMessage(c.loadingAfter);
        EXPECT_NO_THROW(list->updatePacks(first(c.to)));
        EXPECT_EQ(rows(*list), c.shown);
        // Without this, every case's list would stay stacked in the window.
        navigation_->view()->removeFromSuperview();
    }
}

TEST_F(QZPackStoreScreensTest, TheLoadingRowOpensNothingAndRowNOpensPackNMinusOne)
{
    removeShippedPacks();
    // Two packs with the loading row: table rows 0, 1 and 2 are loading, a and b.
    auto list = showList({insert("a"), insert("b")}, true);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"loading", "a/1", "b/0"}));
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Checking for content updates..."));
    // y = 44 + 35 is the middle of table row 0, the loading row. The 0.4 s advance lets any push
    // finish, so an empty detail afterwards means the tap opened nothing.
    driver_.tap(CGPointMake(160, 44 + 35));
    driver_.advance(0.4);
    EXPECT_FALSE(list->detailViewController());
    // y = 44 + 70 + 35 = 149 is the middle of table row 1, which opens a, the first pack.
    driver_.tap(CGPointMake(160, 44 + 70 + 35));
    driver_.advance(0.4);
    ASSERT_TRUE(list->detailViewController());
    EXPECT_EQ(list->detailViewController()->contentPack()->identifier(), "a");
    EXPECT_EQ(navigation_->topViewController(), list->detailViewController());
}

TEST_F(QZPackStoreScreensTest, RowsAndPagesShowThePacksState)
{
    TesselFixtureServer server;
    // Must be set before the packs are inserted, because insert bakes base_ into their archive
    // URLs.
    base_ = server.baseURL();
    TesselFixtureServer::Response stalled;
    stalled.stalls = true;
    // The route for downloading's archive holds its response back, keeping that pack mid-download
    // for the whole check.
    server.setRoute("/archives/downloading.zip", stalled);
    removeShippedPacks();
    // Only needsNone has requiresDownload false; the other three each have to be installed.
    auto needsNone = insert("none", false);
    auto notDownloaded = insert("notdownloaded", true);
    auto downloading = insert("downloading", true);
    auto downloaded = insert("downloaded", true);
    ZipBuilder zip;
    zip.addDeflated("status.json", R"({"status": "OK"})");
    // The test expects this archive, named after the downloaded pack and placed at the top of the
    // resources directory, to make that pack read as installed without a download.
    ASSERT_TRUE(zip.writeTo(*QZFileSystemUtils::resourcesDirectoryURL() + "/downloaded.zip", nullptr));
    // Starts the download that the stalled route holds open.
    downloading->highResolutionResourceProvider()->downloadResources();

    const struct {
        std::shared_ptr<QZContentPack> pack;
        const char* label;  // empty: the Download button
        bool bar;
    } rowsTable[] = {
        {needsNone, "Installed", false},
        {notDownloaded, "", false},
        {downloading, "Installing", true},
        {downloaded, "Installed", false},
    };
    // A new cell and a new page per pack, so each one's state comes from setContentPack or the
    // page's construction alone.
    for (const auto& row : rowsTable) {
        SCOPED_TRACE(row.pack->identifier());
        auto cell =
            UITableViewCell::cellWithStyle<QZContentPackListIAPViewProductCell>(UITableViewCellStyleSubtitle, "");
        cell->setContentPack(row.pack);
        auto page =
            QZContentPackDetailIAPViewController::makeWithType(QZContentPackDetailIAPViewControllerTypeList, row.pack);
        // Calling view() loads the page's view, and with it the install button, label and progress
        // bar read below.
        page->view();
        // An empty label means the Download button shows and the label hides. A non-empty one
        // means the reverse, on the cell and the page alike.
        const bool button = std::string(row.label).empty();
        EXPECT_EQ(cell->installButton()->isHidden(), !button);
        EXPECT_EQ(page->installButton()->isHidden(), !button);
        EXPECT_EQ(cell->installedLabel()->isHidden(), button);
        EXPECT_EQ(page->installLabel()->isHidden(), button);
        if (button) {
            EXPECT_EQ(cell->installButton()->currentTitle(), "Download");
            EXPECT_EQ(page->installButton()->currentTitle(), "Download");
        } else {
            EXPECT_EQ(cell->installedLabel()->text(), row.label);
            EXPECT_EQ(page->installLabel()->text(), row.label);
        }
        EXPECT_FLOAT_EQ(cell->downloadProgressView()->alpha(), row.bar ? 1 : 0);
        EXPECT_FLOAT_EQ(page->downloadProgressView()->alpha(), row.bar ? 1 : 0);
        // Each pack has insert's default single item, hence "(1 Frames)".
        EXPECT_EQ(cell->detailTextLabel()->text(), "(1 Frames)");
    }
    // Lets the held response for downloading.zip go before the server is destroyed at the end of
    // the scope.
    server.releaseStalls();
}

// ---- The page ----

TEST_F(QZPackStoreScreensTest, ItemsRunAcrossAPagesColumnsRowAfterRow)
{
    removeShippedPacks();
    // Lists, per column, each item's number after its last '_', so "seven_3" reads "3".
    const auto columns = [](QZContentPackDetailIAPViewController& page) {
        std::vector<std::vector<std::string>> shown;
        for (NSUInteger k = 0; k < page.numberOfItems(); ++k) {
            std::vector<std::string> column;
            for (const auto& item : page.itemsForColumn(k))
                column.push_back(item->identifier().substr(item->identifier().rfind('_') + 1));
            shown.push_back(column);
        }
        return shown;
    };
    using Columns = std::vector<std::vector<std::string>>;
    auto seven = QZContentPackDetailIAPViewController::makeWithType(0, insert("seven", false, 7));
    // A list page here is three columns over two rows, filled row after row. Seven items take a
    // full page (columns 0-2) plus one column of the next, so 4 columns, and item 6 alone in
    // column 3.
    EXPECT_EQ(seven->numberOfItems(), 4u);
    EXPECT_EQ(columns(*seven), (Columns{{"0", "3"}, {"1", "4"}, {"2", "5"}, {"6"}}));
    auto eleven = QZContentPackDetailIAPViewController::makeWithType(0, insert("eleven", false, 11));
    // Eleven: items 6-10 fill the second page row after row, 6, 7, 8 on top and 9, 10 below, so
    // column 5 holds only 8.
    EXPECT_EQ(columns(*eleven), (Columns{{"0", "3"}, {"1", "4"}, {"2", "5"}, {"6", "9"}, {"7", "10"}, {"8"}}));
    auto six = QZContentPackDetailIAPViewController::makeWithType(0, insert("six", false, 6));
    EXPECT_EQ(six->numberOfItems(), 3u);
    auto none = QZContentPackDetailIAPViewController::makeWithType(0, insert("none", false, 0));
    EXPECT_EQ(none->numberOfItems(), 0u);
    auto stickers = QZContentPackDetailIAPViewController::makeWithType<QZStickerContentPackDetailIAPViewController>(
        0, insert("sixteen", false, 16));
    // The sticker page expects sixteen items to fill columns of three in turn: 6 columns, column 0
    // holding three items and column 5 only item 15.
    EXPECT_EQ(stickers->numberOfItems(), 6u);
    EXPECT_EQ(stickers->itemsForColumn(5).size(), 1u);
    EXPECT_EQ(stickers->itemsForColumn(5)[0]->identifier(), "sixteen_15");
    EXPECT_EQ(stickers->itemsForColumn(0).size(), 3u);
}

TEST_F(QZPackStoreScreensTest, PageItemsNeverGetNegativeSizes)
{
    const struct {
        NSInteger rows;
        CGFloat labelHeight;
        CGRect bounds;
        std::vector<CGRect> frames;
    } cases[] = {
        // side = min((150 - 5 - 2.5) / 2, 95) = 71.25, gap = (150 - 142.5) / 3 = 2.5
        {2, 0, CGRectMake(0, 0, 100, 150), {CGRectMake(14, 2, 72, 72), CGRectMake(14, 76, 72, 72)}},
        // side = min((240 - 30 - 5 - 5) / 3, 75) = 66.67, gap = (240 - 230) / 4 = 2.5
        {3,
         10,
         CGRectMake(0, 0, 80, 240),
         {CGRectMake(6, 2, 68, 78), CGRectMake(6, 81, 68, 78), CGRectMake(6, 160, 68, 78)}},
        {2, 0, CGRectZero, {CGRectZero, CGRectZero}},
        {3, 10, CGRectZero, {CGRectMake(0, 0, 0, 10), CGRectMake(0, 10, 0, 10), CGRectMake(0, 20, 0, 10)}},
    };
    // The last two cases give zero bounds, where the formulas above go negative (for example (0 -
    // 30 - 10) / 3). The image sides must clamp to 0, while a label height of 10 still stacks the
    // rows at y = 0, 10 and 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, label " + std::to_string(int(c.labelHeight)) + ", " +
                     std::to_string(int(c.bounds.size.width)));
        auto item = QZScrollBarPageItemView::itemWithReuseIdentifier<QZContentPackIAPPageItemView>("item");
        item->setFrame(c.bounds);
        item->setRowCount(c.rows);
        item->setLabelHeight(c.labelHeight);
        // Empty images, one per row, are enough because only the image views' frames are checked.
        item->setImageViewsWithImages(std::vector<std::shared_ptr<UIImage>>(std::size_t(c.rows), nullptr));
        item->layoutIfNeeded();
        ASSERT_EQ(item->imageViews().size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const CGRect frame = item->imageViews()[i]->frame();
            EXPECT_GE(frame.size.width, 0);
            EXPECT_GE(frame.size.height, 0);
            // Frames are expected rounded outward to whole points. In the first case the top image
            // spans 2.5 to 73.75 and becomes y 2, height 72, and x spans 14.375 to 85.625 and
            // becomes 14, width 72.
            EXPECT_TRUE(CGRectEqualToRect(frame, c.frames[i]))
                << frame.origin.x << "," << frame.origin.y << " " << frame.size.width << "x" << frame.size.height;
        }
    }
}

TEST_F(QZPackStoreScreensTest, ALongDescriptionShrinksToFitTheHeaderButNoFurtherThanEightPoints)
{
    removeShippedPacks();
    std::string longText;
    // Twelve sentences of about 66 characters; the first 200 characters shrink the font below 12
    // but fit at or above 8.
    for (int i = 0; i < 12; ++i) longText += "A description that goes on and on about the frames in this pack. ";
    Value document = packDocument("wordy", false, 1);
    document.setObject(Value(longText.substr(0, 200)), "displayDescription");
    auto fits = QZContentPackDetailIAPViewController::makeWithType(0, manager()->insertPackForTesting(document));
    // The header lays out in a 320 x 404 view. Without this frame, layoutContentPackInformation
    // would have no width to fit the text against.
    fits->view()->setFrame(CGRectMake(0, 0, 320, 404));
    fits->layoutContentPackInformation();
    EXPECT_LT(fits->descriptionLabel()->font()->pointSize(), 12);
    EXPECT_GE(fits->descriptionLabel()->font()->pointSize(), 8);
    // Shrinking has to keep the name label inside the view, not push it above the top.
    EXPECT_GE(fits->packNameLabel()->frame().origin.y, 0);

    document = packDocument("endless", false, 1);
    // Twenty-four sentences cannot fit at any allowed size, so the font stops at the 8-point
    // floor.
    document.setObject(Value(longText + longText), "displayDescription");
    auto stops = QZContentPackDetailIAPViewController::makeWithType(0, manager()->insertPackForTesting(document));
    stops->view()->setFrame(CGRectMake(0, 0, 320, 404));
    stops->layoutContentPackInformation();
    EXPECT_FLOAT_EQ(stops->descriptionLabel()->font()->pointSize(), 8);
}

}  // namespace

}  // namespace tessel
