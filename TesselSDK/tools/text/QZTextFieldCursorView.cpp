#include "TesselSDK/tools/text/QZTextFieldCursorView.h"

#include "UIKit/UIGraphics.h"

#include <cmath>

namespace tessel {

void QZTextFieldCursorView::prepareView()
{
    QZView::prepareView();
    scale_ = 1;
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
        blink->setCalculationMode(kCAAnimationDiscrete);
        blink->setAutoreverses(true);
        blink->setRepeatCount(HUGE_VALF);
        layer()->addAnimation(blink, "opacity");
        return;
    }
    layer()->removeAllAnimations();
    layer()->setOpacity(mode == QZTextFieldCursorSteady ? 1 : 0);
}

CGRect QZTextFieldCursorView::barInView() const
{
    const CGRect b = bounds();
    CGAffineTransform t = CGAffineTransformMakeTranslation(CGRectGetMidX(b), CGRectGetMidY(b));
    t = CGAffineTransformScale(t, scale_, scale_);
    t = CGAffineTransformTranslate(t, -CGRectGetMidX(b), -CGRectGetMidY(b));
    return CGRectApplyAffineTransform(cursorBounds_, t);
}

void QZTextFieldCursorView::drawRect(CGRect rect)
{
    QZView::drawRect(rect);
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, CGRectGetMidX(b), CGRectGetMidY(b));
    CGContextScaleCTM(context, scale_, scale_);
    CGContextTranslateCTM(context, -CGRectGetMidX(b), -CGRectGetMidY(b));
    CGContextSetRGBFillColor(context, 0, 0, 1, 0.75f);
    CGContextFillRect(context, cursorBounds_);
    CGContextRestoreGState(context);
    drawnBar_ = barInView();
}

std::optional<CGRect> QZTextFieldCursorView::layerRectToRedraw(CALayer*)
{
    if (CGRectIsNull(drawnBar_)) return std::nullopt;
    const CGRect bar = barInView();
    if (CGRectEqualToRect(bar, drawnBar_)) return CGRectNull;
    // A pixel more about each: the bar's antialiased edges.
    return CGRectInset(CGRectUnion(bar, drawnBar_), -1, -1);
}

}  // namespace tessel
