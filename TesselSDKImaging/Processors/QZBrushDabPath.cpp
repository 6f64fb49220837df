/*
 * Works out where a brush stroke's dabs go. Each piece converts its image-relative inputs to mask
 * pixels, samples points strictly inside the piece, and converts every sample back to 0..1 before
 * appending it. QZBrushStrokeDabPoints walks the touches from startIndex and picks the beginning
 * segment, a curve or the ending segment for each index. Each piece appends its interior samples
 * and then its closing point, never its start. Neighbouring pieces share an end, so that end is
 * appended once, by the piece that closes on it.
 */
#include "TesselSDKImaging/Processors/QZBrushDabPath.h"

#include <cmath>

namespace tessel {

namespace {

struct MaskPoint {
    float x;
    float y;
};

MaskPoint toMask(CGPoint point, CGSize maskSize)
{
    // A mask of size zero collapses every point to (0, 0).
    return {float(point.x) * float(maskSize.width), float(point.y) * float(maskSize.height)};
}

void append(MaskPoint point, std::vector<CGPoint>& points, CGSize maskSize)
{
    points.push_back(CGPointMake(point.x / float(maskSize.width), point.y / float(maskSize.height)));
}

MaskPoint midpoint(MaskPoint a, MaskPoint b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

float distance(MaskPoint a, MaskPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// How many dabs fit strictly between the ends. A separation of 0 or a non-finite distance (a
// replay file may hold any number) adds none; a huge count is capped so a run stays bounded.
std::size_t dabsBetween(float length, float maxSeparation)
{
    // The cap is 1048576 dabs for one piece.
    constexpr float kMostDabs = 1 << 20;
    // Written as a negated comparison so that a NaN separation also returns 0.
    if (!(maxSeparation > 0)) return 0;
    const float count = length / maxSeparation;
    // A NaN or sub-one count returns 0. For example, length 10 and separation 4 give a count of
    // 2.5, which becomes 2 dabs, with gaps of 10 / 3 ≈ 3.3. The gaps stay under the separation
    // because count + 1 exceeds length / separation.
    if (!(count >= 1)) return 0;
    return std::size_t(std::fmin(count, kMostDabs));
}

template <class At>
void appendAlong(std::size_t count, At at, MaskPoint closing, std::vector<CGPoint>& points, CGSize maskSize)
{
    // t runs over i / (count + 1), so it never reaches 0 or 1. The closing point stands in for t =
    // 1.
    for (std::size_t i = 1; i <= count; ++i) append(at(float(i) / float(count + 1)), points, maskSize);
    append(closing, points, maskSize);
}

}  // namespace

void QZBrushAddBeginningLineSegment(CGPoint p0, CGPoint p1, float maxSeparation, std::vector<CGPoint>& points,
                                    CGSize maskSize)
{
    const MaskPoint start = toMask(p0, maskSize);
    const MaskPoint mid = midpoint(start, toMask(p1, maskSize));
    appendAlong(
        dabsBetween(distance(mid, start), maxSeparation),
        [&](float t) {
            // t = 0 is the midpoint and t = 1 is the start. The samples therefore run from the
            // midpoint back toward p0, and the midpoint itself is appended last.
            return MaskPoint{(1 - t) * mid.x + t * start.x, (1 - t) * mid.y + t * start.y};
        },
        mid, points, maskSize);
}

void QZBrushAddBezierQuadCurve(CGPoint p1, CGPoint p2, CGPoint p3, float maxSeparation, std::vector<CGPoint>& points,
                               CGSize maskSize)
{
    const MaskPoint control = toMask(p2, maskSize);
    const MaskPoint from = midpoint(toMask(p1, maskSize), control);
    const MaskPoint to = midpoint(control, toMask(p3, maskSize));
    appendAlong(
        dabsBetween(distance(from, control) + distance(to, control), maxSeparation),
        [&](float t) {
            // These are the quadratic Bernstein weights, and they sum to 1 for every t.
            const float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
            return MaskPoint{a * from.x + b * control.x + c * to.x, a * from.y + b * control.y + c * to.y};
        },
        to, points, maskSize);
}

void QZBrushAddEndingLineSegment(CGPoint previous, CGPoint last, float maxSeparation, std::vector<CGPoint>& points,
                                 CGSize maskSize)
{
    const MaskPoint end = toMask(last, maskSize);
    const MaskPoint mid = midpoint(toMask(previous, maskSize), end);
    appendAlong(
        dabsBetween(distance(mid, end), maxSeparation),
        [&](float t) {
            // t = 0 is the end and t = 1 is the midpoint, so the samples run from last back toward
            // the midpoint before last is appended.
            return MaskPoint{(1 - t) * end.x + t * mid.x, (1 - t) * end.y + t * mid.y};
        },
        end, points, maskSize);
}

std::vector<CGPoint> QZBrushStrokeDabPoints(const std::vector<CGPoint>& touches, std::size_t startIndex,
                                            bool isComplete, float maxSeparation, CGSize maskSize)
{
    // A startIndex at or past the end returns no dabs. With three touches, complete and from 0,
    // the result is touch 0, then beginning(0, 1), then curve(0, 1, 2), then ending(1, 2).
    std::vector<CGPoint> dabs;
    const std::size_t count = touches.size();
    for (std::size_t index = startIndex; index < count; ++index) {
        if (index == 0) {
            // Touch 0 is pushed as given, without the mask round-trip.
            dabs.push_back(touches[0]);
        } else if (index == 1) {
            // This branch comes before the completeness test. A complete two-touch stroke
            // therefore gets the beginning segment but no ending segment.
            QZBrushAddBeginningLineSegment(touches[0], touches[1], maxSeparation, dabs, maskSize);
        } else if (isComplete && index == count - 1) {
            // The curve up to the last midpoint first: the ending segment alone would leave a gap
            // there in a full-size run, which the preview painted while the finger moved.
            QZBrushAddBezierQuadCurve(touches[index - 2], touches[index - 1], touches[index], maxSeparation, dabs,
                                      maskSize);
            QZBrushAddEndingLineSegment(touches[index - 1], touches[index], maxSeparation, dabs, maskSize);
        } else {
            QZBrushAddBezierQuadCurve(touches[index - 2], touches[index - 1], touches[index], maxSeparation, dabs,
                                      maskSize);
        }
    }
    return dabs;
}

}  // namespace tessel
