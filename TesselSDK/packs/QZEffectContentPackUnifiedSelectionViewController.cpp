/*
 * Runs the effects tool on the unified pack strip. Cells get their thumbnails from a generator
 * made in viewWillAppear from the GL instance and dropped in viewWillDisappear. The store screens
 * share a second generator, made on first use after each appearance. Choosing an item builds an
 * original or JSON recipe module with a fresh seed, runs it on the high-resolution server and
 * keeps it in effectModule_. Apply is held off until the GL queue has presented the render and the
 * main queue has recorded the end time, and a pack that starts installing has its thumbnails
 * requested ahead.
 */
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewController.h"

#include "TesselSDK/packs/QZEffectContentPackDetailIAPViewController.h"
#include "TesselSDK/packs/QZEffectContentPackListIAPViewController.h"
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewCell.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/downloads/QZEffectContentPackThumbnailGenerator.h"
#include "TesselSDK/remote/store/QZManagedObjectClass.h"

#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDKImaging/Modules/QZJSONEffectModule.h"
#include "TesselSDKImaging/Modules/QZOriginalModule.h"
#include "TesselSDKImaging/QZBitmapImageServer.h"
#include "TesselSDKImaging/QZOpenGLInstance.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

#include <random>

namespace tessel {

namespace {
// This screen name is reported when the tool appears and again when the store is retracted back to
// the strip.
constexpr const char* kScreenName = "Effects";

// One fresh seed per preview: it travels with the module, so the result equals what was shown.
std::uint32_t freshSeed()
{
    // One random_device serves the whole process and is made on the first call; each call draws a
    // new 32-bit value.
    static std::random_device source;
    return std::uint32_t(source());
}
}  // namespace

std::shared_ptr<const QZManagedObjectClass> QZEffectContentPackUnifiedSelectionViewController::contentPackClass() const
{
    // These are the record class names the base uses for this tool's packs and, through
    // contentPackItemType, for the Original item.
    return QZManagedObjectClass::classNamed("QZEffectContentPack");
}

std::shared_ptr<const QZManagedObjectClass>
QZEffectContentPackUnifiedSelectionViewController::contentPackItemType() const
{
    return QZManagedObjectClass::classNamed("QZEffectContentPackItem");
}

std::string QZEffectContentPackUnifiedSelectionViewController::customizationKeyPath() const
{
    // The base's key path is extended by one component: a base path "x" gives "x.effects".
    return QZContentPackUnifiedSelectionViewController::customizationKeyPath() + ".effects";
}

std::string QZEffectContentPackUnifiedSelectionViewController::editButtonConfirmationPrompt() const
{
    return "Are you sure you want to apply this effect to your photo before editing?";
}

CGSize QZEffectContentPackUnifiedSelectionViewController::thumbnailWithDimension(CGFloat dimension)
{
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // Converts points to pixels: a 60-point dimension on a 2x screen gives 120 by 120.
    return CGSizeMake(dimension * scale, dimension * scale);
}

bool QZEffectContentPackUnifiedSelectionViewController::editButttonShouldPrompt() const
{
    // Every selection prompts except the Original item. A nil selection also prompts, because
    // isOriginalItem is false for nil.
    return !isOriginalItem(selectedItem());
}

// ---- The strip ----

std::shared_ptr<QZContentPackUnifiedSelectionViewCell>
QZEffectContentPackUnifiedSelectionViewController::cellForContentPackItem(const Item& item)
{
    // The cell is dequeued by the item identifier, or made when there is no strip or no free cell.
    // The cast yields nil for a cell of another class, and a new cell is then made.
    auto cell = std::dynamic_pointer_cast<QZEffectContentPackUnifiedSelectionViewCell>(
        selectionView() ? selectionView()->dequeueReusableSelectionViewCellWithIdentifier(kItemCellIdentifier)
                        : nullptr);
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZEffectContentPackUnifiedSelectionViewCell>(UITableViewCellStyleDefault,
                                                                                           kItemCellIdentifier);
    // A new context is made on every request, so a thumbnail still pending for a reused cell's old
    // context is not shown.
    auto context = QZImageViewContext::make();
    cell->setImageViewContext(context);
    // The item is set after the context: setImageViewContext stops the spinner, and
    // setContentPackItem starts it again.
    cell->setContentPackItem(item);
    // Set for every cell shown: a reused cell may come raised from another item.
    cell->setActive(item == selectedItem(), false);
    auto effect = std::dynamic_pointer_cast<QZEffectContentPackItem>(item);
    // Without a generator (no GL instance at viewWillAppear), or for a non-effect item, no
    // thumbnail is requested and the spinner keeps running.
    if (thumbnailGenerator_ && effect) {
        // The cell is held weakly and the context strongly, so the image still reaches the context
        // after the cell is gone. The outline and spinner change only for a cell that still lives.
        std::weak_ptr<QZEffectContentPackUnifiedSelectionViewCell> weakCell = cell;
        thumbnailGenerator_->thumbnailForEffectContentPackItem(
            *effect, [weakCell, context](std::shared_ptr<UIImage> thumbnail) {
                if (!thumbnail) return;
                // Through the context: a cell that shows another item by now ignores it.
                context->setImage(std::move(thumbnail));
                if (auto shown = weakCell.lock()) shown->finishedLoadingPreviewWithContext(context);
            });
    }
    return cell;
}

std::shared_ptr<QZContentPackUnifiedSelectionViewCell>
QZEffectContentPackUnifiedSelectionViewController::cellForContentPack(const std::shared_ptr<QZContentPack>& pack)
{
    auto cell = std::dynamic_pointer_cast<QZEffectContentPackUnifiedSelectionViewCell>(
        selectionView() ? selectionView()->dequeueReusableSelectionViewCellWithIdentifier(kPackCellIdentifier)
                        : nullptr);
    if (!cell)
        cell = UITableViewCell::cellWithStyle<QZEffectContentPackUnifiedSelectionViewCell>(UITableViewCellStyleDefault,
                                                                                           kPackCellIdentifier);
    cell->setContentPack(pack);
    // Pack cells are never shown raised.
    cell->setActive(false, false);
    return cell;
}

void QZEffectContentPackUnifiedSelectionViewController::displayPreviewForContentPackItem(const Item& item)
{
    if (!item) return;
    // Apply is held off from here until the preview is presented, or released at once below when
    // the server is not a bitmap server.
    setReadyToApply(false);
    effectKey_ = item->identifier();
    std::shared_ptr<QZModule> module;
    // The Original item previews through the original module; any other item previews through its
    // effect JSON.
    if (effectKey_ == "original") {
        module = QZOriginalModule::make();
    } else {
        auto recipe = QZJSONEffectModule::make();
        auto effect = std::dynamic_pointer_cast<QZEffectContentPackItem>(item);
        // An item that is not an effect record gets no JSON (nullopt).
        recipe->setJsonString(effect ? std::optional<std::string>(effect->effectJSON()) : std::nullopt);
        module = recipe;
    }
    module->setParameterSeed(freshSeed());
    module->setBordersEnabled(true);
    // effectModule_ is replaced on every preview, so it holds the module last run.
    effectModule_ = module;

    const std::shared_ptr<QZImageServer>& server = highResolutionServer();
    // Asked, never assumed: only the bitmap server presents through the GL instance.
    const bool bitmapServer = std::dynamic_pointer_cast<QZBitmapImageServer>(server) != nullptr;
    if (!bitmapServer)
        NSLog("%s %@", "-[QZEffectContentPackUnifiedSelectionViewController displayPreviewForContentPackItem:]",
              "Expected bitmap image server");
    // With a nil server nothing runs, but the start time is still recorded and readiness follows
    // below.
    if (server) server->runModule(module);
    // The start time is taken after the module is handed over; the end time is set on the main
    // queue once the render is presented.
    setRenderStartDate();
    if (!bitmapServer) {
        // Nothing will present and hop back: an Apply must not wait for it.
        setReadyToApply(true);
        return;
    }
    // The tool and the GL instance are captured weakly, so a block that runs after either is gone
    // presents nothing or marks nothing.
    std::weak_ptr<QZEffectContentPackUnifiedSelectionViewController> weakTool =
        weakSelf<QZEffectContentPackUnifiedSelectionViewController>();
    std::weak_ptr<QZOpenGLInstance> weakGL = glInstance();
    server->runBlock([weakTool, weakGL] {
        // The renderbuffer is presented from the server's queue, and only while the GL instance
        // still exists.
        if (auto gl = weakGL.lock()) gl->presentRenderbufferFromGLQueue();
        // Synchronously: ready to apply only once the preview is on screen, with nothing of the GL
        // queue run in between.
        dispatch_sync(dispatch_get_main_queue(), [weakTool] {
            if (auto tool = weakTool.lock()) {
                tool->setRenderEndDate();
                tool->setReadyToApply(true);
            }
        });
    });
}

// ---- The tool ----

void QZEffectContentPackUnifiedSelectionViewController::viewWillAppear(bool animated)
{
    QZContentPackUnifiedSelectionViewController::viewWillAppear(animated);
    // The strip's generator needs the GL instance. Without one no generator is made, and cells get
    // no thumbnails.
    std::shared_ptr<QZOpenGLInstance> gl = glInstance();
    if (!gl) {
        NSLog("%s %@", "-[QZEffectContentPackUnifiedSelectionViewController viewWillAppear:]",
              "Expected a GL instance: the strip shows no thumbnails.");
    } else {
        // A fresh generator is made on each appearance, with kThumbnailDimension converted to
        // pixels.
        thumbnailGenerator_ =
            QZEffectContentPackThumbnailGenerator::make(gl, thumbnailWithDimension(kThumbnailDimension));
    }
    // The strip is reloaded after the generator is made, so the cells made now can request
    // thumbnails.
    if (selectionView()) selectionView()->reloadData();
}

void QZEffectContentPackUnifiedSelectionViewController::viewDidAppear(bool animated)
{
    QZContentPackUnifiedSelectionViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen(kScreenName);
}

void QZEffectContentPackUnifiedSelectionViewController::viewWillDisappear(bool animated)
{
    // Both generators are released before the base's teardown. The store generator is made again
    // when the store is next opened.
    thumbnailGenerator_.reset();
    storePreviewGenerator_.reset();
    QZContentPackUnifiedSelectionViewController::viewWillDisappear(animated);
}

// ---- The store ----

void QZEffectContentPackUnifiedSelectionViewController::setupStorePreviewGenerator()
{
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // The store previews use kStorePreviewDimensionPad on a tablet and kStorePreviewDimension
    // otherwise, both converted to pixels.
    storePreviewGenerator_ = QZEffectContentPackThumbnailGenerator::make(
        glInstance(), thumbnailWithDimension(pad ? kStorePreviewDimensionPad : kStorePreviewDimension));
}

std::shared_ptr<QZContentPackListIAPViewController>
QZEffectContentPackUnifiedSelectionViewController::loadListIAPViewControllerWithPacks(Packs packs)
{
    // The generator is made on first store use, and the list and every page opened from it share
    // it.
    if (!storePreviewGenerator_) setupStorePreviewGenerator();
    auto list =
        QZContentPackListIAPViewController::makeWithPacks<QZEffectContentPackListIAPViewController>(std::move(packs));
    list->setThumbnailGenerator(storePreviewGenerator_);
    return list;
}

std::shared_ptr<QZContentPackDetailIAPViewController>
QZEffectContentPackUnifiedSelectionViewController::loadDetailIAPViewControllerWithContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    if (!storePreviewGenerator_) setupStorePreviewGenerator();
    auto page = QZContentPackDetailIAPViewController::makeWithType<QZEffectContentPackDetailIAPViewController>(
        QZContentPackDetailIAPViewControllerTypeFeatured, pack);
    // A page opened directly here is of featured type, while pages opened from the list are of
    // list type.
    page->setThumbnailGenerator(storePreviewGenerator_);
    return page;
}

void QZEffectContentPackUnifiedSelectionViewController::retractIAPViewController()
{
    // The screen is reported after retracting, so analytics records the return to the strip.
    QZContentPackUnifiedSelectionViewController::retractIAPViewController();
    QZAnalytics::reportScreen(kScreenName);
}

void QZEffectContentPackUnifiedSelectionViewController::warmThumbnailsForContentPack(
    const std::shared_ptr<QZContentPack>& pack)
{
    // With no pack, or no strip generator, nothing is requested ahead.
    if (!pack || !thumbnailGenerator_) return;
    // Each effect's thumbnail is requested with no handler, which starts its render before any
    // cell asks for it.
    for (const auto& item : pack->orderedItems())
        if (auto effect = std::dynamic_pointer_cast<QZEffectContentPackItem>(item))
            thumbnailGenerator_->thumbnailForEffectContentPackItem(*effect, nullptr);
}

void QZEffectContentPackUnifiedSelectionViewController::listIAPViewControllerBeganInstallingPack(
    QZContentPackListIAPViewController* list, const std::shared_ptr<QZContentPack>& pack)
{
    QZContentPackUnifiedSelectionViewController::listIAPViewControllerBeganInstallingPack(list, pack);
    // Both install paths, from the list and from a detail page, request thumbnails the same way
    // after the base has handled the start.
    warmThumbnailsForContentPack(pack);
}

void QZEffectContentPackUnifiedSelectionViewController::detailIAPViewControllerBeganInstalling(
    QZContentPackDetailIAPViewController* page, const std::shared_ptr<QZContentPack>& pack)
{
    QZContentPackUnifiedSelectionViewController::detailIAPViewControllerBeganInstalling(page, pack);
    warmThumbnailsForContentPack(pack);
}

}  // namespace tessel
