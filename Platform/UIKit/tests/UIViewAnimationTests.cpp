/*
 * Tests block animations against the driver's clock: the model value changes as soon as
 * `animateWithDuration` returns, while the presentation layer moves along the curve. Completion
 * blocks run with a finished flag: true when the animation ran its course, false when a later
 * animation or a plain set of the same key replaces it. A completion never runs inside the call
 * that starts its animation, only on a later `turn` or `advance`.
 */
#include "UIKit/UIView.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessel {

namespace {

TEST(UIViewAnimationTest, ModelChangesAtOncePresentationOnTheCurveCompletionAfterTheDuration)
{
    UITestDriver driver;
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    view->setAlpha(0);
    std::optional<bool> finished;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(1); }, [&](bool f) { finished = f; });
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(view->layer()->presentationLayer()->opacity(), 0);
    driver.advance(0.5);
    // Linear over 1 s from 0 to 1: after 0.5 s the presentation opacity is 0.5.
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-3);
    driver.advance(0.49);
    // At 0.99 s the animation is not yet over, so the completion has not run.
    EXPECT_FALSE(finished);
    driver.advance(0.02);
    // At 1.01 s the 1 s duration has passed and the completion runs with true.
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
}

TEST(UIViewAnimationTest, SupersededAnimationsFinishNOAndEmptyBlocksCompleteNextTurn)
{
    UITestDriver driver;
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    std::optional<bool> first, second, plain, empty, zero;
    UIView::animateWithDuration(
        1, [&] { view->setCenter(CGPointMake(100, 0)); }, [&](bool f) { first = f; });
    driver.advance(0.1);
    UIView::animateWithDuration(
        1, [&] { view->setCenter(CGPointMake(0, 100)); }, [&](bool f) { second = f; });
    // The second animation of `center`, started 0.1 s in, replaced the first, whose completion
    // reports false on the next turn.
    driver.turn();
    EXPECT_EQ(first, false);
    // A plain set of the key ends the running animation too.
    UIView::animateWithDuration(
        1, [&] { view->setAlpha(0.5f); }, [&](bool f) { plain = f; });
    view->setAlpha(1);
    EXPECT_FALSE(plain);  // never inside the call
    // The plain `setAlpha` replaced the alpha animation, which completes with false only on the
    // following turn.
    driver.turn();
    EXPECT_EQ(plain, false);

    UIView::animateWithDuration(
        1, [] {}, [&](bool f) { empty = f; });
    UIView::animateWithDuration(
        0, [&] { view->setAlpha(0.2f); }, [&](bool f) { zero = f; });
    EXPECT_FALSE(empty);
    EXPECT_FALSE(zero);
    // A zero-duration animation puts its value on the presentation layer at once, but its
    // completion still waits for the next turn, as the empty block's does.
    EXPECT_EQ(view->layer()->presentationLayer()->opacity(), 0.2f);
    driver.turn();
    EXPECT_EQ(empty, true);
    EXPECT_EQ(zero, true);
    driver.advance(1.1);
    // The second `center` animation, never replaced, completes with true once at least 1.1 s have
    // passed since it began.
    EXPECT_EQ(second, true);
}

}  // namespace

}  // namespace tessel
