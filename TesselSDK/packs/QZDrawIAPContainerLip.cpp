/*
 * Fills a white tab along the bottom of a rectangle and gives it a soft downward shadow. Both
 * store container views call it last in drawRect. It draws into the current UIKit graphics context
 * and returns without drawing when there is none.
 */
#include "TesselSDK/packs/QZDrawIAPContainerLip.h"

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

#include <cmath>

namespace tessel {

namespace {
constexpr CGFloat kCornerRadius = 4;
}  // namespace

void QZDrawIAPContainerLip(CGRect bounds, CGFloat height)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // The lip is the bottom `height` points of the bounds: with bounds 100 tall and height 8 it
    // spans y 92 to 100.
    const CGRect lip = CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - height, bounds.size.width, height);
    // Square at the top, where it meets the table; rounded at the bottom corners.
    auto path = UIBezierPath::bezierPath();
    const CGFloat left = CGRectGetMinX(lip), right = CGRectGetMaxX(lip);
    const CGFloat top = CGRectGetMinY(lip), bottom = CGRectGetMaxY(lip);
    path->moveToPoint(CGPointMake(left, top));
    path->addLineToPoint(CGPointMake(right, top));
    path->addLineToPoint(CGPointMake(right, bottom - kCornerRadius));
    // This quarter arc, centred one radius in from the corner, turns from the right edge to the
    // bottom edge.
    path->addArcWithCenter(CGPointMake(right - kCornerRadius, bottom - kCornerRadius), kCornerRadius, 0, float(M_PI_2),
                           true);
    path->addLineToPoint(CGPointMake(left + kCornerRadius, bottom));
    // The matching quarter arc turns from the bottom edge up to the left edge, and closePath then
    // returns to the top-left corner.
    path->addArcWithCenter(CGPointMake(left + kCornerRadius, bottom - kCornerRadius), kCornerRadius, float(M_PI_2),
                           float(M_PI), true);
    path->closePath();
    // The shadow (10 points down, blur 1, 33% black) is set inside a saved state, so it applies
    // only to this fill and not to later drawing.
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 10), 1, UIColor::colorWithWhite(0, 0.33f)->CGColor());
    UIColor::whiteColor()->setFill();
    path->fill();
    CGContextRestoreGState(context);
}

}  // namespace tessel
