/*
 * Draws the editor's bar images. Each bar gets a vertical gradient body made from a mid colour
 * shifted up and down, then the noise texture when asked, then full-width lines near its edges.
 * gradientOf turns the theme's colours into a gradient, and strokeLines draws each set of lines.
 * The tool and camera bars share barWithMidColor, which first renders a stretchable gradient body
 * as an image and then copies it into the final one. The home bottom bar and the navigation bar
 * draw their bodies straight onto their own context.
 */
#include "Generators/QZBarImages.h"

#include <vector>

#include "Generators/QZGeneratorSupport.h"
#include "Render/QZDrawing.h"

namespace customizer {

using namespace generators;

namespace {

// Lines across the full width at the given heights, stroked together in one saved state and
// followed by an empty path, so no path reaches the next stroke.
void strokeLines(CGContextRef context, CGRect rect, const std::vector<CGFloat>& ys, const NSColorPtr& color, CGFloat width)
{
    // A missing stroke colour draws no line at all, and the rest of the image is drawn as usual.
    if (!color) return;
    // The width and colour set inside this temporary state do not carry over into later drawing on
    // the same context.
    CGContextDoWithTempState(context, [&] {
        // All the heights go into one path, so they share one width and one colour and are stroked
        // in a single call.
        for (CGFloat y : ys) {
            context->moveToPoint(CGRectGetMinX(rect), y);
            context->addLineToPoint(CGRectGetMaxX(rect), y);
        }
        context->setLineWidth(width);
        context->setStrokeColor(color->CGColor());
        context->strokePath();
        context->beginPath();
    });
}

// Pairs the colours with the locations in order. If even one colour is missing, it returns a
// default-constructed gradient rather than one with fewer stops than locations.
CGGradient gradientOf(const std::vector<NSColorPtr>& colors, const std::vector<CGFloat>& locations)
{
    std::vector<CGColor> cgColors;
    for (const NSColorPtr& color : colors) {
        if (!color) return {};
        cgColors.push_back(color->CGColor());
    }
    return CGGradientCreateWithColors(cgColors, locations);
}

}  // namespace

NSImagePtr stretchableGradientWithColorsAndSize(const NSColorPtr& topColor, const NSColorPtr& bottomColor, CGFloat width,
                                                CGFloat height)
{
    // The callback ignores the context and rect it is handed and fills 0, 0, width, height
    // directly.
    return layeredImage(CGSizeMake(width, height), [&](CGContextRef, CGRect) {
        QZDrawLinearGradientInRect(gradientOf({topColor, bottomColor}, {1.0, 0.0}), CGRectMake(0, 0, width, height),
                                   QZLinearGradientDirectionVertical);
    });
}

namespace {

// The tool and camera bars: a gradient body under two lines along the top edge.
NSImagePtr barWithMidColor(const NSColorPtr& midColor, const NSColorPtr& outerStrokeColor,
                           const NSColorPtr& innerStrokeColor, bool noise, CGFloat scale, CGSize size)
{
    // The body is rendered as an image of its own, shifted by +0.06 at the top and -0.06 at the
    // bottom, and is copied in below.
    NSImagePtr body =
        stretchableGradientWithColorsAndSize(shift(midColor, 0.06), shift(midColor, -0.06), size.width, size.height);
    // Not flipped (false), so the maximum y is the top edge, which is where the two lines below
    // land.
    return NSImage::imageWithSize(size, false, [&](CGRect rect) {
        CGContextRef context = NSGraphicsContext::currentGraphicsPort();
        // NSCompositeCopy replaces whatever lies under the rect. A body that could not be made
        // leaves the image without one.
        if (body) body->drawInRect(rect, CGRect{}, NSCompositeCopy, 1.0);
        // Normal blending is set for the noise and the lines drawn over the copied body.
        context->setBlendMode(kCGBlendModeNormal);
        if (noise) CGContextAddNoise(context);
        // Each line's centre sits half a line width inside its edge. With scale 2 the outer line
        // is centred 1 below the top and fills the top 2 rows; the inner line is centred 3 below
        // and fills the next 2.
        strokeLines(context, rect, {CGRectGetMaxY(rect) - 0.5 * scale}, outerStrokeColor, scale);
        strokeLines(context, rect, {CGRectGetMaxY(rect) - 1.5 * scale}, innerStrokeColor, scale);
        return true;
    });
}

}  // namespace

// Scale multiplies the size and the line width alike: scale 2 gives an 8 x 200 image with 2-wide
// lines.
NSImagePtr stretchableToolBarWithMidColorAndSize(const NSColorPtr& midColor, const NSColorPtr& outerStrokeColor,
                                                 const NSColorPtr& innerStrokeColor, bool noise, CGFloat scale)
{
    // The editor stretches the tool bar across its width: a narrow column of its full height.
    return barWithMidColor(midColor, outerStrokeColor, innerStrokeColor, noise, scale,
                           CGSizeMake(4 * scale, 100 * scale));
}

NSImagePtr stretchableCameraBarWithMidColorAndSize(const NSColorPtr& midColor, const NSColorPtr& outerStrokeColor,
                                                   const NSColorPtr& innerStrokeColor, bool noise, CGFloat scale,
                                                   float sideLength)
{
    // sideLength is in points: sideLength 44 at scale 2 gives a square 88 on a side.
    CGFloat side = sideLength * scale;
    return barWithMidColor(midColor, outerStrokeColor, innerStrokeColor, noise, scale, CGSizeMake(side, side));
}

NSImagePtr stretchableHomeBottomBarWithMidColorStrokesSizeAndScale(const NSColorPtr& midColor,
                                                                   const NSColorPtr& outerStrokeColor,
                                                                   const NSColorPtr& innerStrokeColor, bool noise,
                                                                   CGFloat scale)
{
    // The strip's background, stretched across the editor's width: 8 x 113 points.
    CGSize size = CGSizeMake(8 * scale, 113 * scale);
    return layeredImage(size, [&](CGContextRef context, CGRect rect) {
        CGContextDoWithTempState(context, [&] {
            // Three stops: the darker colour holds from 0.0 to 0.2, then the gradient rises to the
            // lighter colour at 1.0.
            CGGradient body = gradientOf({shift(midColor, 0.06), shift(midColor, -0.06), shift(midColor, -0.06)}, {1.0, 0.2, 0.0});
            QZDrawLinearGradientInRect(body, rect, QZLinearGradientDirectionVertical);
        });
        if (noise) CGContextAddNoise(context);
        CGFloat h = CGRectGetHeight(rect);
        CGFloat yTop = CGRectGetMaxY(rect) - 0.5 * scale;
        // The divider moves with the height. At scale 1, h is 113 and the divider falls at 0.25 x
        // 90 + 20 = 42.5. At scale 2, h is 226 and it falls at 0.25 x 180 + 40 = 85.
        CGFloat yDivider = 0.25 * (h - 23 * scale) + 20 * scale;
        // The top line and the divider line share the outer colour and are stroked in one path.
        strokeLines(context, rect, {yTop, yDivider}, outerStrokeColor, scale);
        // Each inner line sits one scale below its outer line, so each pair touches without
        // overlapping.
        strokeLines(context, rect, {yTop - scale}, innerStrokeColor, scale);
        strokeLines(context, rect, {yDivider - scale}, half(innerStrokeColor), scale);
    });
}

NSImagePtr stretchableNavigationBarImageWithColorAndScale(const NSColorPtr& midColor, const NSColorPtr& outerStrokeColor,
                                                          const NSColorPtr& innerStrokeColor, bool noise, CGFloat scale)
{
    // As wide as the editor's narrowest screen, so the bar is drawn without stretching there.
    return NSImage::imageWithSize(CGSizeMake(320 * scale, 44 * scale), true, [&](CGRect rect) {
        CGContextRef context = NSGraphicsContext::currentGraphicsPort();
        context->setBlendMode(kCGBlendModeNormal);
        // Unlike the unflipped bars, the stops here run in list order, 0.0 then 1.0.
        QZDrawLinearGradientInRect(gradientOf({midColor, shift(midColor, -0.01)}, {0.0, 1.0}), rect,
                                   QZLinearGradientDirectionVertical);
        if (noise) CGContextAddNoise(context);
        // In this flipped image the minimum y is the top edge. The inner line is therefore the top
        // row and the outer line the bottom row, the reverse of the tool bar.
        strokeLines(context, rect, {CGRectGetMinY(rect) + 0.5 * scale}, innerStrokeColor, scale);
        strokeLines(context, rect, {CGRectGetMaxY(rect) - 0.5 * scale}, outerStrokeColor, scale);
        return true;
    });
}

}  // namespace customizer
