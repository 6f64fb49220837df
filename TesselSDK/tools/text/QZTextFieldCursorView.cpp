/*
 * Places and draws the text field's cursor bar. setCursorBounds and setScale each store their
 * value and then call placeInField, which maps cursorBounds_ by scale_ about the centre of the
 * field (the superview) and makes the result the view's frame. drawRect fills the whole view, so
 * the frame is the bar. Visibility is only the layer's opacity: it is fixed by Steady or Off, or
 * animated by Blink.
 */
#include "TesselSDK/tools/text/QZTextFieldCursorView.h"

#include "UIKit/UIGraphics.h"

#include <cmath>

namespace tessel {

void QZTextFieldCursorView::prepareView()
{
    QZView::prepareView();
    scale_ = 1;
    // Hidden until setBlinkEnabled picks a mode.
    layer()->setOpacity(0);
    setBackgroundColor(nullptr);
    setOpaque(false);
}

void QZTextFieldCursorView::setBlinkEnabled(QZTextFieldCursorMode mode)
{
    if (mode == QZTextFieldCursorBlink) {
        auto blink = CAKeyframeAnimation::animationWithKeyPath("opacity");
        blink->setValues({Value(1.0), Value(0.0), Value(1.0)});
        blink->setKeyTimes({0.0, 0.5, 1.0});
        blink->setDuration(0.5);
        // Discrete mode makes the opacity jump between keyframe values instead of fading.
        blink->setCalculationMode(kCAAnimationDiscrete);
        blink->setAutoreverses(true);
        blink->setRepeatCount(HUGE_VALF);
        layer()->addAnimation(blink, "opacity");
        return;
    }
    layer()->removeAllAnimations();
    // Off, and any mode other than Steady, hides the bar.
    layer()->setOpacity(mode == QZTextFieldCursorSteady ? 1 : 0);
}

void QZTextFieldCursorView::setCursorBounds(CGRect bounds)
{
    cursorBounds_ = bounds;
    placeInField();
}

void QZTextFieldCursorView::setScale(CGFloat scale)
{
    scale_ = scale;
    placeInField();
}

void QZTextFieldCursorView::placeInField()
{
    const auto field = superview();
    if (!field) return;
    const CGRect b = field->bounds();
    // Scales about the field's centre. For example, field bounds (0,0,200,100), scale 2 and cursor
    // (110,40,2,20) give (120,30,4,40).
    CGAffineTransform t = CGAffineTransformMakeTranslation(CGRectGetMidX(b), CGRectGetMidY(b));
    t = CGAffineTransformScale(t, scale_, scale_);
    t = CGAffineTransformTranslate(t, -CGRectGetMidX(b), -CGRectGetMidY(b));
    const CGRect bar = CGRectApplyAffineTransform(cursorBounds_, t);
    // Moving the bar alone needs no redraw. Only a change of size does, because the fill covers
    // the bounds.
    if (CGRectEqualToRect(frame(), bar)) return;
    const bool resized = !CGSizeEqualToSize(frame().size, bar.size);
    setFrame(bar);
    if (resized) setNeedsDisplay();
}

void QZTextFieldCursorView::drawRect(CGRect rect)
{
    QZView::drawRect(rect);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Translucent blue: alpha 0.75.
    CGContextSetRGBFillColor(context, 0, 0, 1, 0.75f);
    CGContextFillRect(context, bounds());
}

}  // namespace tessel
