#pragma once
// Cutting a finger's path to the image. A path that leaves the image and comes back is two lines,
// each ending where it crossed the edge: pulling its outside points in to the edge instead would
// draw a line along the edge that nobody drew.

#include "CoreGraphics/CGGeometry.h"

#include <vector>

namespace tessel {

// The parts of the path (image-relative points, any value) that lie in the image (0..1 on both
// axes, edges included), in order. A point inside is kept as it is; a piece that crosses an edge
// gains the crossing as its first or last point. A path wholly outside gives none.
std::vector<std::vector<CGPoint>> QZPathPiecesInImage(const std::vector<CGPoint>& path);

}  // namespace tessel
