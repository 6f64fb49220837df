#pragma once
// What the text overlay asks of its screen and tells it.

#include "CoreGraphics/CGGeometry.h"

namespace tessel {

class QZTextOverlayView;

class QZTextOverlayViewDelegate {
public:
    virtual ~QZTextOverlayViewDelegate() = default;
    // The image's rectangle in the overlay's coordinates.
    virtual CGRect rectForImageInTextOverlayView(QZTextOverlayView* overlay) = 0;
    // The part of the overlay the canvas shows, below the navigation bar, in the overlay's
    // coordinates: the box stays inside it while the keyboard is up. CGRectNull (the default): the
    // whole overlay.
    virtual CGRect rectForCanvasInTextOverlayView(QZTextOverlayView*) { return CGRectNull; }
    virtual void textOverlayViewDidBeginEditing(QZTextOverlayView*) {}
    virtual void textOverlayViewDidEndEditing(QZTextOverlayView*) {}
};

}  // namespace tessel
