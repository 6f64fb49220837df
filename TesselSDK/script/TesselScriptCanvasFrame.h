#pragma once
// The photo's view as a script's `expect changed` compares it: the window drawn, the editor's
// canvas (the part of the window the photo, and what a tool lays over it, is shown in) and the
// parts of the window that show no edit and are left out of the comparison: what is still moving
// (a layer under an animation: a blinking cursor, a bar sliding) and what was shown for a moment
// and has gone since (a panel naming the slider, a brush's preview). Main thread only.

#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tessel {

namespace tessel_editor {

struct CanvasFrame {
    std::shared_ptr<UIImage> window;  // null: no canvas on the screen
    CGRect canvas = CGRectNull;       // window points
    std::vector<CGRect> moving;       // window points
    // Every layer drawn, with where (window points): one gone by the next picture was passing.
    std::vector<std::pair<std::weak_ptr<CALayer>, CGRect>> drawn;
    std::weak_ptr<CALayer> root;  // the window's layer
};

// The window as it is drawn now.
CanvasFrame captureCanvasFrame(UIWindow& window);

struct CanvasChange {
    std::size_t compared = 0;  // pixels of the canvas compared (neither moving in either frame)
    std::size_t changed = 0;   // of them, those that differ by more than a rounding
};

// The canvas of `after` against the same pixels of `before`, over the canvas of both frames;
// `after` is the window as it is now, where a layer of `before` may no longer be drawn.
CanvasChange compareCanvasFrames(const CanvasFrame& before, const CanvasFrame& after);

// Fewer differing pixels than this are a rounding, not an edit (a few points' worth).
inline constexpr std::size_t kCanvasChangeLeast = 16;

}  // namespace tessel_editor

}  // namespace tessel
