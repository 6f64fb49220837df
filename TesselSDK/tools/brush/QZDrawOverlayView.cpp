/*
 * Implements the draw overlay: each touch step goes through drawTrail, which strokes it into a
 * retained bitmap context, and the step's relative point is appended to points_ and reported to
 * the delegate. drawTrail builds a new context when there is none or the bounds have changed,
 * seeding it with the picture the image view shows. showTrail turns the context into the image
 * view's image at each layout and when a stroke ends. finishStroke hands the stroke's points to
 * the delegate and empties points_ for the next touch.
 */
#include "TesselSDK/tools/brush/QZDrawOverlayView.h"

#include "Foundation/PlatformSettings.h"
#include "UIKit/UIGraphics.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// Returns value divided by length, clamped to 0..1; a length that is zero, negative or NaN gives
// 0. For a length of 100, a value of 150 gives 1 and -20 gives 0.
CGFloat clampedFraction(CGFloat value, CGFloat length)
{
    if (!(length > 0)) return 0;
    const CGFloat fraction = value / length;
    // NaN (no position) counts as the near edge.
    if (!(fraction >= 0)) return 0;
    return std::min<CGFloat>(fraction, 1);
}

}  // namespace

QZDrawOverlayView::~QZDrawOverlayView()
{
    CGContextRelease(trail_);
}

void QZDrawOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    // The whole overlay takes the finger once its interaction is on, not only its subviews.
    setAllowsTouchesOnlyInSubviews(false);
    brushColor_ = UIColor::redColor();
    imageView_ = UIView::viewWithFrame<UIImageView>(bounds());
    imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(imageView_);
}

void QZDrawOverlayView::setErase(bool erase)
{
    erase_ = erase;
    // Switching erase off restores Normal, replacing any mode set through setBlendMode.
    blendMode_ = erase ? kCGBlendModeClear : kCGBlendModeNormal;
}

void QZDrawOverlayView::clearDrawing()
{
    forgetTrail();
    imageView_->setImage(nullptr);
}

void QZDrawOverlayView::forgetTrail()
{
    CGContextRelease(trail_);
    // A null trail_ makes the next drawTrail build a fresh context.
    trail_ = nullptr;
    // Reset so that showTrail does not read a released context.
    trailChanged_ = false;
}

CGPoint QZDrawOverlayView::relativePoint(CGPoint point) const
{
    const CGSize size = bounds().size;
    return CGPointMake(clampedFraction(point.x, size.width), clampedFraction(point.y, size.height));
}

CGPoint QZDrawOverlayView::unclampedRelativePoint(CGPoint point) const
{
    const CGSize size = bounds().size;
    const CGPoint relative = CGPointMake(point.x / size.width, point.y / size.height);
    // A side of 0 gives an infinite or NaN quotient, so the clamped point is used instead; with a
    // width of 0, x becomes 0.
    if (!(std::isfinite(relative.x) && std::isfinite(relative.y))) return relativePoint(point);
    return relative;
}

void QZDrawOverlayView::drawTrail(const std::function<void(QZDrawState&)>& step)
{
    if (hideDrawTrail_) return;
    const CGSize size = bounds().size;
    // An empty size makes no context, and the current one would be someone else's.
    if (!(size.width > 0 && size.height > 0)) return;
    if (!trail_ || !CGSizeEqualToSize(size, trailSize_)) {
        // A new bitmap starts from the trail shown, as each step once started from it: redrawing the
        // whole trail at every step made the ink fall behind a quick finger.
        showTrail();
        forgetTrail();
        UIGraphicsBeginImageContextWithOptions(size, false, 0);
        CGContextRef context = UIGraphicsGetCurrentContext();
        if (!context) return;
        if (const std::shared_ptr<UIImage>& trail = imageView_->image()) trail->drawAtPoint(CGPointZero);
        // Retaining keeps the bitmap alive after UIGraphicsEndImageContext pops it, so later steps
        // draw onto the same pixels.
        trail_ = CGContextRetain(context);
        trailSize_ = size;
        trailScale_ = PlatformSettings::screenScale();  // the image context's scale
        UIGraphicsEndImageContext();
    }
    // Saving and restoring the state keeps whatever a step sets on the context from carrying over
    // into the next step.
    CGContextSaveGState(trail_);
    CGContextSetLineCap(trail_, kCGLineCapRound);
    CGContextSetLineWidth(trail_, brushSize_);
    if (brushColor_) CGContextSetStrokeColorWithColor(trail_, brushColor_->CGColor());
    CGContextSetBlendMode(trail_, blendMode_);
    drawState_.context = trail_;
    step(drawState_);
    drawState_.context = nullptr;
    CGContextRestoreGState(trail_);
    // The image view picks up the new ink at the next layout, so several steps in one turn cost a
    // single image.
    trailChanged_ = true;
    setNeedsLayout();
}

void QZDrawOverlayView::showTrail()
{
    if (!trail_ || !trailChanged_) return;
    // Cleared first so that further layouts with no new steps do not rebuild the image.
    trailChanged_ = false;
    CGImageRef image = CGBitmapContextCreateImage(trail_);
    imageView_->setImage(UIImage::imageWithCGImage(image, trailScale_, UIImageOrientationUp));
    CGImageRelease(image);
}

void QZDrawOverlayView::layoutSubviews()
{
    QZOverlayView::layoutSubviews();
    showTrail();
}

void QZDrawOverlayView::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    if (touches.empty()) return;
    const CGPoint point = touches.front()->locationInView(this);
    // A fresh draw state for each stroke keeps its first segment from joining the last point of
    // the previous stroke.
    QZDrawStateInit(&drawState_);
    drawTrail([point](QZDrawState& state) { QZDrawBegin(&state, point); });
    lastPoint_ = point;
    const CGPoint relative = relativePoint(point);
    points_.push_back(relative);
    if (auto delegate = delegate_.lock()) {
        delegate->drawOverlayDidStartDrawing(this);
        delegate->drawOverlayDidDrawPoint(this, relative);
    }
}

void QZDrawOverlayView::touchesMoved(const UITouchSet& touches, UIEvent*)
{
    if (touches.empty()) return;
    const CGPoint point = touches.front()->locationInView(this);
    drawTrail([point](QZDrawState& state) { QZDrawAddPoint(&state, point); });
    const CGPoint previous = lastPoint_;
    lastPoint_ = point;
    const CGPoint relative = relativePoint(point);
    points_.push_back(relative);
    // A repeated point is still drawn and recorded but not reported, as a line from a point to
    // itself adds nothing.
    if (CGPointEqualToPoint(point, previous)) return;
    if (auto delegate = delegate_.lock()) {
        delegate->drawOverlayDidDrawPoint(this, relative);
        delegate->drawOverlayDidDrawLineFromPointToPoint(this, relativePoint(previous), relative);
    }
}

void QZDrawOverlayView::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    finishStroke(touches);
}

void QZDrawOverlayView::touchesCancelled(const UITouchSet& touches, UIEvent*)
{
    finishStroke(touches);
}

void QZDrawOverlayView::finishStroke(const UITouchSet& touches)
{
    if (touches.empty()) return;
    const CGPoint point = touches.front()->locationInView(this);
    drawTrail([](QZDrawState& state) { QZDrawEnd(&state); });
    // The finished stroke appears at once instead of waiting for the next layout.
    showTrail();
    lastPoint_ = point;
    const CGPoint relative = relativePoint(point);
    points_.push_back(relative);
    // The delegate gets the whole stroke, and points_ is left empty even when no delegate is
    // alive.
    const std::vector<CGPoint> points = std::exchange(points_, {});
    if (auto delegate = delegate_.lock()) {
        delegate->drawOverlayDidDrawPoint(this, relative);
        delegate->drawOverlayDidFinishDrawingPoints(this, points);
    }
}

}  // namespace tessel
