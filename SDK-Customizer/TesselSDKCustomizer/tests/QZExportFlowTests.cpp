// The export flow end to end without a display: the chooser and its validation, the exporting
// state, the real saver on its worker thread reporting through the main loop, and what the
// window says at the end. Also the open chooser's refusal of an invalid theme file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "App/QZAppDelegate.h"
#include "support/QZAppFakes.h"
#include "support/QZThemeStoreFixture.h"

namespace fs = std::filesystem;

namespace customizer {
namespace {

using namespace customizer::testing;

class QZExportFlowTest : public QZThemeStoreTest {
protected:
    QZExportFlowTest()
        : resources_("TESSEL_CUSTOMIZER_RESOURCES", std::string(TESSEL_CUSTOMIZER_RESOURCES_DIR)),
          config_("XDG_CONFIG_HOME", home_ / "config"), manager_(start()),
          master_({view_, dialogs_, animator_, mainLoop_, defaults_, *manager_,
                   [this](size_t row) { return std::make_unique<QZCountingPanel>(*manager_, row, livePanels_); },
                   [this] { app_.exportBundle(); }}),
          app_(dialogs_, mainLoop_, defaults_, *manager_, QZDefaultExportRunner(TESSEL_CUSTOMIZER_RESOURCES_DIR))
    {
        app_.setMasterViewController(&master_);
        app_.setActionsEnabledHandler([this](bool enabled) { actionsEnabled_.push_back(enabled); });
        master_.loadView();
        // An application that shows the editor: its program, beside which the bundle goes.
        fs::create_directories(host_);
        writeFile(host_ / "photo-app", "#!/bin/sh\n");
        fs::permissions(host_ / "photo-app", fs::perms::owner_all);
        makeEditorApplication(host_);
    }

    // Runs the main loop until the export has ended.
    void waitForExport()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (app_.isExporting() && std::chrono::steady_clock::now() < deadline) {
            if (mainLoop_.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(app_.isExporting());
    }

    QZScopedEnvironment resources_;
    QZScopedEnvironment config_;
    std::unique_ptr<QZCustomizationDataManager> manager_;
    QZRecordingMasterView view_;
    QZScriptedDialogs dialogs_;
    QZFakeClockAnimator animator_;
    QZQueuedMainLoop mainLoop_;
    QZUserDefaults defaults_;
    std::vector<QZCountingPanel*> livePanels_;
    QZMasterViewController master_;
    QZAppDelegate app_;
    std::vector<bool> actionsEnabled_;
    fs::path host_ = home_.path() / "PhotoApp";
};

TEST_F(QZExportFlowTest, CancellingTheChooserEnablesTheActionsAgain)
{
    dialogs_.chooserAnswers = {std::nullopt};
    master_.applyButtonPressed();
    ASSERT_EQ(dialogs_.choosers.size(), 1u);
    EXPECT_EQ(dialogs_.choosers[0].identifier, "exportPanelID");
    EXPECT_EQ(dialogs_.choosers[0].title, kQZExportChooserTitle);
    EXPECT_EQ(dialogs_.choosers[0].prompt, "Select");
    // Asked in this system's words: the application's folder or its bundle, a folder either way.
    EXPECT_TRUE(dialogs_.choosers[0].selectsFolders);
    // A short title; what to choose is said inside the chooser.
    EXPECT_EQ(dialogs_.choosers[0].instruction, kQZExportChooserInstruction);
    const std::string instruction = dialogs_.choosers[0].instruction;
    EXPECT_NE(instruction.find("folder of the application"), std::string::npos) << instruction;
    EXPECT_NE(instruction.find("TesselSDKResources.bundle"), std::string::npos) << instruction;
    EXPECT_EQ(instruction.find("Xcode"), std::string::npos) << instruction;
    EXPECT_FALSE(app_.isExporting());
    EXPECT_TRUE(app_.validateMenuItem());
    EXPECT_EQ(actionsEnabled_, (std::vector<bool>{false, true}));
    EXPECT_EQ(view_.exportViewsMade, 0);
}

TEST_F(QZExportFlowTest, ARefusedChoiceIsToldAndAskedAgainAndTheBundleChosenExportsIntoItsParent)
{
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", std::string("/bin/true"));
    const fs::path project = home_.path() / "Project";
    fs::create_directories(project / "App.xcodeproj");
    fs::create_directories(project / "TesselSDK/Resources");
    const fs::path bundle = host_ / "TesselSDKResources.bundle";
    fs::create_directories(bundle);
    dialogs_.chooserAnswers = {(project / "App.xcodeproj").string(), bundle.string()};

    master_.applyButtonPressed();
    ASSERT_EQ(dialogs_.choosers.size(), 2u);
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    // A short heading, the reason below it.
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportFolderRefusedTitle);
    EXPECT_NE(dialogs_.alerts[0].text.find("holds no TesselSDKResources.bundle to theme"), std::string::npos)
        << dialogs_.alerts[0].text;
    EXPECT_EQ(dialogs_.choosers[1].identifier, "exportPanelID");
    EXPECT_EQ(dialogs_.choosers[1].title, kQZExportChooserTitle);
    EXPECT_TRUE(dialogs_.choosers[1].selectsFolders);

    // While it runs: nothing else starts, the window is in its exporting state.
    EXPECT_TRUE(app_.isExporting());
    EXPECT_FALSE(app_.validateMenuItem());
    app_.exportBundle();
    app_.openConfiguration();
    EXPECT_EQ(dialogs_.choosers.size(), 2u);
    EXPECT_FALSE(view_.enabled.at("tableView"));
    EXPECT_FALSE(view_.enabled.at("resetButton"));

    waitForExport();
    ASSERT_EQ(dialogs_.alerts.size(), 2u);  // a clean export says where the bundle went
    EXPECT_EQ(dialogs_.alerts[1].title, kQZExportedTitle);
    EXPECT_EQ(dialogs_.alerts[1].text, bundle.string());
    EXPECT_TRUE(fs::exists(bundle / "Status.plist"));
    EXPECT_FALSE(fs::exists(project / "TesselSDK/Resources/TesselSDKResources.bundle"));
    EXPECT_TRUE(view_.enabled.at("tableView"));
    EXPECT_TRUE(view_.enabled.at("resetButton"));
    EXPECT_EQ(actionsEnabled_.back(), true);

    ASSERT_TRUE(view_.lastExportView);
    const auto& saving = view_.lastExportView->texts["savingStatusLabel"];
    ASSERT_EQ(saving.size(), 27u);
    EXPECT_EQ(saving.front(), "1 / 26 Image Groups Saved");
    EXPECT_EQ(saving[25], "26 / 26 Image Groups Saved");
    EXPECT_EQ(saving.back(), "Saving Completed.");
    const auto& compressing = view_.lastExportView->texts["compressingStatusLabel"];
    ASSERT_GE(compressing.size(), 2u);
    EXPECT_EQ(compressing.front().substr(0, 4), "1 / ");
    EXPECT_NE(compressing.front().find(" Images Compressed"), std::string::npos);
    EXPECT_EQ(compressing.back(), "Compression Completed.");
    EXPECT_TRUE(view_.lastExportView->shown("compressingCompleteCheck"));
}

// The application's bundle a link to the editor's bundle kept elsewhere: the window's export writes
// through it, the folder it names taking the new bundle, and the link stays.
TEST_F(QZExportFlowTest, ABundleThatIsALinkIsWrittenThrough)
{
    const fs::path kept = home_.path() / "Kept";
    makeEditorApplication(kept);
    fs::remove_all(host_ / "TesselSDKResources.bundle");
    fs::create_directory_symlink("../Kept/TesselSDKResources.bundle", host_ / "TesselSDKResources.bundle");
    dialogs_.chooserAnswers = {(host_ / "TesselSDKResources.bundle").string()};
    master_.applyButtonPressed();
    ASSERT_EQ(dialogs_.choosers.size(), 1u);
    waitForExport();
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportedTitle) << dialogs_.alerts[0].text;
    EXPECT_TRUE(fs::is_symlink(host_ / "TesselSDKResources.bundle"));
    EXPECT_TRUE(fs::exists(kept / "TesselSDKResources.bundle/Status.plist"));
    EXPECT_TRUE(fs::exists(kept / "TesselSDKResources.bundle/TesselSDKPlugins.plist"));
    EXPECT_EQ(entriesOf(kept), std::set<std::string>{"TesselSDKResources.bundle"});
}

// The person reads each reason and presses OK before the chooser comes back: three refusals in a
// row never leave an alert under the chooser.
TEST_F(QZExportFlowTest, ARefusalsAlertIsDismissedBeforeTheChooserComesBack)
{
    dialogs_.alertsWaitForOK = true;
    const std::string empty = (home_.path() / "Empty").string();
    fs::create_directories(empty);
    dialogs_.chooserAnswers = {empty, empty, (home_.path() / "Gone").string(), std::nullopt};
    master_.applyButtonPressed();
    for (int refusal = 1; refusal <= 3; ++refusal) {
        SCOPED_TRACE(refusal);
        ASSERT_EQ(dialogs_.choosers.size(), size_t(refusal));
        ASSERT_EQ(dialogs_.openAlerts.size(), 1u);
        EXPECT_TRUE(dialogs_.pressOK());
    }
    EXPECT_EQ(dialogs_.choosers.size(), 4u);
    EXPECT_EQ(dialogs_.alertsOpenAtChoosers, (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(dialogs_.alerts.size(), 3u);
    for (const auto& alert : dialogs_.alerts) EXPECT_EQ(alert.title, kQZExportFolderRefusedTitle);
    EXPECT_NE(dialogs_.alerts[0].text.find(empty), std::string::npos) << dialogs_.alerts[0].text;
    EXPECT_FALSE(app_.isExporting());
}

TEST_F(QZExportFlowTest, WithoutCompressionNoCompressingProgressAndAMissingCompressorIsTold)
{
    const fs::path bundle = host_ / "TesselSDKResources.bundle";

    master_.compressPNGsValueChanged(false);
    dialogs_.chooserAnswers = {host_.string()};
    master_.applyButtonPressed();
    waitForExport();
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportedTitle);
    EXPECT_TRUE(fs::exists(bundle / "Status.plist"));
    EXPECT_EQ(view_.lastExportView->texts.count("compressingStatusLabel"), 0u);

    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", (home_ / "no-such-compressor"));
    master_.compressPNGsValueChanged(true);
    dialogs_.chooserAnswers = {host_.string()};
    master_.applyButtonPressed();
    waitForExport();
    ASSERT_EQ(dialogs_.alerts.size(), 2u);
    EXPECT_EQ(dialogs_.alerts[1].title, kQZUncompressedTitle);
    EXPECT_FALSE(dialogs_.alerts[1].text.empty());
}

TEST_F(QZExportFlowTest, AFailedExportIsShownAndLeavesNothing)
{
    // The application's folder is taken but its bundle holds what cannot be carried over (a pipe).
    const fs::path bundle = host_ / "TesselSDKResources.bundle";
    ASSERT_EQ(::mkfifo((bundle / "pipe").c_str(), 0644), 0);
    const auto before = snapshot(host_);
    dialogs_.chooserAnswers = {host_.string()};
    master_.applyButtonPressed();
    waitForExport();
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZExportFailedTitle);
    EXPECT_EQ(snapshot(host_), before);
}

// The export ends while "Stop it and close?" is still open, whatever its end: the question, which
// says an export runs, is taken back; the end is told in its place; and the close the person asked
// for happens once that is read, once. Asked again meanwhile, nothing more is asked.
TEST_F(QZExportFlowTest, AnExportEndingUnderTheCloseQuestionTakesItBackAndClosesOnceItsEndIsRead)
{
    const fs::path bundle = host_ / "TesselSDKResources.bundle";
    const struct {
        const char* end;
        std::string compressor;
        bool failing;
        const char* told;
    } rows[] = {{"exported", "/bin/true", false, kQZExportedTitle},
                {"uncompressed", home_ / "no-such-compressor", false, kQZUncompressedTitle},
                {"failed", "/bin/true", true, kQZExportFailedTitle}};
    dialogs_.confirmationsWaitForAnswer = true;
    dialogs_.alertsWaitForOK = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.end);
        QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", row.compressor);
        // What cannot be carried over into the new bundle (a pipe) fails the export.
        if (row.failing) {
            ASSERT_EQ(::mkfifo((bundle / "pipe").c_str(), 0644), 0);
        }
        dialogs_.confirmations.clear();
        dialogs_.withdrawnConfirmations.clear();
        dialogs_.alerts.clear();
        dialogs_.chooserAnswers = {host_.string()};
        master_.applyButtonPressed();
        ASSERT_TRUE(app_.isExporting());
        int closes = 0;
        app_.closeRequested([&] { ++closes; });
        app_.closeRequested([&] { ++closes; });
        ASSERT_EQ(dialogs_.confirmations.size(), 1u);
        EXPECT_EQ(dialogs_.confirmations[0].title, kQZCloseDuringExportTitle);

        waitForExport();
        EXPECT_TRUE(dialogs_.openConfirmations.empty()) << "the question that an export runs is still open";
        EXPECT_EQ(dialogs_.withdrawnConfirmations, std::vector<size_t>{0});
        ASSERT_EQ(dialogs_.alerts.size(), 1u);
        EXPECT_EQ(dialogs_.alerts[0].title, row.told);
        EXPECT_EQ(closes, 0) << "closed before the end was read";
        EXPECT_TRUE(dialogs_.pressOK());
        mainLoop_.drain();
        EXPECT_EQ(closes, 1);
        if (row.failing) fs::remove(bundle / "pipe");
    }
}

TEST_F(QZExportFlowTest, AnInvalidThemeFileIsRefusedAndTheChooserOpensAgain)
{
    writeFile(home_.path() / "broken.tslcst", "not a theme");
    const fs::path good = home_.path() / "good.tslcst";
    manager_->overallAppearance().setValueForKey(NSColor::colorWithCalibratedRed(0.2, 0.4, 0.6, 1), "textColor");
    manager_->save();
    dialogs_.chooserAnswers = {good.string()};
    app_.saveConfiguration();
    ASSERT_TRUE(fs::exists(good));
    EXPECT_EQ(dialogs_.choosers[0].title, "Save Customization Configuration");

    manager_->resetAllKeys();
    const int setupsBefore = static_cast<QZCountingPanel&>(*master_.currentViewController()).setups;
    dialogs_.chooserAnswers = {(home_.path() / "broken.tslcst").string(), good.string()};
    app_.openConfiguration();
    ASSERT_EQ(dialogs_.choosers.size(), 3u);
    EXPECT_EQ(dialogs_.choosers[1].identifier, "openPanelID");
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, kQZNotAThemeFileTitle);
    EXPECT_NE(dialogs_.alerts[0].text.find((home_.path() / "broken.tslcst").string()), std::string::npos);
    EXPECT_NE(dialogs_.alerts[0].text.find(kQZInvalidCustomizationFileText), std::string::npos);
    EXPECT_FALSE(manager_->overallAppearance() == defaults());
    EXPECT_EQ(static_cast<QZCountingPanel&>(*master_.currentViewController()).setups, setupsBefore + 1);
}

// A name given without the extension gets it after the chooser has answered, so the chooser never
// asked about the file that name then replaces: the customizer asks. Cancel keeps the file byte for
// byte, OK replaces it; a new name, or one with its extension (which the chooser asked about), is
// saved without a question.
TEST_F(QZExportFlowTest, SavingUnderANameWithoutItsExtensionAsksBeforeReplacing)
{
    const fs::path named = home_.path() / "a", file = home_.path() / "a.tslcst";
    dialogs_.chooserAnswers = {named.string()};
    app_.saveConfiguration();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(dialogs_.confirmations.empty());
    const std::optional<std::string> first = readFile(file);
    manager_->overallAppearance().setValueForKey(NSColor::colorWithCalibratedRed(1, 0, 1, 1), "textColor");
    manager_->save();

    const struct {
        bool replace;
        const char* what;
    } rows[] = {{false, "cancelled"}, {true, "replaced"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t asked = dialogs_.confirmations.size();
        dialogs_.chooserAnswers = {named.string()};
        dialogs_.confirmationAnswers = {row.replace};
        app_.saveConfiguration();
        ASSERT_EQ(dialogs_.confirmations.size(), asked + 1);
        EXPECT_NE(dialogs_.confirmations.back().title.find("a.tslcst"), std::string::npos);
        EXPECT_NE(dialogs_.confirmations.back().text.find(home_.path().string()), std::string::npos);
        EXPECT_EQ(readFile(file) == first, !row.replace);
        EXPECT_TRUE(dialogs_.alerts.empty());
    }
    const size_t asked = dialogs_.confirmations.size();
    dialogs_.chooserAnswers = {file.string(), (home_.path() / "b").string()};
    app_.saveConfiguration();
    app_.saveConfiguration();
    EXPECT_EQ(dialogs_.confirmations.size(), asked);
    EXPECT_TRUE(fs::exists(home_.path() / "b.tslcst"));
}

}  // namespace
}  // namespace customizer
