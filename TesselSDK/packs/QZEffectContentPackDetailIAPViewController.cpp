/*
 * Gives the store detail page its effect form: localized singular and plural nouns, the scroll
 * bar's page items and a screen report. Each page item is dequeued from the scroll bar by a shared
 * identifier, or made when none is free. It is then filled with the given effects, rendered by the
 * generator handed in through setThumbnailGenerator.
 */
#include "TesselSDK/packs/QZEffectContentPackDetailIAPViewController.h"

#include "TesselSDK/packs/QZEffectContentPackIAPPageItemView.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

namespace {
constexpr const char* kEffectPageItemIdentifier = "QZ_EFFECTS_DETAIL_SCROLLBAR_PAGE_ITEM";
}

std::string QZEffectContentPackDetailIAPViewController::titleDescriptor() const
{
    return QZLocalizedString("Effect");
}

std::string QZEffectContentPackDetailIAPViewController::countDescriptor() const
{
    return QZLocalizedString("Effects");
}

std::shared_ptr<QZScrollBarPageItemView>
QZEffectContentPackDetailIAPViewController::scrollBarItemViewForContentPackItems(
    QZScrollBarView* scrollBar, const std::vector<std::shared_ptr<QZContentPackItem>>& items)
{
    // The cast yields nil if a reused view of another class carried this identifier, and a fresh
    // item is then made.
    auto item = std::dynamic_pointer_cast<QZEffectContentPackIAPPageItemView>(
        scrollBar->dequeueReusableItemWithIdentifier(kEffectPageItemIdentifier));
    if (!item)
        item = QZScrollBarPageItemView::itemWithReuseIdentifier<QZEffectContentPackIAPPageItemView>(
            kEffectPageItemIdentifier);
    // The row count is set on reuse as well as on creation, since a dequeued item may still hold
    // an earlier count.
    item->setRowCount(numberOfRows());
    // With a nil generator the item views show the effects' names but no images.
    item->setImagesWithContentPackItems(items, thumbnailGenerator_);
    return item;
}

void QZEffectContentPackDetailIAPViewController::viewDidAppear(bool animated)
{
    QZContentPackDetailIAPViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Effects Store Detail");
}

}  // namespace tessel
