/*
 * Builds the loading row, a non-selectable row on the store background with a bold message and a
 * grey activity wheel, and positions both by hand.
 */
#include "TesselSDK/packs/QZContentPackListIAPViewLoadingCell.h"

#include "TesselSDK/packs/QZContentPackStoreStyle.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

#include <cmath>

namespace tessel {

bool QZContentPackListIAPViewLoadingCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier)
{
    if (!UITableViewCell::initWithStyle(style, reuseIdentifier)) return false;
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto background = UIView::viewWithFrame();
    background->setBackgroundColor(QZStoreBackgroundColor());
    setBackgroundView(background);
    textLabel()->setText(QZLocalizedString("Checking for content updates..."));
    textLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    QZStyleStoreLabel(*textLabel());
    activityIndicator_ = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleGray);
    contentView()->addSubview(activityIndicator_);
    return true;
}

void QZContentPackListIAPViewLoadingCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const CGSize text = textLabel()->sizeThatFits(CGSizeZero);
    // In a 70-point-high content view, the message is centred near y 23.3 and the wheel at y 35 +
    // 11.7, rounded to 47.
    textLabel()->setFrame(CGRectIntegral(CGRectMake(
        CGRectGetMidX(b) - text.width / 2, b.origin.y + b.size.height / 3 - text.height / 2, text.width, text.height)));
    activityIndicator_->setCenter(
        CGPointMake(std::round(CGRectGetMidX(b)), std::round(CGRectGetMidY(b) + b.size.height / 6)));
    // Started on every layout, so a reused or newly laid-out loading row always spins.
    activityIndicator_->startAnimating();
}

}  // namespace tessel
