/*
 * Drives a scroll view that zooms its image view, with the GL view inside the image view and sized
 * to it. Laying out an image sizes the image view, the content size and the zoom limits, then
 * zooms out to the calculated minimum. The limits are always recomputed from the image view's
 * bounds but reach the scroll view only while unlocked. Locking pins both limits at the current
 * scale, and wheel input briefly undoes the pin. Destruction hands the GL view's renderbuffer to
 * the GPU queue.
 */
#include "TesselSDKImaging/QZZoomableImageView.h"

#include "CoreGraphics/CGObjectValue.h"
#include "QuartzCore/CAAnimation.h"
#include "TesselSDKImaging/QZOpenGLManager.h"

#include <algorithm>
#include <typeinfo>

namespace tessel {

namespace {
constexpr double kContentsFade = 0.2;
// The maximum never falls below this: a fitted minimum of 0.5 gives a maximum of 2, and one of 3
// gives 3.
constexpr float kLeastMaximumZoom = 2.0f;
}  // namespace

QZZoomableImageView::~QZZoomableImageView()
{
    // The GL view's renderbuffer goes on the GPU queue, after this view is gone: the block holds
    // the GL view itself, never this one. No manager, no context: nothing was ever made, or a
    // purge has torn the context down and the renderbuffer with it.
    auto manager = QZOpenGLManager::existingOpenGLManager();
    if (!manager || !manager->glContext() || !openGLView_) return;
    // A one-off sub-queue: destroying it right after queuing still lets the release block run
    // first.
    const int queue = manager->generateQueueWithType(QZQueueTypeDestroy);
    // With 0 and null, the view's renderbuffer is deleted without checking which one it was.
    manager->addBlock([view = openGLView_] { view->releaseRenderbufferAndCheckAgainstID(0, nullptr); }, queue);
    manager->destroyQueueWithIdentifier(queue);
}

bool QZZoomableImageView::initWithFrame(CGRect frame)
{
    if (!UIScrollView::initWithFrame(frame)) return false;
    setup();
    return true;
}

void QZZoomableImageView::setup()
{
    // A weak pointer, so being its own delegate creates no ownership cycle.
    setDelegate(std::weak_ptr<UIScrollViewDelegate>(self<QZZoomableImageView>()));
    setBounces(true);
    setBouncesZoom(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    imageView_ = UIView::viewWithFrame<UIImageView>(CGRectZero);
    imageView_->setContentMode(UIViewContentModeScaleAspectFit);
    // Interaction is enabled so touches can reach the GL view and anything else added inside the
    // image view.
    imageView_->setUserInteractionEnabled(true);
    openGLView_ = QZOpenGLView::make();
    // This is still the zero rectangle, and it is resized whenever an image is laid out.
    openGLView_->setFrame(imageView_->bounds());
    imageView_->addSubview(openGLView_);
    addSubview(imageView_);
}

// ---- Image ----

bool QZZoomableImageView::imageViewIsPlain() const
{
    // Exactly the platform class: a subclass draws its own way. The view is named first: typeid of
    // an expression that calls operator* is one clang warns of.
    if (!imageView_) return false;
    const UIImageView& view = *imageView_;
    return typeid(view) == typeid(UIImageView);
}

std::shared_ptr<UIImage> QZZoomableImageView::image() const
{
    return imageViewIsPlain() ? imageView_->image() : nullptr;
}

void QZZoomableImageView::setImageNeedsLayout(std::shared_ptr<UIImage> image, bool needsLayout)
{
    if (!imageViewIsPlain()) return;
    imageView_->setImage(image);
    if (!needsLayout) return;
    imageView_->sizeToFit();
    if (openGLView_) openGLView_->setFrame(imageView_->bounds());
    // The image view and GL view are already resized here, but the content size and zoom of the
    // last image are kept.
    if (!image && keepsLayoutWithoutImage()) return;
    // The content size is the image's size in points at zoom 1.
    setContentSize(image ? image->size() : CGSizeZero);
    recalculateAndSetZoomBoundaries();
    zoomOutAnimated(false);
}

void QZZoomableImageView::setImageNeedsLayoutAnimated(std::shared_ptr<UIImage> image, bool needsLayout, bool animated)
{
    if (!imageViewIsPlain()) return;
    if (animated) {
        // Explicit from and to values; a missing image on either side fades from or to no
        // contents.
        auto fade = CABasicAnimation::animationWithKeyPath("contents");
        auto old = imageView_->image();
        fade->setFromValue(CGObjectValue::valueWithCGImage(old ? old->CGImage() : nullptr));
        fade->setToValue(CGObjectValue::valueWithCGImage(image ? image->CGImage() : nullptr));
        fade->setDuration(kContentsFade);
        imageView_->layer()->addAnimation(fade, "animateContents");
    }
    setImageNeedsLayout(std::move(image), needsLayout);
}

void QZZoomableImageView::showOpenGLView(bool show)
{
    if (openGLView_) openGLView_->setHidden(!show);
    if (imageView_) imageView_->setImage(nullptr);
}

// ---- Zoom ----

CGSize QZZoomableImageView::availableSize() const
{
    const CGSize b = bounds().size;
    const UIEdgeInsets insets = contentInset();
    // This can be negative when the insets exceed the bounds, which the size check below catches.
    return CGSizeMake(b.width - insets.left - insets.right, b.height - insets.top - insets.bottom);
}

void QZZoomableImageView::calculateZoomBoundariesForImageSize(CGSize imageSize, float* minimum, float* maximum) const
{
    float low = 1, high = 1;
    const CGSize available = availableSize();
    // Without an image or room for it (no frame yet, insets past the bounds) the scale would be
    // 0, infinite or not a number, and a zoom out would make the image view's transform singular.
    if (imageSize.width > 0 && imageSize.height > 0 && available.width > 0 && available.height > 0) {
        // The zero rectangle means no minimum image rectangle has been set.
        if (CGRectEqualToRect(minimumImageRect_, CGRectZero)) {
            // Fits the whole image: room 300 x 600 and image 600 x 400 give min(0.5, 1.5) = 0.5,
            // so the maximum becomes 2.
            low = std::min(available.width / imageSize.width, available.height / imageSize.height);
            // A 100 x 100 image in 300 x 300 would fit at 3 but stays at 1.
            if (!scalesUpToFit()) low = std::min(low, 1.0f);
        } else {
            // The larger ratio covers the rectangle on both sides: a rectangle of 200 x 100 over a
            // 400 x 400 image gives max(0.5, 0.25) = 0.5.
            low = std::max(minimumImageRect_.size.height / imageSize.height,
                           minimumImageRect_.size.width / imageSize.width);
        }
        if (low > 0)
            high = std::max(low, kLeastMaximumZoom);
        else
            low = 1;  // a minimum image rectangle of no size
    }
    if (minimum) *minimum = low;
    if (maximum) *maximum = high;
}

void QZZoomableImageView::recalculateAndSetZoomBoundaries()
{
    if (!imageView_) return;
    calculateZoomBoundariesForImageSize(imageView_->bounds().size, &calculatedMinimumZoomScale_,
                                        &calculatedMaximumZoomScale_);
    // The calculated limits stay current, so unlocking later applies them.
    if (positionLocked_) return;
    setMinimumZoomScale(calculatedMinimumZoomScale_);
    setMaximumZoomScale(calculatedMaximumZoomScale_);
}

float QZZoomableImageView::calculatedRelativeZoomScale() const
{
    // Equal limits would divide by zero. With limits of 0.5 and 2 and a zoom of 1.25, the result
    // is 0.5.
    if (calculatedMaximumZoomScale_ == calculatedMinimumZoomScale_) return 1;
    return (zoomScale() - calculatedMinimumZoomScale_) / (calculatedMaximumZoomScale_ - calculatedMinimumZoomScale_);
}

void QZZoomableImageView::zoomOutAnimated(bool animated)
{
    setZoomScale(calculatedMinimumZoomScale_, animated);
}

void QZZoomableImageView::setPositionLocked(bool locked)
{
    positionLocked_ = locked;
    if (locked) {
        // With both limits at the current scale, a pinch cannot change the zoom.
        setMinimumZoomScale(zoomScale());
        setMaximumZoomScale(zoomScale());
    } else {
        setMinimumZoomScale(calculatedMinimumZoomScale_);
        setMaximumZoomScale(calculatedMaximumZoomScale_);
    }
    setBouncesZoom(!locked);
    setScrollEnabled(!locked);
}

bool QZZoomableImageView::zoomByWheel(CGFloat factor, CGPoint point)
{
    if (!positionLocked_) return UIScrollView::zoomByWheel(factor, point);
    // The calculated limits are restored for this one zoom; relocking then pins them at the new
    // scale and turns bouncing zoom and scrolling off again.
    setMinimumZoomScale(calculatedMinimumZoomScale_);
    setMaximumZoomScale(calculatedMaximumZoomScale_);
    const bool zoomed = UIScrollView::zoomByWheel(factor, point);
    setPositionLocked(true);
    return zoomed;
}

bool QZZoomableImageView::scrollByWheel(CGPoint delta)
{
    if (!positionLocked_) return UIScrollView::scrollByWheel(delta);
    // Scrolling is enabled only for the duration of this call.
    setScrollEnabled(true);
    const bool scrolled = UIScrollView::scrollByWheel(delta);
    setScrollEnabled(false);
    return scrolled;
}

// ---- Views ----

void QZZoomableImageView::centerImageViewInSize(CGSize space)
{
    if (!imageView_) return;
    const CGRect image = imageView_->frame();
    // Space 400 x 300 with an image of 200 x 400 gives x = 100, and y = 0 because the image is
    // taller than the space.
    const CGPoint origin =
        CGPointMake(image.size.width < space.width ? (space.width - image.size.width) * 0.5f : 0,
                    image.size.height < space.height ? (space.height - image.size.height) * 0.5f : 0);
    // Moved by its centre, so a zoomed image view keeps its exact size.
    const CGPoint centre = imageView_->center();
    imageView_->setCenter(CGPointMake(centre.x + origin.x - image.origin.x, centre.y + origin.y - image.origin.y));
}

UIView* QZZoomableImageView::viewForZoomingInScrollView(UIScrollView* scrollView)
{
    // Any other scroll view that uses this delegate gets nothing to zoom.
    return scrollView == this ? imageView_.get() : nullptr;
}

}  // namespace tessel
