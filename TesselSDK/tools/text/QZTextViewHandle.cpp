/*
 * Sets up the text box's knob. A long-press recogniser with no minimum duration and unlimited
 * movement fires at touch-down and follows the drag, and each update passes the touch point, in
 * the box's coordinates, to the box that holds the knob.
 */
#include "TesselSDK/tools/text/QZTextViewHandle.h"

#include "TesselSDK/tools/text/QZTextView.h"

#include <cfloat>

namespace tessel {

void QZTextViewHandle::prepareView()
{
    QZScalableViewHandle::prepareView();
    setExclusiveTouch(true);
    longPressRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(
        self<QZTextViewHandle>(), &QZTextViewHandle::handleTouched);
    longPressRecognizer_->setAllowableMovement(FLT_MAX);
    longPressRecognizer_->setMinimumPressDuration(0);
    addGestureRecognizer(longPressRecognizer_);
    setHandleType(QZScalableViewHandleTypeResize);
}

void QZTextViewHandle::registerTextViewRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    recognizer->requireGestureRecognizerToFail(longPressRecognizer_);
}

void QZTextViewHandle::handleTouched(UILongPressGestureRecognizer* recognizer)
{
    auto box = std::dynamic_pointer_cast<QZTextView>(superview());
    // The touch is dropped when the knob is not inside a text box or the box has scaling off.
    if (!box || !box->isScalingEnabled()) return;
    box->transformWithHandlePoint(recognizer->locationInView(box.get()));
}

}  // namespace tessel
