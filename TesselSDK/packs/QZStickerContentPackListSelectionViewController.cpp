/*
 * Builds the stickers tool on the generic pack list tool: class values and factories tell the base
 * which packs, layer and pages to use, and from viewDidLoad on the layer's delegate is this tool.
 * At Apply, finishApplying draws each placed sticker into a CPU buffer of the GL image's size and
 * makes one sticker processor per sticker, with its rect relative to the image view. It hands the
 * buffer to the GL queue to blend, and the base's finish runs once that completes, or at once when
 * there is no server or buffer. outputModule and reportApplied then read what finishApplying
 * stored.
 */
#include "TesselSDK/packs/QZStickerContentPackListSelectionViewController.h"

#include "TesselSDK/packs/QZContentAppliedNotification.h"
#include "TesselSDK/packs/QZStickerContentPackDetailIAPViewController.h"
#include "TesselSDK/packs/QZStickerContentPackListIAPViewController.h"
#include "TesselSDK/packs/QZStickerContentPackListSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"
#include "TesselSDK/remote/store/QZStickerContentPackItem.h"
#include "TesselSDK/tools/QZDrawingBlend.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKFoundation/QZLocalizedString.h"

#include "TesselSDKImaging/Modules/QZBlockModule.h"
#include "TesselSDKImaging/QZBitmap.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIGraphics.h"

#include <cmath>

namespace tessel {

namespace {

// Reuse identifier for pack cells; a dequeued cell of another type casts to null and a new one is
// made.
constexpr const char* kPackCellIdentifier =
    "QZEffectContentPackItemSelectionView_QZEffectContentPackItemSelectionViewCell";

// Guards the relative sticker rect: dividing by a zero view side gives infinity or NaN, and either
// becomes 0.
CGFloat finiteOrZero(CGFloat value)
{
    return std::isfinite(value) ? value : 0;
}

}  // namespace

QZStickerContentPackListSelectionViewController::~QZStickerContentPackListSelectionViewController()
{
    // The context wraps bitmapData_, a member that is destroyed only after this body, so the
    // context is released while its bytes still exist.
    if (contextForGL_) CGContextRelease(contextForGL_);
}

bool QZStickerContentPackListSelectionViewController::initWithGLInstance(
    const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    if (!QZContentPackListSelectionViewController::initWithGLInstance(glInstance)) return false;
    // Result ignored: with no image size yet, finishApplying tries again.
    makeDrawingBuffer();
    return true;
}

bool QZStickerContentPackListSelectionViewController::makeDrawingBuffer()
{
    auto gl = glInstance();
    // Does nothing once a context exists or when there is no GL instance; the result says whether
    // a context exists.
    if (!gl || contextForGL_) return contextForGL_ != nullptr;
    const CGSize size = gl->currentImageSize();
    // Counted in double so the product cannot overflow an integer: a 1000 × 750 image needs
    // kQZBytesPerPixel × 750,000 bytes.
    const double bytes = double(kQZBytesPerPixel) * double(size.width) * double(size.height);
    // Rejects zero, negative, NaN (the comparison fails) and infinite sizes before anything is
    // allocated.
    if (!(bytes > 0) || !std::isfinite(bytes)) return false;
    bitmapData_.assign(std::size_t(bytes), 0);
    contextForGL_ = QZCGContextCreateWithData(bitmapData_.data(), size);
    if (!contextForGL_) {
        // An empty buffer means there is nothing to blend, which finishApplying checks through
        // bitmapData_.empty().
        bitmapData_.clear();
        return false;
    }
    bitmapSize_ = size;
    // Top-down, as the canvas's image view measures.
    CGContextConcatCTM(contextForGL_, CGAffineTransformMake(1, 0, 0, -1, 0, size.height));
    return true;
}

// ---- Class values ----

std::shared_ptr<const QZManagedObjectClass> QZStickerContentPackListSelectionViewController::contentPackClass() const
{
    return QZManagedObjectClass::classNamed("QZStickerContentPack");
}

std::string QZStickerContentPackListSelectionViewController::customizationKeyPath() const
{
    return QZContentPackListSelectionViewController::customizationKeyPath() + ".stickers";
}

QZOverlayViewFactory QZStickerContentPackListSelectionViewController::staticOverlayViewClass() const
{
    // The base calls this factory with a frame; the layer it makes is the one
    // stickersOverlayView() downcasts.
    return [](CGRect frame) -> std::shared_ptr<QZView> { return UIView::viewWithFrame<QZStickersOverlayView>(frame); };
}

QZContentPackDetailViewControllerFactory
QZStickerContentPackListSelectionViewController::detailViewControllerClass() const
{
    return [](const std::shared_ptr<QZOpenGLInstance>& glInstance, const std::shared_ptr<QZContentPack>& pack,
              bool ownSelectionView) -> std::shared_ptr<QZContentPackDetailSelectionViewController> {
        return QZContentPackDetailSelectionViewController::makeWithGLInstance<QZStickerContentPackDetailViewController>(
            glInstance, pack, ownSelectionView);
    };
}

std::string QZStickerContentPackListSelectionViewController::firstLaunchTitle() const
{
    return QZLocalizedString("Welcome to Stickers!");
}

std::string QZStickerContentPackListSelectionViewController::firstLaunchText() const
{
    return QZLocalizedString("Install this free pack of beautiful high resolution stickers to get started.");
}

std::shared_ptr<QZStickersOverlayView> QZStickerContentPackListSelectionViewController::stickersOverlayView() const
{
    // Null when the base has no layer or it is not a stickers layer.
    return std::dynamic_pointer_cast<QZStickersOverlayView>(staticOverlayView());
}

// ---- Screens ----

std::shared_ptr<UITableViewCell>
QZStickerContentPackListSelectionViewController::cellForContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    const std::shared_ptr<QZContentPackSelectionView>& strip = selectionView();
    // A null strip or a cell of the wrong type leads to a new cell, so setContentPack always
    // reaches a sticker list cell.
    auto cell = std::dynamic_pointer_cast<QZStickerContentPackListSelectionViewCell>(
        strip ? strip->dequeueReusableSelectionViewCellWithIdentifier(kPackCellIdentifier) : nullptr);
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZStickerContentPackListSelectionViewCell>(UITableViewCellStyleDefault,
                                                                                         kPackCellIdentifier);
    cell->setContentPack(pack);
    cell->setActive(false, false);
    return cell;
}

void QZStickerContentPackListSelectionViewController::viewDidLoad()
{
    QZContentPackListSelectionViewController::viewDidLoad();
    // Without a stickers layer, no delegate is set and no rect queries reach this tool.
    if (auto overlay = stickersOverlayView())
        overlay->setDelegate(std::static_pointer_cast<QZStickersOverlayViewDelegate>(
            self<QZStickerContentPackListSelectionViewController>()));
}

void QZStickerContentPackListSelectionViewController::viewDidAppear(bool animated)
{
    QZContentPackListSelectionViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Sticker Pack Selection");
}

void QZStickerContentPackListSelectionViewController::retractIAPViewController()
{
    QZContentPackListSelectionViewController::retractIAPViewController();
    // The selection screen is reported again when the store is put away, as viewDidAppear reports
    // it on appearing.
    QZAnalytics::reportScreen("Sticker Pack Selection");
}

std::shared_ptr<QZContentPackListIAPViewController>
QZStickerContentPackListSelectionViewController::loadListIAPViewControllerWithPacks(Packs packs)
{
    return QZContentPackListIAPViewController::makeWithPacks<QZStickerContentPackListIAPViewController>(
        std::move(packs));
}

std::shared_ptr<QZContentPackDetailIAPViewController>
QZStickerContentPackListSelectionViewController::loadDetailIAPViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    return QZContentPackDetailIAPViewController::makeWithType<QZStickerContentPackDetailIAPViewController>(
        QZContentPackDetailIAPViewControllerTypeFeatured, pack);
}

void QZStickerContentPackListSelectionViewController::willRotateToInterfaceOrientation(
    UIInterfaceOrientation orientation, double duration)
{
    QZContentPackListSelectionViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The layer gets each rotation step after the base has handled it.
    if (auto overlay = staticOverlayView()) overlay->willRotateToInterfaceOrientation(orientation, duration);
}

void QZStickerContentPackListSelectionViewController::willAnimateRotationToInterfaceOrientation(
    UIInterfaceOrientation orientation, double duration)
{
    QZContentPackListSelectionViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (auto overlay = staticOverlayView()) overlay->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZStickerContentPackListSelectionViewController::didRotateFromInterfaceOrientation(
    UIInterfaceOrientation orientation)
{
    QZContentPackListSelectionViewController::didRotateFromInterfaceOrientation(orientation);
    if (auto overlay = staticOverlayView()) overlay->didRotateFromInterfaceOrientation(orientation);
}

CGRect
QZStickerContentPackListSelectionViewController::rectForImageInStickersOverlayView(QZStickersOverlayView* overlay)
{
    auto canvas = scrollableImageView();
    auto imageView = canvas ? canvas->imageView() : nullptr;
    if (!imageView || !overlay) return CGRectZero;
    // The image view's full bounds in the layer's coordinates; a zero rect when the canvas, image
    // view or layer is missing.
    return imageView->convertRectToView(imageView->bounds(), overlay);
}

// ---- Apply ----

void QZStickerContentPackListSelectionViewController::finishApplying()
{
    // Guard: while a blend is queued, after Back, or once applied, another Apply does nothing.
    if (finishQueued_ || wasBackButtonPressed() || successfullyApplied()) return;
    setRenderStartDate();
    // No pixel size when the tool was made: the image has one by now.
    makeDrawingBuffer();
    auto overlay = stickersOverlayView();
    auto canvas = scrollableImageView();
    auto imageView = canvas ? canvas->imageView() : nullptr;

    // Stickers whose fade-out began are deleted already: nothing of them is drawn, recorded,
    // counted or announced.
    const QZStickersOverlayView::StickerViews placed =
        overlay ? overlay->placedStickerViews() : QZStickersOverlayView::StickerViews();
    std::vector<std::shared_ptr<QZStickerContentPackItem>> items;
    StickerProcessors processors;
    // Without an image view nothing is drawn or recorded, so the stored processors become empty
    // and the count 0.
    if (imageView) {
        // The canvas zoom; each sticker's rect is taken with scale 1/z, e.g. 0.5 at zoom 2.
        const CGFloat z = canvas->zoomScale();
        const CGSize v = imageView->bounds().size;
        // Drawing calls go into the buffer while its context is pushed; it is popped after the
        // loop to keep the stack balanced.
        if (contextForGL_) UIGraphicsPushContext(contextForGL_);
        for (const auto& sticker : placed) {
            items.push_back(sticker->stickerPackItem());
            const CGRect r = sticker->rectForStickerInView(*imageView, 1 / z);
            if (contextForGL_) {
                // Save and restore around each sticker keep any state one sticker's drawing
                // changes from reaching the next.
                CGContextSaveGState(contextForGL_);
                sticker->drawStickerInRect(r);
                CGContextRestoreGState(contextForGL_);
            }
            auto processor = QZStickerProcessor::make();
            processor->setStickerImage(sticker->stickerImage());
            processor->setRotation(float(sticker->rotation()));
            // Each value is divided by the image view's size: x 50 and width 100 in a
            // 400-point-wide view give 0.125 and 0.25, so the processor can place the sticker at
            // any output size.
            processor->setRelativeStickerRect(
                CGRectMake(finiteOrZero(r.origin.x / v.width), finiteOrZero(r.origin.y / v.height),
                           finiteOrZero(r.size.width / v.width), finiteOrZero(r.size.height / v.height)));
            processors.push_back(processor);
            const auto& item = items.back();
            // A null item is reported with an empty identifier.
            QZAnalytics::reportEvent((item ? item->identifier() : std::string()) + " : applied", Value());
        }
        if (contextForGL_) UIGraphicsPopContext();
    }
    // Replaced on each Apply that passes the guard, so outputModule sees only the latest Apply's
    // stickers.
    stickerProcessors_ = processors;
    appliedStickerCount_ = processors.size();
    const auto& page = contentPackDetailViewController();
    // The pack comes from the open page, not from the stickers; empty when there is no page or
    // pack.
    appliedPackIdentifier_ = page && page->contentPack() ? page->contentPack()->identifier() : std::string();

    auto server = highResolutionServer();
    // Blending needs both a server and a buffer; without either, the base finish runs at once and
    // nothing is blended.
    if (server && !bitmapData_.empty()) {
        // Set before queueing so the guard blocks a second Apply until the completion clears it.
        finishQueued_ = true;
        std::weak_ptr<QZStickerContentPackListSelectionViewController> weak =
            weakSelf<QZStickerContentPackListSelectionViewController>();
        // Weak capture: if the tool is gone when the blend completes, nothing runs and the base
        // finish never happens.
        QZBlendDrawingAndPresent(server, bitmapData_.data(), bitmapSize_, glInstance(), [weak] {
            auto tool = weak.lock();
            if (!tool) return;
            tool->finishQueued_ = false;
            tool->setRenderEndDate();
            // Calls the base's finishApplying, not this override, so the guard and the drawing do
            // not run again.
            tool->QZContentPackListSelectionViewController::finishApplying();
        });
    } else {
        setRenderEndDate();
        QZContentPackListSelectionViewController::finishApplying();
    }

    // Posting happens right after the blend is queued, not when it completes; with no stickers
    // nothing is posted.
    if (items.empty()) return;
    // Pack identifier and type come from the first sticker alone and go into every notification;
    // only the item identifier differs.
    std::shared_ptr<QZContentPack> pack = items.front() ? items.front()->pack() : nullptr;
    const std::string packIdentifier = pack ? pack->identifier() : std::string();
    const std::string packType = pack ? pack->packType() : std::string();
    for (const auto& item : items)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            QZContentAppliedNotification, nullptr,
            Value::dictionary({{kQZContentPackIdentifier, packIdentifier},
                               {kQZContentPackType, packType},
                               {kQZContentItemIdentifier, item ? item->identifier() : std::string()}}));
}

std::shared_ptr<QZModule> QZStickerContentPackListSelectionViewController::outputModule()
{
    const StickerProcessors processors = stickerProcessors_;
    // Captures a copy of the vector, so a later Apply that replaces stickerProcessors_ does not
    // change a module already handed over; the processors themselves are shared.
    return QZBlockModule::moduleWithBlock(
        [processors](QZProcessorList& list) { list.insert(list.end(), processors.begin(), processors.end()); });
}

void QZStickerContentPackListSelectionViewController::reportApplied()
{
    // Reads what finishApplying stored, so it reports the latest Apply; before any Apply it sends
    // an empty pack and a count of 0.
    reportEvent("applied", Value::dictionary({{"stickerPack", appliedPackIdentifier_},
                                              {"stickerCount", Value(std::int64_t(appliedStickerCount_))}}));
}

}  // namespace tessel
