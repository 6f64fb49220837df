/*
 * Lays the top and bottom captions over the photo as the top and bottom thirds of the bounds, and
 * passes settings and drawing on to both. It tells the delegate which caption took the keys. Once
 * startObservingKeyboard has run, keyboard notifications shorten the canvas by the part the
 * keyboard covers and zoom it to the window's width. That height is held in keyboardOverlap_.
 * giveBackOverlap returns it on hide and in scrollToOriginalPosition, so each shortening is undone
 * once. The destructor drops the observations only if they were started.
 */
#include "TesselSDK/tools/meme/QZMemeOverlayView.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"

#include <cmath>

namespace tessel {

namespace {

// The layout option lays subviews out inside the animation, so the captions move with the canvas's
// frame.
constexpr UIViewAnimationOptions kKeyboardAnimationOptions =
    UIViewAnimationOptionCurveLinear | UIViewAnimationOptionLayoutSubviews;
// Used by scrollToOriginalPosition: the first when the content fits, the second when it must zoom
// back.
constexpr double kScrollHomeSeconds = 0.3;
constexpr double kZoomHomeSeconds = 0.2;

// Example: bounds (0,0,600,300) give (0,0,600,100) here and (0,200,600,100) from bottomThird.
CGRect topThird(CGRect b)
{
    return CGRectMake(b.origin.x, b.origin.y, b.size.width, b.size.height / 3);
}

CGRect bottomThird(CGRect b)
{
    return CGRectMake(b.origin.x, b.origin.y + 2 * (b.size.height / 3), b.size.width, b.size.height / 3);
}

double durationOf(const std::shared_ptr<NSNotification>& notification)
{
    return notification->userInfo()[UIKeyboardAnimationDurationUserInfoKey].doubleValue();
}

CGRect keyboardEndFrameOf(const std::shared_ptr<NSNotification>& notification)
{
    // A missing end frame gives CGRectNull, which resizeForKeyboard treats as no overlap.
    auto end = notification->userInfo()[UIKeyboardFrameEndUserInfoKey].object<NSValue>();
    return end ? end->CGRectValue() : CGRectNull;
}

// The width the photo is zoomed to while the keyboard is up.
CGFloat keyWindowWidth(const UIView& fallback)
{
    // The key window comes first, then the canvas's own window. With neither, the result is 0, so
    // the zoom works out to 0 and is skipped.
    std::shared_ptr<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
    if (!window) window = fallback.window();
    return window ? window->bounds().size.width : 0;
}

// Equal sizes count as fitting.
bool contentFits(CGSize content, CGRect frame)
{
    return content.width <= frame.size.width && content.height <= frame.size.height;
}

}  // namespace

QZMemeOverlayView::~QZMemeOverlayView()
{
    if (observingKeyboard_) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void QZMemeOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    const CGRect b = bounds();
    // The captions take their delegate as a QZTextFieldDelegate, so this view's shared pointer is
    // cast to that base.
    auto me = std::static_pointer_cast<QZTextFieldDelegate>(self<QZMemeOverlayView>());
    topTextView_ = UIView::viewWithFrame<QZMemeTextView>(topThird(b));
    topTextView_->setAlignment(QZTextFieldTopAlign);
    // Known by their place, not by what is typed in them.
    topTextView_->setFixedAccessibilityLabel("Top caption");
    bottomTextView_ = UIView::viewWithFrame<QZMemeTextView>(bottomThird(b));
    bottomTextView_->setAlignment(QZTextFieldBottomAlign);
    bottomTextView_->setFixedAccessibilityLabel("Bottom caption");
    for (const auto& caption : {topTextView_, bottomTextView_}) {
        addSubview(caption);
        caption->setDelegate(me);
    }
}

std::shared_ptr<QZMemeTextView> QZMemeOverlayView::textViewForBox(QZMemeTextBoxType box) const
{
    // Any other value, such as QZMemeTextBoxNone, gives null.
    return box == QZMemeTopTextBox ? topTextView_ : box == QZMemeBottomTextBox ? bottomTextView_ : nullptr;
}

void QZMemeOverlayView::layoutSubviews()
{
    QZOverlayView::layoutSubviews();
    const CGRect b = bounds();
    // Recomputed from the bounds on each layout, so the captions follow any change in the
    // overlay's size.
    topTextView_->setFrame(topThird(b));
    bottomTextView_->setFrame(bottomThird(b));
}

void QZMemeOverlayView::setInputAccessoryView(const std::shared_ptr<UIView>& view)
{
    topTextView_->setInputAccessoryView(view);
    bottomTextView_->setInputAccessoryView(view);
}

void QZMemeOverlayView::setScale(CGFloat scale)
{
    topTextView_->setScale(scale);
    bottomTextView_->setScale(scale);
}

void QZMemeOverlayView::createFont()
{
    topTextView_->createFont();
    bottomTextView_->createFont();
}

void QZMemeOverlayView::setUserInteractionEnabled(bool enabled)
{
    QZOverlayView::setUserInteractionEnabled(enabled);
    // The base overlay sets it while it is made, before there are captions.
    if (topTextView_) topTextView_->setUserInteractionEnabled(enabled);
    if (bottomTextView_) bottomTextView_->setUserInteractionEnabled(enabled);
}

void QZMemeOverlayView::drawTextBox(QZMemeTextBoxType box, CGRect rect)
{
    // A box with no caption draws nothing.
    if (auto caption = textViewForBox(box)) caption->drawTextInRect(rect);
}

void QZMemeOverlayView::textFieldDidBeginEditing(QZTextField* field)
{
    // Any field other than the top caption counts as the bottom box. The delegate hears before
    // currentTextView_ changes, so during that call currentTextView() still names the previous
    // caption.
    const QZMemeTextBoxType box = field == topTextView_.get() ? QZMemeTopTextBox : QZMemeBottomTextBox;
    if (auto d = delegate()) d->memeOverlayDidBeginEditing(this, box);
    currentTextView_ = box;
}

// ---- The keyboard ----

void QZMemeOverlayView::startObservingKeyboard()
{
    // The flag guards against a second set of observers from a repeated start.
    if (observingKeyboard_) return;
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<QZMemeOverlayView>();
    center->addObserver(me, &QZMemeOverlayView::keyboardWillShow_QZ, UIKeyboardWillShowNotification);
    center->addObserver(me, &QZMemeOverlayView::keyboardWillHide_QZ, UIKeyboardWillHideNotification);
    center->addObserver(me, &QZMemeOverlayView::keyboardDidHide_QZ, UIKeyboardDidHideNotification);
    observingKeyboard_ = true;
}

void QZMemeOverlayView::stopObservingKeyboard()
{
    // A stop without a start does nothing. Clearing the flag lets a later start register again.
    if (!observingKeyboard_) return;
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
    center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
    center->removeObserver(this, UIKeyboardDidHideNotification, nullptr);
    observingKeyboard_ = false;
}

void QZMemeOverlayView::keyboardWillShow_QZ(const std::shared_ptr<NSNotification>& notification)
{
    // Set at will-show but cleared only at did-hide, so between will-hide and did-hide it still
    // reads true.
    keyboardShowing_ = true;
    resizeForKeyboard(notification, true);
    // Reports the caption typed last again, so the delegate can hear of the same caption twice:
    // once when it takes the keys and once here.
    if (auto d = delegate()) d->memeOverlayDidBeginEditing(this, currentTextView_);
}

void QZMemeOverlayView::keyboardWillHide_QZ(const std::shared_ptr<NSNotification>& notification)
{
    // The canvas's height is given back before the delegate hears that editing ended.
    resizeForKeyboard(notification, false);
    if (auto d = delegate()) d->memeOverlayDidEndEditing(this);
}

void QZMemeOverlayView::keyboardDidHide_QZ(const std::shared_ptr<NSNotification>&)
{
    keyboardShowing_ = false;
}

void QZMemeOverlayView::resizeForKeyboard(const std::shared_ptr<NSNotification>& notification, bool up)
{
    auto canvas = scrollingImageView();
    // With no canvas the overlap is left untouched.
    if (!canvas) return;
    const double duration = durationOf(notification);
    if (!up) {
        giveBackOverlap([canvas, duration](bool fits, CGRect frame) {
            UIView::animateWithDuration(duration, 0, kKeyboardAnimationOptions, [&] {
                canvas->setFrame(frame);
                // Zooms back to the whole image only when the content, at its current zoom, no
                // longer fits the restored frame.
                if (!fits) canvas->zoomToRect(canvas->imageView()->bounds(), true);
                canvas->setContentOffset(CGPointZero);
            });
        });
        return;
    }
    // Short already: the height under the keyboard was taken once, and is given back once.
    if (keyboardOverlap_ > 0) return;
    const CGRect keyboard = keyboardEndFrameOf(notification);
    // Our windows turn with the interface, so the keyboard always lies along the window's bottom
    // and the part it covers is the intersection's height in every orientation.
    const CGRect covered = CGRectIsNull(keyboard)
                               ? CGRectNull
                               : CGRectIntersection(canvas->convertRectToView(canvas->bounds(), nullptr), keyboard);
    // Example: the canvas spans window y 0..800 and the keyboard's end frame spans y 500..800. The
    // intersection is 300 high, so the frame loses 300 and keyboardOverlap_ becomes 300.
    const CGFloat overlap = CGRectIsNull(covered) ? 0 : covered.size.height;
    CGRect frame = canvas->frame();
    frame.size.height -= overlap;
    // Stored before the animation, so a second will-show returns early and giveBackOverlap adds
    // back exactly this amount.
    keyboardOverlap_ = overlap;
    const CGFloat contentWidth = canvas->contentSize().width;
    const CGFloat windowWidth = keyWindowWidth(*canvas);
    // contentSize already includes the current zoom. Example: zoom 0.5, content width 1000, window
    // width 400 gives 0.5 × 0.4 = 0.2, which makes the content 400 wide. A content width of 0
    // keeps the scale.
    const CGFloat zoom = canvas->zoomScale() * (contentWidth > 0 ? windowWidth / contentWidth : 1);
    UIView::animateWithDuration(duration, 0, kKeyboardAnimationOptions, [&] {
        canvas->setFrame(frame);
        // A zoom that is not finite or not positive, such as 0 from a missing window, leaves the
        // zoom as it is while the frame still shrinks.
        if (std::isfinite(zoom) && zoom > 0) canvas->setZoomScale(zoom);
    });
}

void QZMemeOverlayView::scrollToOriginalPosition()
{
    auto canvas = scrollingImageView();
    if (!canvas) return;
    giveBackOverlap([canvas](bool fits, CGRect frame) {
        // Uses the default curve and none of the keyboard path's options.
        UIView::animateWithDuration(fits ? kScrollHomeSeconds : kZoomHomeSeconds, [&] {
            canvas->setFrame(frame);
            if (!fits) canvas->zoomToRect(canvas->imageView()->bounds(), true);
            canvas->setContentOffset(CGPointZero);
        });
    });
}

void QZMemeOverlayView::giveBackOverlap(const std::function<void(bool fits, CGRect frame)>& restore)
{
    auto canvas = scrollingImageView();
    if (!canvas) return;
    CGRect frame = canvas->frame();
    // The overlap is zeroed once added, so a second call adds nothing and leaves the height
    // unchanged.
    frame.size.height += keyboardOverlap_;
    keyboardOverlap_ = 0;
    // Fitting is judged against the restored frame, with the content at its current zoom.
    restore(contentFits(canvas->contentSize(), frame), frame);
}

}  // namespace tessel
