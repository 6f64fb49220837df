/*
 * Runs the text box's placeholder. prepareView shows the localised placeholder at half alpha with
 * the field's long press off. textViewDidChange switches between placeholder and typed text as the
 * hidden view empties or fills, and fadeToTextAlpha sets the alpha for the current mode when
 * editing starts or ends.
 */
#include "TesselSDK/tools/text/QZTextViewTextField.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

namespace {
constexpr CGFloat kPlaceholderAlpha = 0.5f;
}  // namespace

void QZTextViewTextField::prepareView()
{
    QZTextField::prepareView();
    placeholderText_ = QZLocalizedString("Enter text here");
    setText(placeholderText_);
    setCurrentOffset(0);
    setNeedsDisplay();
    setTextAlpha(kPlaceholderAlpha);
    placeHolding_ = true;
    longPressRecognizer()->setEnabled(false);
}

void QZTextViewTextField::fadeToTextAlpha()
{
    // textAlpha is no animatable property: it takes its value at once.
    std::weak_ptr<QZTextViewTextField> weak = weakSelf<QZTextViewTextField>();
    // The field is held weakly, so a pending animation does not keep it alive, and placeHolding_
    // is read when the block runs, not when it is queued.
    QZPerformUIViewAnimation(
        0.2,
        [weak] {
            if (auto field = weak.lock()) field->setTextAlpha(field->placeHolding_ ? kPlaceholderAlpha : 1);
        },
        nullptr);
}

bool QZTextViewTextField::becomeFirstResponder()
{
    fadeToTextAlpha();
    return QZTextField::becomeFirstResponder();
}

void QZTextViewTextField::textViewDidEndEditing(UITextView* textView)
{
    fadeToTextAlpha();
    QZTextField::textViewDidEndEditing(textView);
}

void QZTextViewTextField::textViewDidChange(UITextView* textView)
{
    // When everything is deleted, the placeholder goes back in, the delegate still hears of the
    // change, and the offset returns to the start.
    if (textView->text().empty()) {
        if (!placeHolding_) {
            placeHolding_ = true;
            setTextAlpha(kPlaceholderAlpha);
            longPressRecognizer()->setEnabled(false);
        }
        setText(placeholderText_);
        if (auto delegate = this->delegate()) delegate->textFieldDidChange(this);
        setCurrentOffset(0);
        setNeedsDisplay();
        return;
    }
    if (placeHolding_) {
        placeHolding_ = false;
        setTextAlpha(1);
        longPressRecognizer()->setEnabled(true);
    }
    QZTextField::textViewDidChange(textView);
}

CGSize QZTextViewTextField::sizeThatFits(CGSize) const
{
    return textSize();
}

}  // namespace tessel
