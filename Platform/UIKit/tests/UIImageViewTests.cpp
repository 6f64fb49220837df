// Image views: the picture their layer keeps.

#include "UIKit/UIImageView.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Draws an image where it is told, as any view draws: the picture an image view must give.
class DrawingView : public UIView {
public:
    using UIView::UIView;
    std::shared_ptr<UIImage> image;
    CGRect where{};
    void drawRect(CGRect) override { image->drawInRect(where); }
};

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
    if (!image) return {};
    const size_t rowBytes = CGImageGetWidth(image) * 4, stride = CGImageGetBytesPerRow(image);
    std::vector<uint8_t> bytes(rowBytes * CGImageGetHeight(image));
    for (size_t y = 0; y < CGImageGetHeight(image); ++y)
        std::memcpy(&bytes[y * rowBytes], CGImageGetBytes(image) + y * stride, rowBytes);
    return bytes;
}

TEST(UIImageViewTest, ItsLayerKeepsWhatDrawingTheImageGivesAndTheImageItselfWhereItFillsEveryPixel)
{
    UITestDriver driver;
    struct Case {
        const char* name;
        CGFloat scale;  // the image's
        UIImageOrientation orientation;
        CGSize view;
        UIViewContentMode mode;
        CGRect drawn;  // where the image lies in the view
        bool itself;   // the image's own pixels serve as the layer's
    };
    const Case cases[] = {
        {"a photo filling its view at the screen's scale", 2, UIImageOrientationUp, CGSizeMake(20, 15),
         UIViewContentModeScaleToFill, CGRectMake(0, 0, 20, 15), true},
        {"centred in a view of its size", 2, UIImageOrientationUp, CGSizeMake(20, 15), UIViewContentModeCenter,
         CGRectMake(0, 0, 20, 15), true},
        {"enlarged, at scale 1", 1, UIImageOrientationUp, CGSizeMake(40, 30), UIViewContentModeScaleToFill,
         CGRectMake(0, 0, 40, 30), false},
        {"shrunk into a smaller view", 2, UIImageOrientationUp, CGSizeMake(10, 8), UIViewContentModeScaleToFill,
         CGRectMake(0, 0, 10, 8), false},
        {"fitted with margins", 2, UIImageOrientationUp, CGSizeMake(30, 15), UIViewContentModeScaleAspectFit,
         CGRectMake(5, 0, 20, 15), false},
        {"turned", 2, UIImageOrientationRight, CGSizeMake(15, 20), UIViewContentModeScaleToFill,
         CGRectMake(0, 0, 15, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = noisyImage(40, 30, c.scale, c.orientation);
        auto imageView = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, c.view.width, c.view.height));
        auto reference = UIView::viewWithFrame<DrawingView>(CGRectMake(0, 0, c.view.width, c.view.height));
        reference->image = image;
        reference->where = c.drawn;
        imageView->setImage(image);
        imageView->setContentMode(c.mode);
        for (UIView* view : {static_cast<UIView*>(imageView.get()), static_cast<UIView*>(reference.get())}) {
            view->layer()->setContentsScale(2);
            view->layer()->setNeedsDisplay();
            view->layer()->displayIfNeeded();
        }
        const CGImageRef kept = imageView->layer()->backingImage();
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(bytesOf(kept) == bytesOf(reference->layer()->backingImage()));
        EXPECT_EQ(kept == image->CGImage(), c.itself);
    }
}

}  // namespace
