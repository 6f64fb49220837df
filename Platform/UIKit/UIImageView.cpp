#include "UIKit/UIImageView.h"

std::shared_ptr<UIImageView> UIImageView::imageViewWithImage(std::shared_ptr<UIImage> image)
{
    CGSize size = image ? image->size() : CGSizeZero;
    auto view = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, size.width, size.height));
    view->setImage(std::move(image));
    return view;
}

bool UIImageView::initWithFrame(CGRect frame)
{
    if (!UIView::initWithFrame(frame)) return false;
    setUserInteractionEnabled(false);
    return true;
}

void UIImageView::setImage(std::shared_ptr<UIImage> image)
{
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image)
{
    highlightedImage_ = std::move(image);
    if (highlighted_) setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

CGSize UIImageView::sizeThatFits(CGSize) const
{
    return image_ ? image_->size() : CGSizeZero;
}

namespace {

CGRect imageRect(UIViewContentMode mode, CGRect bounds, const UIImage& image)
{
    if (mode == UIViewContentModeRedraw) mode = UIViewContentModeScaleToFill;
    return CALayerGravityRect(UIViewContentModeGravity(mode), bounds, image.size());
}

}  // namespace

void UIImageView::drawRect(CGRect rect)
{
    const auto& shown = shownImage();
    if (!shown) return UIView::drawRect(rect);
    shown->drawInRect(imageRect(contentMode(), rect, *shown));
}

CGImageRef UIImageView::copyLayerBackingImage(CALayer* layer, size_t pixelWidth, size_t pixelHeight)
{
    const auto& shown = shownImage();
    if (!shown || !shown->CGImage() || shown->imageOrientation() != UIImageOrientationUp ||
        !UIEdgeInsetsEqualToEdgeInsets(shown->capInsets(), UIEdgeInsetsZero))
        return nullptr;
    const CGRect b = bounds();
    const CGFloat scale = layer->contentsScale();
    // Drawn one to one onto every pixel of the backing, an image gives its own pixels.
    if (!CGRectEqualToRect(imageRect(contentMode(), b, *shown), b) || b.size.width * scale != CGFloat(pixelWidth) ||
        b.size.height * scale != CGFloat(pixelHeight) || CGImageGetWidth(shown->CGImage()) != pixelWidth ||
        CGImageGetHeight(shown->CGImage()) != pixelHeight)
        return nullptr;
    return CGImageRetain(shown->CGImage());
}
