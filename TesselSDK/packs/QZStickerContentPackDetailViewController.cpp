/*
 * Runs the sticker pack page: strip cells report their two press gestures here, and stickers are
 * placed on the list tool's overlay or dragged as a new view over the editor's view. startDragging
 * turns strip scrolling off and builds an invisible sticker over the cell's image, held only
 * weakly in draggingSticker_; moves follow the touch less offset_. A drop or lift ends in
 * animateStickerViewCellIn, which lands the sticker on the overlay or sends it home to origFrame_,
 * then pops the cell's image; a cancel sends it straight home. didDrag_ marks a press that moved
 * or stopped the strip's glide, so its end places nothing.
 */
#include "TesselSDK/packs/QZStickerContentPackDetailViewController.h"

#include "TesselSDK/packs/QZContentPackListSelectionViewController.h"
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CALayer.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIWindow.h"

namespace tessel {

namespace {

// The same reuse string as the frames strip; a dequeued cell of another class fails the cast below
// and a new cell is made.
constexpr const char* kCellIdentifier = "QZEffectContentPackItemSelectionView_QZEffectContentPackItemSelectionViewCell";
// A drop counts as back on the strip when the sticker's image, this far lower, lies on it.
constexpr CGFloat kDropAllowance = 7;
// The scale a sticker sent home shrinks to while it fades out.
constexpr CGFloat kVanishScale = 0.5f;

CGPoint minus(CGPoint a, CGPoint b)
{
    return CGPointMake(a.x - b.x, a.y - b.y);
}

Value transformValue(CATransform3D transform)
{
    return Value(NSValue::valueWithCATransform3D(transform));
}

// A turn about z, then a scale.
CATransform3D tilted(CGFloat angle, CGFloat scale)
{
    return CATransform3DScale(CATransform3DMakeRotation(angle, 0, 0, 1), scale, scale, 1);
}

}  // namespace

bool QZStickerContentPackDetailViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance,
                                                                  bool selectionView)
{
    if (!QZContentPackDetailSelectionViewController::initWithGLInstance(glInstance, selectionView)) return false;
    setShouldWaitForGLCommit(true);
    return true;
}

std::string QZStickerContentPackDetailViewController::customizationKeyPath() const
{
    // Nests under the base's path, so a base path P becomes P.stickers.
    return QZContentPackDetailSelectionViewController::customizationKeyPath() + ".stickers";
}

std::shared_ptr<QZStickersOverlayView> QZStickerContentPackDetailViewController::stickersOverlayView() const
{
    // Null when the static overlay is absent or not a stickers overlay; every caller here checks.
    return std::dynamic_pointer_cast<QZStickersOverlayView>(staticOverlayView());
}

std::shared_ptr<UIView> QZStickerContentPackDetailViewController::editorView()
{
    // Prefers the view of the list tool's delegate when that delegate is a view controller, then
    // this page's window, and returns null rather than loading the view.
    auto list = listViewController();
    if (auto screen = list ? std::dynamic_pointer_cast<UIViewController>(list->delegate()) : nullptr)
        return screen->view();
    return isViewLoaded() ? std::static_pointer_cast<UIView>(view()->window()) : nullptr;
}

// ---- Lifecycle ----

void QZStickerContentPackDetailViewController::loadContentPackItemSelectionView()
{
    setZoomEnabled(false);
}

void QZStickerContentPackDetailViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                                double duration)
{
    QZContentPackDetailSelectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Zoom is on for the rotation and off again once it ends.
    setZoomEnabled(true);
}

void QZStickerContentPackDetailViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZContentPackDetailSelectionViewController::didRotateFromInterfaceOrientation(orientation);
    setZoomEnabled(false);
}

void QZStickerContentPackDetailViewController::viewDidAppear(bool animated)
{
    QZContentPackDetailSelectionViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Stickers");
}

void QZStickerContentPackDetailViewController::backButtonPressed()
{
    if (auto overlay = stickersOverlayView()) overlay->removeAllStickers();
    // A sticker still under a finger goes with them.
    if (auto dragged = draggingSticker()) dragged->removeFromSuperview();
    // Cleared so the gesture callbacks still to come see no drag in progress.
    draggingSticker_.reset();
    QZContentPackDetailSelectionViewController::backButtonPressed();
}

// ---- The strip ----

std::shared_ptr<UITableViewCell> QZStickerContentPackDetailViewController::selectionViewCellForContentPackItem(
    const std::shared_ptr<QZContentPackItem>& item)
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    auto cell = std::dynamic_pointer_cast<QZStickerContentPackItemSelectionViewCell>(
        strip ? strip->dequeueReusableSelectionViewCellWithIdentifier(kCellIdentifier) : nullptr);
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZStickerContentPackItemSelectionViewCell>(UITableViewCellStyleDefault,
                                                                                         kCellIdentifier);
    // A non-sticker item casts to null; the delegate is set on every use, reused cells included.
    cell->setContentPackItem(std::dynamic_pointer_cast<QZStickerContentPackItem>(item));
    cell->setDelegate(std::static_pointer_cast<QZStickerContentPackSelectionViewCellDelegate>(
        self<QZStickerContentPackDetailViewController>()));
    return cell;
}

void QZStickerContentPackDetailViewController::selectionViewDidSelectContentPackItem(
    const std::shared_ptr<QZContentPackItem>& item)
{
    auto sticker = std::dynamic_pointer_cast<QZStickerContentPackItem>(item);
    auto overlay = stickersOverlayView();
    if (!sticker || !overlay) return;
    // Reported only when the overlay accepted the sticker.
    if (!overlay->addNewStickerView(sticker)) return;
    reportStickerSelected(sticker);
}

void QZStickerContentPackDetailViewController::reportStickerSelected(
    const std::shared_ptr<QZStickerContentPackItem>& item)
{
    reportEvent((item ? item->identifier() : std::string()) + " : selected");
}

void QZStickerContentPackDetailViewController::setStripScrolling(bool enabled)
{
    // Off while a sticker is dragged so the finger moving along the strip does not also scroll it.
    if (selectionView()) selectionView()->tableView()->setScrollEnabled(enabled);
}

CGPoint QZStickerContentPackDetailViewController::pointInEditorView(const UIView& from, CGPoint point)
{
    auto editor = editorView();
    // Without an editor view the point comes back unconverted, in the source view's coordinates.
    return editor ? from.convertPointToView(point, editor.get()) : point;
}

// ---- Dragging a sticker out ----

void QZStickerContentPackDetailViewController::configureStickerViewWithStickerViewCell(
    QZStickerContentPackItemSelectionViewCell& cell, const std::shared_ptr<QZStickerContentPackItem>& item)
{
    auto editor = editorView();
    // Nothing is built, so draggingSticker() stays null and the callers stop there.
    if (!editor) return;
    if (!QZStickerView::canPlaceStickerPackItem(item)) {
        // Relaid out so the cell can show the item as unavailable.
        cell.setNeedsLayout();
        return;
    }
    auto sticker = QZStickerView::makeWithStickerPackItem(item);
    std::shared_ptr<UIImage> large = item ? item->largeImage() : nullptr;
    CGFloat fit = 0;
    QZCGSizeScaleProportionalToSize(large ? large->size() : CGSizeZero, cell.stickerSize(), &fit);
    // The fit factor is written by the call above; for a fit of 0.4 the sticker starts at 1.75 x
    // 0.4 = 0.7.
    sticker->setScale(kDraggedStickerScale * fit);
    sticker->sizeToFit();
    const UIImageView& image = *cell.imgView();
    // Centred over the cell's image in the image view's own coordinates, then converted to the
    // editor's view.
    const CGRect over = QZCGRectCenterInRect(sticker->bounds(), image.bounds());
    sticker->setControlsEnabled(false);
    sticker->setFrame(image.convertRectToView(over, editor.get()));
    sticker->setAlpha(0);
    // The frame to fly back to when the drop lands on the strip.
    origFrame_ = sticker->frame();
    editor->addSubview(sticker);
    // Held weakly: once the view hierarchy lets go of the sticker, draggingSticker() returns null.
    draggingSticker_ = sticker;
}

void QZStickerContentPackDetailViewController::startDragging(QZStickerContentPackItemSelectionViewCell& cell,
                                                             const std::shared_ptr<QZStickerContentPackItem>& item)
{
    // Reset before building the sticker, so a drag begun by moving off the strip centres it on the
    // touch.
    offset_ = CGPointZero;
    setStripScrolling(false);
    configureStickerViewWithStickerViewCell(cell, item);
}

void QZStickerContentPackDetailViewController::moveStickerViewWithStickerViewCell(
    QZStickerContentPackItemSelectionViewCell& cell, CGPoint point)
{
    auto sticker = draggingSticker();
    if (!sticker) return;
    // Example: with an offset of (10, -10), a touch at (150, 300) in the editor puts the centre at
    // (140, 310).
    sticker->setCenter(minus(pointInEditorView(cell, point), offset_));
}

void QZStickerContentPackDetailViewController::stickerViewCellDidSelectSticker(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>& item,
    CGPoint point)
{
    // A second pick-up while one sticker is dragged is ignored.
    if (!cell || draggingSticker()) return;
    startDragging(*cell, item);
    auto sticker = draggingSticker();
    if (!sticker) return;
    // The finger's distance from the sticker's centre, kept for the whole drag so the sticker does
    // not jump under it: a touch at (110, 190) over a centre at (100, 200) gives (10, -10).
    offset_ = minus(pointInEditorView(*cell, point), sticker->center());
    auto image = cell->imgView();
    UIView::animateWithDuration(kFadeDuration, [&] {
        sticker->setAlpha(1);
        image->setAlpha(0);
    });
}

void QZStickerContentPackDetailViewController::stickerViewCellDidMoveSticker(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>&, CGPoint point)
{
    if (cell) moveStickerViewWithStickerViewCell(*cell, point);
}

void QZStickerContentPackDetailViewController::stickerViewCellDidDropSticker(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>&, CGPoint)
{
    setStripScrolling(true);
    if (cell) animateStickerViewCellIn(*cell);
}

void QZStickerContentPackDetailViewController::stickerViewCellDidTapWithSticker(
    QZStickerContentPackItemSelectionViewCell*, const std::shared_ptr<QZStickerContentPackItem>&, CGPoint)
{
    // A touch that stopped the strip's glide is a scroll, not a choice.
    didDrag_ = selectionView() && selectionView()->tableView()->isDecelerating();
}

void QZStickerContentPackDetailViewController::stickerViewCellTapDidMoveWithSticker(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>& item,
    CGPoint point)
{
    // Any movement makes the touch a drag or a scroll, so its end will not place by tap.
    didDrag_ = true;
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (!cell || !strip) return;
    const CGPoint inStrip = cell->convertPointToView(point, strip.get());
    if (!CGRectContainsPoint(strip->bounds(), inStrip) && !draggingSticker()) {
        startDragging(*cell, item);
        auto sticker = draggingSticker();
        if (!sticker) return;
        const CGPoint touch = pointInEditorView(*cell, point);
        auto image = cell->imgView();
        // The offset stays zero here, so the sticker jumps to the touch and later moves keep it
        // centred there.
        UIView::animateWithDuration(kFadeDuration, [&] {
            sticker->setAlpha(1);
            image->setAlpha(0);
            sticker->setCenter(touch);
        });
    } else if (draggingSticker()) {
        moveStickerViewWithStickerViewCell(*cell, point);
    }
}

void QZStickerContentPackDetailViewController::stickerViewCellTapDidEndWithSticker(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>& item,
    CGPoint point)
{
    setStripScrolling(true);
    if (!cell) return;
    if (draggingSticker()) {
        animateStickerViewCellIn(*cell);
        return;
    }
    if (didDrag_) return;
    auto editor = editorView();
    const CGRect cellInEditor = editor ? cell->convertRectToView(cell->bounds(), editor.get()) : cell->bounds();
    // A lift outside the cell, compared in editor coordinates, places nothing.
    if (!CGRectContainsPoint(cellInEditor, pointInEditorView(*cell, point))) return;
    auto overlay = stickersOverlayView();
    if (!overlay || !item) return;
    if (!overlay->addNewStickerView(item)) {
        // A refused sticker refreshes the cell, which may then show it unavailable.
        cell->setNeedsLayout();
        return;
    }
    reportStickerSelected(item);
    animateStickerViewCellIn(*cell);
}

void QZStickerContentPackDetailViewController::stickerViewCellTouchWasCancelled(
    QZStickerContentPackItemSelectionViewCell* cell, const std::shared_ptr<QZStickerContentPackItem>&)
{
    setStripScrolling(true);
    // What is left of the touch (the other press's end) places nothing.
    didDrag_ = true;
    if (!cell) return;
    if (draggingSticker()) {
        returnDraggedStickerHome(*cell);
        return;
    }
    cell->imgView()->setAlpha(1);
}

// ---- Landing ----

void QZStickerContentPackDetailViewController::animateStickerViewCellIn(QZStickerContentPackItemSelectionViewCell& cell)
{
    auto sticker = draggingSticker();
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    if (sticker && strip) {
        const UIView& image = *sticker->imageView();
        // The sticker's image centre in strip coordinates, pushed 7 points down: with strip bounds
        // from y = 0 to 100, a centre at y = -5 tests at y = 2 and counts as back on the strip.
        CGPoint centre = sticker->contentView()->convertPointToView(image.center(), strip.get());
        centre.y += kDropAllowance;
        if (CGRectContainsPoint(strip->bounds(), centre)) {
            returnDraggedStickerHome(cell);
            return;
        }
    }
    if (sticker) {
        // Cleared before re-parenting so nothing treats the landed sticker as still dragged.
        draggingSticker_.reset();
        if (auto overlay = stickersOverlayView()) {
            if (auto from = sticker->superview())
                sticker->setCenter(from->convertPointToView(sticker->center(), overlay.get()));
            overlay->addStickerView(sticker);
        } else {
            sticker->removeFromSuperview();
        }
        reportStickerSelected(cell.contentPackItem());
        sticker->setControlsEnabled(true);
    }
    // Runs whether or not a sticker landed, so a tap placement also pops the cell.
    popImageOfCell(cell);
}

void QZStickerContentPackDetailViewController::returnDraggedStickerHome(QZStickerContentPackItemSelectionViewCell& cell)
{
    auto sticker = draggingSticker();
    if (!sticker) return;
    // Back on the strip: the sticker flies home and vanishes into its cell.
    draggingSticker_.reset();
    auto cellImage = cell.imgView();
    const CGRect home = origFrame_;
    UIView::animateWithDuration(
        kReturnDuration, 0, 0, [&] { sticker->setFrame(home); },
        [sticker, cellImage](bool) {
            // The completion's own copy of the sticker keeps it alive through both animations,
            // since the weak pointer was already cleared.
            UIView::animateWithDuration(
                kFadeDuration,
                [&] {
                    // Fades and shrinks to half size while the cell's image comes back, then
                    // leaves the view hierarchy.
                    cellImage->setAlpha(1);
                    sticker->setAlpha(0);
                    sticker->setTransform(CGAffineTransformMakeScale(kVanishScale, kVanishScale));
                },
                [sticker](bool) { sticker->removeFromSuperview(); });
        });
}

void QZStickerContentPackDetailViewController::popImageOfCell(QZStickerContentPackItemSelectionViewCell& cell)
{
    // Key frames: identity, a 0.05 radian turn at 0.8 scale, the opposite turn at 0.9, identity
    // again, at times 0, 1/6, 2/3 and the end, over 0.4 s with opacity rising from 0 to 1.
    auto wobble = CAKeyframeAnimation::animationWithKeyPath("transform");
    wobble->setValues({transformValue(CATransform3DIdentity), transformValue(tilted(0.05f, 0.8f)),
                       transformValue(tilted(-0.05f, 0.9f)), transformValue(CATransform3DIdentity)});
    wobble->setKeyTimes({0, 0.167, 0.667, 1});
    wobble->setCalculationMode(kCAAnimationCubicPaced);
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(Value(0.0));
    fade->setToValue(Value(1.0));
    auto pop = CAAnimationGroup::animation();
    pop->setAnimations({wobble, fade});
    pop->setDuration(kPopDuration);
    const std::shared_ptr<CALayer>& layer = cell.imgView()->layer();
    layer->addAnimation(pop, "pop");
    // The layer's own transform and opacity take their final values, so it stays upright and
    // visible once the animation is removed.
    layer->setTransform(CATransform3DIdentity);
    layer->setOpacity(1);
}

}  // namespace tessel
