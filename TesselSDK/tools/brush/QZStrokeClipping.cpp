#include "TesselSDK/tools/brush/QZStrokeClipping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessel {

namespace {

bool isInImage(CGPoint p)
{
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

// The part [enter, leave] of the segment a + t (b - a), t in 0..1, inside the unit square; false
// when it misses the square.
bool segmentInImage(CGPoint a, CGPoint b, CGFloat& enter, CGFloat& leave)
{
    enter = 0;
    leave = 1;
    const CGFloat d[2] = {b.x - a.x, b.y - a.y};
    const CGFloat start[2] = {a.x, a.y};
    for (int axis = 0; axis < 2; ++axis) {
        // Against the near edge (0) and the far edge (1) of this axis.
        const CGFloat p[2] = {-d[axis], d[axis]};
        const CGFloat q[2] = {start[axis], 1 - start[axis]};
        for (int side = 0; side < 2; ++side) {
            if (p[side] == 0) {
                if (q[side] < 0) return false;
                continue;
            }
            const CGFloat t = q[side] / p[side];
            if (p[side] < 0)
                enter = std::max(enter, t);
            else
                leave = std::min(leave, t);
        }
    }
    return enter <= leave;
}

CGPoint pointAt(CGPoint a, CGPoint b, CGFloat t)
{
    // Rounding must not put a crossing a hair outside the image.
    return CGPointMake(std::clamp<CGFloat>(a.x + t * (b.x - a.x), 0, 1),
                       std::clamp<CGFloat>(a.y + t * (b.y - a.y), 0, 1));
}

}  // namespace

std::vector<std::vector<CGPoint>> QZPathPiecesInImage(const std::vector<CGPoint>& path)
{
    std::vector<std::vector<CGPoint>> pieces;
    std::vector<CGPoint> piece;
    const auto endPiece = [&] {
        if (!piece.empty()) pieces.push_back(std::exchange(piece, {}));
    };
    if (!path.empty() && isInImage(path.front())) piece.push_back(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        const CGPoint a = path[i - 1], b = path[i];
        CGFloat enter = 0, leave = 1;
        if (!std::isfinite(a.x + a.y + b.x + b.y) || !segmentInImage(a, b, enter, leave)) {
            endPiece();
            continue;
        }
        if (enter > 0) {
            endPiece();
            piece.push_back(pointAt(a, b, enter));
        } else if (piece.empty()) {
            piece.push_back(a);
        }
        if (leave < 1) {
            piece.push_back(pointAt(a, b, leave));
            endPiece();
        } else {
            piece.push_back(b);
        }
    }
    endPiece();
    return pieces;
}

}  // namespace tessel
