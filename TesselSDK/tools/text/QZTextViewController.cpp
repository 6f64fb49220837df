/*
 * The text tool's screen sets up a colour strip that recolours the box, a transparent bitmap of
 * the preview's pixels, and a keyboard bar whose Done ends editing. It passes lifecycle and
 * rotation calls on to the text overlay. On Apply, finishApplying records the box's rectangle,
 * scale, turn, text and colour relative to the image view, and draws the text into the bitmap. It
 * then blends that bitmap over the preview, and the base finishes from the callback. outputModule
 * turns the recorded values into a text processor; finishQueued_ keeps a second Apply from queuing
 * another blend while one is pending.
 */
#include "TesselSDK/tools/text/QZTextViewController.h"

#include "TesselSDK/tools/QZDrawingBlend.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZColorPalette.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/Processors/QZTextProcessor.h"
#include "TesselSDKImaging/QZBitmap.h"

#include "Foundation/NSLog.h"
#include "UIKit/UIGraphics.h"

#include <cmath>

namespace tessel {

namespace {

constexpr float kCellWidth = 52;
constexpr CGFloat kToolbarHeight = 44;
constexpr UIEdgeInsets kApplyCaps{0, 10, 0, 10};

// NaN or infinity becomes 0, for example after dividing by a zero-width view, so recorded values
// stay finite.
CGFloat finiteOrZero(CGFloat value)
{
    return std::isfinite(value) ? value : 0;
}

}  // namespace

QZTextViewController::~QZTextViewController()
{
    // The context exists only if viewDidLoad created it; bitmapData_, its backing store, is a
    // member and is destroyed only after this body ends.
    if (contextForGL_) CGContextRelease(contextForGL_);
}

bool QZTextViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance, Value settings,
                                              bool quickLaunch)
{
    // If the base fails, this returns false and the cell width is never set.
    if (!QZConveyorViewController::initWithGLInstance(glInstance, std::move(settings), quickLaunch)) return false;
    setCellWidth(kCellWidth);
    return true;
}

QZOverlayViewFactory QZTextViewController::staticOverlayViewClass() const
{
    // Any other overlay type would make textOverlayView return null.
    return [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZTextOverlayView>(frame); };
}

std::string QZTextViewController::customizationKeyPath() const
{
    return QZConveyorViewController::customizationKeyPath() + ".text";
}

std::shared_ptr<QZTextOverlayView> QZTextViewController::textOverlayView() const
{
    // This is null when the static overlay is missing or of another type, so every caller tests
    // it.
    return std::dynamic_pointer_cast<QZTextOverlayView>(staticOverlayView());
}

// ---- View lifecycle ----

void QZTextViewController::viewDidLoad()
{
    QZConveyorViewController::viewDidLoad();
    // The same object is the strip's delegate, the overlay's delegate and the target of Done.
    auto me = self<QZTextViewController>();
    colorConveyorController_ = QZColorConveyorController::make(
        conveyorView(), QZColorPaletteWithHexStrings(settings()["colors"], "-[QZTextViewController viewDidLoad]"));
    colorConveyorController_->setDelegate(std::static_pointer_cast<QZColorConveyorControllerDelegate>(me));
    // The strip counted the screen's empty rows when the base made it: it counts the colours now.
    conveyorView()->horizontalTableView()->reloadData();
    auto overlay = textOverlayView();
    if (overlay) overlay->setDelegate(std::static_pointer_cast<QZTextOverlayViewDelegate>(me));

    // A fully transparent bitmap of the preview's pixels, drawn in with a top-left origin.
    if (auto gl = glInstance()) {
        const CGSize size = gl->currentImageSize();
        // The size is worked out in double so a large image can't overflow an integer product;
        // 1000 by 800 pixels needs 800,000 times kQZBytesPerPixel bytes.
        const double bytes = double(kQZBytesPerPixel) * double(size.width) * double(size.height);
        if (bytes > 0 && std::isfinite(bytes)) {
            bitmapData_.assign(std::size_t(bytes), 0);
            contextForGL_ = QZCGContextCreateWithData(bitmapData_.data(), size);
        }
        // Without a context the bitmap is emptied, so finishApplying later skips the blend.
        if (contextForGL_) {
            bitmapSize_ = size;
            // This maps y to height minus y: with a height of 800, y 10 lands at 790.
            CGContextConcatCTM(contextForGL_, CGAffineTransformMake(1, 0, 0, -1, 0, size.height));
        } else {
            bitmapData_.clear();
        }
    }

    // The bar spans the overlay, or the screen's own view when there is no overlay.
    const CGFloat width = overlay ? overlay->bounds().size.width : view()->bounds().size.width;
    keyboardToolbar_ = UIView::viewWithFrame<UIToolbar>(CGRectMake(0, 0, width, kToolbarHeight));
    keyboardToolbar_->setBarStyle(UIBarStyleBlackTranslucent);
    auto done = UIBarButtonItem::makeWithBarButtonSystemItem(UIBarButtonSystemItemDone, me,
                                                             &QZTextViewController::dismissKeyboard);
    done->setBackgroundImage(QZSDKResources::stretchableImageNamed("apply.png", kApplyCaps), UIControlStateNormal,
                             UIBarMetricsDefault);
    done->setBackgroundImage(QZSDKResources::stretchableImageNamed("apply-active.png", kApplyCaps),
                             UIControlStateHighlighted, UIBarMetricsDefault);
    keyboardToolbar_->setItems(
        {UIBarButtonItem::makeWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace), done});
    if (overlay) overlay->setInputAccessoryView(keyboardToolbar_);
}

void QZTextViewController::viewWillAppear(bool animated)
{
    QZConveyorViewController::viewWillAppear(animated);
    // Keyboard observing starts here and stops in viewWillDisappear, so the two stay paired.
    if (auto overlay = textOverlayView()) overlay->startObservingKeyboard();
}

void QZTextViewController::viewDidAppear(bool animated)
{
    QZConveyorViewController::viewDidAppear(animated);
    // The first colour is selected without animation, and only when the palette has one.
    if (!colorConveyorController_->colors().empty()) conveyorView()->selectItemAtIndex(0, false);
    if (auto overlay = textOverlayView()) overlay->startEditing();
    QZAnalytics::reportScreen("Text");
}

void QZTextViewController::viewWillDisappear(bool animated)
{
    QZConveyorViewController::viewWillDisappear(animated);
    if (auto overlay = textOverlayView()) overlay->stopObservingKeyboard();
    // The canvas zooms out as the screen leaves.
    if (auto canvas = scrollableImageView()) canvas->zoomOutAnimated(true);
}

void QZTextViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZConveyorViewController::willRotateToInterfaceOrientation(orientation, duration);
    conveyorView()->willRotateToInterfaceOrientation(orientation, duration);
    if (auto overlay = textOverlayView()) overlay->willRotateToInterfaceOrientation(orientation, duration);
}

void QZTextViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                     double duration)
{
    QZConveyorViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    conveyorView()->willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (auto overlay = textOverlayView()) overlay->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZTextViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZConveyorViewController::didRotateFromInterfaceOrientation(orientation);
    if (auto overlay = textOverlayView()) overlay->didRotateFromInterfaceOrientation(orientation);
}

void QZTextViewController::dismissKeyboard()
{
    if (auto overlay = textOverlayView()) overlay->endEditing(true);
}

// ---- The colour strip ----

void QZTextViewController::setTextColors(const std::shared_ptr<UIColor>& color)
{
    auto overlay = textOverlayView();
    auto box = overlay ? overlay->textView() : nullptr;
    // With no overlay or box, a colour choice does nothing.
    if (!box) return;
    // One colour serves both the fill and the border of the text.
    box->textField()->setTextColor(color);
    box->textField()->setTextBorderColor(color);
}

void QZTextViewController::colorControllerDidSelectColorAtIndex(QZColorConveyorController*,
                                                                const std::shared_ptr<UIColor>& color, NSInteger)
{
    setTextColors(color);
}

void QZTextViewController::colorControllerDidScrollToColorAtIndex(QZColorConveyorController*,
                                                                  const std::shared_ptr<UIColor>& color, NSInteger)
{
    // Scrolling through the strip recolours the text as well, not just a tap.
    setTextColors(color);
}

void QZTextViewController::colorControllerDidSelectEraser(QZColorConveyorController*, bool)
{
    // The text tool has no eraser, so this and the scroll form below only log.
    NSLog("%s %@", "-[QZTextViewController colorController:didSelectEraser:]",
          "Eraser shouldn't be enabled for text tool");
}

void QZTextViewController::colorControllerDidScrollToEraser(QZColorConveyorController*, bool)
{
    NSLog("%s %@", "-[QZTextViewController colorController:didScrollToEraser:]",
          "Eraser shouldn't be enabled for text tool");
}

// ---- The overlay ----

CGRect QZTextViewController::rectForImageInTextOverlayView(QZTextOverlayView* overlay)
{
    auto canvas = scrollableImageView();
    auto imageView = canvas ? canvas->imageView() : nullptr;
    // A zero rectangle comes back when the image view or the overlay is missing.
    if (!imageView || !overlay) return CGRectZero;
    return imageView->convertRectToView(imageView->bounds(), overlay);
}

CGRect QZTextViewController::rectForCanvasInTextOverlayView(QZTextOverlayView* overlay)
{
    auto canvas = scrollableImageView();
    // Here the result is CGRectNull rather than zero, so callers can tell it apart with
    // CGRectIsNull.
    if (!canvas || !overlay) return CGRectNull;
    return canvas->convertRectToView(canvas->bounds(), overlay);
}

// ---- Apply ----

void QZTextViewController::finishApplying()
{
    // Nothing is recorded again while a blend is queued, after Back, or once Apply has succeeded.
    if (finishQueued_ || wasBackButtonPressed() || successfullyApplied()) return;
    auto overlay = textOverlayView();
    auto canvas = scrollableImageView();
    auto imageView = canvas ? canvas->imageView() : nullptr;
    // The start date is set even when there is nothing to draw, so the end date below always has a
    // partner.
    setRenderStartDate();
    if (overlay && imageView) {
        // z is the canvas's own zoom (points per image pixel), not the tool's relative zoom, which
        // reads 1 zoomed out and would record the text 1 / z too small.
        const CGFloat z = canvas->zoomScale();
        const CGRect r = overlay->rectForTextInViewScale(*imageView, z);
        const CGSize v = imageView->bounds().size;
        // Each value is a fraction of the image view: an origin x of 50 in a view 500 wide gives
        // 0.1.
        relativeTextRect_ = CGRectMake(finiteOrZero(r.origin.x / v.width), finiteOrZero(r.origin.y / v.height),
                                       finiteOrZero(r.size.width / v.width), finiteOrZero(r.size.height / v.height));
        // Since each relative size is the absolute size over the view's, k comes to 1 over the
        // longer side: 500 by 400 gives 0.002.
        const CGFloat k = finiteOrZero(
            std::min(relativeTextRect_.size.width / r.size.width, relativeTextRect_.size.height / r.size.height));
        auto box = overlay->textView();
        // Example: a placed scale of 1, a zoom z of 0.5 and a view 500 wide give 1 / 0.5 × 0.002 =
        // 0.004.
        scale_ = finiteOrZero(box->placedScale() / z * k);
        text_ = box->text();
        backgroundColor_ = overlay->textBackgroundColor();
        rotation_ = overlay->placedRotation();
        if (contextForGL_) {
            UIGraphicsPushContext(contextForGL_);
            // The text is drawn at r in image-view coordinates, into the flipped bitmap context.
            overlay->drawTextInRect(r);
            UIGraphicsPopContext();
        }
    }

    auto server = highResolutionServer();
    // With no server or no bitmap, the tool finishes at once with no blend.
    if (!server || bitmapData_.empty()) {
        setRenderEndDate();
        QZConveyorViewController::finishApplying();
        return;
    }
    // This is set before queuing, so a second Apply returns at the first check.
    finishQueued_ = true;
    // A weak pointer lets a screen that goes away before the blend ends be freed; the callback
    // then does nothing.
    std::weak_ptr<QZTextViewController> weak = weakSelf<QZTextViewController>();
    QZBlendDrawingAndPresent(server, bitmapData_.data(), bitmapSize_, glInstance(), [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->finishQueued_ = false;
        screen->setRenderEndDate();
        // The qualified call skips this override, so the text is not recorded and blended a second
        // time.
        screen->QZConveyorViewController::finishApplying();
    });
}

std::shared_ptr<QZModule> QZTextViewController::outputModule()
{
    // The values are copied now, so later edits to the box don't change the module; the font comes
    // from the customization options.
    const std::string text = text_, fontName = customizationOptionForKey("fontName").stringValue();
    const std::shared_ptr<UIColor> color = backgroundColor_;
    const CGRect rect = relativeTextRect_;
    const CGFloat rotation = rotation_, scale = scale_;
    return QZBlockModule::moduleWithBlock([=](QZProcessorList& processors) {
        auto processor = QZTextProcessor::make();
        processor->setText(text);
        processor->setForegroundColor(color);
        // The same colour is passed as both foreground and background.
        processor->setBackgroundColor(color);
        processor->setRect(rect);
        processor->setRotation(rotation);
        processor->setScale(scale);
        processor->setFontName(fontName);
        processors.push_back(processor);
    });
}

}  // namespace tessel
