/*
 * A store-page column showing one image-label view per effect item. The views sit in the base's
 * list and are reused between fillings: the list grows to fit the items, and surplus views are
 * taken off screen but stay in the list. Each item gets a new image view labelled with its display
 * name, and the generator sets the item's thumbnail on that view when it arrives.
 */
#include "TesselSDK/packs/QZEffectContentPackIAPPageItemView.h"

#include "TesselSDK/packs/QZEffectContentPackIAPPageItemImageLabelView.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/downloads/QZEffectContentPackThumbnailGenerator.h"

#include "UIKit/UIDevice.h"

namespace tessel {

bool QZEffectContentPackIAPPageItemView::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!QZContentPackIAPPageItemView::initWithReuseIdentifier(reuseIdentifier)) return false;
    setLabelHeight(UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? 18 : 10);
    return true;
}

void QZEffectContentPackIAPPageItemView::setImagesWithContentPackItems(
    const std::vector<std::shared_ptr<QZContentPackItem>>& items,
    const std::shared_ptr<QZEffectContentPackThumbnailGenerator>& generator)
{
    std::vector<std::shared_ptr<UIView>>& views = mutableImageViews();
    // The list only grows. Three items after five leave views 3 and 4 in it, and the loop below
    // detaches them.
    while (views.size() < items.size())
        views.push_back(UIView::viewWithFrame<QZEffectContentPackIAPPageItemImageLabelView>());
    for (std::size_t i = 0; i < views.size(); ++i) {
        auto view = std::static_pointer_cast<QZEffectContentPackIAPPageItemImageLabelView>(views[i]);
        if (i >= items.size()) {
            view->removeFromSuperview();
            continue;
        }
        // A view is added only when it is not already a subview here. This covers new views and
        // ones detached by an earlier, shorter filling.
        if (view->superview().get() != this) addSubview(view);
        auto imageView = UIView::viewWithFrame<UIImageView>();
        imageView->setContentMode(UIViewContentModeScaleAspectFit);
        // A new image view is made on every filling, so a thumbnail still on its way for the
        // previous filling lands on a view that is no longer shown.
        view->setImageView(imageView, items[i]->valueForKey("displayName").stringValue());
        auto effect = std::dynamic_pointer_cast<QZEffectContentPackItem>(items[i]);
        // Without a generator, or for an item that is not an effect record, the name shows over an
        // empty image.
        if (!generator || !effect) continue;
        // The image view is held weakly, so a thumbnail that arrives after the view is gone is
        // dropped.
        std::weak_ptr<UIImageView> weakImageView = imageView;
        generator->thumbnailForEffectContentPackItem(*effect, [weakImageView](std::shared_ptr<UIImage> image) {
            auto shown = weakImageView.lock();
            if (shown && image) shown->setImage(image);
        });
    }
    setNeedsLayout();
}

}  // namespace tessel
