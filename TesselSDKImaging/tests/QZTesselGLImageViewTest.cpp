// The zoomable image view without GL: zoom limits, locking, laying out an image, and pinches.
#include "TesselSDKImaging/QZTesselGLImageView.h"

#include "Foundation/PlatformSettings.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIWindow.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessel {

namespace {

// Transparent, at scale 1, so the image's size in points equals its size in pixels.
std::shared_ptr<UIImage> blankImage(CGFloat width, CGFloat height)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<QZTesselGLImageView> imageView(CGRect frame)
{
    return UIView::viewWithFrame<QZTesselGLImageView>(frame);
}

TEST(QZTesselGLImageViewTest, ZoomLimitsFitTheImageAndAnEmptySpaceGivesOne)
{
    struct Case {
        const char* name;
        CGSize image, view;
        UIEdgeInsets insets;
        CGRect minimumImageRect;
        float min, max;
    };
    // Worked limits: a 2000 wide photo in a 320 wide view gives 320 / 2000 = 0.16. Insets of 40,
    // 10, 40, 10 leave 300 x 400, so 300 / 1000 = 0.3. A 10 x 10 image needs 32 to fill 320 wide,
    // and the maximum rises to match. The minimum image rectangle case gives 480 / 1000 = 0.48.
    // Any case with no room gives 1 and 1.
    const Case cases[] = {
        {"an image of no width", {0, 100}, {320, 480}, {}, CGRectZero, 1, 1},
        {"a wide photo", {2000, 1000}, {320, 480}, {}, CGRectZero, 0.16f, 2},
        {"a minimum image rectangle", {2000, 1000}, {320, 480}, {}, CGRectMake(0, 0, 480, 480), 0.48f, 2},
        {"a tiny image", {10, 10}, {320, 480}, {}, CGRectZero, 32, 32},
        {"insets", {1000, 1000}, {320, 480}, {40, 10, 40, 10}, CGRectZero, 0.3f, 2},
        // The fault mended: no room gave a minimum of 0 or less.
        {"no frame yet", {2000, 1000}, {0, 0}, {}, CGRectZero, 1, 1},
        {"insets past the bounds", {2000, 1000}, {320, 480}, {0, 200, 0, 200}, CGRectZero, 1, 1},
        {"a minimum image rectangle of no size", {2000, 1000}, {320, 480}, {}, CGRectMake(5, 5, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = imageView(CGRectMake(0, 0, c.view.width, c.view.height));
        view->setContentInset(c.insets);
        view->setMinimumImageRect(c.minimumImageRect);
        float min = 0, max = 0;
        view->calculateZoomBoundariesForImageSize(c.image, &min, &max);
        EXPECT_FLOAT_EQ(min, c.min);
        EXPECT_FLOAT_EQ(max, c.max);
    }

    // Zoomed out with no room: the transform stays invertible and conversions stay finite.
    auto view = imageView(CGRectZero);
    view->setImage(blankImage(200, 100));
    EXPECT_EQ(view->zoomScale(), 1);
    // With no room, converting a point must still give finite values.
    CGPoint p = view->imageView()->convertPointFromView(CGPointMake(10, 10), view.get());
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    auto tiny = imageView(CGRectMake(0, 0, 320, 480));
    tiny->setImage(blankImage(10, 10));
    // The relative zoom is 1 when both limits are 32.
    EXPECT_EQ(tiny->calculatedRelativeZoomScale(), 1) << "the limits are equal";
}

TEST(QZTesselGLImageViewTest, SettingAnImageLaysItOutZoomedOutAndCentred)
{
    UITestDriver driver;
    auto view = imageView(CGRectMake(0, 0, 320, 480));
    auto photo = blankImage(640, 640);
    view->setImage(photo);
    EXPECT_EQ(view->image(), photo);
    EXPECT_TRUE(view->openGLView()->isHidden());
    EXPECT_FALSE(view->imageView()->isHidden());
    // A 640 px image in a 320 wide view zooms out to 320 / 640 = 0.5, giving 320 x 320 of content,
    // while the GL view keeps the image's full 640 x 640.
    EXPECT_FLOAT_EQ(view->calculatedMinimumZoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->zoomScale(), 0.5f);
    EXPECT_EQ(view->minimumZoomScale(), 0.5f);
    EXPECT_EQ(view->maximumZoomScale(), 2);
    EXPECT_EQ(view->contentSize().width, 320);
    EXPECT_EQ(view->contentSize().height, 320);
    EXPECT_TRUE(CGRectEqualToRect(view->openGLView()->frame(), CGRectMake(0, 0, 640, 640)));
    view->layoutIfNeeded();
    CGRect shown = view->imageView()->frame();
    EXPECT_EQ(shown.origin.x, 0);
    // The 320 px tall image sits centred in the 480 px view: (480 − 320) / 2 = 80.
    EXPECT_EQ(shown.origin.y, 80) << "centred where it is smaller than the view";
    EXPECT_EQ(view->calculatedRelativeZoomScale(), 0);

    // A new frame zooms out again.
    view->setZoomScale(1.25f);
    // The relative zoom is (1.25 − 0.5) / (2 − 0.5) = 0.5.
    EXPECT_FLOAT_EQ(view->calculatedRelativeZoomScale(), 0.5f);
    view->setFrame(CGRectMake(0, 0, 160, 480));
    // A 160 wide frame gives a new minimum of 160 / 640 = 0.25, and the view zooms out to it.
    EXPECT_FLOAT_EQ(view->zoomScale(), 0.25f);

    // An image view of another class is left alone.
    auto other = imageView(CGRectMake(0, 0, 320, 480));
    // With an image view of another class in place, setImage stores the image nowhere.
    struct Special : UIImageView {
        using UIImageView::UIImageView;
    };
    auto special = UIView::viewWithFrame<Special>();
    other->setImageView(special);
    other->setImage(photo);
    EXPECT_FALSE(special->image());
    EXPECT_FALSE(other->image());
}

TEST(QZTesselGLImageViewTest, ANilImageKeepsTheLayoutAndOnlyTheInternalSwitchShowsTheGLView)
{
    auto view = imageView(CGRectMake(0, 0, 320, 480));
    auto photo = blankImage(640, 640);
    view->setImage(photo);
    // The public switch leaves the GL view hidden; only the internal one shows it, and doing so
    // clears the image.
    view->showOpenGLView(true);
    EXPECT_TRUE(view->openGLView()->isHidden());
    EXPECT_EQ(view->image(), photo);
    view->showOpenGLViewInternal(true);
    EXPECT_FALSE(view->openGLView()->isHidden());
    EXPECT_FALSE(view->image());

    view->setImage(photo);
    // A nil image hides the GL view but keeps the content size and zoom from the previous image.
    view->setImage(nullptr);
    EXPECT_FALSE(view->image());
    EXPECT_TRUE(view->openGLView()->isHidden());
    EXPECT_EQ(view->contentSize().width, 320);
    EXPECT_FLOAT_EQ(view->calculatedMinimumZoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->zoomScale(), 0.5f);
}

TEST(QZTesselGLImageViewTest, LockingPinsTheZoomAndUnlockingRestoresTheLimits)
{
    auto view = imageView(CGRectMake(0, 0, 320, 480));
    view->setImage(blankImage(640, 640));
    view->setZoomScale(1.3f);
    view->setPositionLocked(true);
    EXPECT_TRUE(view->isPositionLocked());
    // Locking sets both limits to the current zoom and turns off bouncing and scrolling.
    EXPECT_FLOAT_EQ(view->minimumZoomScale(), 1.3f);
    EXPECT_FLOAT_EQ(view->maximumZoomScale(), 1.3f);
    EXPECT_FALSE(view->bouncesZoom());
    EXPECT_FALSE(view->isScrollEnabled());
    view->layoutIfNeeded();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_FLOAT_EQ(view->maximumZoomScale(), 1.3f) << "layout keeps a locked position";
    view->setPositionLocked(false);
    // Unlocking recomputes the limits for the 640 px image: 0.5 and 2.
    EXPECT_FLOAT_EQ(view->minimumZoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->maximumZoomScale(), 2);
    EXPECT_TRUE(view->bouncesZoom());
    EXPECT_TRUE(view->isScrollEnabled());
}

TEST(QZTesselGLImageViewTest, PinchesZoomWithinTheLimitsOnceInteractionIsOn)
{
    UITestDriver driver;
    auto window = UIWindow::window();
    window->makeKeyAndVisible();
    auto view = imageView(window->bounds());
    window->addSubview(view);
    view->setImage(blankImage(640, 960));
    // With a 640 x 960 image the view starts zoomed out to 0.5.
    ASSERT_FLOAT_EQ(view->zoomScale(), 0.5f);
    CGPoint centre = CGPointMake(160, 240);

    driver.pinch(centre, 100, 300, 0.3);
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(view->zoomScale(), 0.5f) << "as set up, no touch reaches it";

    view->setUserInteractionEnabled(true);
    driver.pinch(centre, 100, 300, 0.3);
    // The expected 1.5 is 0.5 × 300 / 100.
    EXPECT_FLOAT_EQ(view->zoomScale(), 1.5f);
    driver.pinch(centre, 100, 400, 0.3);
    // The pinch may go past the maximum while fingers are down; once released and given time, the
    // zoom settles back to 2.
    EXPECT_GT(view->zoomScale(), 2) << "past the maximum while pinching";
    driver.advance(0.5);
    EXPECT_EQ(view->zoomScale(), 2) << "and back once released";
    driver.pinch(centre, 300, 20, 0.3);
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(view->zoomScale(), 0.5f);
    view->layoutIfNeeded();
    // At 0.5 the image fills the view exactly, so its frame starts at the origin.
    EXPECT_EQ(view->imageView()->frame().origin.x, 0);
    EXPECT_EQ(view->imageView()->frame().origin.y, 0);

    view->setZoomScale(1.3f);
    view->setPositionLocked(true);
    driver.pinch(centre, 100, 200, 0.3);
    driver.advance(0.5);
    // Locked limits both equal 1.3, so a pinch leaves the zoom there.
    EXPECT_FLOAT_EQ(view->zoomScale(), 1.3f) << "locked";
}

}  // namespace

}  // namespace tessel
