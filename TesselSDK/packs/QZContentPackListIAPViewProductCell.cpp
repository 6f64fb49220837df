/*
 * A store list row for one pack: icon, name, item count and, on a tablet, description; an arrow
 * accessory; and an install button or a state label placed on the same spot, with a progress bar
 * over the icon. setContentPack fills the text and the state; refresh re-reads the state and
 * progress when a download event arrives. The install button only reports the pack to the
 * delegate. Phones put the count in the detail label, while tablets add a count label beside the
 * title and use the detail label for the description.
 */
#include "TesselSDK/packs/QZContentPackListIAPViewProductCell.h"

#include "TesselSDK/packs/QZContentPackDisplayState.h"
#include "TesselSDK/packs/QZContentPackStoreStyle.h"
#include "TesselSDK/remote/store/QZContentPack.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "Foundation/NSString.h"
#include "UIKit/UIDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessel {

namespace {
constexpr CGFloat kIconSide = 55;

bool isPhone()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPhone;
}

// "Effects", "Frames" or "Stickers" by the pack's class; none for another.
std::string countWord(QZContentPack& pack)
{
    if (dynamic_cast<QZEffectContentPack*>(&pack)) return "Effects";
    if (dynamic_cast<QZFrameContentPack*>(&pack)) return "Frames";
    if (dynamic_cast<QZStickerContentPack*>(&pack)) return "Stickers";
    return "";
}
}  // namespace

bool QZContentPackListIAPViewProductCell::initWithStyle(UITableViewCellStyle, const std::string& reuseIdentifier)
{
    // Whatever style is passed in, the cell is always built as a subtitle cell.
    if (!UITableViewCell::initWithStyle(UITableViewCellStyleSubtitle, reuseIdentifier)) return false;
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundView(UIView::viewWithFrame());
    // Must come after the background view is set, because showBackgroundColor returns early
    // without one.
    showBackgroundColor();

    installButton_ = QZMakeStoreInstallButton();
    installButton_->addTarget(self<QZContentPackListIAPViewProductCell>(),
                              &QZContentPackListIAPViewProductCell::installButtonPressed, UIControlEventTouchUpInside);
    contentView()->addSubview(installButton_);
    installedLabel_ = UIView::viewWithFrame<UILabel>();
    installedLabel_->setText(QZLocalizedString("Installed"));
    installedLabel_->setTextAlignment(NSTextAlignmentCenter);
    installedLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    QZStyleStoreLabel(*installedLabel_);
    contentView()->addSubview(installedLabel_);
    downloadProgressView_ = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    // Hidden by alpha until the pack is installing.
    downloadProgressView_->setAlpha(0);
    contentView()->addSubview(downloadProgressView_);
    // countLabel_ exists only off the phone; configuration and layout branch on that.
    if (!isPhone()) {
        countLabel_ = UIView::viewWithFrame<UILabel>();
        countLabel_->setFont(UIFont::systemFontOfSize(12));
        countLabel_->setNumberOfLines(1);
        QZStyleStoreLabel(*countLabel_);
        contentView()->addSubview(countLabel_);
    }
    textLabel()->setFont(UIFont::boldSystemFontOfSize(18));
    QZStyleStoreLabel(*textLabel());
    detailTextLabel()->setFont(UIFont::systemFontOfSize(12));
    // On a phone the detail label shows one line, the count; on a tablet it wraps the whole
    // description.
    detailTextLabel()->setNumberOfLines(isPhone() ? 1 : 0);
    QZStyleStoreLabel(*detailTextLabel());
    auto arrow = UIView::viewWithFrame<UIImageView>();
    arrow->setImage(QZSDKResources::imageNamed("list_arrow.png"));
    arrow->sizeToFit();
    setAccessoryView(arrow);
    imageView()->setContentMode(UIViewContentModeScaleAspectFit);
    return true;
}

void QZContentPackListIAPViewProductCell::setCellColor(NSInteger color)
{
    cellColor_ = color;
    showBackgroundColor();
}

void QZContentPackListIAPViewProductCell::showBackgroundColor()
{
    if (!backgroundView()) return;
    // A highlighted row turns blue; otherwise colour 0 uses the store background and any other
    // value uses a light grey.
    if (isHighlighted())
        backgroundView()->setBackgroundColor(UIColor::colorWithRed(0, 183 / 255.0f, 254 / 255.0f, 1));
    else
        backgroundView()->setBackgroundColor(cellColor_ == 0 ? QZStoreBackgroundColor()
                                                             : UIColor::colorWithWhite(231 / 255.0f, 1));
}

void QZContentPackListIAPViewProductCell::setHighlighted(bool highlighted, bool animated)
{
    // Reapplies the colour so touch highlighting shows, since the colour lives on the background
    // view.
    UITableViewCell::setHighlighted(highlighted, animated);
    showBackgroundColor();
}

void QZContentPackListIAPViewProductCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    contentPack_ = std::move(pack);
    configureCellForContentPack();
}

void QZContentPackListIAPViewProductCell::configureCellForContentPack()
{
    // With no pack the cell stays as it was.
    if (!contentPack_) return;
    imageView()->setImage(contentPack_->packPreviewImage());
    textLabel()->setText(contentPack_->localizedDisplayName());
    const std::string word = countWord(*contentPack_);
    // Only the three known pack classes get a count. For example, an effect pack with 12 ordered
    // items gives "(12 Effects)" with the word localized; any other class gives an empty text.
    const std::string count =
        word.empty() ? std::string()
                     : NSStringWithFormat("(%d %@)", int(contentPack_->orderedItems().size()), QZLocalizedString(word));
    if (isPhone()) {
        detailTextLabel()->setText(count);
    } else {
        countLabel_->setText(count);
        detailTextLabel()->setText(contentPack_->valueForKey("displayDescription").stringValue());
    }
    configureForPackState();
    setNeedsLayout();
}

void QZContentPackListIAPViewProductCell::configureForPackState()
{
    if (!contentPack_) return;
    // The Installed case resets the label text because the Installing case overwrites it with
    // "Installing".
    switch (QZContentPackDisplayStateOfPack(*contentPack_)) {
    case QZContentPackDisplayState::Installed:
        installedLabel_->setText(QZLocalizedString("Installed"));
        installedLabel_->setHidden(false);
        installButton_->setHidden(true);
        downloadProgressView_->setAlpha(0);
        break;
    case QZContentPackDisplayState::NotDownloaded:
        installButton_->setTitle(QZLocalizedString("Download"), UIControlStateNormal);
        installButton_->setEnabled(true);
        installButton_->setHidden(false);
        installedLabel_->setHidden(true);
        downloadProgressView_->setAlpha(0);
        break;
    case QZContentPackDisplayState::Installing:
        installedLabel_->setText(QZLocalizedString("Installing"));
        installedLabel_->setHidden(false);
        installButton_->setHidden(true);
        downloadProgressView_->setAlpha(1);
        // Set without animation here; refresh then sets it again with animation.
        downloadProgressView_->setProgress(contentPack_->highResolutionResourceProvider()->downloadProgress(), false);
        break;
    }
}

void QZContentPackListIAPViewProductCell::refresh()
{
    configureForPackState();
    // Runs for every state, but the bar is only visible while the pack is installing.
    updateProgessViewAnimated(true);
}

void QZContentPackListIAPViewProductCell::updateProgessViewAnimated(bool animated)
{
    if (!contentPack_) return;
    downloadProgressView_->setProgress(contentPack_->highResolutionResourceProvider()->downloadProgress(), animated);
}

void QZContentPackListIAPViewProductCell::installButtonPressed()
{
    // Passes the cell's pack, which may be null if none was set; the delegate decides what to do.
    if (auto delegate = delegate_.lock()) delegate->listIAPCellBeganInstalling(this, contentPack_);
}

void QZContentPackListIAPViewProductCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // A 55-point square icon at the left edge, centred vertically: in a 70-point row, y =
    // round(7.5) = 8.
    const CGRect icon = CGRectMake(b.origin.x, std::round((b.size.height - kIconSide) * 0.5f), kIconSide, kIconSide);
    imageView()->setFrame(icon);
    // The bar sits inside the icon's width less 2 points each side, three quarters of the way down
    // to the icon's bottom edge. It is raised in front so the icon does not cover it.
    downloadProgressView_->setFrame(CGRectMake(icon.origin.x + 2, 0.75f * CGRectGetMaxY(icon), icon.size.width - 4, 5));
    contentView()->bringSubviewToFront(downloadProgressView_.get());
    // The 65×30 button ends 30 points in from the cell's own right edge; for a width of 320, x =
    // 225. The state label takes the same frame, so the two swap in place.
    const CGRect button = CGRectIntegral(CGRectMake(CGRectGetMaxX(bounds()) - 95, CGRectGetMidY(b) - 15, 65, 30));
    installButton_->setFrame(button);
    installedLabel_->setFrame(button);

    const CGFloat textX = CGRectGetMaxX(icon) + 5;
    CGSize title = textLabel()->sizeThatFits(CGSizeZero);
    CGSize detail;
    if (isPhone()) {
        detail = detailTextLabel()->sizeThatFits(CGSizeZero);
    } else {
        // On a tablet the description wraps in the space between the icon and the button, less 10
        // points, and never below zero. For example, 225 - 55 - 10 = 160.
        const CGFloat width = std::max(CGFloat(0), button.origin.x - CGRectGetMaxX(icon) - 10);
        detail = detailTextLabel()->sizeThatFits(CGSizeMake(width, std::numeric_limits<CGFloat>::max()));
        detail.width = std::min(detail.width, width);
    }
    // Title and detail are stacked and centred as one block.
    const CGFloat top = (b.size.height - (title.height + detail.height)) * 0.5f;
    const CGRect titleFrame = CGRectIntegral(CGRectMake(textX, top, title.width, title.height));
    textLabel()->setFrame(titleFrame);
    detailTextLabel()->setFrame(
        CGRectIntegral(CGRectMake(textX, CGRectGetMaxY(titleFrame), detail.width, detail.height)));
    if (countLabel_) {
        const CGSize count = countLabel_->sizeThatFits(CGSizeZero);
        // The count follows 5 points after the title and is centred on it vertically.
        countLabel_->setFrame(CGRectIntegral(CGRectMake(
            CGRectGetMaxX(titleFrame) + 5, CGRectGetMidY(titleFrame) - count.height / 2, count.width, count.height)));
    }
}

}  // namespace tessel
