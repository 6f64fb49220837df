/*
 * Wraps one mutable CoreGraphics path owned by the object: created in the constructor and released
 * in the destructor. setCGPath, applyTransform and removeAllPoints replace the path rather than
 * edit it, and each releases the old one. Builder methods append to the current path. fill, stroke
 * and addClip draw into the context from UIGraphicsGetCurrentContext and do nothing when there is
 * none. The even-odd flag chooses the fill and clip rule, and the line width applies only to
 * stroke.
 */
#include "UIKit/UIBezierPath.h"

#include <algorithm>

#include "UIKit/UIGraphics.h"

namespace tessel {

UIBezierPath::UIBezierPath(Key key) : NSObject(key), path_(CGPathCreateMutable()) {}
UIBezierPath::~UIBezierPath()
{
    CGPathRelease(path_);
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPath()
{
    return NSObject::create<UIBezierPath>();
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect)
{
    auto path = bezierPath();
    CGPathAddRect(path->path_, nullptr, rect);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect)
{
    auto path = bezierPath();
    CGPathAddEllipseInRect(path->path_, nullptr, rect);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius)
{
    auto path = bezierPath();
    // Standardized first so that a rect with a negative width or height still has its min below
    // its max.
    rect = CGRectStandardize(rect);
    // The radius is clamped to between 0 and half the shorter side. For example, a 100x40 rect
    // with radius 30 uses 20, which makes the short ends full semicircles.
    CGFloat r = std::clamp(cornerRadius, CGFloat(0), std::min(rect.size.width, rect.size.height) / 2);
    CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect), minY = CGRectGetMinY(rect),
            maxY = CGRectGetMaxY(rect);
    // Starts just past the top-left corner's arc. Each arc-to-point call then rounds one corner:
    // top-right, bottom-right, bottom-left, and back to top-left.
    CGPathMoveToPoint(path->path_, nullptr, minX + r, minY);
    CGPathAddArcToPoint(path->path_, nullptr, maxX, minY, maxX, maxY, r);
    CGPathAddArcToPoint(path->path_, nullptr, maxX, maxY, minX, maxY, r);
    CGPathAddArcToPoint(path->path_, nullptr, minX, maxY, minX, minY, r);
    CGPathAddArcToPoint(path->path_, nullptr, minX, minY, maxX, minY, r);
    CGPathCloseSubpath(path->path_);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithCGPath(CGPathRef path)
{
    auto result = bezierPath();
    result->setCGPath(path);
    return result;
}

void UIBezierPath::setCGPath(CGPathRef path)
{
    // The incoming path is copied, never adopted, so the caller keeps its own. A null path leaves
    // an empty one. The copy is made before the release, so passing this object's own path still
    // works.
    CGMutablePathRef copy = path ? CGPathCreateMutableCopy(path) : CGPathCreateMutable();
    CGPathRelease(path_);
    path_ = copy;
}

void UIBezierPath::moveToPoint(CGPoint p)
{
    CGPathMoveToPoint(path_, nullptr, p.x, p.y);
}
void UIBezierPath::addLineToPoint(CGPoint p)
{
    CGPathAddLineToPoint(path_, nullptr, p.x, p.y);
}

void UIBezierPath::addQuadCurveToPoint(CGPoint end, CGPoint control)
{
    // The arguments are reordered: the UIKit form takes the end point first, while
    // CGPathAddQuadCurveToPoint takes the control point first.
    CGPathAddQuadCurveToPoint(path_, nullptr, control.x, control.y, end.x, end.y);
}

void UIBezierPath::addCurveToPoint(CGPoint end, CGPoint c1, CGPoint c2)
{
    CGPathAddCurveToPoint(path_, nullptr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void UIBezierPath::addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                                    bool clockwise)
{
    // UIKit's clockwise is on screen (y down), which is the path's counterclockwise.
    CGPathAddArc(path_, nullptr, center.x, center.y, radius, startAngle, endAngle, !clockwise);
}

void UIBezierPath::closePath()
{
    CGPathCloseSubpath(path_);
}
void UIBezierPath::appendPath(const UIBezierPath& other)
{
    CGPathAddPath(path_, nullptr, other.path_);
}

void UIBezierPath::applyTransform(CGAffineTransform transform)
{
    CGMutablePathRef moved = CGPathCreateMutable();
    // Each point is mapped through the transform while being copied into the new path.
    CGPathAddPath(moved, &transform, path_);
    CGPathRelease(path_);
    path_ = moved;
}

void UIBezierPath::removeAllPoints()
{
    CGPathRelease(path_);
    path_ = CGPathCreateMutable();
}

void UIBezierPath::fill() const
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Beginning a path discards any path already pending in the context, so only this path is
    // filled.
    CGContextBeginPath(context);
    CGContextAddPath(context, path_);
    CGContextDrawPath(context, usesEvenOddFillRule_ ? kCGPathEOFill : kCGPathFill);
}

void UIBezierPath::stroke() const
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // The line width is set inside a save/restore pair, so the context's own width returns after
    // the stroke.
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, lineWidth_);
    CGContextBeginPath(context);
    CGContextAddPath(context, path_);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

void UIBezierPath::addClip() const
{
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGContextBeginPath(context);
    CGContextAddPath(context, path_);
    // The clip intersects the context's current clip and is not undone here. Callers save and
    // restore the graphics state around it if the clip must end.
    if (usesEvenOddFillRule_)
        CGContextEOClip(context);
    else
        CGContextClip(context);
}

}  // namespace tessel
