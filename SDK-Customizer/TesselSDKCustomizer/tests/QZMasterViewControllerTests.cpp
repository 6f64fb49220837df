// The main window's presenter: the section list and the panel switch with its fades, the Reset
// sheet, the compression checkbox and its help, and the exporting state.

#include <gtest/gtest.h>

#include "App/QZMasterViewController.h"
#include "Model/QZCustomizationConstants.h"
#include "support/QZAppFakes.h"
#include "support/QZThemeStoreFixture.h"

namespace customizer {
namespace {

using namespace customizer::testing;

// The fields are initialised in declaration order. config_ sets XDG_CONFIG_HOME before manager_ is
// started, and master_ is declared last because its constructor takes references to every fake
// above it.
class QZMasterViewControllerTest : public QZThemeStoreTest {
protected:
    // The factory builds a counting panel for the requested row and hands it livePanels_, which
    // the tests read to count panels still alive. The last callback counts export requests.
    QZMasterViewControllerTest()
        : config_("XDG_CONFIG_HOME", home_ / "config"), manager_(start()),
          master_({view_, dialogs_, animator_, mainLoop_, defaults_, *manager_,
                   [this](size_t row) { return std::make_unique<QZCountingPanel>(*manager_, row, livePanels_); },
                   [this] { ++exportsAsked_; }})
    {
    }

    // The factory builds nothing but QZCountingPanel, so this static_cast holds for every current
    // panel.
    QZCountingPanel& current() { return static_cast<QZCountingPanel&>(*master_.currentViewController()); }

    QZScopedEnvironment config_;
    std::unique_ptr<QZCustomizationDataManager> manager_;
    QZRecordingMasterView view_;
    QZScriptedDialogs dialogs_;
    QZFakeClockAnimator animator_;
    QZQueuedMainLoop mainLoop_;
    QZUserDefaults defaults_;
    std::vector<QZCountingPanel*> livePanels_;
    int exportsAsked_ = 0;
    QZMasterViewController master_;
};

TEST_F(QZMasterViewControllerTest, StartsOnOverallWithItsRowSelectedAndTheBoxFromTheDefaults)
{
    EXPECT_EQ(QZMasterViewController::numberOfRows(), 6u);
    EXPECT_STREQ(kQZConfigSections[3].name, "Icons");
    // Loading builds the row-0 panel once, selects its cell and sets the checkbox from the
    // defaults, all without starting any animation.
    master_.loadView();
    EXPECT_EQ(current().row, 0u);
    EXPECT_EQ(current().setups, 1);
    EXPECT_EQ(view_.panelViews.size(), 1u);
    EXPECT_EQ(view_.selectedCells, std::set<size_t>{0});
    EXPECT_TRUE(view_.checked.at("compressPNGsButton"));
    EXPECT_TRUE(animator_.durationsStarted.empty());

    // Unchecking the box stores the disabled flag in the defaults. A second controller built over
    // the same fakes, with no export callback, then loads the box unchecked.
    master_.compressPNGsValueChanged(false);
    EXPECT_TRUE(QZUserDefaults().boolForKey(COMPRESS_PNGS_DISABLED_KEY));
    QZMasterViewController again({view_, dialogs_, animator_, mainLoop_, defaults_, *manager_,
                                  [this](size_t row) { return std::make_unique<QZCountingPanel>(*manager_, row, livePanels_); }, {}});
    again.loadView();
    EXPECT_FALSE(view_.checked.at("compressPNGsButton"));
    master_.compressPNGsValueChanged(true);
    EXPECT_FALSE(QZUserDefaults().boolForKey(COMPRESS_PNGS_DISABLED_KEY));

    master_.compressedHelpButtonPressed();
    ASSERT_EQ(dialogs_.alerts.size(), 1u);
    EXPECT_EQ(dialogs_.alerts[0].title, "Compress PNGS");
    EXPECT_NE(dialogs_.alerts[0].text.find("with the \"Compress PNGs\" box checked before release."), std::string::npos);
    // In this program's words: the button it names is the window's own.
    EXPECT_NE(dialogs_.alerts[0].text.find("Apply to Project\u2026"), std::string::npos) << dialogs_.alerts[0].text;
    EXPECT_EQ(dialogs_.alerts[0].text.find("Xcode"), std::string::npos) << dialogs_.alerts[0].text;
}

TEST_F(QZMasterViewControllerTest, ASwitchFadesTheOldPanelOutThenTheNewOneIn)
{
    master_.loadView();
    const std::shared_ptr<QZPanelView> overall = current().view();
    // Selecting row 3 destroys the Overall panel at once but keeps its view on screen to fade out.
    // The Icons panel's view is added at alpha 0.
    master_.tableViewSelectionDidChange(3);
    EXPECT_EQ(current().row, 3u);
    EXPECT_EQ(livePanels_.size(), 1u);  // the Overall panel went at once
    EXPECT_EQ(view_.selectedCells, std::set<size_t>{3});
    auto& icons = static_cast<QZRecordingPanelView&>(*current().view());
    EXPECT_EQ(icons.alpha, 0);
    EXPECT_EQ(view_.panelViews.size(), 2u);

    // The fade-out lasts 0.1 s: at 0.05 s the old view is at alpha 0.5, and at 0.1 s it is removed
    // and a 0.4 s fade-in starts. The fade-in reaches 0.5 after 0.2 s more and 1.0 after 0.4 s.
    animator_.advance(0.05);
    EXPECT_DOUBLE_EQ(static_cast<QZRecordingPanelView&>(*overall).alpha, 0.5);
    animator_.advance(0.05);
    EXPECT_EQ(view_.panelViews, std::vector<std::shared_ptr<QZPanelView>>{current().view()});
    EXPECT_EQ(animator_.durationsStarted, (std::vector<double>{0.1, 0.4}));
    animator_.advance(0.2);
    EXPECT_DOUBLE_EQ(icons.alpha, 0.5);
    animator_.advance(0.2);
    EXPECT_DOUBLE_EQ(icons.alpha, 1.0);
    EXPECT_TRUE(animator_.running.empty());
}

TEST_F(QZMasterViewControllerTest, AnEmptySelectionKeepsThePanelAndSelectsItsRowAgain)
{
    master_.loadView();
    master_.tableViewSelectionDidChange(2);
    QZCustomizationParentViewController* bars = master_.currentViewController();
    // An empty selection keeps the current panel and selects its row 2 again in the view, recorded
    // as one selection call.
    master_.tableViewSelectionDidChange(std::nullopt);
    EXPECT_EQ(master_.currentViewController(), bars);
    EXPECT_EQ(view_.rowsSelected, std::vector<size_t>{2});
    EXPECT_EQ(view_.selectedCells, std::set<size_t>{2});
}

TEST_F(QZMasterViewControllerTest, AReplacedThemeRefreshesOnlyTheLivePanel)
{
    master_.loadView();
    // Ten switches through i % 6 visit rows 1–5, 0 and 1–4, ending on row 4. Advancing 1 s
    // finishes every fade, so only that panel should remain.
    for (size_t i = 1; i <= 10; ++i) master_.tableViewSelectionDidChange(i % 6);
    animator_.advance(1);
    ASSERT_EQ(livePanels_.size(), 1u);
    const int before = current().setups;
    // The change signal must reach the live panel only and set it up exactly once more.
    CUSTOMIZATION_CONFIGURATION_CHANGED.emit();
    EXPECT_EQ(current().setups, before + 1);
}

TEST_F(QZMasterViewControllerTest, ResetAsksFirstAndOnlyOKRestoresTheDefaults)
{
    master_.loadView();
    OverallAppearance& record = manager_->overallAppearance();
    record.setValueForKey(NSColor::colorWithCalibratedRed(0.9, 0.1, 0.1, 1), "textColor");
    manager_->save();
    const OverallAppearance changed = record;

    // The first confirmation answers Cancel, so neither the record in memory nor the saved file
    // (read back by a fresh start()) changes, and the panel is not set up again. The second
    // confirmation answers OK.
    dialogs_.confirmationAnswers = {false, true};
    master_.resetButtonPressed();
    EXPECT_TRUE(record == changed);
    EXPECT_TRUE(start()->overallAppearance() == changed);
    EXPECT_EQ(current().setups, 1);

    master_.resetButtonPressed();
    EXPECT_EQ(dialogs_.confirmations[1].title, "Are You Sure?");
    EXPECT_EQ(dialogs_.confirmations[1].text, "This will reset absolutely everything in the current configuration.");
    EXPECT_TRUE(record == defaults());
    EXPECT_TRUE(start()->overallAppearance() == defaults());
    EXPECT_EQ(current().setups, 2);
}

TEST_F(QZMasterViewControllerTest, ExportingKeepsTheListAndPanelsInPlaceAndDisablesEverythingUntilItEnds)
{
    master_.loadView();
    master_.applyButtonPressed();
    EXPECT_EQ(exportsAsked_, 1);

    // While exporting, the list and panel container stay visible but disabled, every button is
    // disabled, and an export view shows the saving label. setExporting(false) reverses each of
    // these and drops both the export view and its controller.
    master_.setExporting(true);
    for (const char* outlet : {"configurationContainerView", "tableView"}) {
        // An outlet never hidden has no entry in the map, which counts as visible.
        EXPECT_FALSE(view_.hidden.count(outlet) && view_.hidden.at(outlet)) << outlet;
        EXPECT_FALSE(view_.enabled.at(outlet)) << outlet;
    }
    for (const char* outlet : {"applyButton", "resetButton", "compressPNGsButton", "compressHelpButton"})
        EXPECT_FALSE(view_.enabled.at(outlet)) << outlet;
    ASSERT_NE(master_.currentExportViewController(), nullptr);
    ASSERT_TRUE(view_.exportView);
    EXPECT_TRUE(view_.exportView->shown("savingImagesLabel"));

    master_.setExporting(false);
    for (const char* outlet : {"configurationContainerView", "tableView"}) {
        EXPECT_FALSE(view_.hidden.count(outlet) && view_.hidden.at(outlet)) << outlet;
        EXPECT_TRUE(view_.enabled.at(outlet)) << outlet;
    }
    for (const char* outlet : {"applyButton", "resetButton", "compressPNGsButton", "compressHelpButton"})
        EXPECT_TRUE(view_.enabled.at(outlet)) << outlet;
    EXPECT_EQ(master_.currentExportViewController(), nullptr);
    EXPECT_FALSE(view_.exportView);
}

}  // namespace
}  // namespace customizer
