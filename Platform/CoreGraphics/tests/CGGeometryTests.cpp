/*
 * Checks the geometry helpers, affine transforms and mutable paths against hand-worked values.
 * Each test builds small rects, transforms or paths and compares the results field by field. Exact
 * float equality is used where the arithmetic rounds cleanly, and a small absolute tolerance where
 * sines or inversion enter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CoreGraphics.h"

namespace tessel {

namespace {

// Checks each of the four fields separately, so a failure names the field that differs rather than
// the rect as a whole.
void expectRect(CGRect r, CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

TEST(CGGeometry, RectFunctionsStandardiseAndRoundOutward)
{
    // The min corner is floored and the max corner ceiled: x 0.5..2.5 becomes 0..3, and y 1.2..4.1
    // becomes 1..5, height 4.
    expectRect(CGRectIntegral(CGRectMake(0.5f, 1.2f, 2.0f, 2.9f)), 0, 1, 3, 4);
    // Negative origins round down, not toward zero: -0.5..0.5 on each axis widens to -1..1, size
    // 2.
    expectRect(CGRectIntegral(CGRectMake(-0.5f, -0.5f, 1, 1)), -1, -1, 2, 2);
    // A negative size moves the origin to the lesser edge: x 10-4=6, y 10-6=4, with both sizes
    // made positive.
    expectRect(CGRectStandardize(CGRectMake(10, 10, -4, -6)), 6, 4, 4, 6);
    // The max edge of a rect with negative width is still its greater edge, 10, and not 10+(-4).
    EXPECT_FLOAT_EQ(CGRectGetMaxX(CGRectMake(10, 0, -4, 1)), 10);
    EXPECT_TRUE(CGRectIsNull(CGRectIntegral(CGRectNull)));
    // Insetting 3 from each side of a width of 4 leaves -2, which gives the null rect rather than
    // a flipped one.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
    // Width 10-2*2=6 and height 8-2*1=6, with the origin moved by the insets.
    expectRect(CGRectInset(CGRectMake(0, 0, 10, 8), 2, 1), 2, 1, 6, 6);
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectMake(0, 0, 1, 1), CGRectMake(2, 2, 1, 1))));
    expectRect(CGRectUnion(CGRectNull, CGRectMake(1, 2, 3, 4)), 1, 2, 3, 4);
    // The min edges count as inside and the max edges do not, so (0,0) is in and (2,1) is out.
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(0, 0)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(2, 1)));

    CGRect slice, rest;
    // Cuts 3 from the max-y edge: with y up, the slice is the top band 7..10 and the rest is 0..7.
    CGRectDivide(CGRectMake(0, 0, 10, 10), &slice, &rest, 3, CGRectMaxYEdge);
    expectRect(slice, 0, 7, 10, 3);
    expectRect(rest, 0, 0, 10, 7);
}

TEST(CGAffineTransform, NewStepsActFirstAndRotationIsCounterclockwiseInYUp)
{
    // Translate then scale: the scale applies to the point first.
    CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(10, 0), 2, 2);
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 2);

    CGPoint q = CGPointApplyAffineTransform(CGPointMake(1, 0), CGAffineTransformMakeRotation(float(M_PI_2)));
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);

    CGAffineTransform m = CGAffineTransformRotate(CGAffineTransformMake(2, 0, 0, 3, 5, 7), 0.3f);
    CGPoint back = CGPointApplyAffineTransform(CGPointApplyAffineTransform(CGPointMake(4, -2), m), CGAffineTransformInvert(m));
    EXPECT_NEAR(back.x, 4, 1e-5);
    EXPECT_NEAR(back.y, -2, 1e-5);
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    // A zero x scale makes the determinant 0, and inverting it hands back the input unchanged.
    EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(singular), singular));
}

TEST(CGPath, BuildsArcsAndTransformsAddedPaths)
{
    CGMutablePathRef path = CGPathCreateMutable();
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path)));
    // A rounded corner from (0, 0) along x to (10, 0) turning up to (10, 10): the arc ends on
    // the second leg, one radius above the corner.
    CGPathMoveToPoint(path, nullptr, 0, 0);
    // The legs meet at a right angle at (10,0). Radius 4 puts the tangent points 4 from the
    // corner, at (6,0) and (10,4).
    CGPathAddArcToPoint(path, nullptr, 10, 0, 10, 10, 4);
    CGPoint end = CGPathGetCurrentPoint(path);
    EXPECT_NEAR(end.x, 10, 1e-4);
    EXPECT_NEAR(end.y, 4, 1e-4);
    // Collinear points give a straight line to the corner point.
    CGPathAddArcToPoint(path, nullptr, 10, 20, 10, 30, 4);
    // The line runs to the first of the two points, (10,20), not to (10,30).
    EXPECT_FLOAT_EQ(CGPathGetCurrentPoint(path).y, 20);

    CGMutablePathRef outer = CGPathCreateMutable();
    CGAffineTransform shift = CGAffineTransformMakeTranslation(100, 0);
    CGPathAddPath(outer, &shift, path);
    CGRect box = CGPathGetBoundingBox(outer);
    EXPECT_FLOAT_EQ(box.origin.x, 100);
    // MaxY 20 shows the straight segment to (10,20) was carried over into the translated copy.
    EXPECT_FLOAT_EQ(CGRectGetMaxY(box), 20);
    CGPathRelease(outer);
    CGPathRelease(path);
}

}  // namespace

}  // namespace tessel
