/*
 * Draws the HUD's spot on a clear background: a disc of the set colour, or a white ring when no
 * colour is set. It takes no touches and is redrawn after every resize and colour change.
 */
#include "TesselSDK/tools/brush/QZSpotView.h"

#include "UIKit/UIGraphics.h"

namespace tessel {

namespace {

// A thin ring on a small spot, so that its hole still shows.
constexpr CGFloat kSmallSpotWidth = 8;

}  // namespace

void QZSpotView::prepareView()
{
    QZView::prepareView();
    // Redraw mode makes a resize call drawRect again rather than stretching the old drawing.
    setContentMode(UIViewContentModeRedraw);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
}

void QZSpotView::setSpotColor(std::shared_ptr<UIColor> color)
{
    spotColor_ = std::move(color);
    setNeedsDisplay();
}

void QZSpotView::drawRect(CGRect)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    if (spotColor_) {
        CGContextSetFillColorWithColor(context, spotColor_->CGColor());
        // The disc is inset by 1 point on each side. The HUD makes the view its size plus 2, so a
        // size of 10 gives a 12-point view and a 10-point disc.
        CGContextFillEllipseInRect(context, CGRectInset(b, 1, 1));
        return;
    }
    // A view 12 points wide gets a 4-point line, and one 8 points wide or less gets a 2-point
    // line.
    const CGFloat lineWidth = b.size.width > kSmallSpotWidth ? 4 : 2;
    CGContextSetLineWidth(context, lineWidth);
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
    // The ellipse is inset by half the line width so that the whole stroke stays inside the
    // bounds.
    CGContextStrokeEllipseInRect(context, CGRectInset(b, lineWidth / 2, lineWidth / 2));
}

}  // namespace tessel
