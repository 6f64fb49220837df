/*
 * Builds a progress panel's view: after the base panel's set-up, a large white spinner is centred
 * in the bounds and starts at once.
 */
#include "TesselSDKFoundation/QZProgressHUDView.h"

#include "UIKit/UIActivityIndicatorView.h"

namespace tessel {

void QZProgressHUDView::prepareView()
{
    QZHUDView::prepareView();
    auto indicator = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
    // Flexible margins keep the spinner central when the panel's bounds change after this.
    indicator->setCenter(QZCGRectGetCenter(bounds()));
    indicator->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    indicator->startAnimating();
    addSubview(indicator);
}

}  // namespace tessel
