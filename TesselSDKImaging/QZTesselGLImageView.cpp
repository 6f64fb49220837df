/*
 * Hooks the base view's layout, so each frame change recomputes the limits and zooms out, and each
 * layout centres the image. The GL view starts hidden, and setting an image hides it again.
 */
#include "TesselSDKImaging/QZTesselGLImageView.h"

namespace tessel {

void QZTesselGLImageView::setup()
{
    QZZoomableImageView::setup();
    setUserInteractionEnabled(false);
    openGLView()->setHidden(true);
}

void QZTesselGLImageView::setFrame(CGRect frame)
{
    QZZoomableImageView::setFrame(frame);
    // The base initialiser sets the frame before setup has made the image view, so there is
    // nothing to measure yet.
    if (!imageView()) return;  // during construction
    recalculateAndSetZoomBoundaries();
    zoomOutAnimated(false);
}

void QZTesselGLImageView::layoutSubviews()
{
    QZZoomableImageView::layoutSubviews();
    centerImageView();
    recalculateAndSetZoomBoundaries();
}

void QZTesselGLImageView::centerImageView()
{
    centerImageViewInSize(frame().size);
}

void QZTesselGLImageView::setImage(std::shared_ptr<UIImage> image)
{
    if (imageView()) imageView()->setHidden(false);
    if (openGLView()) openGLView()->setHidden(true);
    QZZoomableImageView::setImage(std::move(image));
}

}  // namespace tessel
