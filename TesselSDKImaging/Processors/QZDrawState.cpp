/*
 * Strokes the smoothed line one piece at a time. The state carries the last point and the previous
 * midpoint from one call to the next. Calls go in the order Init, Begin, any number of AddPoint
 * calls, then End.
 */
#include "TesselSDKImaging/Processors/QZDrawState.h"

namespace tessel {

namespace {

void strokeLine(CGContextRef context, CGPoint from, CGPoint to)
{
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, from.x, from.y);
    CGContextAddLineToPoint(context, to.x, to.y);
    CGContextStrokePath(context);
}

CGPoint midpoint(CGPoint a, CGPoint b)
{
    return CGPointMake((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

}  // namespace

void QZDrawStateInit(QZDrawState* state)
{
    state->old = CGPointZero;
    state->oldMid = CGPointZero;
}

void QZDrawBegin(QZDrawState* state, CGPoint point)
{
    strokeLine(state->context, point, point);
    state->old = point;
    state->oldMid = point;
}

void QZDrawAddPoint(QZDrawState* state, CGPoint point)
{
    const CGPoint mid = midpoint(state->old, point);
    CGContextBeginPath(state->context);
    CGContextMoveToPoint(state->context, state->oldMid.x, state->oldMid.y);
    // For example, with old at (0, 0), oldMid at (0, 0) and the point at (10, 0), the piece runs
    // to (5, 0) with (0, 0) as its control point.
    CGContextAddQuadCurveToPoint(state->context, state->old.x, state->old.y, mid.x, mid.y);
    CGContextStrokePath(state->context);
    state->old = point;
    state->oldMid = mid;
}

void QZDrawEnd(QZDrawState* state)
{
    // After Begin alone, oldMid equals old, so this strokes a second dot on the same spot.
    strokeLine(state->context, state->oldMid, state->old);
    state->old = CGPointZero;
    state->oldMid = CGPointZero;
}

}  // namespace tessel
