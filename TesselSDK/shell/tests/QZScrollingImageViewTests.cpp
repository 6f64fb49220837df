// The canvas: zoom limits and centring, the position lock, the minimum image rectangle, the
// overlay, and touch reports driven by touches on the virtual clock.

#include "QZShellTestSupport.h"
#include "TesselSDK/shell/QZScrollingImageView.h"

#include <vector>

namespace tessel {

namespace {

// Every byte, alpha included, is 200, so the image is one opaque grey. Rows are packed at width ×
// 4 bytes and the scale is 1, so the size in points equals the size in pixels.
std::shared_ptr<UIImage> solidImage(size_t width, size_t height)
{
    std::vector<uint8_t> rgba(width * height * 4, 200);
    CGImageRef image = CGImageCreateWithRGBABytes(width, height, width * 4, rgba.data());
    auto ui = UIImage::imageWithCGImage(image, 1, UIImageOrientationUp);
    CGImageRelease(image);
    return ui;
}

// Names are built in place: moving a temporary of 16 characters or more into the vector draws
// GCC 12's out-of-bounds warning for the short-string branch it never takes, which libstdc++'s
// headers silence but not from the precompiled test header.
struct Recorder : QZScrollingImageViewDelegate {
    // Reports are kept in the order they arrive, and the tests compare whole sequences, so a
    // duplicated or stray report fails them.
    std::vector<std::string> heard;
    // Left empty, the delegate gives no answer and the canvas decides by its own bounds. Set to
    // true or false, it overrides that answer for any point, as the pinch test shows.
    std::optional<bool> inside;
    void imageViewBeganZooming(QZScrollingImageView*) override { heard.emplace_back("began zooming"); }
    void imageViewStoppedZooming(QZScrollingImageView*) override { heard.emplace_back("stopped zooming"); }
    void imageViewBeganDragging(QZScrollingImageView*) override { heard.emplace_back("began dragging"); }
    void imageViewStoppedDragging(QZScrollingImageView*) override { heard.emplace_back("stopped dragging"); }
    // Zoom steps are not recorded, so the compared sequences hold only beginnings and ends,
    // resizes and touches.
    void imageViewDidZoom(QZScrollingImageView*) override {}
    std::optional<bool> imageViewIsPointInsideEvent(QZScrollingImageView*, CGPoint, const UIEvent*) override
    {
        return inside;
    }
    void imageViewDidResizeOpenGLView(QZScrollingImageView*, QZOpenGLView*) override { heard.emplace_back("resized"); }
    void imageViewDidReceiveTouchDown(QZScrollingImageView*) override { heard.emplace_back("down"); }
    void imageViewDidReceiveTouchUp(QZScrollingImageView*) override { heard.emplace_back("up"); }
};

class QZScrollingImageViewTest : public QZShellTest {
protected:
    void SetUp() override
    {
        QZShellTest::SetUp();
        // Every zoom limit and centred frame below is worked out against this 320 × 480 area.
        canvas_ = UIView::viewWithFrame<QZScrollingImageView>(CGRectMake(0, 0, 320, 480));
        // The delegate is set before the canvas joins the window, so reports from the first layout
        // already reach the recorder.
        canvas_->setScrollingImageViewDelegate(recorder_);
        window_->addSubview(canvas_);
    }
    void TearDown() override
    {
        // The canvas leaves the window before its reference goes, so the window holds nothing of
        // this test into the next.
        canvas_->removeFromSuperview();
        canvas_.reset();
        QZShellTest::TearDown();
    }

    std::shared_ptr<QZScrollingImageView> canvas_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(QZScrollingImageViewTest, ZoomLimitsAndCentringFollowTheImageAndTheArea)
{
    // Each row gives an image, its options and the expected limits, plus the image view's frame at
    // the minimum zoom, where each case should settle after layout.
    struct Case {
        const char* name;
        CGSize image;
        bool scaleUp;
        CGRect minimumRect;
        float minimum, maximum;
        CGRect imageFrame;
    };
    // Worked: for "smaller, no scale-up", (320 − 200) / 2 = 60 and (480 − 100) / 2 = 190. For
    // "scale-up", 320 / 100 = 3.2 beats 480 / 100 = 4.8 as the smaller ratio, and (480 − 320) / 2
    // = 80. For "covering", the image must cover 320 × 240, so it takes the larger of 1.6 and 2.4,
    // which gives a 480 × 240 frame at the content's origin.
    const std::vector<Case> cases{
        {"smaller, no scale-up", {200, 100}, false, CGRectZero, 1, 2, {60, 190, 200, 100}},
        {"smaller, scale-up", {100, 100}, true, CGRectZero, 3.2f, 3.2f, {0, 80, 320, 320}},
        {"larger", {640, 960}, false, CGRectZero, 0.5f, 2, {0, 0, 320, 480}},
        {"covering a rectangle", {200, 100}, false, {0, 60, 320, 240}, 2.4f, 2.4f, {0, 0, 480, 240}},
        // No room at all: limits of 1, the image view at the content's origin.
        {"a rectangle of no size", {200, 100}, false, {10, 10, 0, 0}, 1, 1, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's rectangle is cleared first, so each case starts from the whole 320 ×
        // 480 area.
        canvas_->setMinimumImageRect(CGRectZero);
        canvas_->setAllowsScaleUp(c.scaleUp);
        canvas_->setMinimumImageRect(c.minimumRect);
        // A new image followed by layout makes the canvas recompute its limits and zoom to the
        // minimum, as checked below.
        canvas_->setImage(solidImage(size_t(c.image.width), size_t(c.image.height)));
        canvas_->layoutIfNeeded();
        EXPECT_FLOAT_EQ(canvas_->calculatedMinimumZoomScale(), c.minimum);
        EXPECT_FLOAT_EQ(canvas_->calculatedMaximumZoomScale(), c.maximum);
        EXPECT_FLOAT_EQ(canvas_->minimumZoomScale(), c.minimum);
        EXPECT_FLOAT_EQ(canvas_->zoomScale(), c.minimum);
        CGRect frame = canvas_->imageView()->frame();
        EXPECT_NEAR(frame.origin.x, c.imageFrame.origin.x, 0.01);
        EXPECT_NEAR(frame.origin.y, c.imageFrame.origin.y, 0.01);
        EXPECT_NEAR(frame.size.width, c.imageFrame.size.width, 0.01);
        EXPECT_NEAR(frame.size.height, c.imageFrame.size.height, 0.01);
        // The GL view is held at the image view's bounds, so it follows every frame above.
        EXPECT_TRUE(CGRectEqualToRect(canvas_->openGLView()->frame(), canvas_->imageView()->bounds()));
    }
    // No image: limits of 1, never a singular transform.
    float low = 0, high = 0;
    // Calling this directly with an empty size checks the zero-size guard apart from any image.
    canvas_->calculateZoomBoundariesForImageSize(CGSizeZero, &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1);
}

// A tool that let a small image be enlarged to fit hands the canvas back without: the next zoom out
// shows the image at its own size again, not at the enlarged fit the tool left.
TEST_F(QZScrollingImageViewTest, TakingScaleUpBackFitsTheSmallImageAtItsOwnSizeAgain)
{
    // A 100 × 100 image in 320 × 480 without scale-up stays at its own size, a zoom of 1.
    canvas_->setImage(solidImage(100, 100));
    canvas_->layoutIfNeeded();
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 1);
    canvas_->setAllowsScaleUp(true);
    // With scale-up the fit is the smaller of 320 / 100 = 3.2 and 480 / 100 = 4.8.
    canvas_->zoomOutAnimated(false);
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 3.2f);
    canvas_->setAllowsScaleUp(false);
    // Once scale-up is off, the next zoom out brings the limit back to 1 and the image view back
    // to 100 points.
    canvas_->zoomOutAnimated(false);
    EXPECT_FLOAT_EQ(canvas_->minimumZoomScale(), 1);
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 1);
    EXPECT_NEAR(canvas_->imageView()->frame().size.width, 100, 0.01);
}

TEST_F(QZScrollingImageViewTest, TheMinimumImageRectangleBecomesTheInsets)
{
    canvas_->setImage(solidImage(200, 100));
    // The insets are the distances from each canvas edge to the rectangle: bottom is 480 − 60 −
    // 240 = 180, right is 320 − 10 − 300 = 10.
    canvas_->setMinimumImageRect(CGRectMake(10, 60, 300, 240));
    UIEdgeInsets insets = canvas_->contentInset();
    EXPECT_EQ(insets.top, 60);
    EXPECT_EQ(insets.left, 10);
    EXPECT_EQ(insets.bottom, 180);
    EXPECT_EQ(insets.right, 10);
    // The insets drop to zero at once. The zoom is checked only after 0.4 s on the virtual clock,
    // by which point it is the 1 an unscaled 200 × 100 image gets.
    canvas_->setMinimumImageRect(CGRectZero, true);
    insets = canvas_->contentInset();
    EXPECT_EQ(insets.top, 0);
    EXPECT_EQ(insets.bottom, 0);
    driver_.advance(0.4);
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 1);
    EXPECT_FLOAT_EQ(canvas_->calculatedMinimumZoomScale(), 1);
}

TEST_F(QZScrollingImageViewTest, ThePositionLockFreezesZoomAndScrolling)
{
    canvas_->setImage(solidImage(200, 100));
    canvas_->setZoomScale(1.5f);
    // Locking pins both limits to the current 1.5 and turns off scrolling and zoom bouncing, which
    // the gestures below then run into.
    canvas_->setPositionLocked(true);
    EXPECT_TRUE(canvas_->isPositionLocked());
    EXPECT_FLOAT_EQ(canvas_->minimumZoomScale(), 1.5f);
    EXPECT_FLOAT_EQ(canvas_->maximumZoomScale(), 1.5f);
    EXPECT_FALSE(canvas_->isScrollEnabled());
    EXPECT_FALSE(canvas_->bouncesZoom());
    // A pinch and a drag move nothing.
    const CGPoint offset = canvas_->contentOffset();
    // The gestures run on the virtual clock. The half second after them lets any motion finish
    // before the zoom and offset are compared.
    driver_.pinch(CGPointMake(160, 240), 60, 160, 0.3);
    driver_.drag({{160, 240}, {100, 200}}, 0.3);
    driver_.advance(0.5);
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 1.5f);
    EXPECT_TRUE(CGPointEqualToPoint(canvas_->contentOffset(), offset));
    // A recomputation while locked leaves the scroll view's limits alone.
    canvas_->layoutIfNeeded();
    EXPECT_FLOAT_EQ(canvas_->minimumZoomScale(), 1.5f);

    // Unlocking restores the limits a 200 × 100 image gets here, 1 and 2, along with the
    // interactions the lock turned off.
    canvas_->setPositionLocked(false);
    EXPECT_FLOAT_EQ(canvas_->minimumZoomScale(), 1);
    EXPECT_FLOAT_EQ(canvas_->maximumZoomScale(), 2);
    EXPECT_TRUE(canvas_->isScrollEnabled());
    EXPECT_TRUE(canvas_->bouncesZoom());
}

TEST_F(QZScrollingImageViewTest, TouchesAreReportedOnlyWhileZoomedOutAndListening)
{
    canvas_->setImage(solidImage(200, 100));
    const CGPoint onImage = CGPointMake(160, 240);
    // Listening turns the long-press recognizer on while the canvas is zoomed out.
    canvas_->setTouchListeningEnabled(true);
    EXPECT_TRUE(canvas_->longPressRecognizer()->isEnabled());

    // A press held for 0.1 s reports down and then up, and leaves its point as the current touch
    // location.
    driver_.press(onImage, 0.1);
    EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(CGPointEqualToPoint(canvas_->currentTouchLocation(), onImage));
    // This lets the recognizers settle so the tap below starts fresh.
    driver_.advance(0.5);
    recorder_->heard.clear();
    driver_.tap(onImage);
    driver_.advance(0.5);
    EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"down", "up"}));
    recorder_->heard.clear();

    // Zoomed in: nothing, and a press begun zoomed in stays unreported after zooming out.
    canvas_->setZoomScale(2);
    // Zooming past the minimum turns both recognizers off, so none of the touches below is heard.
    EXPECT_FALSE(canvas_->longPressRecognizer()->isEnabled());
    EXPECT_FALSE(canvas_->tapRecognizer()->isEnabled());
    driver_.press(onImage, 0.1);
    driver_.tap(onImage);
    // This touch begins while zoomed in and ends after the zoom out. The recognizer is back on by
    // then, but it never saw the touch begin, so it reports nothing.
    driver_.touchDown(0, onImage);
    driver_.advance(0.1);
    canvas_->zoomOutAnimated(false);
    EXPECT_TRUE(canvas_->longPressRecognizer()->isEnabled());
    driver_.advance(0.1);
    driver_.touchUp(0, onImage);
    driver_.advance(0.5);
    // The message after << is built only when the expectation fails, which is when the list has an
    // entry to show.
    EXPECT_TRUE(recorder_->heard.empty()) << recorder_->heard.front();

    // Not listening: nothing.
    canvas_->setTouchListeningEnabled(false);
    // With listening off, even a zoomed-out press and tap stay silent.
    driver_.press(onImage, 0.1);
    driver_.tap(onImage);
    driver_.advance(0.5);
    EXPECT_TRUE(recorder_->heard.empty()) << recorder_->heard.front();
}

TEST_F(QZScrollingImageViewTest, PinchesAndDragsAreReportedAndTheDelegateDecidesWhatIsInside)
{
    canvas_->setImage(solidImage(200, 100));
    // The fingers spread from 40 to 80 points apart around the centre; the test asks only that the
    // zoom passes 1.2.
    driver_.pinch(CGPointMake(160, 240), 40, 80, 0.3);
    driver_.advance(0.5);
    EXPECT_GT(canvas_->zoomScale(), 1.2f);
    ASSERT_FALSE(recorder_->heard.empty());
    EXPECT_EQ(recorder_->heard.front(), "began zooming");
    // Other reports may fall in between, so only the first report and a single end are required.
    EXPECT_EQ(std::count(recorder_->heard.begin(), recorder_->heard.end(), "stopped zooming"), 1);
    recorder_->heard.clear();
    driver_.drag({{160, 240}, {100, 200}}, 0.3);
    driver_.advance(0.5);
    EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"began dragging", "stopped dragging"}));

    // This point is 10 points inside the visible area, whatever scroll offset the drag left.
    const CGPoint shown = CGPointMake(CGRectGetMinX(canvas_->bounds()) + 10, CGRectGetMinY(canvas_->bounds()) + 10);
    // With the delegate giving no answer, a visible point counts as inside.
    EXPECT_TRUE(canvas_->pointInside(shown, nullptr));
    recorder_->inside = false;
    EXPECT_FALSE(canvas_->pointInside(shown, nullptr));
    // The delegate's refusal makes the window's hit test pass through the canvas to whatever lies
    // under it.
    auto hit = window_->hitTest(CGPointMake(160, 240), nullptr);
    EXPECT_FALSE(hit->isDescendantOfView(canvas_.get()));
    recorder_->inside = true;
    // The delegate's acceptance counts even a point far outside the bounds as inside.
    EXPECT_TRUE(canvas_->pointInside(CGPointMake(-1000, -1000), nullptr));
}

TEST_F(QZScrollingImageViewTest, ResizingKeepsTheCentreAndTellsTheDelegate)
{
    canvas_->setImage(solidImage(200, 100));
    canvas_->layoutIfNeeded();
    const CGPoint centre = canvas_->imageView()->center();
    // Halving the size keeps the image view's centre, and the GL view and content size follow the
    // new 100 × 50.
    canvas_->setImageSize(CGSizeMake(100, 50), false);
    EXPECT_TRUE(CGPointEqualToPoint(canvas_->imageView()->center(), centre));
    EXPECT_TRUE(CGRectEqualToRect(canvas_->openGLView()->frame(), CGRectMake(0, 0, 100, 50)));
    EXPECT_TRUE(CGSizeEqualToSize(canvas_->contentSize(), CGSizeMake(100, 50)));
    // There is exactly one resize report for the one size change.
    EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"resized"}));

    // Showing or hiding the GL view clears the plain image.
    canvas_->setImage(solidImage(200, 100));
    // Hiding the GL view drops the plain image, just as showing it does.
    canvas_->showOpenGLView(false);
    EXPECT_TRUE(canvas_->openGLView()->isHidden());
    EXPECT_FALSE(canvas_->image());
}

TEST_F(QZScrollingImageViewTest, ANewFrameKeepsTheZoomAndANilImageEmptiesTheCanvas)
{
    // 640 × 960 in 320 × 480 would fit at 0.5; the zoom is then set to 1.5 by hand.
    canvas_->setImage(solidImage(640, 960));
    canvas_->setZoomScale(1.5f);
    // The narrower frame would lower the fit to 160 / 640 = 0.25, yet the zoom in use is kept.
    canvas_->setFrame(CGRectMake(0, 0, 160, 480));
    EXPECT_FLOAT_EQ(canvas_->zoomScale(), 1.5f);

    // The preview stays in front while the plain image changes under it.
    canvas_->showOpenGLView(true);
    // Changing the image while the GL view shows leaves the GL view in front.
    canvas_->setImage(solidImage(200, 100));
    EXPECT_FALSE(canvas_->openGLView()->isHidden());

    // A null image gives an empty content size and the limits of 1 from the empty-size guard.
    canvas_->setImage(nullptr);
    EXPECT_TRUE(CGSizeEqualToSize(canvas_->contentSize(), CGSizeZero));
    EXPECT_EQ(canvas_->calculatedMinimumZoomScale(), 1);
    EXPECT_EQ(canvas_->calculatedMaximumZoomScale(), 1);
    EXPECT_EQ(canvas_->zoomScale(), 1);
}

TEST_F(QZScrollingImageViewTest, TheOverlayZoomsWithTheImage)
{
    canvas_->setImage(solidImage(200, 100));
    auto overlay = UIView::viewWithFrame<QZView>();
    // The overlay goes inside the image view, so it zooms with it, and it starts at that view's
    // full 200 × 100 bounds.
    canvas_->setImageOverlayView(overlay);
    EXPECT_EQ(overlay->superview(), canvas_->imageView());
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), CGRectMake(0, 0, 200, 100)));
    overlay->setFrame(CGRectMake(5, 5, 20, 20));
    // Setting the view already in place changes nothing, so the frame set by hand survives.
    canvas_->setImageOverlayView(overlay);  // the same view: nothing changes
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), CGRectMake(5, 5, 20, 20)));
    canvas_->layoutIfNeeded();  // centred in the image view
    // Worked: (200 − 20) / 2 = 90 and (100 − 20) / 2 = 40.
    EXPECT_TRUE(CGRectEqualToRect(overlay->frame(), CGRectMake(90, 40, 20, 20)));

    auto next = UIView::viewWithFrame<QZView>();
    // A new overlay takes the old one out of the image view. Null removes the current one and
    // leaves none.
    canvas_->setImageOverlayView(next);
    EXPECT_FALSE(overlay->superview());
    canvas_->setImageOverlayView(nullptr);
    EXPECT_FALSE(next->superview());
    EXPECT_FALSE(canvas_->imageOverlayView());
}

TEST_F(QZScrollingImageViewTest, OnlyAPlainImageViewTakesImages)
{
    // This subclass exists only to show that the canvas hands images to the exact plain image-view
    // type alone.
    class DrawingImageView : public UIImageView {
    public:
        using UIImageView::UIImageView;
    };
    canvas_->setImage(solidImage(20, 10));
    EXPECT_TRUE(canvas_->image());
    // Swapping in the subclass drops the canvas's image, and later images never reach that view.
    canvas_->setImageView(UIView::viewWithFrame<DrawingImageView>());
    EXPECT_FALSE(canvas_->image());
    canvas_->setImage(solidImage(20, 10));
    EXPECT_FALSE(canvas_->imageView()->image());
}

}  // namespace

}  // namespace tessel
