/*
 * Paints the store page's background: a grey panel over the bounds less the lip, a fading shade
 * under the 88-point header with a one-point hairline on it, a shade at the panel's lower edge,
 * and the shared lip below. prepareView makes the view transparent and redrawn on bounds changes,
 * so drawRect paints everything that shows.
 */
#include "TesselSDK/packs/QZDetailIAPContainerView.h"

#include "TesselSDK/packs/QZContentPackStoreStyle.h"
#include "TesselSDK/packs/QZDrawIAPContainerLip.h"

#include "TesselSDKFoundation/QZDrawing.h"

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGradient.h"
#include "UIKit/UIGraphics.h"

#include <algorithm>

namespace tessel {

namespace {
constexpr CGFloat kHairline = 1;
// Height in points of both shade bands.
constexpr CGFloat kShade = 2.5f;

// Only within the rectangle: these shades are thin bands, not washes over the whole page.
void fillGradient(const std::vector<std::shared_ptr<UIColor>>& colors, CGRect rect)
{
    CGGradientRef gradient = QZCreateGradientWithColors(colors);
    QZDrawLinearGradientInRectWithOptions(gradient, rect, QZLinearGradientDirectionVertical, 0);
    CGGradientRelease(gradient);
}
}  // namespace

void QZDetailIAPContainerView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    setContentMode(UIViewContentModeRedraw);
}

void QZDetailIAPContainerView::drawRect(CGRect)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    // The panel stops kLipHeight above the bottom: a 100-point-tall view gives a 92-point panel
    // and a lip from 92 to 100. The height is clamped at zero for views shorter than the lip.
    const CGRect panel =
        CGRectMake(b.origin.x, b.origin.y, b.size.width, std::max(CGFloat(0), b.size.height - kLipHeight));
    QZStoreBackgroundColor()->setFill();
    CGContextFillRect(context, panel);
    // The shade fades from 10% black to clear over 2.5 points, starting at the header's lower
    // edge.
    fillGradient({UIColor::colorWithWhite(0, 0.1f), UIColor::colorWithWhite(0, 0)},
                 CGRectMake(panel.origin.x, panel.origin.y + kHeaderHeight, panel.size.width, kShade));
    UIColor::colorWithRed(204 / 255.0f, 213 / 255.0f, 221 / 255.0f, 1)->setFill();
    // The hairline is painted after the shade and at the same y, so it covers the shade's first
    // point.
    CGContextFillRect(context, CGRectMake(b.origin.x, panel.origin.y + kHeaderHeight, b.size.width, kHairline));
    // This band darkens towards the panel's bottom and ends where the lip begins.
    fillGradient({UIColor::clearColor(), UIColor::colorWithWhite(0, 0.2f)},
                 CGRectMake(panel.origin.x, CGRectGetMaxY(panel) - kShade, panel.size.width, kShade));
    // The lip goes last, into the bottom kLipHeight points that the panel left unpainted.
    QZDrawIAPContainerLip(b, kLipHeight);
}

}  // namespace tessel
