/*
 * Draws the straighten grid over the picture: a white border, thinner half-white lines at the
 * eighths, and an opaque white centre cross stroked last so it sits on top of them.
 */
#include "TesselSDK/tools/QZStraightenOverlayHUDView.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

namespace tessel {

void QZStraightenOverlayHUDView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    setAlpha(0);
    setUserInteractionEnabled(false);
}

void QZStraightenOverlayHUDView::drawRect(CGRect)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    const CGFloat minX = CGRectGetMinX(b), minY = CGRectGetMinY(b), maxX = CGRectGetMaxX(b), maxY = CGRectGetMaxY(b);
    // column and row are one eighth of the width and height. For a 320-wide view a column is 40,
    // so the vertical lines fall at x = 40, 80, 120, 200, 240 and 280, skipping 160.
    const CGFloat column = b.size.width / 8, row = b.size.height / 8;

    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
    // Inset by half a point so the one-point stroke lies wholly inside the bounds instead of being
    // half clipped.
    CGContextStrokeRect(context, CGRectInset(b, 0.5f, 0.5f));

    // The eighths, leaving out the middle lines the centre cross draws.
    CGMutablePathRef grid = CGPathCreateMutable();
    for (int i : {1, 2, 3, 5, 6, 7}) {
        CGPathMoveToPoint(grid, nullptr, minX + CGFloat(i) * column, minY);
        CGPathAddLineToPoint(grid, nullptr, minX + CGFloat(i) * column, maxY);
        CGPathMoveToPoint(grid, nullptr, minX, minY + CGFloat(i) * row);
        CGPathAddLineToPoint(grid, nullptr, maxX, minY + CGFloat(i) * row);
    }
    CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(1, 0.5f)->CGColor());
    CGContextAddPath(context, grid);
    CGContextStrokePath(context);
    // The path came from CGPathCreateMutable, so it is released once it has been stroked.
    CGPathRelease(grid);

    CGMutablePathRef cross = CGPathCreateMutable();
    CGPathMoveToPoint(cross, nullptr, CGRectGetMidX(b), minY);
    CGPathAddLineToPoint(cross, nullptr, CGRectGetMidX(b), maxY);
    CGPathMoveToPoint(cross, nullptr, minX, CGRectGetMidY(b));
    CGPathAddLineToPoint(cross, nullptr, maxX, CGRectGetMidY(b));
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
    CGContextAddPath(context, cross);
    CGContextStrokePath(context);
    CGPathRelease(cross);
}

}  // namespace tessel
