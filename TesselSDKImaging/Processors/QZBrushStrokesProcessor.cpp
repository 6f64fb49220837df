/*
 * Tests whether any stroke paints something and snapshots the strokes for blocks; both skip null
 * entries.
 */
#include "TesselSDKImaging/Processors/QZBrushStrokesProcessor.h"

#include <algorithm>

namespace tessel {

bool QZBrushStrokesPaintSomething(const QZBrushStrokeList& strokes)
{
    // An empty list gives false.
    return std::any_of(strokes.begin(), strokes.end(),
                       [](const auto& stroke) { return stroke && stroke->pointCount() > 0; });
}

std::vector<QZBrushStroke::Snapshot> QZBrushStrokesProcessor::strokeSnapshots() const
{
    std::vector<QZBrushStroke::Snapshot> snapshots;
    snapshots.reserve(strokes_.size());
    for (const auto& stroke : strokes_) {
        // A null stroke is left out, so the result can be shorter than the list.
        if (stroke) snapshots.push_back(stroke->snapshot());
    }
    return snapshots;
}

}  // namespace tessel
