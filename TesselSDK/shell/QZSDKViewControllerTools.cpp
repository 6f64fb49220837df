// The root screen's tool registry and flow: the strip's data from the tool table, a tool made by
// class name, slid in over the strip and out again, and its status recorded in the session.
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDK/packs/QZContentPackSelectionViewController.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIDevice.h"

namespace tessel {

namespace {

// Every diagnostic in this file goes through here: the method's signature string and the message
// become one log line.
void logFrom(const char* method, const std::string& message)
{
    NSLog("%s %@", method, message);
}

}  // namespace

// ---- The table ----

Value QZSDKViewController::toolDictionaries()
{
    // The tool table is keyed by tool key. Each entry is read below for "class", "settings",
    // "key", "title" and "icon".
    return QZSDKResources::plugins();
}

Value QZSDKViewController::orderedToolKeys()
{
    // The strip's order comes from the customization option, not from the table. Strip index i
    // maps to the i-th key here, and that key then selects its entry in toolDictionaries.
    return QZPhotoEditorCustomization::optionValueForKey("editor.toolOrder");
}

Value QZSDKViewController::toolDictionaryAtIndex(NSInteger index)
{
    // A negative index yields an empty Value, so every field read from it below comes back empty.
    if (index < 0) return Value();
    return toolDictionaries()[orderedToolKeys()[std::size_t(index)].stringValue()];
}

std::string QZSDKViewController::highlightedIconName(const std::string& icon)
{
    // Keeps everything before the first dot and appends "-active.png": "crop.png" gives
    // "crop-active.png" and "a.b.png" gives "a-active.png". A name with no dot makes find return
    // npos, so substr keeps the whole name: "crop" gives "crop-active.png".
    return icon.substr(0, icon.find('.')) + "-active.png";
}

// ---- The strip's data ----

NSInteger QZSDKViewController::numberOfToolsInSelectionView(QZToolSelectionView*)
{
    // The strip has as many cells as there are ordered keys, whatever the table holds.
    return NSInteger(orderedToolKeys().count());
}

std::string QZSDKViewController::selectionViewTitleForToolAtIndex(QZToolSelectionView*, NSInteger index)
{
    // The table's "title" is a localization key, so the strip shows the translated text.
    return QZLocalizedString(toolDictionaryAtIndex(index)["title"].stringValue());
}

std::shared_ptr<UIImage> QZSDKViewController::selectionViewImageForToolAtIndex(QZToolSelectionView*, NSInteger index)
{
    const std::string name = toolDictionaryAtIndex(index)["icon"].stringValue();
    auto image = QZSDKResources::imageNamed(name);
    // A missing image is only logged; the null is still returned and the cell gets no icon.
    if (!image)
        logFrom("-[QZSDKViewController selectionView:imageForToolAtIndex:]", "Expected non-nil image for key " + name);
    return image;
}

std::shared_ptr<UIImage> QZSDKViewController::selectionViewHighlightedImageForToolAtIndex(QZToolSelectionView*,
                                                                                          NSInteger index)
{
    const std::string name = highlightedIconName(toolDictionaryAtIndex(index)["icon"].stringValue());
    auto image = QZSDKResources::imageNamed(name);
    // Same as the plain icon: a missing "-active" image is logged and returned as null.
    if (!image)
        logFrom("-[QZSDKViewController selectionView:highlightedImageForToolAtIndex:]",
                "Expected non-nil image for key " + name);
    return image;
}

bool QZSDKViewController::selectionViewRequiresBadgeForTool(QZToolSelectionView*, const std::string&)
{
    // Every tool cell built from this controller is told it has no badge.
    return false;
}

void QZSDKViewController::selectionViewDidSelectToolAtIndexWithBadge(QZToolSelectionView*, NSInteger index, bool badge)
{
    // Selections that arrive before the image has finished resizing are dropped.
    if (!imageFinishedResizing_) return;
    if (badge)
        QZAnalytics::reportEvent(toolDictionaryAtIndex(index)["title"].stringValue() + "_pressedWithBadge", Value());
    const std::string key = orderedToolKeys()[std::size_t(index)].stringValue();
    // A failed tool construction returns null, and then nothing is presented.
    if (auto tool = toolViewControllerWithKey(key, false)) presentToolViewController(tool, true);
}

void QZSDKViewController::selectionViewDidSelectFeedback(QZToolSelectionView*)
{
    presentFeedbackView();
}

// ---- Making a tool ----

std::shared_ptr<QZToolViewController> QZSDKViewController::toolViewControllerWithKey(const std::string& key,
                                                                                     bool quickLauch)
{
    const char* method = "-[QZSDKViewController toolViewControllerWithKey:quickLauch:]";
    // An unknown key gives an empty entry, so className is empty, NSClassFromString fails and the
    // base class is used.
    const Value entry = toolDictionaries()[key];
    const std::string className = entry["class"].stringValue();
    std::shared_ptr<const NSClass> cls = NSClassFromString(className);
    if (!cls) {
        cls = NSClassFromString("QZToolViewController");
        // The fallback is logged only when the base class itself cannot be found; a missing tool
        // class on its own falls back silently.
        if (!cls) logFrom(method, "Class not loaded: " + className);
    } else if (!cls->isSubclassOfClass<QZToolViewController>()) {
        // Going on would send the tool initialiser to an object that has none: the plain base
        // opens instead, as for an unknown name.
        logFrom(method, "Unexpected controller class: " + className);
        cls = NSClassFromString("QZToolViewController");
    }

    // A missing or non-dictionary "settings" becomes an empty dictionary, so the initialiser
    // always receives a dictionary.
    Value settings = entry["settings"].isDictionary() ? entry["settings"] : Value::dictionary();
    if (settings["options"])
        logFrom(method, "Controller settings dict should not include a key named 'options' before global options "
                        "are added.");

    // The GL check comes after the class is resolved, so class problems are still logged when GL
    // is missing. Callers must handle the null.
    if (!glInstance_) {
        // Ending the process here would take the host's unsaved work with it: log, report and go on.
        logFrom(method, "Error: TesselSDK could not initialize OpenGL.");
        QZAnalytics::reportEvent("opengl: init failure", Value());
        return nullptr;
    }

    std::shared_ptr<QZToolViewController> tool;
    if (cls) {
        // A registered tool class makes an uninitialised instance; the registry's initialiser runs here.
        auto made = std::dynamic_pointer_cast<QZToolViewController>(cls->make());
        if (made && made->initWithGLInstance(glInstance_, settings, quickLauch)) tool = made;
    }
    if (!tool) {
        logFrom(method, "Couldn't instantiate tool controller: " + className);
        return nullptr;
    }
    // The tool shares this screen's navigation bar and canvas, and it reports back to this
    // controller as its delegate.
    tool->setBordersEnabled(bordersEnabled_);
    tool->setNavigationBar(navigationBar_);
    tool->setDelegate(std::static_pointer_cast<QZToolViewControllerDelegate>(self()));
    // The 100 matches the height the tool view is given over the strip in
    // presentToolViewController.
    tool->setTargetViewHeight(100.0f);
    // The analytics key is the entry's own "key" field, not the key it was looked up by.
    tool->setAnalyticsKey(entry["key"].stringValue());
    tool->setScrollableImageView(scrollableImageView_);
    tool->setTitle(QZLocalizedString(entry["title"].stringValue()));
    return tool;
}

// ---- Presenting and dismissing ----

void QZSDKViewController::presentToolViewController(const std::shared_ptr<QZToolViewController>& tool, bool animated)
{
    // Without a tool, the strip or the canvas, nothing is presented and toolViewController_ is
    // left unchanged.
    if (!tool || !toolSelectionView_ || !scrollableImageView_) return;
    const std::shared_ptr<UIView>& root = view();
    CGRect stripFrame = toolSelectionView_->frame();
    // The tool view takes the strip's frame, but always with a height of 100.
    stripFrame.size.height = 100;
    const CGRect bounds = root->bounds();
    const CGRect canvasFrame = scrollableImageView_->frame();
    // Negative insets grow the canvas frame by its offset from the root's origin, on both sides of
    // each axis. With bounds (0,0,320,480) and canvas (0,64,320,303), dy is −64: y becomes 0 and
    // the height becomes 431.
    tool->setOverlayRect(CGRectInset(canvasFrame, -(CGRectGetMinX(canvasFrame) - CGRectGetMinX(bounds)),
                                     -(CGRectGetMinY(canvasFrame) - CGRectGetMinY(bounds))));

    const std::shared_ptr<UIView> toolView = tool->view();
    const std::shared_ptr<QZView> staticOverlay = tool->staticOverlayView();
    const std::shared_ptr<QZView> scrollableOverlay = tool->scrollableOverlayView();
    // The canvas's overlay starts transparent and is installed at once; it is faded in below.
    if (scrollableOverlay) scrollableOverlay->setAlpha(0);
    scrollableImageView_->setImageOverlayView(scrollableOverlay);

    toolView->setAutoresizingMask(toolSelectionView_->autoresizingMask());
    toolView->setFrame(stripFrame);
    if (staticOverlay) staticOverlay->setAutoresizingMask(scrollableImageView_->autoresizingMask());

    // The strip moves down by 1.2 × 100 = 120 points, further than the tool view's height.
    const CGAffineTransform slideDown = CGAffineTransformMakeTranslation(0, 1.2f * stripFrame.size.height);
    // Animated, the static overlay starts transparent so that it fades in. Unanimated, the strip
    // jumps away at once and the scrollable overlay is shown.
    if (animated) {
        if (staticOverlay) staticOverlay->setAlpha(0);
    } else {
        toolSelectionView_->setTransform(slideDown);
        if (scrollableOverlay) scrollableOverlay->setAlpha(1);
    }

    // The canvas listens for touches only if the tool supports viewing the original by touch.
    scrollableImageView_->setTouchListeningEnabled(tool->supportsViewOriginalWithTouch());
    // The static overlay sits in the root view, and the two containers are raised above it
    // afterwards.
    if (staticOverlay) root->addSubview(staticOverlay);
    toolSelectionContainerView_->bringSubviewToFront(toolSelectionView_.get());
    // The tool view goes under the strip, so the strip sliding away reveals it. The completion
    // then raises the tool view above the strip.
    toolSelectionContainerView_->insertSubviewBelowSubview(toolView, toolSelectionView_.get());
    // The bar is raised both before and after the push.
    navigationContainerView_->bringSubviewToFront(navigationBar_.get());
    navigationBar_->pushNavigationItem(tool->navigationItem(), animated);
    navigationContainerView_->bringSubviewToFront(navigationBar_.get());
    root->bringSubviewToFront(toolSelectionContainerView_.get());
    root->bringSubviewToFront(navigationContainerView_.get());

    // Our platform never forwards appearance calls to a child screen, on any system version.
    tool->viewWillAppear(animated);
    tool->viewDidAppear(animated);

    // Both sets of bar buttons are off during the slide. Only the tool's buttons come back in the
    // completion; the root's items wait for the dismiss completion.
    tool->setTopBarButtonsEnabled(false);
    setBarItemsEnabled(false);

    std::weak_ptr<QZSDKViewController> weakSelf = self();
    std::weak_ptr<QZToolViewController> weakTool = tool;
    // The weak references make the completion do nothing if the screen or the tool has gone by the
    // time it runs. The views are held strongly so they can still be placed.
    auto completion = [weakSelf, weakTool, toolView, scrollableOverlay](bool) {
        auto self = weakSelf.lock();
        auto presented = weakTool.lock();
        if (!self || !presented) return;
        // Setting the same overlay again changes nothing; this only reinstates it if another
        // overlay was set in the meantime.
        if (self->scrollableImageView_) self->scrollableImageView_->setImageOverlayView(scrollableOverlay);
        self->toolSelectionContainerView_->bringSubviewToFront(toolView.get());
        presented->setTopBarButtonsEnabled(true);
        self->cancelResetActions();
        self->removeResetButton();
    };
    if (animated) {
        QZPerformUIViewAnimation(
            0.3,
            [this, slideDown, staticOverlay, scrollableOverlay] {
                toolSelectionView_->setTransform(slideDown);
                if (staticOverlay) staticOverlay->setAlpha(1);
                if (scrollableOverlay) scrollableOverlay->setAlpha(1);
            },
            completion);
    } else {
        if (scrollableOverlay) scrollableOverlay->setAlpha(1);
        // Unanimated, the completion runs synchronously, before toolViewController_ is set below.
        completion(true);
    }
    toolViewController_ = tool;
    // The strip ignores touches until the dismiss completion turns it back on.
    toolSelectionView_->setUserInteractionEnabled(false);
}

void QZSDKViewController::dismissToolViewControllerAnimated(bool animated)
{
    // The local copy keeps the tool alive through the animation, after the member is cleared at
    // the end.
    std::shared_ptr<QZToolViewController> tool = toolViewController_;
    if (!tool) return;
    // Leaving the content pack tool reloads the strip, without the badge animation.
    if (std::dynamic_pointer_cast<QZContentPackSelectionViewController>(tool))
        toolSelectionView_->reloadDataAnimated(false);

    tool->setTopBarButtonsEnabled(false);
    setBarItemsEnabled(false);
    const std::shared_ptr<UIView> toolView = tool->view();
    const std::shared_ptr<QZView> staticOverlay = tool->staticOverlayView();
    const std::shared_ptr<QZView> scrollableOverlay = tool->scrollableOverlayView();
    // Disappearance is also reported by hand: "will" before the slide, "did" in the completion.
    tool->viewWillDisappear(animated);
    // The strip is raised back above the tool view so that it slides back over it.
    toolSelectionContainerView_->bringSubviewToFront(toolSelectionView_.get());

    std::weak_ptr<QZSDKViewController> weakSelf = self();
    UIView::animateWithDuration(
        0.3,
        [this, animated] {
            // The bar pop follows the flag, while the strip's transform is animated over 0.3 s.
            navigationBar_->popNavigationItemAnimated(animated);
            toolSelectionView_->setTransform(CGAffineTransformIdentity);
        },
        [weakSelf, tool, toolView, staticOverlay, scrollableOverlay, animated](bool) {
            if (scrollableOverlay) scrollableOverlay->setAlpha(0);
            if (staticOverlay) staticOverlay->setAlpha(0);
            // The tool's views are removed even if this screen has gone; the tool is held strongly
            // by the block.
            toolView->removeFromSuperview();
            if (staticOverlay) staticOverlay->removeFromSuperview();
            tool->viewDidDisappear(animated);
            auto self = weakSelf.lock();
            if (!self) return;
            if (self->scrollableImageView_) {
                self->scrollableImageView_->setImageOverlayView(nullptr);
                // Listening is turned back on, but configureTouchListening applies it only while
                // the canvas is zoomed out.
                self->scrollableImageView_->setTouchListeningEnabled(true);
            }
            self->toolSelectionView_->setUserInteractionEnabled(true);
            self->setBarItemsEnabled(true);
        });
    tool->setZoomEnabled(true);
    // The member is cleared at once, so a second dismiss before the completion runs returns early.
    toolViewController_ = nullptr;
}

void QZSDKViewController::toolControllerFinishedWithStatus(QZToolViewController* tool,
                                                           QZToolViewControllerStatus status)
{
    // Both cancel statuses re-render the identity image and discard the preview. Any other status
    // appends the tool's output module, if there is one, to the session.
    if (status == QZToolViewControllerStatusCancelled || status == QZToolViewControllerStatusQuickLaunchCancelled) {
        if (glInstance_) glInstance_->renderIdentityImageWithCompletion(nullptr);
    } else if (tool) {
        if (auto module = tool->outputModule()) session_->addModulesObject(module);
    }
    // A quick-launch cancel cancels the whole editor and a quick-launch done finishes it; neither
    // dismisses the tool. Every other status slides the tool out and re-enables the canvas.
    if (status == QZToolViewControllerStatusQuickLaunchCancelled) {
        cancelSDK();
    } else if (status == QZToolViewControllerStatusQuickLaunchDone) {
        dismissEditorSuccessfully();
    } else {
        dismissToolViewControllerAnimated(true);
        if (scrollableImageView_) scrollableImageView_->setUserInteractionEnabled(true);
    }
}

void QZSDKViewController::unloadResourcesIfNeeded()
{
    if (auto host = delegate()) {
        const std::optional<bool> uncache = host->photoEditorShouldUncacheResources(this);
        // Only an explicit false from the host keeps the resources. No host, or no answer, unloads
        // them.
        if (uncache && !*uncache) return;
    }
    QZSDKResources::unloadResources();
}

// ---- Quick launch ----

bool QZSDKViewController::initWithImageQuickLaunchTool(const std::shared_ptr<UIImage>& image,
                                                       const std::string& toolKey)
{
    if (!initWithImage(image)) return false;
    // The tool key is stored only after the base initialiser succeeds.
    quickLaunchKey_ = toolKey;
    return true;
}

bool QZSDKViewController::initWithImageQuickLaunchContentIdentifier(const std::shared_ptr<UIImage>& image,
                                                                    const std::string& identifier)
{
    if (!initWithImage(image)) return false;
    setQuickLaunchContentIdentifier(identifier);
    return true;
}

void QZSDKViewController::setQuickLaunchContentIdentifier(const std::string& identifier)
{
    auto pack = QZTesselContentManager::sharedManager()->packWithIdentifier(identifier);
    // The pack must exist, be displayable and name a non-empty tool key. Otherwise both
    // quick-launch fields stay as they were, and the content-identifier initialiser still
    // succeeds.
    if (pack && pack->availableForDisplay()) {
        const char* toolKey = pack->toolKey();
        if (toolKey && *toolKey) {
            quickLaunchContentPack_ = pack;
            quickLaunchKey_ = toolKey;
        }
    }
}

void QZSDKViewController::presentToolForPack(const std::shared_ptr<QZContentPack>& pack, bool animated)
{
    const char* toolKey = pack ? pack->toolKey() : nullptr;
    // A null pack or an empty tool key does nothing.
    if (!toolKey || !*toolKey) return;
    auto tool = toolViewControllerWithKey(toolKey, false);
    if (!tool) return;
    if (auto packTool = std::dynamic_pointer_cast<QZContentPackSelectionViewController>(tool))
        packTool->presentDetaiIAPViewControllerOnAppearanceWithContentPack(pack);
    presentToolViewController(tool, animated);
}

}  // namespace tessel
