// The pack tool base: the welcome prompt, the tray through which the shelf shows, the store's
// choreography on the clock, quick launch, and downloads followed to the screens.

#include "QZPackToolTestSupport.h"

#include "TesselSDK/packs/QZContentPackShelfView.h"
#include "TesselSDK/remote/downloads/QZContentPackResourceProvider.h"

#include "TesselSDKFoundation/QZFileSystemUtils.h"

#include "Foundation/NSLogCapture.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIAlertView.h"
#include "testing/TesselFixtureServer.h"
#include "testing/ZipBuilder.h"

#include <cmath>

namespace tessel {

namespace {

// Writes a small, valid archive where a provider looks for its set.
void writeArchive(const std::string& name)
{
    // Builds a one-entry zip (a deflated status.json) and writes it into the resources directory
    // under the given name. Because ASSERT_TRUE sits in a void helper, a failed write ends only
    // this helper; the calling test keeps running and is marked failed.
    ZipBuilder zip;
    zip.addDeflated("status.json", R"({"status": "OK"})");
    std::string error;
    ASSERT_TRUE(zip.writeTo(*QZFileSystemUtils::resourcesDirectoryURL() + "/" + name, &error)) << error;
}

// Builds the dictionary that insertPackForTesting takes for one frame pack with a single item. Its
// archives are base + "/archives/<identifier>.zip" and "<identifier>_thumbnail.zip", so tests
// route the fixture server on exactly those paths and pass those file names to writeArchive. For
// example, "first" on the server's base gives .../archives/first.zip, the route stalled below.
Value framePack(const std::string& identifier, bool requiresDownload, const std::string& base = "http://127.0.0.1:9")
{
    return Value::dictionary({
        {"identifier", identifier},
        {"packType", "frame"},
        {"displayName", identifier},
        {"displayDescription", "A test frame pack"},
        {"codeName", identifier},
        {"assetVersion", "1"},
        {"requiresDownload", requiresDownload},
        {"index", 0},
        {"highResURL", base + "/archives/" + identifier + ".zip"},
        {"thumbnailURL", base + "/archives/" + identifier + "_thumbnail.zip"},
        {"items", Value::array({Value::dictionary(
                      {{"identifier", identifier + "_1"}, {"displayName", "One"}, {"width", 0.05}})})},
    });
}

// ---- The welcome prompt ----

enum class First { None, NeedsDownload, NeedsNone, Downloading, Downloaded };

// One row of the welcome-prompt table. first is the state of the single pack present, keyPresent
// seeds the launched dictionary before the tool shows, and alert is whether the welcome alert is
// expected.
struct PromptRow {
    const char* name;
    bool frames;  // else the effects tool
    First first;
    bool keyPresent;
    bool alert;
};

// Parameterised over PromptRow, so each row runs in a fresh fixture with its own sandbox, window
// and content manager.
class QZWelcomePromptTest : public QZPackToolTest, public ::testing::WithParamInterface<PromptRow> {};

TEST_P(QZWelcomePromptTest, PromptsOnlyOnceAndOnlyForAPackThatMustBeDownloaded)
{
    const PromptRow& row = GetParam();
    TesselFixtureServer server;
    // The high-resolution archive route stalls, so a download started in the Downloading rows
    // stays in progress for the whole test. The stall is released at the end, before the server is
    // destroyed.
    TesselFixtureServer::Response stalled;
    stalled.stalls = true;
    server.setRoute("/archives/first.zip", stalled);
    removeShippedPacks();
    if (row.first != First::None) {
        // requiresDownload is false only for NeedsNone. The URLs point at this server, so a
        // started download hits the stalled route.
        manager()->insertPackForTesting(framePack("first", row.first != First::NeedsNone, server.baseURL()));
        // The thumbnail set is present locally in every row, so only the high-resolution set
        // decides the prompt.
        writeArchive("first_thumbnail.zip");
        auto pack = manager()->packWithIdentifier("first");
        // Downloaded: the full archive sits where the provider looks, so the pack counts as
        // already installed.
        if (row.first == First::Downloaded) writeArchive("first.zip");
        if (row.first == First::Downloading) pack->highResolutionResourceProvider()->downloadResources();
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Seeds the dictionary with this tool's descriptor key set to true, as if the tool had
    // launched before. The key is "Frames" or "Effects", matching contentPackDescriptor().
    if (row.keyPresent)
        defaults->setObject(Value::dictionary({{row.frames ? "Frames" : "Effects", true}}),
                            kQZToolControllerHasLaunchedDictionary);

    std::shared_ptr<QZContentPackIAPSelectionViewController> tool;
    if (row.frames) {
        auto frames = makeTool<QZTestFramePackTool>();
        // prompts makes firstLaunchRequiresDownload() return true. The effects tool keeps the base
        // class's answer.
        frames->prompts = true;
        tool = show(frames);
    } else {
        tool = show<QZTestEffectPackTool>();
    }
    // In the table, only NeedsDownload without the key expects the alert; a pack already present,
    // downloading, downloadable-free or absent must not prompt.
    EXPECT_EQ(UIAlertView::visibleAlert() != nullptr, row.alert);
    const Value record = defaults->objectForKey(kQZToolControllerHasLaunchedDictionary);
    // The frames tool records its launch under "Frames" in every row. For effects, the check only
    // requires that nothing was written unless the row seeded it.
    if (row.frames)
        EXPECT_EQ(record["Frames"], Value(true));
    else
        EXPECT_TRUE(record["Effects"].isNil() || row.keyPresent);
    if (row.alert) {
        EXPECT_EQ(UIAlertView::visibleAlert()->title(), "Welcome to Frames!");
        // Cancel dismisses the prompt, and advancing the virtual clock 0.3 lets the dismissal
        // finish before the second opening.
        ASSERT_TRUE(driver_.pressAlertButton("Cancel"));
        driver_.advance(0.3);
    }
    // A second opening never prompts.
    if (row.frames) {
        auto again = makeTool<QZTestFramePackTool>();
        again->prompts = true;
        show(again);
    } else {
        show<QZTestEffectPackTool>();
    }
    EXPECT_FALSE(UIAlertView::visibleAlert());
    server.releaseStalls();
}

// Names each instantiation by its row, so a failure reads as e.g. .../NeedsDownloadKeyPresent
// rather than an index.
std::string promptRowName(const ::testing::TestParamInfo<PromptRow>& row)
{
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, QZWelcomePromptTest,
    ::testing::Values(PromptRow{"EffectsNeverPrompt", false, First::NeedsDownload, false, false},
                      PromptRow{"EffectsNeverPromptKeyPresent", false, First::NeedsDownload, true, false},
                      PromptRow{"NoPack", true, First::None, false, false},
                      PromptRow{"NoPackKeyPresent", true, First::None, true, false},
                      PromptRow{"NeedsDownload", true, First::NeedsDownload, false, true},
                      PromptRow{"NeedsDownloadKeyPresent", true, First::NeedsDownload, true, false},
                      PromptRow{"NeedsNoDownload", true, First::NeedsNone, false, false},
                      PromptRow{"NeedsNoDownloadKeyPresent", true, First::NeedsNone, true, false},
                      PromptRow{"Downloading", true, First::Downloading, false, false},
                      PromptRow{"DownloadingKeyPresent", true, First::Downloading, true, false},
                      PromptRow{"Downloaded", true, First::Downloaded, false, false},
                      PromptRow{"DownloadedKeyPresent", true, First::Downloaded, true, false}),
    promptRowName);

// Walks the prompt's three outcomes in one fixture. Each row uses its own pack identifier, for
// example "first_OK", "first_Cancel" and "first_OK_gone", so routes and archives from an earlier
// row do not leak into the next.
TEST_F(QZPackToolTest, ThePromptsAnswersDownloadCancelOrFindNothingLeft)
{
    TesselFixtureServer server;
    TesselFixtureServer::Response stalled;
    stalled.stalls = true;
    const struct {
        const char* name;
        const char* button;
        bool emptied;  // the pack goes while the prompt is up
        std::vector<std::string> events;
        bool downloads;
    } rows[] = {
        {"ok", "OK", false, {"Welcome to Frames: installed"}, true},
        {"cancel", "Cancel", false, {"Welcome to Frames: cancelled"}, false},
        {"nothing left", "OK", true, {}, false},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        removeShippedPacks();
        const std::string identifier = std::string("first_") + row.button + (row.emptied ? "_gone" : "");
        server.setRoute("/archives/" + identifier + ".zip", stalled);
        manager()->insertPackForTesting(framePack(identifier, true, server.baseURL()));
        writeArchive(identifier + "_thumbnail.zip");
        auto pack = manager()->packWithIdentifier(identifier);
        // Clearing the launched record and the events makes each row a first launch whose Welcome
        // events are its own.
        defaults->removeObjectForKey(kQZToolControllerHasLaunchedDictionary);
        analytics_->events.clear();
        auto tool = makeTool<QZTestFramePackTool>();
        tool->prompts = true;
        show(tool);
        ASSERT_TRUE(UIAlertView::visibleAlert());
        // Deletes and saves the pack while the alert is up. The empty installedContentPacks
        // confirms the tool already sees it gone, so OK must find nothing to download and log no
        // Welcome event.
        if (row.emptied) {
            auto context = manager()->contentPackManagedObjectContext();
            context->deleteObject(pack);
            ASSERT_TRUE(context->save(nullptr));
            EXPECT_TRUE(tool->installedContentPacks().empty());
        }
        ASSERT_TRUE(driver_.pressAlertButton(row.button));
        driver_.advance(0.3);
        std::vector<std::string> welcome;
        // rfind at position 0 is a starts-with test, keeping only Welcome events.
        for (const std::string& name : eventNames())
            if (name.rfind("Welcome", 0) == 0) welcome.push_back(name);
        EXPECT_EQ(welcome, row.events);
        EXPECT_EQ(tool->isDownloading(), row.downloads);
        // In the emptied row the pack object was deleted, so its provider is not queried.
        if (!row.emptied) {
            EXPECT_EQ(pack->highResolutionResourceProvider()->state() == QZContentPackResourceProviderStateDownloading,
                      row.downloads);
        }
    }
    server.releaseStalls();
}

// ---- The tray ----

// A frames tool whose strip holds one section of five 181-point cells: 1000 points of content
// with the 75-point tray.
class QZLongStripTool : public QZTestFramePackTool {
public:
    using QZTestFramePackTool::QZTestFramePackTool;
    // One section of five rows at 181 points each. The test below pins the resulting content
    // height at 1000 before relying on it.
    NSInteger numberOfSectionsInSelectionView(QZContentPackSelectionView*) override { return 1; }
    NSInteger selectionViewNumberOfRowsInSection(QZContentPackSelectionView*, NSInteger) override { return 5; }
    std::optional<CGFloat> selectionViewHeightForRowAtIndexPath(QZContentPackSelectionView*,
                                                                const std::shared_ptr<NSIndexPath>&) override
    {
        return 181;
    }
};

TEST_F(QZPackToolTest, TheTrayFollowsTheStripsOffset)
{
    auto tool = show<QZLongStripTool>();
    auto table = tool->selectionView()->tableView();
    window_->layoutIfNeeded();
    // These asserts pin the geometry that every row of the table below is computed from.
    ASSERT_FLOAT_EQ(table->contentSize().height, 1000);
    ASSERT_FLOAT_EQ(tool->iapShelfView()->leftTrayWidth(), 75);
    // Expected values for each strip offset. Tray width is 75 minus the offset, floored at 0 (-20
    // gives 95, 30 gives 45, 74 gives 1, 75 and beyond give 0). The background sits 4 points left
    // of the tray edge. The bounce equals the overscroll (20 at -20). The shelf moves left by the
    // offset, capped at -75, except at 700, where it waits at +75. Taps stay on only while some
    // tray shows.
    const struct {
        CGFloat offset, trayWidth, bounce, trayOffset;
        bool taps;
    } rows[] = {
        {-20, 95, 20, 0, true}, {0, 75, 0, 0, true},     {30, 45, 0, -30, true}, {74, 1, 0, -74, true},
        {75, 0, 0, -75, false}, {200, 0, 0, -75, false}, {700, 0, 0, 75, false},  // past the middle: the shelf waits at
                                                                                  // the right
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        table->setContentOffset(CGPointMake(0, row.offset));
        EXPECT_FLOAT_EQ(tool->selectionView()->currentTrayWidth(), row.trayWidth);
        EXPECT_FLOAT_EQ(tool->selectionView()->backgroundView()->frame().origin.x, row.trayWidth - 4);
        EXPECT_FLOAT_EQ(tool->iapShelfView()->bounceOffset(), row.bounce);
        EXPECT_FLOAT_EQ(tool->currentTrayOffset(), row.trayOffset);
        EXPECT_FLOAT_EQ(tool->iapShelfView()->frame().origin.x, row.trayOffset);
        EXPECT_EQ(tool->tapRecognizer()->isEnabled(), row.taps);
    }
    // A finger pulling the strip past its start pulls the shelf's cells along.
    table->setContentOffset(CGPointMake(0, 0));
    // A 60-point rightward drag 50 points into the tool, starting at offset 0, must leave a
    // positive bounce on the shelf.
    driver_.drag({CGPointMake(100, toolTop() + 50), CGPointMake(160, toolTop() + 50)}, 0.3, 0.1);
    EXPECT_GT(tool->iapShelfView()->bounceOffset(), 0);
}

TEST_F(QZPackToolTest, ATapOnTheTrayReachesTheShelfsGetMoreCellOnly)
{
    auto tool = show<QZLongStripTool>();
    // The tray is 75 points wide, yet a tap at x 71 opens nothing while 69.9 opens the list. The
    // test pins the hit edge between those two values.
    driver_.tap(CGPointMake(71, toolTop() + 50));
    EXPECT_FALSE(tool->listIAPViewController());
    driver_.tap(CGPointMake(69.9f, toolTop() + 50));
    EXPECT_TRUE(tool->listIAPViewController());
    EXPECT_TRUE(eventsInOrder({"ListView(Frames) :opened", "LeftGetMoreFrames :selected"}));
    driver_.advance(0.5);
    // Scrolling the strip while the store is out takes the store back in, once the tray has gone.
    auto table = tool->selectionView()->tableView();
    // Overscrolling to -5 leaves the store up. Returning to 0 takes it away, and the checks pin
    // that order.
    table->setContentOffset(CGPointMake(0, -5));
    EXPECT_TRUE(tool->IAPNavController());
    table->setContentOffset(CGPointMake(0, 0));
    EXPECT_FALSE(tool->IAPNavController());
}

TEST_F(QZPackToolTest, TheFooterMakesTheStripAtLeastTheTrayAndAScreenLong)
{
    auto tool = show<QZTestFramePackTool>();
    auto table = tool->selectionView()->tableView();
    window_->layoutIfNeeded();
    // In portrait on the 320-point-wide phone the footer is 320 and the content is 395, the footer
    // plus the 75-point tray. In landscape the footer grows to 568, the phone's long side.
    EXPECT_FLOAT_EQ(table->tableFooterView()->frame().size.height, 320);
    EXPECT_FLOAT_EQ(table->contentSize().height, 395);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    tool->updateSelectionViewFooter();
    EXPECT_FLOAT_EQ(table->tableFooterView()->frame().size.height, 568);
    EXPECT_FALSE(tool->shouldShowRightGetMore());
    // The status-bar orientation is application-wide, so the test puts portrait back itself.
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

// ---- The store on the clock ----

TEST_F(QZPackToolTest, TheDimmerDarkensAfterTheSlideStartsAndClearsBeforeItGoes)
{
    auto tool = show<QZTestFramePackTool>();
    ASSERT_TRUE(driver_.tapViewWithLabel("Get More"));
    auto dimmer = tool->listIAPViewDimmerView();
    ASSERT_TRUE(dimmer);
    // Reads the alpha the dimmer shows right now, taken from the presentation layer rather than
    // the model layer. A missing background colour counts as 0.
    const auto shownAlpha = [&] {
        const std::shared_ptr<CALayer> shown = dimmer->layer()->presentationLayer();
        return shown->backgroundColor() ? CGColorGetAlpha(shown->backgroundColor()) : 0;
    };
    // 0.05 s after the tap the dimmer is still clear and the strip still takes touches. By 0.2 s
    // it is part-way, and by 0.35 s it has reached 0.6 and the strip is locked.
    driver_.advance(0.05);
    EXPECT_FLOAT_EQ(shownAlpha(), 0);  // waits 0.1 s
    EXPECT_TRUE(tool->selectionView()->isUserInteractionEnabled());
    driver_.advance(0.15);
    EXPECT_GT(shownAlpha(), 0);
    EXPECT_LT(shownAlpha(), 0.6f);
    driver_.advance(0.15);
    EXPECT_FLOAT_EQ(shownAlpha(), 0.6f);
    EXPECT_FALSE(tool->selectionView()->isUserInteractionEnabled());

    // A tap on the dimmer, between the store and the strip, takes the store away.
    driver_.advance(0.2);
    // On the 568-point phone the tool starts at y 468, so y 458 is 10 points above it: on the
    // dimmer, between the store and the strip.
    driver_.tap(CGPointMake(160, 458));
    EXPECT_FALSE(tool->IAPNavController());
    // The dimmer outlives the store's removal. It is still attached 0.15 s later, is gone by 0.45
    // s, and only then is the strip enabled again.
    driver_.advance(0.15);
    EXPECT_TRUE(dimmer->superview());
    driver_.advance(0.3);
    EXPECT_FALSE(dimmer->superview());
    EXPECT_TRUE(tool->selectionView()->isUserInteractionEnabled());
}

TEST_F(QZPackToolTest, AQuickLaunchedPackOpensWhenTheToolAppearsOrAtOnce)
{
    removeShippedPacks();
    manager()->insertPackForTesting(framePack("early", false));
    manager()->insertPackForTesting(framePack("late", false));
    writeArchive("early_thumbnail.zip");
    writeArchive("late_thumbnail.zip");

    auto tool = makeTool<QZTestFramePackTool>();
    tool->prompts = true;
    // Before the tool appears, the request is only stored as packToLaunch and no detail screen
    // exists yet.
    tool->presentDetaiIAPViewControllerOnAppearanceWithContentPack(manager()->packWithIdentifier("early"));
    EXPECT_FALSE(tool->detailIAPViewController());
    EXPECT_EQ(tool->packToLaunch()->identifier(), "early");
    // Showing the tool presents the stored pack as Featured. Although prompts is true, no welcome
    // alert appears.
    show(tool);
    ASSERT_TRUE(tool->detailIAPViewController());
    EXPECT_EQ(tool->detailIAPViewController()->contentPack()->identifier(), "early");
    EXPECT_EQ(tool->detailIAPViewController()->type(), QZContentPackDetailIAPViewControllerTypeFeatured);
    EXPECT_FALSE(UIAlertView::visibleAlert());  // a quick launch does not prompt
    EXPECT_TRUE(tool->isViewInitialized());
    driver_.advance(0.5);
    EXPECT_TRUE(driver_.tapViewWithLabel("Close"));
    driver_.advance(0.5);
    EXPECT_FALSE(tool->IAPNavController());

    // On a tool that is already shown, the same call presents at once.
    tool->presentDetaiIAPViewControllerOnAppearanceWithContentPack(manager()->packWithIdentifier("late"));
    ASSERT_TRUE(tool->detailIAPViewController());
    EXPECT_EQ(tool->detailIAPViewController()->contentPack()->identifier(), "late");
    EXPECT_TRUE(eventsInOrder({"Featured(early) :opened", "Featured(Frame) : cancelled", "Featured(late) :opened"}));
}

// ---- Downloads ----

class QZPackDownloadTest : public QZPackToolTest {
protected:
    void SetUp() override
    {
        QZPackToolTest::SetUp();
        // Downloads need a reachable network, so the override is set here. TearDown clears it.
        SCNetworkReachabilitySetFlagsOverride(kSCNetworkReachabilityFlagsReachable);
        removeShippedPacks();
        // The only pack requires a download and points at this fixture's server. Its thumbnail is
        // written locally, so only its high-resolution set is fetched.
        manager()->insertPackForTesting(framePack("pack", true, server_.baseURL()));
        writeArchive("pack_thumbnail.zip");
        pack_ = manager()->packWithIdentifier("pack");
    }
    static bool networkUntil(const std::function<bool()>& condition)
    {
        // The 30 bounds the wait. Callers assert on the result, so a download that never ends
        // fails the test instead of hanging it.
        return DispatchRunLoop::runUntil(condition, 30);
    }

    TesselFixtureServer server_;
    std::shared_ptr<QZContentPack> pack_;
};

// A failed download of the pack's own set: one alert that says what failed (the service's refusal,
// or the connection), one log line naming the pack and the cause, and the row offers the download
// again.
TEST_F(QZPackDownloadTest, AFailedDownloadAlertsOnceForTheHighResolutionSetOnly)
{
    const std::string refused = "Your pack could not be downloaded from the content service. Please try again later.";
    const std::string connection =
        "Your pack was unable to finish downloading. Please check your internet connection and try again.";
    // A 4096-byte body cut after 100 bytes fails mid-transfer rather than with an HTTP status. Its
    // expected cause is "", which find matches at 0 in any line.
    TesselFixtureServer::Response dropped = TesselFixtureServer::Response::text(std::string(4096, 'z'));
    dropped.dropAfterBytes = 100;
    const struct {
        const char* name;
        TesselFixtureServer::Response answer;
        std::string alert, cause;
    } cases[] = {
        {"404", TesselFixtureServer::Response::text("gone", 404, "text/plain"), refused, "HTTP status 404"},
        {"500", TesselFixtureServer::Response::text("broken", 500, "text/plain"), refused, "HTTP status 500"},
        {"403 with a zip type", TesselFixtureServer::Response::text("no", 403, "application/zip"), refused,
         "HTTP status 403"},
        {"the connection dropped", dropped, connection, ""},
    };
    auto tool = show<QZTestFramePackTool>();
    ASSERT_TRUE(driver_.tapViewWithLabel("Get More"));
    driver_.advance(0.5);
    auto list = tool->listIAPViewController();
    ASSERT_TRUE(list);
    auto row = list->productCellForContentPack(pack_);
    ASSERT_TRUE(row);

    // Every case reuses the same row. The previous failure must have put the install button back
    // for the next "Download" tap to find it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.setRoute("/archives/pack.zip", c.answer);
        NSLogCapture log;
        ASSERT_TRUE(driver_.tapViewWithLabel("Download"));
        EXPECT_TRUE(tool->IAPNavController());  // installing from a row leaves the list open
        EXPECT_TRUE(tool->isDownloading());
        EXPECT_EQ(row->installedLabel()->text(), "Installing");
        EXPECT_FLOAT_EQ(row->downloadProgressView()->alpha(), 1);
        // Waits for the tool's flag, then drains the main queue so the failure alert and log line
        // have been posted before they are checked.
        ASSERT_TRUE(networkUntil([&] { return !tool->isDownloading(); }));
        DispatchRunLoop::drain();
        auto alert = UIAlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.alert);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        std::vector<std::string> said;
        for (const std::string& line : log.lines())
            if (line.find("The download of pack pack failed: ") != std::string::npos) said.push_back(line);
        // Exactly one log line per failure; the captured log is printed on mismatch.
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_NE(said[0].find(c.cause), std::string::npos) << said[0];
        // After a failure the provider is back to NotDownloaded, which is why the row offers the
        // download again.
        EXPECT_EQ(pack_->highResolutionResourceProvider()->state(), QZContentPackResourceProviderStateNotDownloaded);
        EXPECT_FALSE(row->installButton()->isHidden());
        ASSERT_TRUE(driver_.pressAlertButton("OK"));
        driver_.advance(0.3);
    }

    // Another pack's thumbnails failing while this tool downloads: no alert, the flag goes.
    TesselFixtureServer::Response stalled;
    // The pack's own set stalls, so only the other pack's failing thumbnail can end the tool's
    // download flag.
    stalled.stalls = true;  // then an empty body, which is no archive
    server_.setRoute("/archives/pack.zip", stalled);
    ASSERT_TRUE(driver_.tapViewWithLabel("Download"));
    EXPECT_TRUE(tool->isDownloading());
    manager()->insertPackForTesting(framePack("other", true, server_.baseURL()));
    server_.setRoute("/archives/other_thumbnail.zip", TesselFixtureServer::Response::text("gone", 404, "text/plain"));
    // A failure of another pack's thumbnail set clears isDownloading but must raise no alert.
    manager()->packWithIdentifier("other")->thumbnailResourceProvider()->downloadResources();
    ASSERT_TRUE(networkUntil([&] { return !tool->isDownloading(); }));
    DispatchRunLoop::drain();
    EXPECT_FALSE(UIAlertView::visibleAlert());
    // The stalled set then fails too, but this tool no longer waits for it.
    server_.releaseStalls();
    // Once released, the stalled set fails as well. The tool no longer waits for it, so still no
    // alert appears.
    ASSERT_TRUE(networkUntil([&] { return !pack_->highResolutionResourceProvider()->isDownloading(); }));
    DispatchRunLoop::drain();
    EXPECT_FALSE(UIAlertView::visibleAlert());
    // Requires at least two Installed events in order; the loop above produced more.
    EXPECT_TRUE(eventsInOrder({"ListView(pack) :Installed", "ListView(pack) :Installed"}));
}

TEST_F(QZPackDownloadTest, ADownloadOnAToolsOwnPageTakesTheWholeStoreAway)
{
    TesselFixtureServer::Response stalled;
    stalled.stalls = true;
    server_.setRoute("/archives/pack.zip", stalled);
    auto tool = show<QZTestFramePackTool>();
    // The detail page is opened directly, so the store navigation holds only that page.
    tool->presentDetailIAPViewControllerWithContentPack(pack_);
    driver_.advance(0.5);
    ASSERT_TRUE(driver_.tapViewWithLabel("Download"));
    // Downloading from the detail page dismisses the whole store, unlike a download from a list
    // row, which keeps it open.
    EXPECT_FALSE(tool->IAPNavController());
    EXPECT_FALSE(tool->detailIAPViewController());
    EXPECT_TRUE(tool->isDownloading());
    EXPECT_TRUE(eventsInOrder({"Featured(pack) :opened", "Featured(pack) : installed"}));
    server_.releaseStalls();
}

TEST_F(QZPackDownloadTest, AToolThatIsGoneHearsNothing)
{
    // Loads the tool's view so its setup runs, then lets the last strong reference go. The expired
    // weak pointer shows nothing else keeps the tool alive.
    std::weak_ptr<QZContentPackIAPSelectionViewController> gone;
    {
        auto tool = makeTool<QZTestFramePackTool>();
        tool->view();
        gone = tool;
    }
    ASSERT_TRUE(gone.expired());
    auto center = NSNotificationCenter::defaultCenter();
    auto provider = pack_->highResolutionResourceProvider();
    // Posts the three notifications a tool reacts to: a state update, a high-resolution failure
    // and a frames availability change. With the tool destroyed, none may raise an alert.
    center->postNotificationName(QZTesselContentManagerResourcesUpdatedNotification, provider,
                                 Value::dictionary({{"keyPath", "state"}}));
    center->postNotificationName(kQZResourceProviderDidFail, provider,
                                 Value::dictionary({{kQZResourceProvierHighRes, true}}));
    center->postNotificationName(QZPhotoEditorControllerContentPackAvailabilityNotification, nullptr,
                                 Value::dictionary({{kQZPhotoEditorControllerContentPackAvailabiltyClass,
                                                     Value(std::const_pointer_cast<QZManagedObjectClass>(
                                                         QZManagedObjectClass::classNamed("QZFrameContentPack")))}}));
    EXPECT_FALSE(UIAlertView::visibleAlert());
}

}  // namespace

}  // namespace tessel
