/*
 * Draws a sticker item's small image centred in a strip cell and turns the cell's touches into
 * calls on its weakly held delegate. Two long-press recognizers share the touches: the select one,
 * after kSelectPressDuration, reports pick-up, move and drop; the tap one, with no minimum,
 * reports press, move and end; both report a cancel through the same call. The cell lets its
 * recognizers run alongside others, so the strip's scrolling still sees the same touches.
 */
#include "TesselSDK/packs/QZStickerContentPackItemSelectionViewCell.h"

#include "TesselSDK/remote/store/QZStickerContentPackItem.h"

#include "TesselSDKFoundation/QZGeometry.h"

namespace tessel {

namespace {
constexpr CGFloat kSideInset = 6;
constexpr CGFloat kInset = 10;
}  // namespace

bool QZStickerContentPackItemSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                              const std::string& reuseIdentifier)
{
    if (!QZHorizontalTableViewCell::initWithStyle(style, reuseIdentifier)) return false;
    // No highlight on touch; the clear background leaves the strip showing through.
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::clearColor());
    imgView_ = UIView::viewWithFrame<UIImageView>(CGRectZero);
    imgView_->setBackgroundColor(UIColor::clearColor());
    addSubview(imgView_);

    // The cell's own shared pointer serves as both recognizers' target and delegate.
    auto me = self<QZStickerContentPackItemSelectionViewCell>();
    auto delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(me);
    selectRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(
        me, &QZStickerContentPackItemSelectionViewCell::selectRecognized);
    selectRecognizer_->setMinimumPressDuration(kSelectPressDuration);
    selectRecognizer_->setDelegate(delegate);
    addGestureRecognizer(selectRecognizer_);
    tapRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UILongPressGestureRecognizer>(
        me, &QZStickerContentPackItemSelectionViewCell::tapRecognized);
    // A zero minimum lets it begin as soon as it may, and its Changed state then reports each
    // move.
    tapRecognizer_->setMinimumPressDuration(0);
    // It may only begin once the select recognizer fails (a lift or a move before the hold time),
    // so a still hold goes to the select path alone.
    tapRecognizer_->requireGestureRecognizerToFail(selectRecognizer_);
    tapRecognizer_->setDelegate(delegate);
    addGestureRecognizer(tapRecognizer_);
    return true;
}

void QZStickerContentPackItemSelectionViewCell::setContentPackItem(std::shared_ptr<QZStickerContentPackItem> item)
{
    contentPackItem_ = std::move(item);
    // A null item clears the spoken label rather than keeping the last one.
    setAccessibilityLabel(contentPackItem_ ? contentPackItem_->localizedDisplayName() : std::string());
    setNeedsLayout();
}

CGSize QZStickerContentPackItemSelectionViewCell::stickerSize() const
{
    auto image = contentPackItem_ ? contentPackItem_->smallImage() : nullptr;
    if (!image) return CGSizeZero;
    // 6 points off each side and 10 off top and bottom; bounds too small for that give a null rect
    // and a zero size.
    const CGRect area = CGRectInset(bounds(), kSideInset, kInset);
    if (CGRectIsNull(area)) return CGSizeZero;
    return QZCGSizeScaleToMaxSize(image->size(), area.size, nullptr);
}

bool QZStickerContentPackItemSelectionViewCell::showsUnavailable() const
{
    return contentPackItem_ && contentPackItem_->largeImageUnreadable();
}

void QZStickerContentPackItemSelectionViewCell::layoutSubviews()
{
    QZHorizontalTableViewCell::layoutSubviews();
    setAlpha(showsUnavailable() ? kUnavailableAlpha : 1);
    imgView_->setImage(contentPackItem_ ? contentPackItem_->smallImage() : nullptr);
    const CGRect area = CGRectInset(bounds(), kInset, kInset);
    const CGSize size = stickerSize();
    // The centring rect supplies only the size; the centre set next places the image at the cell's
    // middle.
    imgView_->setFrame(
        QZCGRectCenterInRectIntegral(QZCGRectWithSize(size), CGRectIsNull(area) ? bounds() : area, true));
    imgView_->setCenter(QZCGRectGetCenter(bounds()));
}

void QZStickerContentPackItemSelectionViewCell::selectRecognized(UILongPressGestureRecognizer* recognizer)
{
    auto listener = delegate_.lock();
    if (!listener || !recognizer) return;
    const CGPoint point = recognizer->locationInView(this);
    switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan: listener->stickerViewCellDidSelectSticker(this, contentPackItem_, point); break;
    case UIGestureRecognizerStateChanged: listener->stickerViewCellDidMoveSticker(this, contentPackItem_, point); break;
    case UIGestureRecognizerStateEnded: listener->stickerViewCellDidDropSticker(this, contentPackItem_, point); break;
    // A cancel carries no point; the delegate ends the gesture from its own state.
    case UIGestureRecognizerStateCancelled: listener->stickerViewCellTouchWasCancelled(this, contentPackItem_); break;
    default: break;
    }
}

void QZStickerContentPackItemSelectionViewCell::tapRecognized(UILongPressGestureRecognizer* recognizer)
{
    auto listener = delegate_.lock();
    if (!listener || !recognizer) return;
    const CGPoint point = recognizer->locationInView(this);
    switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan:
        listener->stickerViewCellDidTapWithSticker(this, contentPackItem_, point);
        break;
    case UIGestureRecognizerStateChanged:
        listener->stickerViewCellTapDidMoveWithSticker(this, contentPackItem_, point);
        break;
    case UIGestureRecognizerStateEnded:
        listener->stickerViewCellTapDidEndWithSticker(this, contentPackItem_, point);
        break;
    case UIGestureRecognizerStateCancelled: listener->stickerViewCellTouchWasCancelled(this, contentPackItem_); break;
    default: break;
    }
}

std::optional<bool>
QZStickerContentPackItemSelectionViewCell::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer*, UIGestureRecognizer*)
{
    // True for every pairing, so the strip's scroll gesture runs alongside both cell recognizers;
    // the controller turns strip scrolling off itself during a drag.
    return true;
}

}  // namespace tessel
