/*
 * Drives gesture recognizers attached to a 200-point RecordingView at (50, 50) in the key window,
 * feeding touches through UITestDriver while a StateRecorder collects the states each recognizer
 * reports. The driver lets time pass between events, so timing thresholds can be probed just below
 * and just above their bounds. The tests cover taps (count, interval, movement, finger count),
 * long-press timing and movement, pan translation, reset, velocity and disabling, translation read
 * in a rotated view's coordinates, pinch scale and rotation angle, and turning fingers that must
 * not count as a pinch. A recorder's also callback runs as states are recorded, so a test can read
 * values at that moment.
 */
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIRotationGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/testing/UITestDriver.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tessel {

namespace {

struct GestureTest : ::testing::Test {
    UITestDriver driver;
    std::shared_ptr<UIWindow> window = keyWindow();
    std::shared_ptr<RecordingView> view = UIView::viewWithFrame<RecordingView>(CGRectMake(50, 50, 200, 200));
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
    GestureTest() { window->addSubview(view); }
};

TEST_F(GestureTest, TapsRecogniseWithinTheIntervalAndFailOnMovement)
{
    struct Case {
        const char* name;
        NSUInteger taps;
        std::function<void(UITestDriver&)> act;
        States expected;
    };
    const Case cases[] = {
        {"single tap", 1, [](UITestDriver& d) { d.tap(CGPointMake(100, 100)); }, {Ended}},
        {"double tap", 2, [](UITestDriver& d) { d.tap(CGPointMake(100, 100), 2); }, {Ended}},
        {"double tap too slow",
         2,
         [](UITestDriver& d) {
             d.tap(CGPointMake(100, 100));
             // 0.4 s between the taps is too long for a double tap, so nothing is recognised.
             d.advance(0.4);
             d.tap(CGPointMake(100, 100));
         },
         {}},
        {"second tap starting 0.34 s after the first",
         2,
         [](UITestDriver& d) {
             // The first press lifts at 0.1 s and the second begins at 0.34 s, which is still
             // within the double-tap interval.
             d.press(CGPointMake(100, 100), 0.1);
             d.advance(0.24);
             d.press(CGPointMake(100, 100), 0.1);
         },
         {Ended}},
        {"a 20-point move",
         1,
         [](UITestDriver& d) {
             // A 20-point move during the tap fails it.
             d.drag({{100, 100}, {120, 100}}, 0.1);
         },
         {}},
        {"an 8-point move",
         1,
         [](UITestDriver& d) {
             // An 8-point move stays within tolerance, so the tap still ends.
             d.drag({{100, 100}, {108, 100}}, 0.1);
         },
         {Ended}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per case keeps each case's states separate.
        auto rec = std::make_shared<StateRecorder>();
        auto tap = addRecognizer<UITapGestureRecognizer>(*view, rec);
        tap->setNumberOfTapsRequired(c.taps);
        c.act(driver);
        // Waiting 0.5 s lets any pending wait for a further tap run out before the states are
        // checked.
        driver.advance(0.5);
        EXPECT_EQ(rec->states, c.expected);
        EXPECT_EQ(tap->state(), Possible);  // reset once its touches lifted
        // Removing the recognizer leaves the next case's recognizer alone on the view.
        view->removeGestureRecognizer(tap.get());
    }
}

TEST_F(GestureTest, TwoFingerTapNeedsBothFingers)
{
    auto tap = addRecognizer<UITapGestureRecognizer>(*view, recorder);
    tap->setNumberOfTouchesRequired(2);
    // One finger cannot satisfy a two-touch requirement.
    driver.tap(CGPointMake(100, 100));
    EXPECT_TRUE(recorder->states.empty());
    driver.touches({{0, UITouchPhaseBegan, {100, 100}}, {1, UITouchPhaseBegan, {150, 100}}});
    driver.advance(0.05);
    driver.touches({{0, UITouchPhaseEnded, {100, 100}}, {1, UITouchPhaseEnded, {150, 100}}});
    EXPECT_EQ(recorder->states, (States{Ended}));
    // The fingers at window x 100 and 150 centre on 125, and with the view's origin at 50 that
    // gives 75.
    EXPECT_EQ(tap->locationInView(view.get()).x, 75);  // the centroid, in the view
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndChangesWithMoves)
{
    auto press = addRecognizer<UILongPressGestureRecognizer>(*view, recorder);
    driver.touchDown(0, {100, 100});
    driver.advance(0.49);
    EXPECT_TRUE(recorder->states.empty());
    // The press begins only after a total of 0.51 s, not at 0.49 s.
    driver.advance(0.02);
    EXPECT_EQ(recorder->states, (States{Began}));
    driver.touchMove(0, {130, 100});  // past the allowable movement, but it has begun
    driver.touchUp(0, {130, 100});
    EXPECT_EQ(recorder->states, (States{Began, Changed, Ended}));

    recorder->states.clear();
    driver.touchDown(0, {100, 100});
    // Moving 15 points before the press has begun exceeds the allowable movement.
    driver.touchMove(0, {115, 100});
    driver.advance(0.6);
    driver.touchUp(0, {115, 100});
    EXPECT_TRUE(recorder->states.empty()) << "moving 15 points first fails it";

    press->setMinimumPressDuration(0);
    driver.touchDown(0, {100, 100});
    EXPECT_EQ(recorder->states, (States{Began})) << "a zero duration begins on touch-down";
    driver.touchUp(0, {100, 100});
    EXPECT_EQ(recorder->states, (States{Began, Ended}));
}

TEST_F(GestureTest, PanFollowsTheFingerCanBeResetAndIsCancelledWhenDisabled)
{
    auto pan = addRecognizer<UIPanGestureRecognizer>(*view, recorder);
    std::vector<CGPoint> translations;
    // Captures the translation each time a state is recorded, so translations[i] belongs to
    // states[i].
    recorder->also = [&](UIGestureRecognizer*) { translations.push_back(pan->translationInView(view.get())); };
    driver.touchDown(0, {100, 100});
    driver.touchMove(0, {108, 100});
    EXPECT_TRUE(recorder->states.empty()) << "not past 10 points";
    // 15 points from touch-down crosses the threshold, so Began is reported with a translation of
    // 15.
    driver.touchMove(0, {115, 100});
    // (130, 110) gives Changed, with a translation of (30, 10) from the touch-down point.
    driver.touchMove(0, {130, 110});
    ASSERT_EQ(recorder->states, (States{Began, Changed}));
    EXPECT_EQ(translations[0].x, 15);
    EXPECT_EQ(translations[1].x, 30);
    EXPECT_EQ(translations[1].y, 10);

    // Zeroing the translation re-bases it at (130, 110), so the move to (140, 110) reads as (10,
    // 0).
    pan->setTranslation(CGPointZero, view.get());
    driver.touchMove(0, {140, 110});
    EXPECT_EQ(translations.back().x, 10);
    EXPECT_EQ(translations.back().y, 0);

    // Disabling the recognizer mid-gesture reports Cancelled and returns its state to Possible.
    pan->setEnabled(false);
    EXPECT_EQ(recorder->states.back(), Cancelled);
    EXPECT_EQ(pan->state(), Possible);
    driver.touchMove(0, {160, 110});
    driver.touchUp(0, {160, 110});
    EXPECT_EQ(recorder->states.back(), Cancelled) << "a disabled recogniser ignores its touches";

    pan->setEnabled(true);
    recorder->states.clear();
    CGPoint velocity{};
    recorder->also = [&](UIGestureRecognizer*) { velocity = pan->velocityInView(view.get()); };
    // The velocity read at Ended is 100 points over 0.5 s, which is 200 points per second.
    driver.drag({{100, 100}, {100, 200}}, 0.5);
    EXPECT_EQ(folded(recorder->states), (States{Began, Changed, Ended}));
    EXPECT_NEAR(velocity.y, 200, 0.5) << "100 points in 0.5 s, read at the lift";
    driver.drag({{100, 100}, {100, 200}}, 0.5, 0.1);
    EXPECT_EQ(velocity.y, 0) << "held still for a tenth of a second";
}

TEST_F(GestureTest, PanTranslationIsInTheAskingViewsCoordinates)
{
    auto turned = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    turned->setTransform(CGAffineTransformMakeRotation(float(std::numbers::pi / 2)));
    view->addSubview(turned);
    auto pan = addRecognizer<UIPanGestureRecognizer>(*view, recorder);
    driver.drag({{100, 100}, {140, 100}}, 0.2);
    // The translation is expressed in the asking view's coordinates, not in those of the view the
    // recognizer is attached to.
    CGPoint t = pan->translationInView(turned.get());
    EXPECT_NEAR(t.x, 0, 1e-4);
    EXPECT_NEAR(t.y, -40, 1e-4);  // the finger moved along the turned view's -y
}

TEST_F(GestureTest, PinchScaleAndRotationFollowTheFingers)
{
    auto pinch = addRecognizer<UIPinchGestureRecognizer>(*view, recorder);
    CGFloat scale = 0;
    recorder->also = [&](UIGestureRecognizer*) { scale = pinch->scale(); };
    driver.pinch(CGPointMake(150, 150), 60, 120, 0.5);
    EXPECT_EQ(folded(recorder->states), (States{Began, Changed, Ended}));
    // Scale 2 is the ratio 120 / 60 of the two spreads passed to pinch.
    EXPECT_FLOAT_EQ(scale, 2);
    view->removeGestureRecognizer(pinch.get());

    auto rotationRecorder = std::make_shared<StateRecorder>();
    auto rotation = addRecognizer<UIRotationGestureRecognizer>(*view, rotationRecorder);
    CGFloat angle = 0;
    rotationRecorder->also = [&](UIGestureRecognizer*) { angle = rotation->rotation(); };
    // A quarter turn about (150, 150) must report an angle of π/2.
    driver.rotate(CGPointMake(150, 150), 50, CGFloat(std::numbers::pi / 2), 0.5);
    EXPECT_EQ(folded(rotationRecorder->states), (States{Began, Changed, Ended}));
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-4);
    // Past half a turn the angle keeps counting.
    driver.rotate(CGPointMake(150, 150), 50, CGFloat(1.5 * std::numbers::pi), 1);
    EXPECT_NEAR(angle, 1.5 * std::numbers::pi, 1e-4);
}

// Turning fingers keep their distance only to within rounding: that is no pinch. Half a point more
// is.
TEST_F(GestureTest, TwoFingersThatOnlyTurnMakeNoPinch)
{
    auto pinch = addRecognizer<UIPinchGestureRecognizer>(*view, recorder);
    // A 0.7-radian turn at radius 50 must leave the pinch in Possible.
    driver.rotate(CGPointMake(150, 150), 50, 0.7f, 0.5);
    EXPECT_TRUE(recorder->states.empty()) << "a turn was taken for a pinch";
    EXPECT_EQ(pinch->state(), UIGestureRecognizerStatePossible);

    // A change of just one point in spread, from 100 to 101, is enough for a pinch.
    driver.pinch(CGPointMake(150, 150), 100, 101, 0.1);
    EXPECT_EQ(folded(recorder->states), (States{Began, Changed, Ended}));
}

}  // namespace

}  // namespace tessel
