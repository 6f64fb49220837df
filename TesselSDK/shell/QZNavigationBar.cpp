/*
 * Builds the bar's gradient at creation, keeps it sized to the bar's layer during layout, and
 * paints it by hand in drawRect. When a background image is set, it is drawn over the bounds
 * instead.
 */
#include "TesselSDK/shell/QZNavigationBar.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

namespace tessel {

bool QZNavigationBar::initWithFrame(CGRect frame)
{
    if (!UINavigationBar::initWithFrame(frame)) return false;
    prepareView();
    return true;
}

void QZNavigationBar::prepareView()
{
    prepareLayer(*layer());
}

void QZNavigationBar::prepareLayer(CALayer& layer)
{
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(layer.bounds());
    // The upper half is white at 10% then 20% opacity, and the lower half is grey (0.7) at the
    // same two opacities; the two halves meet in a hard edge at the middle.
    gradient->setColors({UIColor::colorWithWhite(1, 0.1f)->CGColor(), UIColor::colorWithWhite(1, 0.2f)->CGColor(),
                         UIColor::colorWithWhite(0.7f, 0.1f)->CGColor(),
                         UIColor::colorWithWhite(0.7f, 0.2f)->CGColor()});
    // Stops may not decrease: the last closes the lower half at the bottom edge, which keeps the
    // four colours in their order, top to bottom.
    gradient->setLocations({0, 0.5f, 0.5f, 1.0f});
    gradient->setStartPoint(CGPointMake(0, 0));
    gradient->setEndPoint(CGPointMake(0, 1));
    gradient->setContentsGravity(kCAGravityCenter);
    gradientLayer_ = gradient;
}

void QZNavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image)
{
    backgroundImage_ = std::move(image);
    // This forces a redraw, because drawRect picks the image over the gradient.
    setNeedsDisplay();
}

void QZNavigationBar::layoutSubviews()
{
    UINavigationBar::layoutSubviews();
    // The gradient was sized to the bounds at creation, and this keeps it matching later size
    // changes.
    if (gradientLayer_) gradientLayer_->setFrame(layer()->bounds());
}

void QZNavigationBar::drawRect(CGRect rect)
{
    UINavigationBar::drawRect(rect);
    if (backgroundImage_) {
        backgroundImage_->drawInRect(bounds());
    } else if (gradientLayer_) {
        gradientLayer_->renderInContext(UIGraphicsGetCurrentContext());
    }
}

}  // namespace tessel
