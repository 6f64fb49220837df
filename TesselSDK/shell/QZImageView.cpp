/*
 * Links a view and its context both ways: the view owns the context, and the context holds the
 * view weakly and hands it images. The view accepts an image only from the context it holds now.
 */
#include "TesselSDK/shell/QZImageView.h"

namespace tessel {

void QZImageView::setContext(std::shared_ptr<QZImageViewContext> context)
{
    context_ = std::move(context);
    if (context_) context_->setDelegate(self<QZImageView>());
}

void QZImageView::imageViewContextSetImage(QZImageViewContext* context, std::shared_ptr<UIImage> image)
{
    if (context && context == context_.get()) setImage(std::move(image));
}

void QZImageView::setImage(std::shared_ptr<UIImage> image)
{
    // This is read before the move empties image, and a nil image also drops the context.
    const bool detaches = !image;
    UIImageView::setImage(std::move(image));
    if (detaches) context_.reset();
}

void QZImageViewContext::setImage(std::shared_ptr<UIImage> image)
{
    // Nothing happens once the view has been released.
    if (auto view = delegate_.lock()) view->imageViewContextSetImage(this, std::move(image));
}

}  // namespace tessel
