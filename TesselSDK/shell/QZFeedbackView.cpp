/*
 * Fills the about panel with feedback text. Its action only forwards to the feedback delegate, and
 * it does nothing once that delegate is gone.
 */
#include "TesselSDK/shell/QZFeedbackView.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZFeedbackView::aboutText() const
{
    return QZLocalizedString("Have a suggestion to improve this photo editor? Let us know.");
}

std::string QZFeedbackView::actionButtonText() const
{
    return QZLocalizedString("Send Feedback");
}

void QZFeedbackView::actionButtonPressed()
{
    if (auto delegate = feedbackDelegate_.lock()) delegate->feedbackViewRequestedSendFeedback(this);
}

}  // namespace tessel
