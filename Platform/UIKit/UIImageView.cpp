/*
 * UIImageView shows its highlighted image while highlighted and one is set, and otherwise its
 * image, placed by the content mode's gravity. When drawing would be a plain upright copy filling
 * the bounds, it offers the image's own CGImage as the layer's backing instead.
 */
#include "UIKit/UIImageView.h"

namespace tessel {

std::shared_ptr<UIImageView> UIImageView::imageViewWithImage(std::shared_ptr<UIImage> image)
{
    // A null image gives a zero-sized frame at the origin.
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
    // The comparison is by pointer, so a different object with the same pixels still redraws.
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image)
{
    highlightedImage_ = std::move(image);
    // The highlighted image only shows while highlighted, so a change otherwise needs no redraw.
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
    // Redraw has no gravity of its own, so it is placed like ScaleToFill.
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

CGImageRef UIImageView::copyLayerBackingImage(CALayer*)
{
    const auto& shown = shownImage();
    // The image's CGImage can stand in only when drawing it would be an exact copy: upright,
    // without caps, and filling the bounds.
    if (!shown || !shown->CGImage() || shown->imageOrientation() != UIImageOrientationUp ||
        !UIEdgeInsetsEqualToEdgeInsets(shown->capInsets(), UIEdgeInsetsZero) ||
        !CGRectEqualToRect(imageRect(contentMode(), bounds(), *shown), bounds()))
        return nullptr;
    // The image is retained, so the caller owns the returned reference.
    return CGImageRetain(shown->CGImage());
}

}  // namespace tessel
