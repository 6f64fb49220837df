/*
 * Supplies the editor's fixed grey and blue colours, and draws into the current UIKit graphics
 * context. It can draw a linear gradient or any drawing confined to a path, and it makes an inner
 * glow, either painted at once or built as a Core Animation shape layer. The context helpers save
 * the graphics state, clip, draw and restore it, so the caller's clip, shadow and fill settings
 * are left as they were. drawLinearGradientInPath does its drawing inside doWhileClippedToPath,
 * and the context drawing methods do nothing when there is no current context.
 */
#include "TesselSDKFoundation/QZDrawingUtils.h"

#include "UIKit/UIGraphics.h"

namespace tessel {

std::shared_ptr<UIColor> QZDrawingUtils::standardBackgroundColorMultiplied(CGFloat mul)
{
    // Alpha falls with the multiplier as well as the grey: 0.92 gives white 0.8622 at alpha 0.92,
    // so the darkened colour is also slightly see-through.
    return UIColor::colorWithWhite(0.9372f * mul, mul);
}

std::shared_ptr<UIColor> QZDrawingUtils::standardBackgroundColor() { return standardBackgroundColorMultiplied(1.0f); }
std::shared_ptr<UIColor> QZDrawingUtils::darkenedStandardBackgroundColor() { return standardBackgroundColorMultiplied(0.92f); }

std::shared_ptr<UIColor> QZDrawingUtils::standardHighlightColorWithOpacity(CGFloat alpha)
{
    return UIColor::colorWithRed(0, 0.462f, 0.905f, alpha);
}

std::shared_ptr<UIColor> QZDrawingUtils::standardHighlightColor() { return standardHighlightColorWithOpacity(1.0f); }

void QZDrawingUtils::doWhileClippedToPath(const UIBezierPath& path, const std::function<void()>& draw)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    // With no context the draw block is never called.
    if (!context) return;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    CGContextAddPath(context, path.CGPath());
    if (path.usesEvenOddFillRule())
        CGContextEOClip(context);
    else
        CGContextClip(context);
    if (draw) draw();
    // Restoring drops the clip set above, so later drawing is not confined to the path.
    CGContextRestoreGState(context);
}

void QZDrawingUtils::drawLinearGradientInPath(const UIBezierPath& path, const std::vector<std::shared_ptr<UIColor>>& colors,
                                              const std::vector<CGFloat>& locations, CGPoint from, CGPoint to,
                                              uint32_t options)
{
    // A location count that differs from the colour count draws nothing; an empty list is allowed.
    if (!locations.empty() && locations.size() != colors.size()) return;
    doWhileClippedToPath(path, [&] {
        std::vector<CGColorRef> cgColors;
        // Null colours keep their slot as null entries, so the colour list stays aligned with the
        // locations.
        for (const auto& color : colors) cgColors.push_back(color ? color->CGColor() : nullptr);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // Null locations let Core Graphics spread the colours evenly from 0 to 1.
        CGGradientRef gradient = CGGradientCreateWithColors(space, cgColors, locations.empty() ? nullptr : locations.data());
        CGColorSpaceRelease(space);
        CGContextDrawLinearGradient(UIGraphicsGetCurrentContext(), gradient, from, to, options);
        CGGradientRelease(gradient);
    });
}

void QZDrawingUtils::drawInnerGlowWithShape(const UIBezierPath& shape, const std::shared_ptr<UIColor>& color, CGFloat radius)
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || shape.isEmpty()) return;
    CGContextSaveGState(context);
    // A rectangle 10000 points larger on every side than the shape. With the even-odd rule set
    // below, the area between it and the shape is filled and the shape itself is a hole.
    auto ring = UIBezierPath::bezierPathWithRect(CGRectInset(shape.bounds(), -10000, -10000));
    ring->closePath();
    ring->moveToPoint(CGPointMake(0, 0));
    ring->appendPath(shape);
    ring->closePath();
    ring->setUsesEvenOddFillRule(true);
    shape.addClip();
    // A zero offset makes the shadow spread equally from every edge, blurred by the radius.
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0), radius, color ? color->CGColor() : nullptr);
    // The ring lies outside the clip: only its shadow shows, inside the shape.
    if (color) color->setFill();
    ring->fill();
    // Restoring removes the shape clip and the shadow settings together.
    CGContextRestoreGState(context);
}

std::shared_ptr<CAShapeLayer> QZDrawingUtils::innerGlowLayerForLayer(const CALayer& layer, const UIBezierPath& path,
                                                                     const std::shared_ptr<UIColor>& color,
                                                                     CGFloat radius)
{
    auto glow = CAShapeLayer::layer();
    glow->setFrame(layer.bounds());
    // Everything but the path is filled; its shadow falls inwards across the path's edge.
    CGMutablePathRef ring = CGPathCreateMutable();
    // Same surround-with-a-hole idea as drawInnerGlowWithShape, here built from the layer's bounds
    // grown by 999999 points on each side.
    CGPathAddRect(ring, nullptr, CGRectInset(layer.bounds(), -999999, -999999));
    CGPathMoveToPoint(ring, nullptr, 0, 0);
    CGPathAddPath(ring, nullptr, path.CGPath());
    CGPathCloseSubpath(ring);
    glow->setPath(ring);
    CGPathRelease(ring);
    glow->setFillRule(kCAFillRuleEvenOdd);
    glow->setFillColor(UIColor::blueColor()->CGColor());
    glow->setOpaque(false);
    glow->setShadowColor(color ? color->CGColor() : nullptr);
    glow->setShadowOffset(CGSizeMake(0, 0));
    glow->setShadowRadius(radius);
    // Shadow opacity is fixed at 0.8, whatever the colour's own alpha.
    glow->setShadowOpacity(0.8f);
    auto mask = CAShapeLayer::layer();
    mask->setPath(path.CGPath());
    // Masking with the path hides the filled surround and leaves only the shadow that falls inside
    // the path.
    glow->setMask(mask);
    return glow;
}

}  // namespace tessel
