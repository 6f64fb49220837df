// The side panels and the logo button driven by taps: the panel's fixed layout, the texts per
// class, Done and the action buttons with what their delegates hear, the developer panel's
// leaving alert and the page it opens, and the panels as drawn against a reviewed golden image
// (regenerate with TESSEL_UPDATE_GOLDEN=1 and look at it).
#include "QZShellTestSupport.h"

#include "TesselSDK/shell/QZAboutView.h"
#include "TesselSDK/shell/QZDeveloperInfoView.h"
#include "TesselSDK/shell/QZFeedbackView.h"
#include "TesselSDK/shell/QZLogoButton.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/testing/UIGoldenImage.h"

#include <string>

namespace tessel {

namespace {

// One object takes both delegate roles, so a test can check that one callback fired while the
// other stayed at zero.
struct RecordingPanelDelegate : QZAboutViewDelegate, QZFeedbackViewDelegate {
    int dismissed = 0;
    int feedbackRequests = 0;
    void aboutViewDismissed(QZAboutView*) override { ++dismissed; }
    void feedbackViewRequestedSendFeedback(QZFeedbackView*) override { ++feedbackRequests; }
};

// Formats a frame as "x,y wxh" for failure messages; std::to_string prints six decimals, so 10
// appears as 10.000000.
std::string describe(CGRect r)
{
    return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " + std::to_string(r.size.width) + "x" +
           std::to_string(r.size.height);
}

class QZAboutViewTest : public QZShellTest {
protected:
    // Shown as the root screen shows it: sized to fit, centred in the window.
    template <class T>
    std::shared_ptr<T> show()
    {
        // The 10x10 frame is only a starting value, because sizeToFit below replaces it with the
        // panel's own size.
        auto panel = UIView::viewWithFrame<T>(CGRectMake(0, 0, 10, 10));
        panel->setDelegate(delegate_);
        panel->sizeToFit();
        panel->setCenter(QZCGRectGetCenter(window_->bounds()));
        window_->addSubview(panel);
        driver_.turn();
        return panel;
    }

    // Every panel shown in a test reports to this one recorder, and its counts are never reset
    // within a test.
    std::shared_ptr<RecordingPanelDelegate> delegate_ = std::make_shared<RecordingPanelDelegate>();
};

TEST_F(QZAboutViewTest, EveryPanelLaysOutTheSameFixedFrames)
{
    struct Case {
        std::shared_ptr<QZAboutView> panel;
        const char* about;
        const char* action;
    };
    // The base panel starts at an offset, 500-wide frame, which shows that its size does not
    // depend on the starting frame; its texts are empty.
    const Case cases[] = {
        {UIView::viewWithFrame<QZAboutView>(CGRectMake(3, 4, 500, 10)), "", ""},
        {UIView::viewWithFrame<QZFeedbackView>(CGRectZero),
         "Have a suggestion to improve this photo editor? Let us know.", "Send Feedback"},
        {UIView::viewWithFrame<QZDeveloperInfoView>(CGRectZero),
         "Tessel is the world's leading photo editing platform. Developers: learn how to add it to your app in "
         "minutes.",
         "Visit the Developer Site"},
    };
    for (const auto& c : cases) {
        auto& panel = *c.panel;
        // The offered 1000x1000 is ignored, and the panel asks for its fixed 284x282.
        EXPECT_TRUE(CGSizeEqualToSize(panel.sizeThatFits(CGSizeMake(1000, 1000)), CGSizeMake(284, 282)));
        panel.sizeToFit();
        panel.layoutIfNeeded();
        EXPECT_EQ(panel.aboutLabel()->text(), c.about);
        EXPECT_EQ(panel.actionButton()->currentTitle().value_or(""), c.action);
        EXPECT_EQ(panel.doneButton()->currentTitle().value_or(""), "Done");
        EXPECT_EQ(panel.versionLabel()->text(), "Version 3.3.11");

        // The shadow reaches 25 points past each edge (284 + 2 * 25 = 334, 282 + 2 * 25 = 332).
        // The label spans 25 to 259 and ends at 92 + 76 = 168, 4 points above the action button.
        // Done starts 17 points below the action button's bottom at 214.
        const std::pair<CGRect, CGRect> frames[] = {
            {panel.shadowView()->frame(), CGRectMake(-25, -25, 334, 332)},
            {panel.backgroundView()->frame(), CGRectMake(0, 0, 284, 282)},
            {panel.aboutLabel()->frame(), CGRectMake(25, 92, 234, 76)},
            // 9.5 points either side of a button: rounded to 10.
            {panel.actionButton()->frame(), CGRectMake(10, 172, 265, 42)},
            {panel.doneButton()->frame(), CGRectMake(10, 231, 265, 42)},
        };
        for (const auto& [actual, expected] : frames)
            EXPECT_TRUE(CGRectEqualToRect(actual, expected)) << c.action << ": " << describe(actual);

        // Logo and version share the 88-point header, centred together.
        CGRect logo = panel.logoView()->frame(), version = panel.versionLabel()->frame();
        // If the logo image were missing, its height would be zero and the header checks would
        // measure only the version label.
        ASSERT_GT(logo.size.height, 0);
        // Worked example with a 40-point logo and a 20-point version label: top = (88 - 60) / 2 =
        // 14, the logo's centre is 14 + 20 + 4 = 38 (4 points below its stacked place), and the
        // version's centre is 14 + 40 + 10 = 64. Both are centred at x = 284 / 2 = 142.
        CGFloat top = (88 - (logo.size.height + version.size.height)) / 2;
        EXPECT_EQ(CGRectGetMidY(logo), top + logo.size.height / 2 + 4);
        EXPECT_EQ(CGRectGetMidY(version), top + logo.size.height + version.size.height / 2);
        EXPECT_EQ(CGRectGetMidX(logo), 142);
        EXPECT_EQ(CGRectGetMidX(version), 142);
    }
}

TEST_F(QZAboutViewTest, TheLongestTextWrapsInsideItsAreaAndTheButtonsKeepTheirPlaces)
{
    auto panel = show<QZDeveloperInfoView>();
    auto label = panel->aboutLabel();
    CGFloat oneLine = label->font()->lineHeight();
    // A zero height in the offered size leaves the height unlimited, so this is the height the
    // text needs at the label's 234-point width.
    CGFloat needed = label->sizeThatFits(CGSizeMake(234, 0)).height;
    EXPECT_GT(needed, 2 * oneLine) << "wraps";
    EXPECT_LE(needed, 76) << "inside the label area";
    // The label keeps its fixed 76 points whatever the text needs, so the action button stays at
    // 172.
    EXPECT_EQ(label->frame().size.height, 76);
    EXPECT_EQ(panel->actionButton()->frame().origin.y, 172);
}

TEST_F(QZAboutViewTest, DoneTellsTheDelegateAndNothingWithoutOne)
{
    auto panel = show<QZAboutView>();
    // The assertion ends the test if no tappable view carries the label.
    ASSERT_TRUE(driver_.tapViewWithLabel("Done"));
    EXPECT_EQ(delegate_->dismissed, 1);
    // The base panel's action button does nothing.
    driver_.tap(*panel->actionButton());
    EXPECT_EQ(delegate_->dismissed, 1);
    // Once the delegate is cleared, Done can still be tapped, and the count stays at 1.
    panel->setDelegate({});
    ASSERT_TRUE(driver_.tapViewWithLabel("Done"));
    EXPECT_EQ(delegate_->dismissed, 1);
}

TEST_F(QZAboutViewTest, SendFeedbackAsksTheFeedbackDelegate)
{
    auto panel = show<QZFeedbackView>();
    ASSERT_TRUE(driver_.tapViewWithLabel("Send Feedback"));
    // The panel's plain delegate is already set by show(), so Send Feedback reaches only the
    // separate feedback delegate.
    EXPECT_EQ(delegate_->feedbackRequests, 0) << "no feedback delegate yet";
    panel->setFeedbackDelegate(delegate_);
    ASSERT_TRUE(driver_.tapViewWithLabel("Send Feedback"));
    EXPECT_EQ(delegate_->feedbackRequests, 1);
    // Asking for feedback does not dismiss the panel.
    EXPECT_EQ(delegate_->dismissed, 0);
}

TEST_F(QZAboutViewTest, TheDeveloperPageOpensOnlyAfterTheLeavingAlertsOpen)
{
    show<QZDeveloperInfoView>();
    auto app = UIApplication::sharedApplication();
    // The shared application may already hold URLs from earlier work, so the test compares against
    // this starting count.
    size_t opened = app->openedURLs().size();

    ASSERT_TRUE(driver_.tapViewWithLabel("Visit the Developer Site"));
    auto alert = UIAlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Leave the App?");
    EXPECT_EQ(alert->message(), "You will now be taken to Safari. Would you like to continue?");
    ASSERT_TRUE(driver_.pressAlertButton("Cancel"));
    // The driver's clock moves 0.3 seconds before the alert is checked as gone.
    driver_.advance(0.3);
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_EQ(app->openedURLs().size(), opened) << "cancelled: nothing opened";

    ASSERT_TRUE(driver_.tapViewWithLabel("Visit the Developer Site"));
    ASSERT_TRUE(driver_.pressAlertButton("Open"));
    driver_.advance(0.3);
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    // back() is the URL opened most recently, the one the Open press caused.
    EXPECT_EQ(app->openedURLs().back(), "https://developers.example.com/tessel");
}

struct Presses {
    int count = 0;
    void pressed() { ++count; }
};

TEST_F(QZAboutViewTest, TheLogoButtonIsFoundByItsWordsAndShowsItsPressedMark)
{
    auto button = UIView::viewWithFrame<QZLogoButton>(CGRectMake(220, 400, 100, 20));
    auto presses = std::make_shared<Presses>();
    button->addTarget(presses, &Presses::pressed, UIControlEventTouchUpInside);
    window_->addSubview(button);
    driver_.turn();
    ASSERT_TRUE(button->logoView()->image());
    ASSERT_TRUE(button->logoView()->highlightedImage());
    // The logo is centred in the 100x20 button's own coordinates, at (50, 10).
    EXPECT_TRUE(CGPointEqualToPoint(button->logoView()->center(), CGPointMake(50, 10))) << "centred";

    EXPECT_EQ(UITestDriver::visibleViewWithLabel("Powered by Tessel"), button);
    // The first press is held so the highlight can be seen while down and cleared on release. It
    // counts as one touch-up-inside, and the tap below makes two.
    driver_.touchDown(0, UITestDriver::windowPoint(*button));
    EXPECT_TRUE(button->logoView()->isHighlighted());
    driver_.touchUp(0, UITestDriver::windowPoint(*button));
    EXPECT_FALSE(button->logoView()->isHighlighted());
    ASSERT_TRUE(driver_.tapViewWithLabel("Powered by Tessel"));
    EXPECT_EQ(presses->count, 2);
}

TEST_F(QZAboutViewTest, PanelsAsDrawn)
{
    // At a screen scale of 2 the snapshot has twice the point size in pixels, to match the stored
    // image.
    PlatformSettings::setScreenScale(2);
    // The two 284x282 panels sit 30 points from the sides and 52 apart (30 + 284 = 314, 366 - 314
    // = 52, 366 + 284 + 30 = 680). The backdrop's 340-point height leaves 29 points above and
    // below each panel.
    auto backdrop = UIView::viewWithFrame(CGRectMake(0, 0, 680, 340));
    backdrop->setBackgroundColor(UIColor::colorWithRed(0.35f, 0.4f, 0.45f, 1));
    auto feedback = UIView::viewWithFrame<QZFeedbackView>(CGRectMake(30, 29, 284, 282));
    auto developer = UIView::viewWithFrame<QZDeveloperInfoView>(CGRectMake(366, 29, 284, 282));
    backdrop->addSubview(feedback);
    backdrop->addSubview(developer);
    auto image = UIViewSnapshot(*backdrop);
    ASSERT_TRUE(image);
    UIGoldenOutcome outcome = UICompareWithGolden(
        image->CGImage(), std::string(TESSEL_SHELL_GOLDEN_DIR) + "/about_panels.png", ::testing::TempDir());
    // When the golden image was rewritten, the test is skipped instead of passing, so the new
    // image gets looked at.
    if (outcome.updated) GTEST_SKIP() << outcome.message;
    EXPECT_TRUE(outcome.matches) << outcome.message;
}

}  // namespace

}  // namespace tessel
