/*
 * Exercises a UIControl placed in the key window, with a Listener whose methods record, as short
 * strings, which control events reached it and whether a sender or event came with each. The
 * fixture registers one Listener method per control event, so the order of entries in the list is
 * the order the control sent them. Each test then drives touches through UITestDriver, or sends
 * events directly, and compares the recorded list. The tests cover highlighting and tracking
 * during a touch, disabled controls, removing targets by target, action and event with null
 * wildcards, and targets that are held weakly.
 */
#include "UIKit/UIControl.h"
#include "UIKit/testing/UITestDriver.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

using Heard = std::vector<std::string>;

// The actions take zero, one or two arguments, so addTarget must accept each of these member
// shapes; the recorded text tells a null sender or event apart from a real one.
struct Listener {
    Heard heard;
    void down() { heard.push_back("down"); }
    void upInside(UIControl* sender) { heard.push_back(sender ? "up inside" : "up inside, no sender"); }
    void upOutside(UIControl*, UIEvent* event) { heard.push_back(event ? "up outside" : "up outside, no event"); }
    void cancel() { heard.push_back("cancel"); }
    void changed(UIControl* sender, UIEvent* event)
    {
        heard.push_back(std::string("changed") + (sender ? "" : " no sender") + (event ? " with event" : ""));
    }
};

struct ControlTest : ::testing::Test {
    UITestDriver driver;
    std::shared_ptr<UIWindow> window = keyWindow();
    // The frame spans 50 to 150 in window points on each axis, so (100, 100) and (140, 100) lie
    // inside it and (200, 100) lies outside.
    std::shared_ptr<UIControl> control = UIView::viewWithFrame<UIControl>(CGRectMake(50, 50, 100, 100));
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    ControlTest()
    {
        window->addSubview(control);
        control->addTarget(listener, &Listener::down, UIControlEventTouchDown);
        control->addTarget(listener, &Listener::upInside, UIControlEventTouchUpInside);
        control->addTarget(listener, &Listener::upOutside, UIControlEventTouchUpOutside);
        control->addTarget(listener, &Listener::cancel, UIControlEventTouchCancel);
        control->addTarget(listener, &Listener::changed, UIControlEventValueChanged);
    }
};

TEST_F(ControlTest, TrackingHighlightsWhileInsideAndEndsInsideOrOutside)
{
    std::vector<bool> highlights;
    // (100, 100) is inside the frame, so touch-down highlights the control and starts tracking.
    driver.touchDown(0, {100, 100});
    highlights.push_back(control->isHighlighted());
    // x 200 is past the right edge at 150, so the highlight drops while tracking goes on.
    driver.touchMove(0, {200, 100});
    highlights.push_back(control->isHighlighted());
    driver.touchMove(0, {140, 100});
    highlights.push_back(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    driver.touchUp(0, {140, 100});
    highlights.push_back(control->isHighlighted());
    EXPECT_EQ(highlights, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(listener->heard, (Heard{"down", "up inside"}));
    EXPECT_FALSE(control->isTracking());

    listener->heard.clear();
    // The lift at (300, 300) lies outside the frame, so the release is reported as up outside.
    driver.drag({{100, 100}, {300, 300}}, 0.2);
    EXPECT_EQ(listener->heard, (Heard{"down", "up outside"}));

    listener->heard.clear();
    driver.touchDown(0, {100, 100});
    // A cancelled touch sends only cancel and still clears the highlight.
    driver.touchCancel(0, {100, 100});
    EXPECT_EQ(listener->heard, (Heard{"down", "cancel"}));
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTest, DisabledControlsSendNothing)
{
    control->setEnabled(false);
    // The state is exactly Disabled, with no other flag combined into it.
    EXPECT_EQ(control->state(), UIControlStateDisabled);
    driver.tap(*control);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTest, RemovalByTargetAndActionAndTheNullWildcards)
{
    control->sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventTouchUpInside);
    // "changed" with no suffix shows that a direct send passes the control as sender and no event;
    // up inside is heard first even though ValueChanged is named first in the mask.
    EXPECT_EQ(listener->heard, (Heard{"up inside", "changed"}));

    listener->heard.clear();
    control->removeTarget(listener, &Listener::upInside, UIControlEventTouchUpInside);
    // Removal must match the event an action was added under; down was added for TouchDown, so
    // this removes nothing and the tap still gives "down".
    control->removeTarget(listener, &Listener::down, UIControlEventTouchUpInside);  // not its event
    driver.tap(*control);
    EXPECT_EQ(listener->heard, (Heard{"down"}));

    auto other = std::make_shared<Listener>();
    control->addTarget(other, &Listener::down, UIControlEventTouchDown);
    // A null target matches every target, so this strips Listener::down from both listener and
    // other at once.
    control->removeTarget(nullptr, &Listener::down, UIControlEventAllEvents);
    listener->heard.clear();
    driver.tap(*control);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_TRUE(other->heard.empty());

    // A null target and a null action over all events clear every registration, so the send below
    // reaches nobody.
    control->removeTarget(nullptr, nullptr, UIControlEventAllEvents);
    control->sendActionsForControlEvents(UIControlEventAllEvents);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(ControlTest, TargetsAreHeldWeakly)
{
    std::weak_ptr<Listener> weak = listener;
    // The fixture held the only strong reference, so immediate expiry shows addTarget kept none of
    // its own.
    listener.reset();
    EXPECT_TRUE(weak.expired());
    driver.tap(*control);  // nothing to call, nothing breaks
}

}  // namespace

}  // namespace tessel
