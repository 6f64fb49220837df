/*
 * Builds the pack page's views in code, fills them from the content pack and lays them out by
 * hand. The header holds the icon, name, count, description and the install control, with a
 * QZScrollBarView of preview columns below it that pulls its columns through the delegate methods.
 * loadView creates and fills every view, viewWillAppear lays them out, and the owner's download
 * events call configureForPackState. Items are placed page by page in rows × columns. Setting a
 * new pack on a shown page fades it out, refills it and fades it back in.
 */
#include "TesselSDK/packs/QZContentPackDetailIAPViewController.h"

#include "TesselSDK/packs/QZContentPackDisplayState.h"
#include "TesselSDK/packs/QZContentPackIAPPageItemView.h"
#include "TesselSDK/packs/QZContentPackStoreStyle.h"
#include "TesselSDK/packs/QZDetailIAPContainerView.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"

#include "Foundation/NSString.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessel {

namespace {
// One identifier for every column view, so a dequeue can hand back any earlier column for reuse.
constexpr const char* kPageItemIdentifier = "QZ_DETAIL_SCROLLBAR_PAGE_ITEM";
constexpr CGFloat kHeader = QZDetailIAPContainerView::kHeaderHeight;
constexpr CGFloat kIconSide = 55;
// The smallest description font the header shrinks to.
constexpr CGFloat kSmallestDescriptionFont = 8;
// Durations in seconds of the cross-fade's two halves in setContentPack.
constexpr double kFadeOut = 0.2;
constexpr double kFadeIn = 0.3;

// The name used in analytics events; empty when there is no pack.
std::string codeName(const std::shared_ptr<QZContentPack>& pack)
{
    return pack ? pack->valueForKey("codeName").stringValue() : std::string();
}
}  // namespace

bool QZContentPackDetailIAPViewController::initWithType(NSInteger type, std::shared_ptr<QZContentPack> pack)
{
    if (!init()) return false;
    type_ = type;
    contentPack_ = std::move(pack);
    return true;
}

std::shared_ptr<QZScrollBarPageItemView>
QZContentPackDetailIAPViewController::makePageItem(const std::string& reuseIdentifier) const
{
    return QZScrollBarPageItemView::itemWithReuseIdentifier<QZContentPackIAPPageItemView>(reuseIdentifier);
}

void QZContentPackDetailIAPViewController::loadView()
{
    // The container starts at the full screen bounds; both layout methods later read the view's
    // own bounds.
    setView(UIView::viewWithFrame<QZDetailIAPContainerView>(UIScreen::mainScreen()->bounds()));
    const std::shared_ptr<UIView>& container = view();

    packPreviewImageView_ = UIView::viewWithFrame<UIImageView>(CGRectZero);
    packPreviewImageView_->setContentMode(UIViewContentModeScaleAspectFit);
    downloadProgressView_ = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    // Hidden until configureForPackState enters the Installing state and sets alpha 1.
    downloadProgressView_->setAlpha(0);
    packNameLabel_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    packNameLabel_->setFont(UIFont::boldSystemFontOfSize(16));
    countLabel_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    countLabel_->setFont(UIFont::systemFontOfSize(12));
    installButton_ = QZMakeStoreInstallButton();
    installButton_->addTarget(self<QZContentPackDetailIAPViewController>(),
                              &QZContentPackDetailIAPViewController::installButtonPressed, UIControlEventTouchUpInside);
    installLabel_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    installLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    installLabel_->setTextAlignment(NSTextAlignmentCenter);
    descriptionLabel_ = UIView::viewWithFrame<UILabel>(CGRectZero);
    descriptionLabel_->setFont(UIFont::systemFontOfSize(12));
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
    for (const auto& label : {packNameLabel_, countLabel_, installLabel_, descriptionLabel_}) QZStyleStoreLabel(*label);

    pageControl_ = UIView::viewWithFrame<QZPageControl>(CGRectZero);
    pageControl_->setDotRadius(3.5f);
    pageControl_->setDotPadding(2.5f);
    scrollBarView_ = UIView::viewWithFrame<QZScrollBarView>(CGRectZero);
    scrollBarView_->setBackgroundColor(UIColor::clearColor());
    // Cast to the delegate base, which this class also inherits, so the scroll bar asks this page
    // for its columns.
    scrollBarView_->setDelegate(
        std::static_pointer_cast<QZScrollBarViewDelegate>(self<QZContentPackDetailIAPViewController>()));
    scrollBarView_->setPageControl(pageControl_);

    // Order sets stacking: installLabel_ comes last and sits over installButton_, which shares its
    // frame.
    for (const std::shared_ptr<UIView>& subview :
         {std::static_pointer_cast<UIView>(scrollBarView_), std::static_pointer_cast<UIView>(pageControl_),
          std::static_pointer_cast<UIView>(packPreviewImageView_),
          std::static_pointer_cast<UIView>(downloadProgressView_), std::static_pointer_cast<UIView>(packNameLabel_),
          std::static_pointer_cast<UIView>(countLabel_), std::static_pointer_cast<UIView>(descriptionLabel_),
          std::static_pointer_cast<UIView>(installButton_), std::static_pointer_cast<UIView>(installLabel_)})
        container->addSubview(subview);
    // Filled here because updateViewForContentPack returns early until these views exist.
    updateViewForContentPack();
}

void QZContentPackDetailIAPViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    const auto& item = customNavigationItem();
    item->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor"));
    item->setTextShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor"));
    // Type 1 gets a back button titled "Store"; type 0 gets a cancel button titled "Close".
    // backButtonPressed branches the same way.
    const bool fromList = type_ == QZContentPackDetailIAPViewControllerTypeList;
    auto button = QZNavigationItemButton::buttonWithTitle(
        QZLocalizedString(fromList ? "Store" : "Close"),
        fromList ? QZNavigationItemButtonStyleBack : QZNavigationItemButtonStyleCancel,
        self<QZContentPackDetailIAPViewController>(), &QZContentPackDetailIAPViewController::backButtonPressed);
    dismissButton_ = UIBarButtonItem::makeWithCustomView(button);
    item->setLeftBarButtonItem(dismissButton_);
    // With the base class's empty descriptor, the title is a space followed by the localized
    // "Store".
    setTitle(NSStringWithFormat("%@ %@", titleDescriptor(), QZLocalizedString("Store")));
    item->setTitle(title());
}

void QZContentPackDetailIAPViewController::viewWillAppear(bool animated)
{
    QZViewController::viewWillAppear(animated);
    // Frames depend on the view's bounds and on the text set in loadView, so layout is done on
    // each appearance.
    layoutContentPackInformation();
    layoutScrollBarViews();
}

void QZContentPackDetailIAPViewController::updateViewForContentPack()
{
    // Called by loadView and setContentPack; before loadView no views exist to fill.
    if (!packPreviewImageView_) return;
    packPreviewImageView_->setImage(contentPack_ ? contentPack_->packPreviewImage() : nullptr);
    packNameLabel_->setText(contentPack_ ? contentPack_->localizedDisplayName() : std::string());
    countLabel_->setText(
        NSStringWithFormat("(%d %@)", contentPack_ ? int(contentPack_->orderedItems().size()) : 0, countDescriptor()));
    descriptionLabel_->setText(contentPack_ ? contentPack_->localizedDisplayDescription() : std::string());
    configureForPackState();
}

void QZContentPackDetailIAPViewController::configureForPackState()
{
    // The button is null until loadView, so early download events are ignored.
    if (!contentPack_ || !installButton_) return;
    switch (QZContentPackDisplayStateOfPack(*contentPack_)) {
    case QZContentPackDisplayState::Installed:
        installLabel_->setText(QZLocalizedString("Installed"));
        installLabel_->setHidden(false);
        installButton_->setHidden(true);
        downloadProgressView_->setAlpha(0);
        break;
    case QZContentPackDisplayState::NotDownloaded:
        installButton_->setTitle(QZLocalizedString("Download"), UIControlStateNormal);
        installButton_->setEnabled(true);
        installButton_->setHidden(false);
        installLabel_->setHidden(true);
        downloadProgressView_->setAlpha(0);
        break;
    case QZContentPackDisplayState::Installing:
        installLabel_->setText(QZLocalizedString("Installing"));
        installLabel_->setHidden(false);
        installButton_->setHidden(true);
        downloadProgressView_->setAlpha(1);
        // Set without animation so the bar jumps to the current value on entering this state;
        // updateDownloadProgress animates later changes.
        downloadProgressView_->setProgress(contentPack_->highResolutionResourceProvider()->downloadProgress(), false);
        break;
    }
}

void QZContentPackDetailIAPViewController::updateDownloadProgress()
{
    if (!contentPack_ || !downloadProgressView_) return;
    downloadProgressView_->setProgress(contentPack_->highResolutionResourceProvider()->downloadProgress(), true);
}

void QZContentPackDetailIAPViewController::layoutContentPackInformation()
{
    if (!isViewLoaded()) return;
    const CGRect b = view()->bounds();
    const CGRect icon = CGRectMake(0, 16.5f, kIconSide, kIconSide);
    packPreviewImageView_->setFrame(icon);
    // Inset 2 points from each side of the icon, at three quarters of its bottom. The icon's
    // bottom is at 71.5, so the bar sits at y 53.625 and is 51 wide and 5 high.
    downloadProgressView_->setFrame(CGRectMake(icon.origin.x + 2, 0.75f * CGRectGetMaxY(icon), icon.size.width - 4, 5));
    // A 65×30 button 5 points from the right edge: on a 320-wide view it sits at x 250.
    const CGRect button = CGRectIntegral(CGRectMake(CGRectGetMaxX(b) - 70, 29, 65, 30));
    installButton_->setFrame(button);
    installLabel_->setFrame(button);

    const CGSize name = packNameLabel_->sizeThatFits(CGSizeZero);
    // The room between the icon and the button less 10 points: 250 − 55 − 10 = 185 on a 320-wide
    // view. Clamped at 0 for narrow views.
    const CGFloat width = std::max(CGFloat(0), button.origin.x - CGRectGetMaxX(icon) - 10);
    auto measure = [&] {
        // Height is left unbounded so the wrapped text reports its full height; the width is
        // clamped back to the room.
        CGSize size = descriptionLabel_->sizeThatFits(CGSizeMake(width, std::numeric_limits<CGFloat>::max()));
        size.width = std::min(size.width, width);
        return size;
    };
    CGSize description = measure();
    // Centres the name and description block in the header; this goes negative when the block is
    // taller than the header.
    CGFloat top = (kHeader - (name.height + description.height)) * 0.5f;
    // A long description shrinks until the block fits the header, down to a size still readable.
    while (top < 0 && descriptionLabel_->font()->pointSize() - 1 >= kSmallestDescriptionFont) {
        descriptionLabel_->setFont(UIFont::systemFontOfSize(descriptionLabel_->font()->pointSize() - 1));
        description = measure();
        top = (kHeader - (name.height + description.height)) * 0.5f;
    }
    // 5 points right of the icon, at x 60, and at the centred top.
    const CGRect nameFrame = CGRectIntegral(CGRectMake(CGRectGetMaxX(icon) + 5, top, name.width, name.height));
    packNameLabel_->setFrame(nameFrame);
    const CGSize count = countLabel_->sizeThatFits(CGSizeZero);
    // Beside the name and centred on the name's vertical middle.
    countLabel_->setFrame(CGRectIntegral(CGRectMake(
        CGRectGetMaxX(nameFrame) + 5, CGRectGetMidY(nameFrame) - count.height / 2, count.width, count.height)));
    // Directly under the name, sharing its left edge.
    descriptionLabel_->setFrame(CGRectIntegral(
        CGRectMake(nameFrame.origin.x, CGRectGetMaxY(nameFrame), description.width, description.height)));
}

void QZContentPackDetailIAPViewController::layoutScrollBarViews()
{
    if (!isViewLoaded()) return;
    const CGSize size = view()->bounds().size;
    pageControl_->setFrame(CGRectMake(0, size.height - 8.5f, size.width, 8));
    // At least one column, so the width division below never divides by zero.
    const NSInteger columns = std::max<NSInteger>(numberOfColumnsPerPage(), 1);
    // On a 320-wide view with 3 columns: (320 − 20) / 3 = 100 points per column.
    scrollBarView_->setColumnWidth((size.width - 20) / CGFloat(columns));
    scrollBarView_->setMaxNumberOfColumnsPerPage(NSUInteger(columns));
    scrollBarView_->setFrame(CGRectMake(0, kHeader, size.width, std::max(CGFloat(0), size.height - 8 - kHeader)));
    // Column width and count may have changed, so the columns are fetched again.
    scrollBarView_->setNeedsReload();
}

NSUInteger QZContentPackDetailIAPViewController::numberOfItems()
{
    const NSUInteger n = contentPack_ ? NSUInteger(contentPack_->orderedItems().size()) : 0;
    const NSUInteger rows = NSUInteger(std::max<NSInteger>(numberOfRows(), 1));
    const NSUInteger columns = NSUInteger(std::max<NSInteger>(numberOfColumnsPerPage(), 1));
    const NSUInteger full = n / (rows * columns);
    // Each full page takes `columns` columns; a partial page takes at most `columns` more. With 14
    // items in 2×3 pages, full is 2, giving 3·2 + min(3, 14 − 12) = 8 columns. With 0 items the
    // result is 0.
    return columns * full + std::min(columns, n - rows * columns * full);
}

std::vector<std::shared_ptr<QZContentPackItem>> QZContentPackDetailIAPViewController::itemsForColumn(NSUInteger column)
{
    std::vector<std::shared_ptr<QZContentPackItem>> items;
    if (!contentPack_) return items;
    // A copy, so the items stay valid for this call whatever the pack does.
    const std::vector<std::shared_ptr<QZContentPackItem>> ordered = contentPack_->orderedItems();
    const NSUInteger rows = NSUInteger(std::max<NSInteger>(numberOfRows(), 1));
    const NSUInteger columns = NSUInteger(std::max<NSInteger>(numberOfColumnsPerPage(), 1));
    const NSUInteger page = column / columns;
    const NSUInteger col = column % columns;
    for (NSUInteger row = 0; row < rows; ++row) {
        // Row-major within each page. With 2×3 pages, column 4 is page 1, column 1, giving indices
        // 7 and 10; indices past the end are dropped, so the last columns can be short.
        const NSUInteger index = page * rows * columns + row * columns + col;
        if (index < ordered.size()) items.push_back(ordered[index]);
    }
    return items;
}

NSUInteger QZContentPackDetailIAPViewController::numberOfItemsInScrollBar(QZScrollBarView*)
{
    return numberOfItems();
}

std::shared_ptr<QZScrollBarPageItemView>
QZContentPackDetailIAPViewController::scrollBarItemViewForColumnAtIndex(QZScrollBarView* scrollBar, NSUInteger column)
{
    return scrollBarItemViewForContentPackItems(scrollBar, itemsForColumn(column));
}

std::shared_ptr<QZScrollBarPageItemView> QZContentPackDetailIAPViewController::scrollBarItemViewForContentPackItems(
    QZScrollBarView* scrollBar, const std::vector<std::shared_ptr<QZContentPackItem>>& items)
{
    // Reuses a dequeued column if there is one, otherwise makes a new one of the page's kind.
    std::shared_ptr<QZScrollBarPageItemView> reused = scrollBar->dequeueReusableItemWithIdentifier(kPageItemIdentifier);
    auto item =
        std::dynamic_pointer_cast<QZContentPackIAPPageItemView>(reused ? reused : makePageItem(kPageItemIdentifier));
    // A view that is not a QZContentPackIAPPageItemView is handed back unfilled; when nothing was
    // dequeued, this is null.
    if (!item) return reused;
    item->setRowCount(numberOfRows());
    std::vector<std::shared_ptr<UIImage>> images;
    for (const auto& packItem : items)
        if (auto thumbnail = packItem->thumbnailImage()) images.push_back(thumbnail);
    item->setImageViewsWithImages(images);
    return item;
}

void QZContentPackDetailIAPViewController::installButtonPressed()
{
    // The delegate is weak. If it is gone, no install starts, but the event below is still
    // reported.
    if (auto delegate = delegate_.lock()) delegate->detailIAPViewControllerBeganInstalling(this, contentPack_);
    const bool fromList = type_ == QZContentPackDetailIAPViewControllerTypeList;
    // The event name depends on how the page was opened; without a pack, codeName is empty.
    QZAnalytics::reportEvent(NSStringWithFormat(fromList ? "DetailView(%@) : installed" : "Featured(%@) : installed",
                                                codeName(contentPack_)),
                             Value());
}

void QZContentPackDetailIAPViewController::backButtonPressed()
{
    // A type 1 page leaves the navigation stack itself; a type 0 page leaves closing to the
    // delegate.
    if (type_ == QZContentPackDetailIAPViewControllerTypeList) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        QZAnalytics::reportEvent(NSStringWithFormat("DetailView(%@) : closed", titleDescriptor()), Value());
        return;
    }
    if (auto delegate = delegate_.lock()) delegate->detailIAPControllerFinished(this);
    QZAnalytics::reportEvent(NSStringWithFormat("Featured(%@) : cancelled", titleDescriptor()), Value());
}

std::vector<std::shared_ptr<UIView>> QZContentPackDetailIAPViewController::fadingViews() const
{
    // installLabel_ and downloadProgressView_ are left out because configureForPackState alone
    // controls their visibility.
    return {packPreviewImageView_, packNameLabel_, countLabel_,   descriptionLabel_,
            scrollBarView_,        pageControl_,   installButton_};
}

void QZContentPackDetailIAPViewController::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    // Read before the assignment. A first pack, or any pack while the view is unloaded, is only
    // stored, and loadView fills from it later.
    const bool shown = contentPack_ && isViewLoaded();
    contentPack_ = std::move(pack);
    if (!shown) return;
    const std::vector<std::shared_ptr<UIView>> views = fadingViews();
    // Weak, so a pending completion does not keep a dismissed page alive; a page already gone is
    // skipped.
    std::weak_ptr<QZContentPackDetailIAPViewController> weakSelf = self<QZContentPackDetailIAPViewController>();
    UIView::animateWithDuration(
        kFadeOut,
        [&] {
            for (const auto& faded : views) faded->setAlpha(0);
        },
        [weakSelf](bool) {
            auto page = weakSelf.lock();
            if (!page) return;
            // Refill before relayout, since the new texts measure differently; the reload shows
            // the new pack's items.
            page->updateViewForContentPack();
            page->layoutContentPackInformation();
            page->scrollBarView_->setNeedsReload();
            // Fetched again from the page, because the list at fade-out was captured from the old
            // call.
            const std::vector<std::shared_ptr<UIView>> fading = page->fadingViews();
            UIView::animateWithDuration(kFadeIn, [&] {
                for (const auto& faded : fading) faded->setAlpha(1);
            });
        });
}

}  // namespace tessel
