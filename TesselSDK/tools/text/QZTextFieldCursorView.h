#pragma once
// The text field's cursor: a blue bar the field places (cursorBounds, in the field's unscaled
// coordinates, at the field's scale about its centre). The view is the bar: it stands where the bar
// is and fills itself, so that moving or blinking it draws a bar's worth of pixels, however large
// the field. Invisible until a mode is set; blinking is a key-frame animation of the layer's opacity.

#include "TesselSDKFoundation/QZView.h"

namespace tessel {

enum QZTextFieldCursorMode : int {
    QZTextFieldCursorOff = 0,
    QZTextFieldCursorSteady = 1,
    QZTextFieldCursorBlink = 2,
};

class QZTextFieldCursorView : public QZView {
public:
    using QZView::QZView;

    CGRect cursorBounds() const { return cursorBounds_; }
    void setCursorBounds(CGRect bounds);
    CGFloat scale() const { return scale_; }
    void setScale(CGFloat scale);
    // Blink: on and off every half second, for ever, under the animation key "opacity". Steady
    // and Off drop every animation and show or hide the bar.
    void setBlinkEnabled(QZTextFieldCursorMode mode);

    void drawRect(CGRect rect) override;

protected:
    void prepareView() override;

private:
    // Stands where the bar lands in the field, as the field is now.
    void placeInField();

    CGRect cursorBounds_ = CGRectZero;
    CGFloat scale_ = 1;
};

}  // namespace tessel
