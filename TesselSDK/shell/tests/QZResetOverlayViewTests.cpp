// The reset callout: its size and button places per position, the button index its delegate
// hears on a tap, and the bubbles as drawn against a reviewed golden image (regenerate with
// TESSEL_UPDATE_GOLDEN=1 and look at it).
#include "QZShellTestSupport.h"

#include "TesselSDK/shell/QZResetOverlayView.h"
#include "UIKit/testing/UIGoldenImage.h"

#include <vector>

namespace tessel {

namespace {

// Keeps every index the overlay reports, in arrival order, so a test can check both which buttons
// were tapped and in what sequence.
struct RecordingOverlayDelegate : QZResetOverlayViewDelegate {
    std::vector<NSInteger> pressed;
    void resetOverlayPressedButtonAtIndex(QZResetOverlayView*, NSInteger index) override { pressed.push_back(index); }
};

using QZResetOverlayViewTest = QZShellTest;

// Formats a rect as "x,y wxh" for failure messages; std::to_string prints six decimals, so a
// fractional layout shows up in full.
std::string describe(CGRect r)
{
    return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " + std::to_string(r.size.width) + "x" +
           std::to_string(r.size.height);
}

TEST_F(QZResetOverlayViewTest, OneButtonSizesAndPlacesPerPosition)
{
    struct Case {
        NSInteger position;
        CGFloat extraWidth, extraHeight, buttonX;
    };
    // Each row gives the width and height the bubble adds around the single button, and the
    // button's x inside it. Down leaves 15 on each side (15 + 15 = 30). Left leaves 12 before and
    // 20 after, and Right leaves 20 before and 12 after. Every known position puts the button 20
    // down and adds 40 in height. The last row is a position no case names, marked by zero extra
    // height.
    const Case cases[] = {{QZResetOverlayViewPositionDown, 30, 40, 15},
                          {QZResetOverlayViewPositionLeft, 32, 40, 12},
                          {QZResetOverlayViewPositionRight, 32, 40, 20},
                          {7, 0, 0, 0}};
    for (const auto& c : cases) {
        // A fresh overlay for each case, so one position's layout cannot carry into the next.
        auto overlay = QZResetOverlayView::overlayViewWithTitle("Restore Original", {});
        EXPECT_FALSE(overlay->button2());
        CGSize button = overlay->button()->bounds().size;
        // The title must already have sized the button before layout, since every sum below is
        // measured against it.
        ASSERT_GT(button.width, 56);
        overlay->layoutForPosition(QZResetOverlayViewPosition(c.position));
        CGRect b = overlay->bounds();
        // An unknown position leaves the bounds at zero; continue skips the frame checks, which
        // would mean nothing there.
        if (c.extraHeight == 0) {
            EXPECT_TRUE(CGRectEqualToRect(b, CGRectZero)) << "an unknown position: " << describe(b);
            continue;
        }
        EXPECT_EQ(b.size.width, button.width + c.extraWidth) << c.position;
        EXPECT_EQ(b.size.height, button.height + c.extraHeight) << c.position;
        EXPECT_TRUE(
            CGRectEqualToRect(overlay->button()->frame(), CGRectMake(c.buttonX, 20, button.width, button.height)))
            << c.position << ": " << describe(overlay->button()->frame());
        // As the overlay's last subview, the button is drawn over the bubble and is the first to
        // be hit by a tap.
        EXPECT_EQ(overlay->button()->superview(), overlay) << "above the bubble";
        EXPECT_EQ(overlay->subviews().back(), overlay->button());
    }
}

TEST_F(QZResetOverlayViewTest, TwoButtonsSitSideBySideInAContainerUnderTheArrow)
{
    auto overlay = QZResetOverlayView::overlayViewWithFirstButtonTitle("Retake Photo", "Restore Original", {});
    ASSERT_TRUE(overlay->button2());
    CGSize first = overlay->button()->bounds().size, second = overlay->button2()->bounds().size;
    EXPECT_EQ(overlay->button()->tag(), kQZResetButtonOneIndex);
    EXPECT_EQ(overlay->button2()->tag(), kQZResetButtonTwoIndex);
    // Measured before layout: both buttons plus a 5-point gap between them.
    EXPECT_EQ(overlay->twoButtonsViewBounds().size.width, first.width + 5 + second.width);

    overlay->layoutForPosition(QZResetOverlayViewPositionUpTwoButtons);
    CGRect b = overlay->bounds();
    // The two-button bubble adds 32 in width and 40 in height, the same as the one-button Left and
    // Right cases.
    EXPECT_EQ(b.size.width, first.width + 5 + second.width + 32);
    EXPECT_EQ(b.size.height, first.height + 40);
    auto container = overlay->button()->superview();
    ASSERT_TRUE(container);
    EXPECT_EQ(overlay->button2()->superview(), container);
    EXPECT_EQ(overlay->subviews().back(), container) << "added last";
    // The container sits 15 in and 20 down, and the buttons inside it sit at x 0 and x first.width
    // + 5.
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), CGRectMake(15, 20, first.width + 5 + second.width, first.height)))
        << describe(container->frame());
    EXPECT_EQ(overlay->button()->frame().origin.x, 0);
    EXPECT_EQ(overlay->button2()->frame().origin.x, first.width + 5);
    CGRect secondInOverlay = overlay->button2()->convertRectToView(overlay->button2()->bounds(), overlay.get());
    // In overlay coordinates the right margin is 32 - 15 = 17, so the pair sits 2 points left of
    // centre.
    EXPECT_EQ(b.size.width - CGRectGetMaxX(secondInOverlay), 17);
}

TEST_F(QZResetOverlayViewTest, ATapTellsTheDelegateTheButtonsIndex)
{
    auto delegate = std::make_shared<RecordingOverlayDelegate>();
    auto overlay = QZResetOverlayView::overlayViewWithFirstButtonTitle("Retake Photo", "Restore Original", delegate);
    overlay->layoutForPosition(QZResetOverlayViewPositionUpTwoButtons);
    // Centring at half the size plus 40 puts the top-left corner at (0, 40), with the whole bubble
    // inside the window where the driver can hit both labels.
    overlay->setCenter(CGPointMake(overlay->bounds().size.width / 2, overlay->bounds().size.height / 2 + 40));
    window_->addSubview(overlay);

    ASSERT_TRUE(driver_.tapViewWithLabel("Restore Original"));
    ASSERT_TRUE(driver_.tapViewWithLabel("Retake Photo"));
    // Restore Original is button2 and reports 1; Retake Photo reports 0. Both arrive in tap order.
    EXPECT_EQ(delegate->pressed, (std::vector<NSInteger>{1, 0}));

    // A delegate that does not answer the call, or none at all: nothing happens.
    auto silent = std::make_shared<QZResetOverlayViewDelegate>();
    overlay->setDelegate(silent);
    ASSERT_TRUE(driver_.tapViewWithLabel("Restore Original"));
    overlay->setDelegate({});
    ASSERT_TRUE(driver_.tapViewWithLabel("Restore Original"));
    // The recorder is no longer attached, so it still holds only the two earlier indexes.
    EXPECT_EQ(delegate->pressed.size(), 2u);
}

TEST_F(QZResetOverlayViewTest, BubblesAsDrawn)
{
    // The golden image is drawn at scale 2, so the snapshot's pixel size and edges depend on this
    // setting.
    PlatformSettings::setScreenScale(2);
    auto backdrop = UIView::viewWithFrame(CGRectMake(0, 0, 300, 250));
    // An opaque backdrop means the bubble edges are compared against one fixed colour.
    backdrop->setBackgroundColor(UIColor::colorWithRed(0.55f, 0.6f, 0.65f, 1));
    auto place = [&](const std::shared_ptr<QZResetOverlayView>& overlay, QZResetOverlayViewPosition position,
                     CGPoint origin) {
        overlay->layoutForPosition(position);
        // layoutForPosition sets only the bounds; the frame keeps that size and moves each bubble
        // to its own spot on the backdrop.
        overlay->setFrame(CGRectMake(origin.x, origin.y, overlay->bounds().size.width, overlay->bounds().size.height));
        backdrop->addSubview(overlay);
    };
    place(QZResetOverlayView::overlayViewWithFirstButtonTitle("Retake Photo", "Restore Original", {}),
          QZResetOverlayViewPositionUpTwoButtons, CGPointMake(5, 5));
    place(QZResetOverlayView::overlayViewWithTitle("Restore Original", {}), QZResetOverlayViewPositionDown,
          CGPointMake(5, 90));
    place(QZResetOverlayView::overlayViewWithTitle("Reset", {}), QZResetOverlayViewPositionLeft, CGPointMake(5, 170));
    place(QZResetOverlayView::overlayViewWithTitle("Reset", {}), QZResetOverlayViewPositionRight,
          CGPointMake(150, 170));
    auto image = UIViewSnapshot(*backdrop);
    ASSERT_TRUE(image);
    UIGoldenOutcome outcome = UICompareWithGolden(
        image->CGImage(), std::string(TESSEL_SHELL_GOLDEN_DIR) + "/reset_overlay.png", ::testing::TempDir());
    // A run with TESSEL_UPDATE_GOLDEN rewrites the golden image instead of comparing against it,
    // so the run reports itself as skipped rather than passed.
    if (outcome.updated) GTEST_SKIP() << outcome.message;
    EXPECT_TRUE(outcome.matches) << outcome.message;
}

}  // namespace

}  // namespace tessel
