// Alerts as a person meets them: real buttons pressed by title, one alert at a time, the delegate
// told the index on the click and again after the fade-out.

#include "Foundation/NSLogCapture.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/testing/UITestDriver.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

// Records each delegate call as "<title> clicked <index>" or "<title> dismissed <index>", in
// order, so that a test can compare the whole sequence with one vector.
struct RecordingDelegate : UIAlertViewDelegate {
    std::vector<std::string> heard;
    void alertViewClickedButtonAtIndex(UIAlertView* alert, NSInteger index) override
    {
        heard.push_back(alert->title() + " clicked " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override
    {
        heard.push_back(alert->title() + " dismissed " + std::to_string(index));
    }
};

// The driver is declared first, so the clock is virtual before the window is made. Members are
// destroyed in reverse order, so real time returns only after the window and delegate are gone.
struct AlertTest : ::testing::Test {
    UITestDriver driver;
    std::shared_ptr<UIWindow> window = keyWindow();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AlertTest, ButtonIndicesPutTheCancelTitleFirst)
{
    // With a cancel title, Cancel takes index 0 and the other titles follow as 1 and 2. Index 3 is
    // past the end and answers an empty title.
    auto withCancel = UIAlertView::make("A", "", delegate, "Cancel", {"One", "Two"});
    EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
    EXPECT_EQ(withCancel->numberOfButtons(), 3);
    EXPECT_EQ(withCancel->buttonTitleAtIndex(0), "Cancel");
    EXPECT_EQ(withCancel->buttonTitleAtIndex(2), "Two");
    EXPECT_EQ(withCancel->buttonTitleAtIndex(3), "");
    // With no cancel title, cancelButtonIndex is -1 and the first other title takes index 0.
    auto without = UIAlertView::make("B", "", delegate, std::nullopt, {"Only"});
    EXPECT_EQ(without->cancelButtonIndex(), -1);
    EXPECT_EQ(without->buttonTitleAtIndex(0), "Only");
}

TEST_F(AlertTest, TwoAlertsShowOneAfterTheOther)
{
    auto first = UIAlertView::make("First", "A message long enough to wrap over more than one line of the panel.",
                                   delegate, "Cancel", {"OK"});
    auto second = UIAlertView::make("Second", "", delegate, "Close");
    // Showing the second alert while the first is up queues it: only the first joins the window.
    first->show();
    second->show();
    EXPECT_EQ(UIAlertView::visibleAlert(), first);
    EXPECT_EQ(first->superview(), window);
    EXPECT_FALSE(second->superview());
    EXPECT_FALSE(driver.pressAlertButton("Close"));  // not on the visible alert

    // The alert covers the window: a tap beside the panel reaches nothing behind it.
    EXPECT_EQ(window->hitTest(CGPointMake(5, 5), nullptr), first);

    // OK is index 1 because Cancel holds 0. The click is heard at once; the dismiss comes only
    // after the 0.2 s fade.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"First clicked 1"}));
    // At 0.1 s into the 0.2 s fade, the first alert is still the visible one. By 0.25 s it has
    // left the window, and the queued second alert takes its place.
    driver.advance(0.1);
    EXPECT_EQ(UIAlertView::visibleAlert(), first);  // still fading
    driver.advance(0.15);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(UIAlertView::visibleAlert(), second);

    // Close is the second alert's cancel button, so both of its calls carry index 0.
    ASSERT_TRUE(driver.pressAlertButton("Close"));
    driver.advance(0.25);
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"First clicked 1", "First dismissed 1", "Second clicked 0",
                                                         "Second dismissed 0"}));
    // With both alerts dismissed, no alert is visible, so pressing a button by title answers
    // false.
    EXPECT_FALSE(driver.pressAlertButton("Close"));
}

TEST_F(AlertTest, TheMessageWrapsInsideThePanel)
{
    auto alert = UIAlertView::make("Title", "A message long enough to wrap over more than one line of the panel.",
                                   delegate, "OK");
    alert->show();
    auto button = alert->buttonWithTitle("OK");
    ASSERT_TRUE(button);
    // The button's superview is the panel, whose width stays at 270 points however long the
    // message is.
    CGRect panel = button->superview()->frame();
    EXPECT_EQ(panel.size.width, 270);
    EXPECT_GT(panel.size.height, 44 + 17 + 2 * 18);  // title, two lines of message, the button
    EXPECT_TRUE(CGRectContainsRect(window->bounds(), panel));
    // The alert is dismissed and its fade run out so that it is not left as the visible alert,
    // which UIAlertView reports through a static and so carries across tests.
    driver.pressAlertButton("OK");
    driver.advance(0.25);
}

TEST_F(AlertTest, WithoutAKeyWindowNothingShows)
{
    auto alert = UIAlertView::make("Lost", "", delegate, "OK");
    // Releasing the fixture's window is what leaves no key window here. show then logs exactly one
    // line, and no alert becomes visible.
    window.reset();
    // The capture begins after make, so it counts only what show logs.
    NSLogCapture capture;
    alert->show();
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_EQ(capture.lines().size(), 1u);
}

// A desktop keyboard on an alert: Escape as its cancel button, Return as its default button.
TEST_F(AlertTest, EscapeCancelsAndReturnPressesTheDefaultButton)
{
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        bool escape;  // else Return
        std::vector<std::string> heard;
    };
    // Escape acts only where there is a cancel button. Return presses the first other button
    // (index 1 beside Cancel), the cancel button when it stands alone, or index 0 when there is no
    // cancel button.
    const Case cases[] = {
        {"escape on cancel and OK", "Cancel", {"OK"}, true, {"A clicked 0", "A dismissed 0"}},
        {"return on cancel and OK", "Cancel", {"OK"}, false, {"A clicked 1", "A dismissed 1"}},
        {"return on a lone cancel", "Close", {}, false, {"A clicked 0", "A dismissed 0"}},
        {"escape without a cancel button", std::nullopt, {"Only"}, true, {}},
        {"return without a cancel button", std::nullopt, {"Only", "Other"}, false, {"A clicked 0", "A dismissed 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty record, because the delegate is shared by every case.
        delegate->heard.clear();
        auto alert = UIAlertView::make("A", "", delegate, c.cancel, c.others);
        alert->show();
        // The key answers true exactly when it made the alert call its delegate; Escape with no
        // cancel button does nothing and answers false.
        EXPECT_EQ(c.escape ? driver.pressEscape() : driver.pressReturnOutsideText(), !c.heard.empty());
        // 0.3 s covers the 0.2 s fade, so the dismiss call has been heard too.
        driver.advance(0.3);
        EXPECT_EQ(delegate->heard, c.heard);
        // An alert the key left up is dismissed in code so that the next case's alert is not
        // queued behind it.
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
        driver.advance(0.3);
    }
}

}  // namespace

}  // namespace tessel
