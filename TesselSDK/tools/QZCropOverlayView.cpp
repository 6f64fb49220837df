/*
 * Manages the crop overlay: the box, four dimmers framing the box's content, and the box's size
 * for presets and after rotation. prepareView builds the box and dimmers, and setCropBoxView makes
 * this overlay the box's transform delegate, so the start and end of a resize come here.
 * configureWithSize fits a size into the delegate's photo rectangle and centres the box there, and
 * configureForPreset decides whether the ratio is kept first. Rotation takes two calls in order:
 * willRotate records the photo rectangle, the content and its offset from the centre, and
 * willAnimateRotation scales them to the new rectangle.
 */
#include "TesselSDK/tools/QZCropOverlayView.h"

#include "TesselSDKFoundation/QZViewAnimation.h"

#include "QuartzCore/CATransaction.h"
#include "UIKit/UIColor.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

constexpr double kConfigureSeconds = 0.2;
constexpr CGFloat kInitialBoxSide = 200;

// Rejects NaN, infinities, zero and negatives, so negative free-form sides and empty rectangles
// fall through to other paths.
bool isUsableSide(CGFloat side)
{
    return std::isfinite(side) && side > 0;
}

}  // namespace

void QZCropOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    setClipsToBounds(true);
    // A 200-point square centred with flexible margins stays centred if the bounds change before a
    // preset configures it; setCropBoxView keeps it invisible until then.
    auto box = addSubviewOfClass<QZCropBoxView>(
        QZUIViewAutoresizingFlexibleMargins,
        QZCGRectCenterInRect(CGRectMake(0, 0, kInitialBoxSide, kInitialBoxSide), bounds()));
    setCropBoxView(box);
    dimmerViews_.clear();
    // Depends on the enum values 0 to 3 being contiguous, so each dimmer's index in dimmerViews_
    // equals its enum value.
    for (int i = QZCropOverlayViewDimmerTop; i <= QZCropOverlayViewDimmerBottom; ++i) {
        auto dimmer = UIView::viewWithFrame<QZView>(CGRectZero);
        dimmer->setBackgroundColor(UIColor::colorWithWhite(0, kDimmerAlpha));
        dimmer->setUserInteractionEnabled(false);
        dimmer->setOpaque(false);
        addSubview(dimmer);
        dimmerViews_.push_back(dimmer);
    }
    layoutDimmerViews();
    // The dimmers were added after the box and would cover it.
    bringSubviewToFront(box.get());
}

void QZCropOverlayView::setCropBoxView(const std::shared_ptr<QZCropBoxView>& box)
{
    cropBoxView_ = box;
    if (!box) return;
    box->setRotationEnabled(false);
    box->setAllowsFreeTransform(true);
    box->setDelegate(std::static_pointer_cast<QZTransformableViewDelegate>(self<QZCropOverlayView>()));
    box->setAlpha(0);
}

CGRect QZCropOverlayView::maximumCropRect() const
{
    auto d = delegate();
    if (!d) return CGRectZero;
    return d->cropOverlayViewBoundsForCropBox(const_cast<QZCropOverlayView*>(this));
}

void QZCropOverlayView::layoutSubviews()
{
    QZOverlayView::layoutSubviews();
    layoutDimmerViews();
}

void QZCropOverlayView::layoutDimmerViews()
{
    auto box = cropBoxView();
    // Before prepareView has built all four dimmers there is nothing to place.
    if (!box || dimmerViews_.size() != 4) return;
    // Far past the bounds on every side the overlay clips anyway; rotation can grow the bounds
    // before the next layout.
    const CGFloat w = 3 * bounds().size.width, h = 3 * bounds().size.height;
    const CGRect g = box->contentRect();
    // Top and bottom span the full width, while left and right cover only the content's height, so
    // the strips never overlap. With content (50, 80, 100, 60) in 320-wide bounds, top is (0, 0,
    // 960, 80) and right is (150, 80, 810, 60).
    dimmerViews_[QZCropOverlayViewDimmerTop]->setFrame(CGRectMake(0, 0, w, CGRectGetMinY(g)));
    dimmerViews_[QZCropOverlayViewDimmerRight]->setFrame(
        CGRectMake(CGRectGetMaxX(g), CGRectGetMinY(g), w - CGRectGetMaxX(g), g.size.height));
    dimmerViews_[QZCropOverlayViewDimmerLeft]->setFrame(
        CGRectMake(0, CGRectGetMinY(g), CGRectGetMinX(g), g.size.height));
    dimmerViews_[QZCropOverlayViewDimmerBottom]->setFrame(CGRectMake(0, CGRectGetMaxY(g), w, h - CGRectGetMaxY(g)));
}

void QZCropOverlayView::configureForPreset(const QZCropPreset& preset, bool animated, bool)
{
    const bool reversed = preset.isReversed();
    const CGFloat w = reversed ? preset.height() : preset.width();
    const CGFloat h = reversed ? preset.width() : preset.height();
    // Custom's sides are negative, so it skips this branch; fabs keeps its aspect to start from.
    // For example, -3000 by -2000 starts at 3000 by 2000 with no ratio kept.
    if (isUsableSide(w) && isUsableSide(h)) {
        constrainToProportions_ = true;
        presetSize_ = CGSizeMake(w, h);
        configureWithSize(CGSizeMake(w, h), false, animated);
        return;
    }
    constrainToProportions_ = false;
    configureWithSize(CGSizeMake(std::fabs(w), std::fabs(h)), false, animated);
}

void QZCropOverlayView::configureWithSize(CGSize size, bool userGenerated, bool animated)
{
    // Nothing moves when the size came from the user's own resize.
    if (userGenerated) return;
    auto box = cropBoxView();
    if (!box) return;
    const CGRect m = maximumCropRect();
    // A side of 0 would fit to an infinite factor (a frame of NaN) or to a box of no width or
    // height, and Apply would crop to it: such a size, like Custom, starts at the whole photo.
    CGSize fitted = m.size;
    if (isUsableSide(size.width) && isUsableSide(size.height))
        fitted = QZCGSizeScaleProportionalToSize(size, m.size, nullptr);
    const CGSize inset = box->contentViewInset();
    // The frame is grown by the inset, so the content (the frame less the inset) is exactly the
    // fitted size.
    const CGRect frame =
        CGRectInset(QZCGRectCenterInRect(QZCGRectWithSize(fitted), bounds()), -inset.width, -inset.height);
    box->setAlpha(1);
    if (!animated) {
        box->setFrame(frame);
        return;
    }
    // The animation block holds the overlay weakly. Laying the dimmers out inside the block makes
    // them move with the box.
    std::weak_ptr<QZCropOverlayView> weak = weakSelf<QZCropOverlayView>();
    QZPerformUIViewAnimation(
        kConfigureSeconds,
        [weak, box, frame] {
            box->setFrame(frame);
            if (auto overlay = weak.lock()) overlay->layoutDimmerViews();
        },
        nullptr);
}

void QZCropOverlayView::transformableViewDidBeginTransforming(QZTransformableView*)
{
    auto box = cropBoxView();
    if (!box) return;
    const CGSize m = maximumCropRect().size;
    box->setMinSize(CGSizeMake(kMinimumBoxSide, kMinimumBoxSide));
    // The box may grow to 10% past the photo's rectangle in each direction.
    box->setMaxSize(CGSizeMake(1.1f * m.width, 1.1f * m.height));
}

void QZCropOverlayView::transformableViewDidEndTransforming(QZTransformableView*)
{
    auto box = cropBoxView();
    if (!box) return;
    // Passed as user-made, so configureWithSize returns at once and the box stays where it was let
    // go.
    configureWithSize(box->contentView()->bounds().size, true, true);
}

void QZCropOverlayView::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZOverlayView::willRotateToInterfaceOrientation(orientation, duration);
    auto box = cropBoxView();
    if (!box) return;
    box->setAlpha(0);
    preRotationMaxCropRect_ = maximumCropRect();
    preRotationCropBoxFrame_ = box->contentRect();
    const CGPoint centre = QZCGRectGetCenter(bounds());
    const CGPoint content = QZCGRectGetCenter(preRotationCropBoxFrame_);
    // Measured from the content to the overlay's centre: a centre of (160, 240) and content
    // centred at (150, 200) give (10, 40).
    preRotationCenterOffset_ = CGPointMake(centre.x - content.x, centre.y - content.y);
}

void QZCropOverlayView::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZOverlayView::willAnimateRotationToInterfaceOrientation(orientation, duration);
    auto box = cropBoxView();
    if (!box) return;
    // With two arguments the inline overload runs, not user-made and animated, so the box is first
    // refitted from its whole bounds. A usable earlier rectangle then replaces that frame below.
    configureWithSize(box->bounds().size, true);
    const CGRect m = maximumCropRect();
    const CGRect p = preRotationMaxCropRect_;
    const CGRect b = preRotationCropBoxFrame_;
    const CGPoint o = preRotationCenterOffset_;
    // Skipped when there was no photo rectangle before the turn, since its sides are the divisors.
    if (isUsableSide(p.size.width) && isUsableSide(p.size.height)) {
        // The content keeps its share of the photo and its place relative to the centre.
        const CGFloat xScale = m.size.width / p.size.width, yScale = m.size.height / p.size.height;
        // With an old rectangle of 300 by 200 and a new one of 450 by 250, xScale is 1.5 and
        // yScale is 1.25, so k is 1.5 and a 100 by 100 content becomes 150 by 150.
        const CGFloat k = std::max(yScale, xScale);
        CGRect r = QZCGRectCenterInRect(QZCGRectWithSize(QZCGSizeScale(b.size, k)), bounds());
        r.origin.x -= xScale * o.x;
        // The offset pointed from the content to the centre, so it is subtracted, scaled on each
        // axis.
        r.origin.y -= yScale * o.y;
        const CGSize inset = box->contentViewInset();
        r = CGRectIntegral(CGRectInset(r, -inset.width, -inset.height));
        CATransaction::begin();
        // With implicit animations off, the box and the dimmers jump together.
        CATransaction::setDisableActions(true);
        box->setFrame(r);
        layoutDimmerViews();
        CATransaction::commit();
    }
    box->setAlpha(1);
}

}  // namespace tessel
