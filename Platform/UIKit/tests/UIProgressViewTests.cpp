// The progress bar: the fill follows the progress, clamped, easing when animated.

#include "Foundation/PlatformSettings.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UIWindow.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

namespace tessel {

namespace {

// The fill's shown width: the track's only subview.
CGFloat fillWidth(UIProgressView& bar)
{
    // The fill is the first subview of the bar's first subview, the track; at throws if either has
    // no subviews.
    const auto& fill = bar.subviews().at(0)->subviews().at(0);
    // The presentation layer's width shows the eased value midway through an animation, not the
    // target.
    return fill->layer()->presentationLayer()->bounds().size.width;
}

TEST(UIProgressViewTest, TheFillFollowsTheProgressAndEasesWhenAnimated)
{
    UITestDriver driver;
    auto window = UIWindow::window();
    window->makeKeyAndVisible();
    auto bar = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    bar->setFrame(CGRectMake(10, 10, 100, 5));
    window->addSubview(bar);
    window->layoutIfNeeded();
    // Fitting gives a height of 9 even though the frame is 5 points high.
    EXPECT_FLOAT_EQ(bar->sizeThatFits(CGSizeMake(100, 0)).height, 9);

    const struct {
        float given, stored;
    } rows[] = {{0.4f, 0.4f}, {-1, 0}, {1.5f, 1}, {0.25f, 0.25f}};
    for (const auto& row : rows) {
        bar->setProgress(row.given);
        EXPECT_FLOAT_EQ(bar->progress(), row.stored);
        EXPECT_FLOAT_EQ(fillWidth(*bar), 100 * row.stored);
    }
    // Animating from 0.25 (width 25) to 0.75 (width 75): at 0.1 s the width lies between them, and
    // by 0.3 s it has arrived.
    bar->setProgress(0.75f, true);
    driver.advance(0.1);
    EXPECT_GT(fillWidth(*bar), 25);
    EXPECT_LT(fillWidth(*bar), 75);
    driver.advance(0.2);
    EXPECT_FLOAT_EQ(fillWidth(*bar), 75);
    // A new size keeps the fraction.
    bar->setFrame(CGRectMake(10, 10, 200, 5));
    window->layoutIfNeeded();
    // 200 points times 0.75 gives 150.
    EXPECT_FLOAT_EQ(fillWidth(*bar), 150);
    PlatformSettings::reset();
}

}  // namespace

}  // namespace tessel
