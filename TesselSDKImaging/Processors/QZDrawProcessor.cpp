/*
 * Bakes draw-tool strokes into the image, from stroke snapshots and a scale taken when a block is
 * made. The Core Graphics block flips the context to a top-left origin and opens one transparency
 * layer. It then smooths each stroke through the QZDrawState functions, using the stroke's width,
 * blend mode and colour. The GPU block maps points to -1..1 and hands each stroke to the library
 * with a byte colour.
 */
#include "TesselSDKImaging/Processors/QZDrawProcessor.h"

#include "TesselSDKImaging/Processors/QZDrawState.h"

#include "QopLite/QopGLDrawing.h"
#include "UIKit/UIColor.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tessel {

namespace {

bool stopped(const std::atomic<bool>* stop)
{
    // A null flag never stops.
    return stop && stop->load();
}

// The GPU colour: transparent black for the eraser; RGB and grey colours as RGBA bytes, rounded.
// Nothing for no colour or a pattern: that stroke alone is skipped.
std::optional<QopColor_t> gpuColour(const QZBrushStroke::Snapshot& stroke)
{
    // The eraser gets this colour whether or not it has one of its own.
    if (stroke.blendMode == kCGBlendModeClear) return QopColor_t{0, 0, 0, 0};
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (!stroke.color || !stroke.color->getRed(&r, &g, &b, &a)) return std::nullopt;
    const auto byte = [](CGFloat component) {
        // A component is rounded to a byte and clamped. For example, 0.5 → 128.0 → 128, 1.2 →
        // 306.5 → 255, and −0.1 → 0.
        return std::uint8_t(std::fmin(std::fmax(std::trunc(component * 255.0f + 0.5f), 0.0f), 255.0f));
    };
    return QopColor_t{byte(r), byte(g), byte(b), byte(a)};
}

}  // namespace

QZBitmapBlock QZDrawProcessor::bitmapBlock() const
{
    // Both values are copied into the block here, so later edits to the strokes or scale do not
    // change a run.
    return [strokes = strokeSnapshots(), scale = scaleFactor()](CGContextRef context, const std::atomic<bool>* stop) {
        if (!context || stopped(stop)) return;
        const CGFloat width = CGFloat(CGBitmapContextGetWidth(context));
        const CGFloat height = CGFloat(CGBitmapContextGetHeight(context));
        CGContextSaveGState(context);
        // Together with the next line, this flips y so that image-relative points measured from
        // the top-left land where they were drawn.
        CGContextTranslateCTM(context, 0, height);
        CGContextScaleCTM(context, 1, -1);
        CGContextBeginTransparencyLayer(context, nullptr);
        CGContextSetLineCap(context, kCGLineCapRound);
        CGContextSetLineJoin(context, kCGLineJoinRound);
        for (const QZBrushStroke::Snapshot& stroke : strokes) {
            // The stop flag is checked again per point below. Either way the layer and the saved
            // state are still closed after the loop.
            if (stopped(stop)) break;
            const std::vector<CGPoint>& points = *stroke.points;
            if (points.empty()) continue;
            // Only the eraser draws without a colour.
            if (!stroke.color && stroke.blendMode != kCGBlendModeClear) continue;
            // For example, scale 2 and brush size 10 give a 20-pixel line.
            CGContextSetLineWidth(context, scale * stroke.brushSize);
            CGContextSetBlendMode(context, stroke.blendMode);
            // An eraser without a colour keeps whatever stroke colour is current; Clear ignores
            // it.
            if (stroke.color) CGContextSetStrokeColorWithColor(context, stroke.color->CGColor());
            // For example, (0.5, 0.25) on an 800 × 600 context becomes (400, 150).
            const auto pixel = [&](CGPoint p) { return CGPointMake(p.x * width, p.y * height); };
            QZDrawState state{context, CGPointZero, CGPointZero};
            QZDrawStateInit(&state);
            QZDrawBegin(&state, pixel(points[0]));
            // Point 0 was drawn by QZDrawBegin, so adding starts at 1. A stop mid-stroke still
            // ends that stroke with QZDrawEnd.
            for (std::size_t i = 1; i < points.size() && !stopped(stop); ++i) QZDrawAddPoint(&state, pixel(points[i]));
            QZDrawEnd(&state);
        }
        CGContextEndTransparencyLayer(context);
        CGContextRestoreGState(context);
    };
}

QZQopBitmapBlock QZDrawProcessor::qopBitmapBlock() const
{
    return [strokes = strokeSnapshots(), scale = scaleFactor()](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        if (!bitmap || stopped(stop)) return;
        QopGLBeginDrawingEffect(bitmap);
        for (const QZBrushStroke::Snapshot& stroke : strokes) {
            if (stopped(stop)) break;
            const std::optional<QopColor_t> colour = gpuColour(stroke);
            if (!colour) continue;
            const std::vector<CGPoint>& points = *stroke.points;
            std::vector<float> positions;
            positions.reserve(points.size() * 2);
            for (const CGPoint& point : points) {
                // x and y each map from 0..1 to -1..1: 0 → -1, 0.5 → 0, 1 → 1.
                positions.push_back(2 * float(point.x) - 1);
                positions.push_back(2 * float(point.y) - 1);
            }
            // &*colour points into the optional, which outlives the call.
            QopGLDrawStrokeWithPoints(bitmap, positions.data(), int(points.size()), scale * stroke.brushSize, &*colour);
        }
        // Reached after a stop too, so the opened drawing effect is always ended.
        QopGLEndDrawingEffect(bitmap);
    };
}

}  // namespace tessel
