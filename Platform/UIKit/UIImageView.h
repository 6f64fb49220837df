#pragma once
// A view showing an image (its highlighted image while highlighted) by its content mode;
// resizable images stretch between their caps. Interaction is off by default.

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

namespace tessel {

class UIImageView : public UIView {
public:
    using UIView::UIView;
    // Framed to the image's size at the origin.
    static std::shared_ptr<UIImageView> imageViewWithImage(std::shared_ptr<UIImage> image);
    bool initWithFrame(CGRect frame) override;

    const std::shared_ptr<UIImage>& image() const { return image_; }
    virtual void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The image's size in points (zero without one).
    CGSize sizeThatFits(CGSize size) const override;
    // Final: an image view shows its image, and nothing a subclass would draw.
    void drawRect(CGRect rect) final;
    // The image itself where it fills the bounds, upright: drawn once, from its own pixels, into
    // the window (a canvas showing its photo), not first into a copy at the screen's scale.
    CGImageRef copyLayerBackingImage(CALayer*) override;
    // Without an image (a canvas handing its photo over to a GL view), nothing.
    bool layerDrawsNothing(CALayer*) override { return !shownImage(); }

protected:
    void didChangeBoundsSize() override { setNeedsDisplay(); }

private:
    const std::shared_ptr<UIImage>& shownImage() const
    {
        return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    }

    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace tessel
