/*
 * Fills the about panel with developer text, and makes its action ask first through an alert. The
 * panel is the alert's delegate, and only a choice other than Cancel opens the developer page
 * through the shared application.
 */
#include "TesselSDK/shell/QZDeveloperInfoView.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "UIKit/UIApplication.h"

namespace tessel {

std::string QZDeveloperInfoView::aboutText() const
{
    return QZLocalizedString("Tessel is the world's leading photo editing platform. Developers: learn how to add it to "
                             "your app in minutes.");
}

std::string QZDeveloperInfoView::actionButtonText() const
{
    return QZLocalizedString("Visit the Developer Site");
}

void QZDeveloperInfoView::actionButtonPressed()
{
    presentLeavingAlert();
}

void QZDeveloperInfoView::presentLeavingAlert()
{
    // The alert has Cancel as its cancel button and Open as its only other button, so the dismiss
    // handler reads any index that is not the cancel index as Open.
    UIAlertView::make(QZLocalizedString("Leave the App?"),
                      QZLocalizedString("You will now be taken to Safari. Would you like to continue?"),
                      std::static_pointer_cast<UIAlertViewDelegate>(self<QZDeveloperInfoView>()),
                      QZLocalizedString("Cancel"), {QZLocalizedString("Open")})
        ->show();
}

void QZDeveloperInfoView::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, NSInteger buttonIndex)
{
    if (buttonIndex != alertView->cancelButtonIndex()) UIApplication::sharedApplication()->openURL(kQZDeveloperSiteURL);
}

}  // namespace tessel
