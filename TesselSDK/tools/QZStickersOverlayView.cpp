/*
 * Holds the stickers laid over the photo and decides which one is active. stickerViews_ keeps them
 * in order, and the last one is the active sticker: it alone shows its controls and sits in front.
 * Removal fades a sticker out and keeps it listed in both stickerViews_ and removing_ until the
 * fade ends. A rotation saves each sticker's place relative to the delegate's image rectangle,
 * plus its scale and turn, then fades the stickers out and back in, mapped onto the new rectangle.
 */
#include "TesselSDK/tools/QZStickersOverlayView.h"

#include "TesselSDK/remote/store/QZStickerContentPackItem.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "Foundation/NSString.h"
#include "Foundation/NSValue.h"

#include <algorithm>

namespace tessel {

namespace {

// The scale given to stickers while they fade out for a rotation; the saved scale replaces it
// afterwards.
constexpr CGFloat kRotationFadeScale = 2;

bool hasArea(CGRect rect)
{
    return rect.size.width != 0 && rect.size.height != 0;
}

}  // namespace

// Clipping hides any part of a sticker dragged past the layer's edge.
void QZStickersOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    setClipsToBounds(true);
    stickerViews_.clear();
    stickerViewRotationInfos_.clear();
}

// Keeps list order but skips stickers that are still fading out.
QZStickersOverlayView::StickerViews QZStickersOverlayView::placedStickerViews() const
{
    StickerViews placed;
    for (const auto& view : stickerViews_)
        if (!isRemovingStickerView(*view)) placed.push_back(view);
    return placed;
}

bool QZStickersOverlayView::isRemovingStickerView(const QZStickerView& view) const
{
    return std::any_of(removing_.begin(), removing_.end(), [&](const auto& v) { return v.get() == &view; });
}

CGRect QZStickersOverlayView::imageRect()
{
    // The delegate is held weakly: once it is gone the rectangle is zero, and a zero rectangle
    // stops rotation mapping.
    auto delegate = delegate_.lock();
    return delegate ? delegate->rectForImageInStickersOverlayView(this) : CGRectZero;
}

// ---- Adding ----

void QZStickersOverlayView::adopt(const std::shared_ptr<QZStickerView>& view)
{
    addSubview(view);
    view->setAdded(true);
    view->closeButton()->addTarget(self<QZStickersOverlayView>(), &QZStickersOverlayView::closeButtonPressed,
                                   UIControlEventTouchUpInside);
    // Adopting a view that is already listed does not list it twice.
    if (std::find(stickerViews_.begin(), stickerViews_.end(), view) == stickerViews_.end())
        stickerViews_.push_back(view);
    updateActiveSticker();
}

bool QZStickersOverlayView::addNewStickerView(const std::shared_ptr<QZStickerContentPackItem>& item)
{
    // An item without a usable large image places nothing and returns false.
    if (!QZStickerView::canPlaceStickerPackItem(item)) return false;
    auto view = QZStickerView::makeWithStickerPackItem(item);
    // The starting scale is then clamped by fitStartingSizeToCanvas, so every new sticker fits the
    // layer, and it is centred on it.
    view->setScale(kNewStickerScale);
    view->fitStartingSizeToCanvas(bounds().size);
    view->setCenter(QZCGRectGetCenter(bounds()));
    view->setAutoresizingMask(QZUIViewAutoresizingFlexibleMargins);
    adopt(view);
    return true;
}

void QZStickersOverlayView::addStickerView(const std::shared_ptr<QZStickerView>& view)
{
    if (view) adopt(view);
}

// ---- The active sticker ----

void QZStickersOverlayView::updateActiveSticker()
{
    // With no stickers nothing changes. Otherwise each sticker but the last loses its controls.
    if (stickerViews_.empty()) return;
    for (std::size_t i = 0; i + 1 < stickerViews_.size(); ++i) stickerViews_[i]->setControlsEnabled(false);
    const std::shared_ptr<QZStickerView>& last = stickerViews_.back();
    // A fading sticker keeps the controls its fade took away.
    if (!isRemovingStickerView(*last)) last->setControlsEnabled(true);
    bringSubviewToFront(last.get());
}

void QZStickersOverlayView::stickerViewBecameActive(QZStickerView* view)
{
    auto it = std::find_if(stickerViews_.begin(), stickerViews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == stickerViews_.end()) return;
    // This swaps rather than moves, so the other stickers do not keep their order: touching A in
    // [A, B, C] gives [C, B, A].
    std::iter_swap(it, stickerViews_.end() - 1);
    updateActiveSticker();
}

// ---- Removing ----

void QZStickersOverlayView::removeStickerView(const std::shared_ptr<QZStickerView>& view)
{
    if (!view) return;
    // Touches stop at once, and removing_ keeps placedStickerViews and updateActiveSticker from
    // treating the sticker as live during the fade.
    view->setUserInteractionEnabled(false);
    if (!isRemovingStickerView(*view)) removing_.push_back(view);
    std::weak_ptr<QZStickersOverlayView> weakSelf = self<QZStickersOverlayView>();
    UIView::animateWithDuration(
        kFadeDuration,
        [&] {
            view->setAlpha(0);
            view->setControlsEnabled(false);
        },
        [weakSelf, view](bool) {
            // If the layer is gone by the time the fade ends, nothing is erased. A sticker that
            // has moved to another superview is not taken off it.
            if (auto layer = weakSelf.lock()) {
                std::erase(layer->stickerViews_, view);
                std::erase(layer->removing_, view);
                if (view->superview().get() == layer.get()) view->removeFromSuperview();
            }
        });
}

void QZStickersOverlayView::removeAllStickers()
{
    // Walks a copy, so erasing from stickerViews_ in a completion cannot disturb the loop.
    const StickerViews views = stickerViews_;
    for (const auto& view : views) removeStickerView(view);
}

void QZStickersOverlayView::closeButtonPressed(UIButton* button)
{
    if (!button) return;
    auto sticker = std::dynamic_pointer_cast<QZStickerView>(button->superview());
    if (!sticker) return;
    reportStickerDeleted(sticker->stickerPackItem());
    // Disabled at once, so a second tap during the fade cannot report or remove the sticker again.
    button->setUserInteractionEnabled(false);
    removeStickerView(sticker);
    // The fading sticker stays last in the list until its fade ends, so it keeps its controls off
    // here.
    updateActiveSticker();
}

void QZStickersOverlayView::reportStickerDeleted(const std::shared_ptr<QZStickerContentPackItem>& item)
{
    // The event name is the item's identifier followed by " :deleted"; without an item the
    // identifier part is empty.
    QZAnalytics::reportEvent(NSStringWithFormat("%@ :deleted", item ? item->identifier() : std::string()), Value());
}

// ---- Rotation ----

Value QZStickersOverlayView::rotationInfoForStickerView(const std::shared_ptr<QZStickerView>& view,
                                                        CGRect imageRect) const
{
    const CGPoint centre = view->center();
    // The position is stored relative to the image rectangle's top-left corner, so it can be
    // carried onto the rectangle after rotation.
    return Value::dictionary(
        {{"stickerView", Value(view)},
         {"position", Value(NSValue::valueWithCGPoint(
                          CGPointMake(centre.x - CGRectGetMinX(imageRect), centre.y - CGRectGetMinY(imageRect))))},
         {"rotation", Value(float(view->rotation()))},
         {"scale", Value(float(view->scale()))}});
}

void QZStickersOverlayView::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZOverlayView::willRotateToInterfaceOrientation(orientation, duration);
    // Stickers that are fading out are saved as well; didRotateFromInterfaceOrientation restores
    // them but does not fade them back in.
    preRotationImageRect_ = imageRect();
    for (const auto& view : stickerViews_)
        stickerViewRotationInfos_.push_back(rotationInfoForStickerView(view, preRotationImageRect_));
    const StickerViews views = stickerViews_;
    UIView::animateWithDuration(kFadeDuration, [&] {
        for (const auto& view : views) {
            view->setRotation(0);
            view->setScale(kRotationFadeScale);
            view->setAlpha(0);
        }
    });
}

void QZStickersOverlayView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                      double duration)
{
    QZOverlayView::willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZStickersOverlayView::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZOverlayView::didRotateFromInterfaceOrientation(orientation);
    const CGRect before = preRotationImageRect_, after = imageRect();
    // Without a picture on either side the fractions mean nothing: the stickers keep their centres.
    const bool maps = hasArea(before) && hasArea(after);
    StickerViews views;
    for (const Value& info : stickerViewRotationInfos_) {
        auto view = info["stickerView"].object<QZStickerView>();
        if (!view) continue;
        if (maps) {
            const CGPoint position = info["position"].object<NSValue>()->CGPointValue();
            // Example: before (0,0,400,300), after (50,0,300,400), saved position (200,150) gives
            // x = 200/400·300+50 = 200 and y = 150/300·400 = 200.
            view->setCenter(CGPointMake(position.x / before.size.width * after.size.width + CGRectGetMinX(after),
                                        position.y / before.size.height * after.size.height + CGRectGetMinY(after)));
        }
        // Scale and turn are restored even when the position is not mapped.
        view->setScale(info["scale"].floatValue());
        view->setRotation(info["rotation"].floatValue());
        if (!isRemovingStickerView(*view)) views.push_back(view);
    }
    UIView::animateWithDuration(kFadeDuration, [&] {
        for (const auto& view : views) view->setAlpha(1);
    });
    // Cleared so that the next rotation appends to an empty list.
    stickerViewRotationInfos_.clear();
}

}  // namespace tessel
