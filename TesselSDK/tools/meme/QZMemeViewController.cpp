/*
 * Runs the meme tool screen: viewDidLoad builds the panel's two caption fields, registers the
 * caption font, makes this controller the overlay's delegate, and allocates a bitmap at the GL
 * image's size for baking captions. While the person types, the fields and the keyboard bar move
 * first responder between the overlay's two text views. memeOverlayDidBeginEditing records
 * activeTextBox_, which createContentOffset and scrollToTextBox read to scroll the canvas.
 * finishApplying snapshots text, font sizes and fractional rects into members that outputModule
 * copies, so outputModule reflects only the last finishApplying. finishQueued_ blocks re-entry
 * while the blend is pending.
 */
#include "TesselSDK/tools/meme/QZMemeViewController.h"

#include "TesselSDK/tools/QZDrawingBlend.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Processors/QZMemeProcessor.h"
#include "TesselSDKImaging/QZBitmap.h"

#include "CoreText/CTFontManager.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIGraphics.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tessel {

namespace {

constexpr CGFloat kFieldInset = 10;
constexpr CGFloat kFieldHeight = 37;
// The panel's height less what the two fields and their margins take, shared in three gaps.
constexpr CGFloat kFieldsAndMargins = 74;
constexpr CGFloat kToolbarHeight = 44;
constexpr UIEdgeInsets kApplyCaps{0, 10, 0, 10};
constexpr double kScrollSeconds = 0.3;
constexpr CGFloat kScrollTolerance = 0.01f;

// Turns NaN or infinity into 0, so empty bounds (a zero divisor) yield zero rects and scale
// instead of NaN.
CGFloat finiteOrZero(CGFloat value)
{
    return std::isfinite(value) ? value : 0;
}

// Divides box's origin and size by of's size, so the result is a fraction of `of`. For example, of
// 300×600 and box (0,400,300,200) give (0, 0.667, 1, 0.333).
CGRect fractionOf(CGRect box, CGRect of)
{
    return CGRectMake(finiteOrZero(box.origin.x / of.size.width), finiteOrZero(box.origin.y / of.size.height),
                      finiteOrZero(box.size.width / of.size.width), finiteOrZero(box.size.height / of.size.height));
}

// The caption face's file joins the fonts layout may use, once per process. Captions draw by the
// face's name either way; a failure is only logged.
void registerMemeFontOnce()
{
    static std::once_flag once;
    // call_once makes each later viewDidLoad, on any screen instance, skip registration.
    std::call_once(once, [] {
        std::shared_ptr<NSBundle> bundle = QZSDKResources::resourceBundle();
        std::optional<std::string> path = bundle ? bundle->pathForResource("Impact", "ttf") : std::nullopt;
        CGDataProviderRef provider = path ? CGDataProviderCreateWithFilename(*path) : nullptr;
        CGFontRef font = CGFontCreateWithDataProvider(provider);
        CGDataProviderRelease(provider);
        // A failed registration is only logged; the captions still draw by the face's name.
        if (!CTFontManagerRegisterGraphicsFont(font, nullptr))
            NSLog("%s %@", "-[QZMemeViewController viewDidLoad]", "meme font unable to load");
        CGFontRelease(font);
    });
}

}  // namespace

// The context draws into bitmapData_, and the vector member is destroyed after this body, so the
// context is released before its buffer is freed.
QZMemeViewController::~QZMemeViewController()
{
    if (contextForGL_) CGContextRelease(contextForGL_);
}

QZOverlayViewFactory QZMemeViewController::scrollableOverlayViewClass() const
{
    // The base calls this factory to create its scrollable overlay, which is what lets
    // memeOverlayView's cast succeed.
    return [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZMemeOverlayView>(frame); };
}

std::string QZMemeViewController::customizationKeyPath() const
{
    return QZToolViewController::customizationKeyPath() + ".meme";
}

std::shared_ptr<QZMemeOverlayView> QZMemeViewController::memeOverlayView() const
{
    // Null when there is no overlay or it is of another class; every caller here checks before
    // use.
    return std::dynamic_pointer_cast<QZMemeOverlayView>(scrollableOverlayView());
}

// ---- View lifecycle ----

void QZMemeViewController::viewDidLoad()
{
    QZToolViewController::viewDidLoad();
    // Must run before makeKeyboardToolbar, which sizes the bar from the top field's width.
    layoutTextFields();
    // Registration happens before the overlay's createFont below.
    registerMemeFontOnce();
    if (auto overlay = memeOverlayView()) {
        overlay->createFont();
        overlay->startObservingKeyboard();
        overlay->setScrollingImageView(scrollableImageView());
        overlay->setDelegate(std::static_pointer_cast<QZMemeOverlayViewDelegate>(self<QZMemeViewController>()));
        overlay->setScale(1);
    }
    // No caption is active until the overlay reports editing, so scrollToTextBox does nothing
    // until then.
    activeTextBox_ = QZMemeTextBoxNone;
    makeDrawingSurface();
    makeKeyboardToolbar();
}

void QZMemeViewController::layoutTextFields()
{
    const CGRect b = view()->bounds();
    const CGFloat H = b.size.height, W = b.size.width;
    // The height left over, shared in three gaps. With H = 316, g = 80.67, the top field centres
    // at y 101.17 and the bottom field at y 216.83.
    const CGFloat g = (H - kFieldsAndMargins) / 3;
    auto me = std::static_pointer_cast<QZMemeTextFieldDelegate>(self<QZMemeViewController>());
    const CGRect frame = CGRectMake(kFieldInset, kFieldInset, W - 2 * kFieldInset, kFieldHeight);
    // Both fields start with the same frame, W − 20 wide, and are then only recentred.
    topTextField_ = UIView::viewWithFrame<QZMemeTextField>(frame);
    bottomTextField_ = UIView::viewWithFrame<QZMemeTextField>(frame);
    topTextField_->setCenter(CGPointMake(W / 2, g + kFieldHeight / 2 + 2));
    bottomTextField_->setCenter(CGPointMake(W / 2, H - g - kFieldHeight / 2));
    topTextField_->setTopTextField(true);
    bottomTextField_->setTopTextField(false);
    for (const auto& field : {topTextField_, bottomTextField_}) {
        field->setDelegate(me);
        view()->addSubview(field);
    }
}

void QZMemeViewController::makeDrawingSurface()
{
    auto gl = glInstance();
    if (!gl) return;
    const CGSize size = gl->currentImageSize();
    // Computed in double so a zero, NaN or overflowing size is rejected before allocating.
    const double bytes = double(kQZBytesPerPixel) * double(size.width) * double(size.height);
    if (bytes > 0 && std::isfinite(bytes)) {
        bitmapData_.assign(std::size_t(bytes), 0);
        // The context writes straight into bitmapData_, so the vector must not be resized while
        // the context lives.
        contextForGL_ = QZCGContextCreateWithData(bitmapData_.data(), size);
    }
    // If there is no usable size or the context failed, the buffer is emptied. finishApplying then
    // finishes without blending.
    if (!contextForGL_) {
        bitmapData_.clear();
        return;
    }
    bitmapSize_ = size;
    // The matrix (1,0,0,−1,0,h) maps y to h − y, so drawing that assumes a top-left origin lands
    // upright.
    CGContextConcatCTM(contextForGL_, CGAffineTransformMake(1, 0, 0, -1, 0, size.height));
}

void QZMemeViewController::makeKeyboardToolbar()
{
    auto me = self<QZMemeViewController>();
    keyboardToolbar_ =
        UIView::viewWithFrame<UIToolbar>(CGRectMake(0, 0, topTextField_->frame().size.width, kToolbarHeight));
    keyboardToolbar_->setBarStyle(UIBarStyleBlackTranslucent);
    // The platform's own words, not translated.
    prevBBI_ =
        UIBarButtonItem::makeWithTitle("Prev", UIBarButtonItemStyleBordered, me, &QZMemeViewController::prevPressed);
    nextBBI_ =
        UIBarButtonItem::makeWithTitle("Next", UIBarButtonItemStyleBordered, me, &QZMemeViewController::nextPressed);
    auto done = UIBarButtonItem::makeWithBarButtonSystemItem(UIBarButtonSystemItemDone, me,
                                                             &QZMemeViewController::dismissKeyboard);
    done->setBackgroundImage(QZSDKResources::stretchableImageNamed("apply.png", kApplyCaps), UIControlStateNormal,
                             UIBarMetricsDefault);
    done->setBackgroundImage(QZSDKResources::stretchableImageNamed("apply-active.png", kApplyCaps),
                             UIControlStateHighlighted, UIBarMetricsDefault);
    // The flexible space pushes Done to the right end, after Prev and Next.
    keyboardToolbar_->setItems(
        {prevBBI_, nextBBI_, UIBarButtonItem::makeWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace), done});
    // The bar shows above the keyboard while an overlay caption is edited.
    if (auto overlay = memeOverlayView()) overlay->setInputAccessoryView(keyboardToolbar_);
}

void QZMemeViewController::viewDidAppear(bool animated)
{
    QZToolViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Meme");
}

void QZMemeViewController::viewWillDisappear(bool animated)
{
    if (auto overlay = memeOverlayView()) {
        // Forces the caption being edited to give up the keyboard.
        overlay->endEditing(true);
        overlay->stopObservingKeyboard();
    }
    QZToolViewController::viewWillDisappear(animated);
}

// ---- Apply and back ----

void QZMemeViewController::applyButtonPressed()
{
    // Restores the canvas before the base handles Apply.
    if (auto overlay = memeOverlayView()) {
        overlay->stopObservingKeyboard();
        overlay->scrollToOriginalPosition();
    }
    QZToolViewController::applyButtonPressed();
}

void QZMemeViewController::backButtonPressed()
{
    // Restores the canvas before the base handles Back.
    if (auto overlay = memeOverlayView()) {
        overlay->stopObservingKeyboard();
        overlay->scrollToOriginalPosition();
    }
    QZToolViewController::backButtonPressed();
}

void QZMemeViewController::finishApplying()
{
    // Returns if a blend is already queued, Back was pressed, or the tool has already applied.
    if (finishQueued_ || wasBackButtonPressed() || successfullyApplied()) return;
    setRenderStartDate();
    auto overlay = memeOverlayView();
    auto canvas = scrollableImageView();
    auto imageView = canvas ? canvas->imageView() : nullptr;
    const CGRect B = imageView ? imageView->bounds() : CGRectZero;
    // Splits the image bounds into thirds. With B = 300×600, topBox is (0,0,300,200) and bottomBox
    // is (0,400,300,200).
    const CGRect topBox = CGRectMake(B.origin.x, B.origin.y, B.size.width, B.size.height / 3);
    const CGRect bottomBox = CGRectMake(B.origin.x, B.size.height * 2 / 3, B.size.width, B.size.height / 3);
    topRect_ = fractionOf(topBox, B);
    bottomRect_ = fractionOf(bottomBox, B);
    // 1 over the longer side, so 600 gives about 0.00167. Empty bounds give 1/0, which becomes 0.
    scale_ = finiteOrZero(1 / std::max(B.size.width, B.size.height));
    if (overlay) {
        topText_ = overlay->topTextView()->text();
        topFontSize_ = overlay->topTextView()->fontSize();
        bottomText_ = overlay->bottomTextView()->text();
        bottomFontSize_ = overlay->bottomTextView()->fontSize();
        if (contextForGL_) {
            // The overlay's drawing targets contextForGL_ until the pop.
            UIGraphicsPushContext(contextForGL_);
            overlay->drawTextBox(QZMemeTopTextBox, topBox);
            overlay->drawTextBox(QZMemeBottomTextBox, bottomBox);
            UIGraphicsPopContext();
        }
    }

    auto server = highResolutionServer();
    // With no server or no surface, finishes synchronously and still stamps the render end.
    if (!server || bitmapData_.empty()) {
        setRenderEndDate();
        QZToolViewController::finishApplying();
        return;
    }
    // Set before queueing, so a call during the blend returns at the guard above.
    finishQueued_ = true;
    // The block holds the screen only weakly; if the screen is gone, nothing finishes.
    std::weak_ptr<QZMemeViewController> weak = weakSelf<QZMemeViewController>();
    QZBlendDrawingAndPresent(server, bitmapData_.data(), bitmapSize_, glInstance(), [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->finishQueued_ = false;
        screen->setRenderEndDate();
        // The qualified call skips this override, which would otherwise bake the captions again.
        screen->QZToolViewController::finishApplying();
    });
}

std::shared_ptr<QZModule> QZMemeViewController::outputModule()
{
    // Copies taken now, so each run of the block builds a fresh processor from these values,
    // unaffected by later member changes.
    const std::string topText = topText_, bottomText = bottomText_;
    const CGFloat topFontSize = topFontSize_, bottomFontSize = bottomFontSize_, scale = scale_;
    const CGRect topRect = topRect_, bottomRect = bottomRect_;
    return QZBlockModule::moduleWithBlock([=](QZProcessorList& processors) {
        auto processor = QZMemeProcessor::make();
        processor->setTopText(topText);
        processor->setBottomText(bottomText);
        processor->setScale(scale);
        processor->setBottomFontSize(bottomFontSize);
        processor->setTopFontSize(topFontSize);
        processor->setTopRect(topRect);
        processor->setBottomRect(bottomRect);
        processors.push_back(processor);
    });
}

// ---- Typing ----

void QZMemeViewController::nextPressed()
{
    auto overlay = memeOverlayView();
    // From the top caption, Next moves to the bottom one. From the bottom caption, or with nothing
    // editing, it dismisses the keyboard.
    if (overlay && overlay->topTextView()->isFirstResponder())
        overlay->bottomTextView()->becomeFirstResponder();
    else
        dismissKeyboard();
}

void QZMemeViewController::prevPressed()
{
    if (auto overlay = memeOverlayView()) overlay->topTextView()->becomeFirstResponder();
}

void QZMemeViewController::dismissKeyboard()
{
    if (auto overlay = memeOverlayView()) overlay->endEditing(true);
    // Cleared so a later drag end does not scroll back to a caption.
    activeTextBox_ = QZMemeTextBoxNone;
}

CGPoint QZMemeViewController::createContentOffset() const
{
    auto canvas = scrollableImageView();
    if (!canvas) return CGPointZero;
    const CGSize content = canvas->contentSize(), b = canvas->bounds().size;
    // Centres across when the content is wider. Content 640 wide in 320-point bounds gives x =
    // 160.
    const CGFloat x = content.width > b.width ? (content.width - b.width) * 0.5f : 0;
    // The top caption scrolls to 0. Otherwise it scrolls to the bottom edge: content 500 high in
    // 316-point bounds gives 184, and shorter content gives 0.
    const CGFloat y = activeTextBox_ == QZMemeTopTextBox ? 0 : std::max<CGFloat>(content.height - b.height, 0);
    return CGPointMake(x, y);
}

void QZMemeViewController::scrollToTextBox()
{
    if (activeTextBox_ == QZMemeTextBoxNone) return;
    auto canvas = scrollableImageView();
    if (!canvas) return;
    const CGPoint target = createContentOffset();
    // The completion holds the canvas weakly and the target by value, so it does nothing if the
    // canvas is gone.
    std::weak_ptr<QZScrollingImageView> weakCanvas = canvas;
    UIView::animateWithDuration(
        kScrollSeconds, 0, UIViewAnimationOptionBeginFromCurrentState, [&] { canvas->setContentOffset(target); },
        [weakCanvas, target](bool) {
            auto scrolled = weakCanvas.lock();
            if (!scrolled) return;
            const CGPoint now = scrolled->contentOffset();
            // Moved on meanwhile (a zoom, a drag's end): once more.
            if (std::fabs(now.x - target.x) > kScrollTolerance || std::fabs(now.y - target.y) > kScrollTolerance)
                UIView::animateWithDuration(kScrollSeconds, 0, UIViewAnimationOptionBeginFromCurrentState,
                                            [&] { scrolled->setContentOffset(target); });
        });
}

void QZMemeViewController::imageViewStoppedDragging(QZScrollingImageView*)
{
    // After a drag, the canvas scrolls back to the active caption; nothing happens when none is
    // active.
    scrollToTextBox();
}

void QZMemeViewController::memeOverlayDidBeginEditing(QZMemeOverlayView*, QZMemeTextBoxType box)
{
    activeTextBox_ = box;
    // Prev is useful only from the bottom caption. Next stays enabled because from the bottom it
    // dismisses.
    prevBBI_->setEnabled(box == QZMemeBottomTextBox);
    nextBBI_->setEnabled(true);
    scrollToTextBox();
}

void QZMemeViewController::memeOverlayDidEndEditing(QZMemeOverlayView* overlay)
{
    // Copies both captions back so the panel's fields mirror what was typed on the canvas.
    topTextField_->setText(overlay->topTextView()->text());
    bottomTextField_->setText(overlay->bottomTextView()->text());
}

void QZMemeViewController::memeTextFieldDidClear(QZMemeTextField* field)
{
    // Any field other than the top one maps to the bottom caption.
    auto overlay = memeOverlayView();
    if (!overlay) return;
    (field == topTextField_.get() ? overlay->topTextView() : overlay->bottomTextView())->clearText();
}

void QZMemeViewController::memeTextFieldDidTap(QZMemeTextField* field)
{
    auto overlay = memeOverlayView();
    if (!overlay) return;
    (field == topTextField_.get() ? overlay->topTextView() : overlay->bottomTextView())->becomeFirstResponder();
}

}  // namespace tessel
