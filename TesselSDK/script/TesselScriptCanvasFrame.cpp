#include "TesselScriptCanvasFrame.h"

#include "TesselSDK/shell/QZScrollingImageView.h"

#include "QuartzCore/CABase.h"
#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tessel {

namespace tessel_editor {

namespace {

// A channel that moves by this much or less is a rounding of the same picture. An edit can show
// faintly: a contrast change on a photo one pixel wide is a column a few levels lighter.
constexpr int kChannelTolerance = 2;

bool shown(const UIView& view)
{
    for (const UIView* at = &view; at; at = at->superview().get())
        if (at->isHidden() || at->alpha() < 0.01) return false;
    return true;
}

// The editor's canvas: the one zoomable photo view the editor lays out.
const UIView* findCanvas(const UIView& view)
{
    if (dynamic_cast<const QZScrollingImageView*>(&view) && shown(view)) return &view;
    for (const auto& subview : view.subviews())
        if (const UIView* canvas = findCanvas(*subview)) return canvas;
    return nullptr;
}

bool animating(const CALayer& layer, double now)
{
    for (const std::string& key : layer.animationKeys())
        if (const auto animation = layer.animationForKey(key); animation && now < animation->endTime()) return true;
    return false;
}

bool invisible(const CALayer& layer)
{
    return layer.isHidden() || layer.opacity() < 0.01f;
}

// Every layer drawn, in the root layer's coordinates, and where each animating layer (and what it
// carries) is drawn, as the model puts it and as it is drawn now.
void collect(const CALayer& layer, const CALayer& root, double now, bool carried, CanvasFrame* frame)
{
    if (invisible(layer) && !animating(layer, now)) return;
    const CGRect rect = layer.convertRectToLayer(layer.bounds(), &root);
    frame->drawn.emplace_back(std::const_pointer_cast<CALayer>(layer.self<const CALayer>()), rect);
    const bool moves = carried || animating(layer, now);
    if (moves) {
        frame->moving.push_back(rect);
        if (const auto superlayer = layer.superlayer(); superlayer && !carried)
            frame->moving.push_back(superlayer->convertRectToLayer(layer.presentationLayer()->frame(), &root));
    }
    for (const auto& sublayer : layer.sublayers()) collect(*sublayer, root, now, moves, frame);
}

// Still drawn in the tree of `root`: there, and neither it nor a layer above it hidden.
bool stillDrawn(const std::weak_ptr<CALayer>& layer, const CALayer& root)
{
    const auto at = layer.lock();
    if (!at) return false;
    for (const CALayer* up = at.get(); up; up = up->superlayer().get()) {
        if (invisible(*up)) return false;
        if (up == &root) return true;
    }
    return false;
}

struct PixelRect {
    long x0, y0, x1, y1;
};

// A rectangle of window points as the pixels it touches; far beyond any window it is clamped, so
// that a layer placed far away (or at infinity) stays a number.
PixelRect pixels(CGRect rect, double scale)
{
    const auto at = [scale](double points) { return std::clamp(points * scale, -1e7, 1e7); };
    return {long(std::floor(at(CGRectGetMinX(rect)))), long(std::floor(at(CGRectGetMinY(rect)))),
            long(std::ceil(at(CGRectGetMaxX(rect)))), long(std::ceil(at(CGRectGetMaxY(rect))))};
}

}  // namespace

CanvasFrame captureCanvasFrame(UIWindow& window)
{
    CanvasFrame frame;
    window.layoutIfNeeded();
    const UIView* canvas = findCanvas(window);
    if (!canvas) return frame;
    frame.canvas = CGRectIntersection(canvas->convertRectToView(canvas->bounds(), &window), window.bounds());
    if (CGRectIsEmpty(frame.canvas)) return frame;
    collect(*window.layer(), *window.layer(), CACurrentMediaTime(), false, &frame);
    frame.root = window.layer();
    frame.window = UIViewSnapshot(window);
    return frame;
}

CanvasChange compareCanvasFrames(const CanvasFrame& before, const CanvasFrame& after)
{
    CanvasChange change;
    if (!before.window || !after.window) return change;
    CGImageRef a = before.window->CGImage(), b = after.window->CGImage();
    if (!a || !b || CGImageGetBitsPerPixel(a) != 32 || CGImageGetBitsPerPixel(b) != 32) return change;
    const double scale = after.window->scale();
    const long width = long(std::min(CGImageGetWidth(a), CGImageGetWidth(b)));
    const long height = long(std::min(CGImageGetHeight(a), CGImageGetHeight(b)));
    PixelRect area = pixels(CGRectUnion(before.canvas, after.canvas), scale);
    area = {std::max(area.x0, 0L), std::max(area.y0, 0L), std::min(area.x1, width), std::min(area.y1, height)};
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return change;
    // The pixels left out, marked on the area once.
    const long areaWidth = area.x1 - area.x0;
    std::vector<bool> leftOut(std::size_t(areaWidth * (area.y1 - area.y0)), false);
    const auto leaveOut = [&](CGRect rect) {
        const PixelRect r = pixels(rect, scale);
        for (long y = std::max(r.y0, area.y0); y < std::min(r.y1, area.y1); ++y)
            for (long x = std::max(r.x0, area.x0); x < std::min(r.x1, area.x1); ++x)
                leftOut[std::size_t((y - area.y0) * areaWidth + (x - area.x0))] = true;
    };
    for (const CanvasFrame* frame : {&before, &after})
        for (const CGRect& rect : frame->moving) leaveOut(rect);
    // What was shown for a moment and has gone since shows nothing of the gesture.
    if (const auto root = after.root.lock())
        for (const auto& [layer, rect] : before.drawn)
            if (!stillDrawn(layer, *root)) leaveOut(rect);
    for (long y = area.y0; y < area.y1; ++y) {
        const uint8_t* rowA = CGImageGetBytes(a) + std::size_t(y) * CGImageGetBytesPerRow(a);
        const uint8_t* rowB = CGImageGetBytes(b) + std::size_t(y) * CGImageGetBytesPerRow(b);
        for (long x = area.x0; x < area.x1; ++x) {
            if (leftOut[std::size_t((y - area.y0) * areaWidth + (x - area.x0))]) continue;
            ++change.compared;
            const uint8_t* p = rowA + 4 * x;
            const uint8_t* q = rowB + 4 * x;
            for (int channel = 0; channel < 4; ++channel)
                if (std::abs(int(p[channel]) - int(q[channel])) > kChannelTolerance) {
                    ++change.changed;
                    break;
                }
        }
    }
    return change;
}

}  // namespace tessel_editor

}  // namespace tessel
