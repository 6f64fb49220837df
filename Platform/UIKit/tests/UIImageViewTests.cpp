// Image views: how their image reaches the window.

#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

namespace tessel {

namespace {

// Draws an image where it is told, as any view draws: the picture an image view must give.
class DrawingView : public UIView {
public:
    using UIView::UIView;
    // Set by the test before rendering; drawRect ignores the dirty rect and draws the whole image
    // at where.
    std::shared_ptr<UIImage> image;
    CGRect where{};
    void drawRect(CGRect) override { image->drawInRect(where); }
};

// The fixed seed gives every call the same pixels; i steps by 4, so i % 12 == 0 picks every third
// pixel for a random alpha, and each colour level is kept at or below its pixel's alpha.
std::shared_ptr<UIImage> noisyImage(size_t width, size_t height, CGFloat scale, UIImageOrientation orientation)
{
    std::mt19937 random(3);
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t alpha = i % 12 == 0 ? uint8_t(random() % 256) : 255;
        for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t(random() % (alpha + 1));
        rgba[i + 3] = alpha;
    }
    CGImageRef pixels = CGImageCreateWithRGBABytes(width, height, width * 4, rgba.data());
    auto image = UIImage::imageWithCGImage(pixels, scale, orientation);
    CGImageRelease(pixels);
    return image;
}

std::vector<uint8_t> bytesOf(CGImageRef image)
{
    // Rows are copied separately so that any padding past width * 4 in a row's stride is dropped
    // and images compare by their pixels alone.
    const size_t rowBytes = CGImageGetWidth(image) * 4, stride = CGImageGetBytesPerRow(image);
    std::vector<uint8_t> bytes(rowBytes * CGImageGetHeight(image));
    for (size_t y = 0; y < CGImageGetHeight(image); ++y)
        std::memcpy(&bytes[y * rowBytes], CGImageGetBytes(image) + y * stride, rowBytes);
    return bytes;
}

// What `draw` gives in a snapshot at the screen's scale, 2.
std::vector<uint8_t> snapshot(CGSize size, const std::function<void(CGContextRef)>& draw)
{
    // At scale 2 a 20 x 15 point snapshot is 40 x 30 pixels, the noisy image's own size.
    UIGraphicsBeginImageContextWithOptions(size, false, 2);
    draw(UIGraphicsGetCurrentContext());
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return bytesOf(picture->CGImage());
}

int mostLevelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // 256 is more than any byte difference can be, so a size mismatch fails every tolerance.
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(UIImageViewTest, AnImageFillingTheViewUprightIsDrawnOnceFromItsOwnPixelsAndAnyOtherAsAViewDrawsIt)
{
    UITestDriver driver;
    struct Case {
        const char* name;
        CGFloat scale;  // the image's
        UIImageOrientation orientation;
        CGSize view;
        UIViewContentMode mode;
        CGRect drawn;  // where the image lies in the view
        bool itself;   // the image's own pixels are the layer's
    };
    // For the fitted case, a 20 x 15 point image fits a 30 x 15 view at scale 1, leaving 5 points
    // each side, hence (5, 0, 20, 15); Right orientation shows the image as 15 x 20.
    const Case cases[] = {
        {"a photo filling its view at the screen's scale", 2, UIImageOrientationUp, CGSizeMake(20, 15),
         UIViewContentModeScaleToFill, CGRectMake(0, 0, 20, 15), true},
        {"centred in a view of its size", 2, UIImageOrientationUp, CGSizeMake(20, 15), UIViewContentModeCenter,
         CGRectMake(0, 0, 20, 15), true},
        {"a photo of fewer pixels than the screen's", 1, UIImageOrientationUp, CGSizeMake(40, 30),
         UIViewContentModeScaleToFill, CGRectMake(0, 0, 40, 30), true},
        {"shrunk into a smaller view", 2, UIImageOrientationUp, CGSizeMake(10, 8), UIViewContentModeScaleToFill,
         CGRectMake(0, 0, 10, 8), true},
        {"fitted with margins", 2, UIImageOrientationUp, CGSizeMake(30, 15), UIViewContentModeScaleAspectFit,
         CGRectMake(5, 0, 20, 15), false},
        {"turned", 2, UIImageOrientationRight, CGSizeMake(15, 20), UIViewContentModeScaleToFill,
         CGRectMake(0, 0, 15, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = noisyImage(40, 30, c.scale, c.orientation);
        auto imageView = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, c.view.width, c.view.height));
        imageView->setImage(image);
        imageView->setContentMode(c.mode);
        // Matches the snapshot's scale, so the layer's pixels map one to one onto the snapshot's.
        imageView->layer()->setContentsScale(2);
        const auto shown =
            snapshot(c.view, [&](CGContextRef context) { imageView->layer()->renderInContext(context); });
        // The layer shares the image's own CGImage exactly in the cases marked itself, and in no
        // other case.
        EXPECT_EQ(imageView->layer()->backingImage() == image->CGImage(), c.itself);
        if (c.itself) {
            // Within the few levels a shrink's kept copy may round apart.
            const auto once = snapshot(c.view, [&](CGContextRef) { image->drawInRect(c.drawn); });
            EXPECT_LE(mostLevelsApart(shown, once), 4);
        } else {
            // The reference view draws the image through drawRect, and the image view's output
            // must match it byte for byte.
            auto reference = UIView::viewWithFrame<DrawingView>(CGRectMake(0, 0, c.view.width, c.view.height));
            reference->image = image;
            reference->where = c.drawn;
            reference->layer()->setContentsScale(2);
            EXPECT_TRUE(shown ==
                        snapshot(c.view, [&](CGContextRef context) { reference->layer()->renderInContext(context); }));
        }
    }
}

TEST(UIImageViewTest, AnImageViewWhoseImageGoesShowsNothingAndKeepsNoPicture)
{
    UITestDriver driver;
    auto imageView = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, 20, 15));
    imageView->layer()->setContentsScale(2);
    for (auto mode : {UIViewContentModeScaleToFill, UIViewContentModeScaleAspectFit}) {
        imageView->setContentMode(mode);
        imageView->setImage(noisyImage(40, 30, 2, UIImageOrientationRight));
        // Forces a display first, so there is a backing image for the removal to clear.
        imageView->layer()->displayIfNeeded();
        ASSERT_NE(imageView->layer()->backingImage(), nullptr);
        imageView->setImage(nullptr);
        const auto shown =
            snapshot(CGSizeMake(20, 15), [&](CGContextRef context) { imageView->layer()->renderInContext(context); });
        EXPECT_EQ(imageView->layer()->backingImage(), nullptr);
        // All-zero bytes mean every pixel is fully transparent.
        EXPECT_TRUE(shown == std::vector<uint8_t>(shown.size(), 0));
    }
}

}  // namespace

}  // namespace tessel
