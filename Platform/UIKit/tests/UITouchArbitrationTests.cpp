/*
 * Tests how touches are shared out among nested views, gesture recognisers and their delegates.
 * The fixture puts `inner` (50,50 to 250,250) inside `outer` (0,0 to 300,300) in a key window, so
 * a point like (100,100) lands in `inner`. Each test attaches recognisers through `addRecognizer`,
 * which logs every state into a `StateRecorder`, and reads what each `RecordingView` heard.
 * `folded` collapses runs of Changed or "moved", so the expectations do not depend on how many
 * move steps the driver sends. The driver's clock moves only through `advance`, so timing rules
 * such as tap intervals and press durations are checked exactly.
 */
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/testing/UITestDriver.h"
#include "UITouchTestSupport.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

using Heard = std::vector<std::string>;

// The fixture's members are built in declaration order, so the window exists before `outer` and
// `inner` are added to it in the constructor.
struct ArbitrationTest : ::testing::Test {
    UITestDriver driver;
    std::shared_ptr<UIWindow> window = keyWindow();
    std::shared_ptr<RecordingView> outer = UIView::viewWithFrame<RecordingView>(CGRectMake(0, 0, 300, 300));
    std::shared_ptr<RecordingView> inner = UIView::viewWithFrame<RecordingView>(CGRectMake(50, 50, 200, 200));
    ArbitrationTest()
    {
        window->addSubview(outer);
        outer->addSubview(inner);
    }
    // In window coordinates the drag goes from (100,100) to (100,160) over 0.3 s. That is (50,50)
    // to (50,110) in `inner`, so it never leaves `inner`.
    void dragInside() { driver.drag({{100, 100}, {100, 160}}, 0.3); }
};

TEST_F(ArbitrationTest, NestedPansTheInnerWinsUnlessADelegateAllowsBoth)
{
    auto outerStates = std::make_shared<StateRecorder>(), innerStates = std::make_shared<StateRecorder>();
    // The outer pan is kept so that a delegate can be given to it later. The inner one needs no
    // handle.
    auto outerPan = addRecognizer<UIPanGestureRecognizer>(*outer, outerStates);
    addRecognizer<UIPanGestureRecognizer>(*inner, innerStates);
    dragInside();
    EXPECT_EQ(folded(innerStates->states), (States{Began, Changed, Ended}));
    // Without a delegate only the innermost pan recognises; the outer one never reports a single
    // state.
    EXPECT_TRUE(outerStates->states.empty());

    auto both = std::make_shared<GestureDelegate>();
    both->simultaneous = true;
    // The delegate is set on the outer pan only, and that alone lets both pans run through the
    // same drag.
    outerPan->setDelegate(both);
    // Only the inner recorder needs clearing, because the outer one was still empty.
    innerStates->states.clear();
    dragInside();
    EXPECT_EQ(folded(innerStates->states), (States{Began, Changed, Ended}));
    EXPECT_EQ(folded(outerStates->states), (States{Began, Changed, Ended}));
}

TEST_F(ArbitrationTest, SingleTapWaitingForADoubleTapFiresOnlyAfterTheInterval)
{
    auto singles = std::make_shared<StateRecorder>(), doubles = std::make_shared<StateRecorder>();
    auto single = addRecognizer<UITapGestureRecognizer>(*inner, singles);
    auto twice = addRecognizer<UITapGestureRecognizer>(*inner, doubles);
    twice->setNumberOfTapsRequired(2);
    // The single tap may not end until the double tap has failed, so its Ended is held back until
    // the double-tap interval has passed.
    single->requireGestureRecognizerToFail(twice);

    driver.tap(CGPointMake(100, 100));
    driver.advance(0.25);
    // The interval has not run out by 0.25 s after the tap, so the single tap still reports
    // nothing.
    EXPECT_TRUE(singles->states.empty());
    driver.advance(0.1);  // 0.35 s after the tap began
    EXPECT_EQ(singles->states, (States{Ended}));
    EXPECT_TRUE(doubles->states.empty());

    singles->states.clear();
    // Two taps at the same point. The advance of 1 s lets any waiting single tap time out, and it
    // still reports nothing, because the double tap succeeded.
    driver.tap(CGPointMake(100, 100), 2);
    driver.advance(1);
    EXPECT_EQ(doubles->states, (States{Ended}));
    EXPECT_TRUE(singles->states.empty());
    // The view's touch-ends waited for the taps to decide, which cancelled them: the single tap
    // its tap, the double tap both of its own.
    EXPECT_EQ(inner->heard, (Heard{"began", "cancelled", "began", "began", "cancelled x2"}));
}

TEST_F(ArbitrationTest, ABeganRecogniserCancelsTheViewsTouchesUnlessToldNot)
{
    auto pan = addRecognizer<UIPanGestureRecognizer>(*inner, std::make_shared<StateRecorder>());
    dragInside();
    // Once the pan begins it cancels the view's touch, so the view hears "cancelled" where the
    // lift would have been.
    EXPECT_EQ(inner->folded(), (Heard{"began", "moved", "cancelled"}));

    inner->heard.clear();
    // With cancelling off, the view keeps its touch and hears the real "ended".
    pan->setCancelsTouchesInView(false);
    dragInside();
    EXPECT_EQ(inner->folded(), (Heard{"began", "moved", "ended"}));

    inner->heard.clear();
    // Cancelling is turned back on, so the next two cases show the delegate's effect and not the
    // flag's.
    pan->setCancelsTouchesInView(true);
    auto refuse = std::make_shared<GestureDelegate>();
    refuse->shouldBegin = false;
    pan->setDelegate(refuse);
    dragInside();
    EXPECT_EQ(inner->folded(), (Heard{"began", "moved", "ended"})) << "should-begin NO leaves the view its touches";
    // A pan refused by should-begin is still Possible after the drag, not in a began state.
    EXPECT_EQ(pan->state(), Possible);

    inner->heard.clear();
    // Resetting shouldBegin to nullopt leaves only the should-receive answer in play.
    refuse->shouldBegin = std::nullopt;
    refuse->shouldReceive = false;
    dragInside();
    EXPECT_EQ(inner->folded(), (Heard{"began", "moved", "ended"})) << "a touch it does not receive";
}

TEST_F(ArbitrationTest, ZeroDurationLongPressAndPanRunTogetherWhenAllowed)
{
    auto presses = std::make_shared<StateRecorder>(), pans = std::make_shared<StateRecorder>();
    auto press = addRecognizer<UILongPressGestureRecognizer>(*inner, presses);
    auto pan = addRecognizer<UIPanGestureRecognizer>(*inner, pans);
    // A duration of 0 lets the press begin on touch-down. The movement allowance is far larger
    // than the 60-point drag, so movement never fails it.
    press->setMinimumPressDuration(0);
    press->setAllowableMovement(3.4028235e38f);
    dragInside();
    EXPECT_EQ(presses->states.front(), Began);
    // Only the first press state is checked here: the press began before the pan could, and
    // without a delegate the pan never reports.
    EXPECT_TRUE(pans->states.empty()) << "the long press began first: the pan failed";

    presses->states.clear();
    auto both = std::make_shared<GestureDelegate>();
    both->simultaneous = true;
    press->setDelegate(both);
    // The delegate is given to both recognisers, so the simultaneous answer is there whichever of
    // them asks.
    pan->setDelegate(both);
    dragInside();
    EXPECT_EQ(folded(presses->states), (States{Began, Changed, Ended}));
    EXPECT_EQ(folded(pans->states), (States{Began, Changed, Ended}));
}

// A press that begins at once but waits for a longer press to fail (a tap beside a hold): a quick
// tap gives it Began, then Ended, once, whichever of the two hears the lift first; the view's
// touch is cancelled, and both start afresh for the next tap.
TEST_F(ArbitrationTest, AnImmediatePressWaitingForAHoldBeginsAndEndsOnTheLiftInEitherOrder)
{
    // The same scenario runs twice, adding the two recognisers in both orders, because the order
    // of adding decides which one hears the lift first.
    for (bool tapFirst : {false, true}) {
        SCOPED_TRACE(tapFirst ? "the tap added first" : "the hold added first");
        auto host = UIView::viewWithFrame<RecordingView>(CGRectMake(0, 0, 100, 100));
        window->addSubview(host);
        auto taps = std::make_shared<StateRecorder>(), holds = std::make_shared<StateRecorder>();
        std::shared_ptr<UILongPressGestureRecognizer> tap, hold;
        if (tapFirst) tap = addRecognizer<UILongPressGestureRecognizer>(*host, taps);
        hold = addRecognizer<UILongPressGestureRecognizer>(*host, holds);
        if (!tapFirst) tap = addRecognizer<UILongPressGestureRecognizer>(*host, taps);
        hold->setMinimumPressDuration(0.2);
        tap->setMinimumPressDuration(0);
        tap->requireGestureRecognizerToFail(hold);

        // Two rounds check that the tap returns to Possible and that the view's record starts
        // afresh for the next tap.
        for (int round = 0; round < 2; ++round) {
            taps->states.clear();
            host->heard.clear();
            driver.tap(CGPointMake(50, 50));
            EXPECT_EQ(taps->states, (States{Began, Ended}));
            EXPECT_TRUE(holds->states.empty());
            EXPECT_EQ(host->heard, (Heard{"began", "cancelled"}));
            EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible);
            // 0.3 s is past the hold's 0.2 s. Between rounds, time runs beyond the hold's duration
            // with no finger down, and the hold still reports nothing.
            driver.advance(0.3);
        }
        // Held past its time, the hold wins and the tap never begins.
        taps->states.clear();
        // Held for 0.3 s, longer than the hold's 0.2 s minimum, so the hold begins and the tap,
        // still waiting for it to fail, never does.
        driver.press(CGPointMake(50, 50), 0.3);
        EXPECT_TRUE(taps->states.empty());
        EXPECT_EQ(holds->states, (States{Began, Ended}));
        // The host is removed so that the second pass builds a new host and new recognisers
        // without the old host still in the window.
        host->removeFromSuperview();
    }
}

TEST_F(ArbitrationTest, TouchesPassUpTheResponderChainAndStayWithTheirView)
{
    // `plain` lies at (50,50) to (100,100) in window coordinates, so the drag's start at (60,60)
    // hits it, but a plain view passes its touches up to `inner`.
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    inner->addSubview(plain);
    driver.drag({{60, 60}, {200, 200}}, 0.2);  // leaves the plain view at once
    // Even after the finger leaves `plain`, the touch stays bound to the view first hit. `inner`
    // hears the whole sequence, and `outer` hears nothing, since `inner` handles it.
    EXPECT_EQ(inner->folded(), (Heard{"began", "moved", "ended"}));
    EXPECT_TRUE(outer->heard.empty());
}

TEST_F(ArbitrationTest, MultipleTouchOffGivesTheViewOnlyItsFirstTouch)
{
    auto pinches = std::make_shared<StateRecorder>();
    auto pinch = addRecognizer<UIPinchGestureRecognizer>(*inner, pinches);
    pinch->setCancelsTouchesInView(false);
    // Both fingers start inside `inner` (window x 100 and 200 at y 150) and move 10 points apart
    // each.
    auto twoFingers = [&] {
        driver.touches({{0, UITouchPhaseBegan, {100, 150}}, {1, UITouchPhaseBegan, {200, 150}}});
        driver.touches({{0, UITouchPhaseMoved, {90, 150}}, {1, UITouchPhaseMoved, {210, 150}}});
        driver.touches({{0, UITouchPhaseEnded, {90, 150}}, {1, UITouchPhaseEnded, {210, 150}}});
    };
    twoFingers();
    // With multiple touch off, the view hears only single-touch calls (no "x2"), while the pinch
    // recogniser still saw both fingers.
    EXPECT_EQ(inner->heard, (Heard{"began", "moved", "ended"}));
    EXPECT_EQ(pinches->states, (States{Began, Ended})) << "its recognisers see both";

    inner->heard.clear();
    inner->setMultipleTouchEnabled(true);
    twoFingers();
    // With multiple touch on, each call carries both touches, so `note` records the count.
    EXPECT_EQ(inner->heard, (Heard{"began x2", "moved x2", "ended x2"}));
}

TEST_F(ArbitrationTest, AnExclusiveTouchViewHoldsTheScreenAlone)
{
    // `other` starts at y 320, below `outer`, so touches at y 350 hit it and not the nested views.
    auto other = UIView::viewWithFrame<RecordingView>(CGRectMake(0, 320, 300, 100));
    window->addSubview(other);
    inner->setExclusiveTouch(true);
    driver.touchDown(0, {100, 100});
    driver.touchDown(1, {100, 350});
    driver.touchUp(1, {100, 350});
    driver.touchUp(0, {100, 100});
    // Finger 0 went down on the exclusive view first, so finger 1 on `other` is never delivered.
    EXPECT_TRUE(other->heard.empty()) << "blocked while the exclusive view holds a touch";
    EXPECT_EQ(inner->heard, (Heard{"began", "ended"}));

    inner->heard.clear();
    driver.touchDown(1, {100, 350});
    driver.touchDown(0, {100, 100});
    driver.touchUp(0, {100, 100});
    driver.touchUp(1, {100, 350});
    // In reverse order `other` holds the screen first, so the exclusive view takes nothing until
    // `other` is released.
    EXPECT_TRUE(inner->heard.empty()) << "takes no touch while another view holds one";
    EXPECT_EQ(other->heard, (Heard{"began", "ended"}));
}

TEST_F(ArbitrationTest, AViewAnimatingWithoutUserInteractionIsNotHit)
{
    for (UIViewAnimationOptions options : {UIViewAnimationOptions(0), UIViewAnimationOptionAllowUserInteraction}) {
        SCOPED_TRACE(options);
        inner->heard.clear();
        outer->heard.clear();
        // This is a 1 s animation after a 0.5 s delay, so the first tap (at time 0) falls in the
        // delay and the second (at 0.9 s) falls while it runs.
        UIView::animateWithDuration(1, 0.5, options, [&] { inner->setAlpha(0.5f); });
        driver.tap(CGPointMake(100, 100));  // inside the delay
        driver.advance(0.9);
        driver.tap(CGPointMake(100, 100));  // while it runs
        // `options != 0` is true only in the AllowUserInteraction pass.
        bool allowed = options != 0;
        EXPECT_EQ(inner->heard.size(), allowed ? 4u : 0u);
        // Each tap records "began" and "ended", so two taps give 4 entries. When `inner` cannot be
        // hit, they go to `outer` behind it.
        EXPECT_EQ(outer->heard.size(), allowed ? 0u : 4u);
        // By now 1.9 s have passed, beyond the animation's end at 1.5 s.
        driver.advance(1);
        inner->heard.clear();
        driver.tap(CGPointMake(100, 100));
        EXPECT_EQ(inner->heard, (Heard{"began", "ended"})) << "hit again once the animation is over";
    }
}

}  // namespace

}  // namespace tessel
