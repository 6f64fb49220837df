// The root screen's creation, home screen, image scaling, appearance, rotation and canvas answers.
// The tool flow is in QZSDKViewControllerTools.cpp, Done/Cancel/reset and the panels in
// QZSDKViewControllerFinish.cpp.
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDK/packs/QZContentPackSelectionViewController.h"
#include "TesselSDK/shell/QZEditorClassRegistration.h"
#include "TesselSDK/shell/QZLogoButton.h"
#include "TesselSDK/shell/QZNavigationItemButton.h"
#include "TesselSDK/shell/QZSDKViewControllerLayouts.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDKFoundation/QZViewAnimation.h"
#include "TesselSDK/remote/analytics/QZABTestManager.h"
#include "TesselSDKFoundation/QZAnalytics.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDKImaging/QZBitmapImageServer.h"
#include "TesselSDKImaging/QZOpenGLManager.h"

#include "Dispatch/Dispatch.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "GLES/EAGLContext.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace tessel {

namespace {

// A block of the scaling server runs on the GL thread (a GPU server) or a CPU worker; either way
// it waits for the main queue here.
void syncToMain(const dispatch_block_t& block)
{
    // A thread with a current EAGL context uses the hand-over variant; plain dispatch_sync is used
    // only when no context is current.
    if (EAGLContext::currentContext())
        EAGLContext::dispatchSyncToMainHandingOverCurrentContext(block);
    else
        dispatch_sync(dispatch_get_main_queue(), block);
}

bool usesIOS7Layout()
{
    // True only when the Foundation version is past iOS 6.1 and the host has not set
    // editor.usingIOS6SDK; floor drops any fraction of the version number before comparing.
    return std::floor(NSFoundationVersionNumber()) > NSFoundationVersionNumber_iOS_6_1 &&
           !QZPhotoEditorCustomization::optionValueForKey("editor.usingIOS6SDK").boolValue();
}

// Localized where it is used, in initWithNibName.
constexpr const char* kQZOpenGLUnavailableMessage = "Photo editing needs OpenGL ES, which is not available here.";

// The staging warning shows once per process (main thread only).
bool stagingWarningShown = false;

}  // namespace

// ---- Creation ----

void QZSDKViewController::initialize()
{
    static std::once_flag once;
    // call_once makes the registrations run once per process, however many controllers are
    // created.
    std::call_once(once, [] {
        // The content store makes its records by class name: registered before the editor reads it,
        // with no start-up step asked of the host.
        TesselSDKRemoteRegisterClasses();
        QZRegisterEditorClasses();
        QZSDKViewControllerRegisterLayouts();
    });
}

std::shared_ptr<QZSDKViewController> QZSDKViewController::makeWithImage(const std::shared_ptr<UIImage>& image)
{
    // A null image returns null without running any init.
    if (!image) return nullptr;
    return NSObject::create<QZSDKViewController>(
        [&](QZSDKViewController& controller) { return controller.initWithImage(image); });
}

bool QZSDKViewController::initWithNibName(const std::string& nibName, std::shared_ptr<NSBundle> bundle)
{
    // The one-time registration runs on every path into the controller, before the base init.
    initialize();
    // A failed base init returns false before any field here is set.
    if (!QZViewController::initWithNibName(nibName, std::move(bundle))) return false;
    // Scaling on and the placeholder off by default; setupImageWithDisplayCompletionBlock and
    // resizeImage read both.
    shouldResizeImage_ = true;
    shouldResizeImageWithPlaceholer_ = false;
    // The instance is sized for the largest image the editor will scale to.
    glInstance_ = QZOpenGLInstance::make(maximumEditingSize(), QopGLRenderingModeDefault, QZQueueTypeSDK);
    // The editing size always fits a context's limit: no instance means no context.
    if (!glInstance_) {
        // The localized message comes first; the manager's reason, when it has one, is appended in
        // parentheses.
        setupFailure_ = QZLocalizedString(kQZOpenGLUnavailableMessage);
        // The host reads why (which display, which platform variable), not only that.
        if (const std::string why = QZOpenGLManager::sharedOpenGLManager()->setupFailureReason(); !why.empty())
            setupFailure_ += " (" + why + ")";
    }
    // Without the bundle there are no tools, images or strings: an editor that says why beats an
    // empty one.
    if (const std::string missing = QZSDKResources::resourceBundleFailure(); !missing.empty()) setupFailure_ = missing;
    // Every controller starts with its own open session.
    session_ = QZPhotoEditorSession::make();
    session_->setOpen(true);
    presentResetTarget_ = NSObject::create<NSObject>();
    removeResetTarget_ = NSObject::create<NSObject>();
    // The observer goes away in the destructor.
    NSNotificationCenter::defaultCenter()->addObserver(self(), &QZSDKViewController::newContentAvailable,
                                                       QZPhotoEditorControllerContentPackAvailabilityNotification);
    // Set-up failures still return true: the controller exists and setupFailure says why.
    return true;
}

std::string QZSDKViewController::nibNameForCurrentDevice()
{
    std::string name;
    // The iPad nib is picked by status bar orientation when it is created; rotating later does not
    // change it.
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
        const UIInterfaceOrientation orientation = UIApplication::sharedApplication()->statusBarOrientation();
        name = orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown
                   ? "QZSDKViewController_iPad"
                   : "QZSDKViewController_iPad_landscape";
    } else {
        // A 568-point screen height picks the 4-inch layout; every other phone height gets the
        // 3.5-inch one.
        name = UIScreen::mainScreen()->bounds().size.height == 568 ? "QZSDKViewController_iPhone_4_inch"
                                                                   : "QZSDKViewController_iPhone_3_5_inch";
    }
    // Example: a 4-inch phone with the newer layout loads QZSDKViewController_iPhone_4_inch_7.
    if (usesIOS7Layout()) name += "_7";
    return name;
}

bool QZSDKViewController::initWithImage(const std::shared_ptr<UIImage>& image)
{
    // A null image fails before any init; image_ is set only after init succeeds.
    if (!image || !initAwaitingImage()) return false;
    image_ = image;
    return true;
}

bool QZSDKViewController::initAwaitingImage(const std::string& quickLaunchTool, const std::string& quickLaunchPack)
{
    if (!initWithNibName(nibNameForCurrentDevice(), QZSDKResources::resourceBundle())) return false;
    bordersEnabled_ = true;
    // An empty tool key leaves quickLaunchKey_ empty, which viewDidLoad and presentQuickLaunchTool
    // read as no quick launch.
    if (!quickLaunchTool.empty()) quickLaunchKey_ = quickLaunchTool;
    if (!quickLaunchPack.empty()) setQuickLaunchContentIdentifier(quickLaunchPack);
    return true;
}

void QZSDKViewController::setImage(const std::shared_ptr<UIImage>& image)
{
    // Only the first non-null image is taken; later calls, and a call after an image given at
    // init, are ignored.
    if (image_ || !image) return;
    image_ = image;
    // Before the view loads nothing starts here; viewDidLoad begins the setup instead.
    if (isViewLoaded()) setupImageWithDisplayCompletionBlock(nullptr);
}

bool QZSDKViewController::initWithImage(const std::shared_ptr<UIImage>& image, const Value& options)
{
    // Each host option key is paired with the customization option it sets.
    const std::pair<const char*, const char*> keys[] = {
        {kQZPhotoEditorControllerToolsKey, "editor.toolOrder"},
        {kQZPhotoEditorControllerSupportedOrientationsKey, "editor.supportedOrientations"},
        {kQZPhotoEditorControllerBackgroundColorKey, "editor.canvasColor"},
    };
    for (const auto& [key, option] : keys)
        if (Value value = options[key]) QZPhotoEditorCustomization::setOptionValue(value, option);
    return initWithImage(image);
}

QZSDKViewController::~QZSDKViewController()
{
    // Unregistered first, so no content availability notification reaches a controller being
    // destroyed.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    unloadResourcesIfNeeded();
    // The host may end the process next (one that gives up on a set-up failure does at once).
    QZOpenGLManager::waitForSetupBlocks();
}

// ---- Bar buttons ----

std::shared_ptr<QZNavigationItemButton> QZSDKViewController::createLeftButton()
{
    // A host-set Cancel title wins; otherwise the customization title is localized.
    const std::string title =
        !overridenCancelButtonTitle_.empty()
            ? overridenCancelButtonTitle_
            : QZLocalizedString(
                  QZPhotoEditorCustomization::optionValueForKey("editor.leftNavigationBarButtonTitle").stringValue());
    return QZNavigationItemButton::buttonWithTitle(title, QZNavigationItemButtonStyleCancel, self(),
                                                   &QZSDKViewController::cancelButtonPressed);
}

std::shared_ptr<QZNavigationItemButton> QZSDKViewController::createRightButton()
{
    const std::string title = QZLocalizedString(
        QZPhotoEditorCustomization::optionValueForKey("editor.rightNavigationBarButtonTitle").stringValue());
    return QZNavigationItemButton::buttonWithTitle(title, QZNavigationItemButtonStyleApply, self(),
                                                   &QZSDKViewController::doneButtonPressed);
}

std::shared_ptr<UIBarButtonItem> QZSDKViewController::leftBarItem() const
{
    // Null when there is no custom navigation item.
    return customNavigationItem() ? customNavigationItem()->leftBarButtonItem() : nullptr;
}

std::shared_ptr<UIBarButtonItem> QZSDKViewController::rightBarItem() const
{
    return customNavigationItem() ? customNavigationItem()->rightBarButtonItem() : nullptr;
}

void QZSDKViewController::setBarItemsEnabled(bool enabled)
{
    // Each side is set on its own, so a missing item does not stop the other.
    if (auto item = leftBarItem()) item->setEnabled(enabled);
    if (auto item = rightBarItem()) item->setEnabled(enabled);
}

// ---- viewDidLoad ----

void QZSDKViewController::viewDidLoad()
{
    // Analytics learns of quick launch before the base viewDidLoad runs.
    QZAnalytics::setQuickLaunch(!quickLaunchKey_.empty());
    setTitle(QZLocalizedString("Photo Editor"));
    QZViewController::viewDidLoad();

    const std::shared_ptr<UIView>& root = view();
    root->setBackgroundColor(QZPhotoEditorCustomization::optionValueForKey("editor.statusBarColor").object<UIColor>());

    auto device = UIDevice::currentDevice();
    // The host's battery-monitoring setting is saved here and put back in viewWillDisappear.
    wasMonitoringBattery_ = device->isBatteryMonitoringEnabled();
    device->setBatteryMonitoringEnabled(true);
    QZAnalytics::resumeSession();

    auto item = customNavigationItem();
    item->setTextColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextColor"));
    item->setTextShadowColor(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navigationBarTextShadowColor"));
    // With no navigation bar the item is still configured, only never pushed onto a bar.
    if (navigationBar_) {
        if (auto barImage = QZSDKResources::imageNamed("navBar.png"))
            navigationBar_->setBackgroundImage(barImage->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 1, 0, 1)));
        navigationBar_->setDelegate(std::static_pointer_cast<UINavigationBarDelegate>(self()));
        navigationBar_->pushNavigationItem(item, false);
    }
    // Both bar items are recreated on every viewDidLoad, so a host-set Cancel title takes effect
    // at load time.
    item->setLeftBarButtonItem(UIBarButtonItem::makeWithCustomView(createLeftButton()));
    item->setRightBarButtonItem(UIBarButtonItem::makeWithCustomView(createRightButton()));

    resetGestureRecognizer_ = UIGestureRecognizer::recognizerWithTarget<UITapGestureRecognizer>(
        self(), &QZSDKViewController::handleTapGesture);
    resetGestureRecognizer_->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self()));
    root->addGestureRecognizer(resetGestureRecognizer_);
    // The tap recognizer is attached but starts disabled.
    resetGestureRecognizer_->setEnabled(false);

    // Each pair names a shadow view and its image; views the nib lacks are skipped.
    const std::pair<const std::shared_ptr<UIImageView>*, const char*> shadows[] = {
        {&topShadowView_, "top_nav_shadow.png"}, {&bottomShadowView_, "bottom_nav_shadow.png"}};
    for (const auto& [shadowView, name] : shadows) {
        if (!*shadowView) continue;
        auto shadow = QZSDKResources::imageNamed(name);
        (*shadowView)->setImage(shadow ? shadow->stretchableImageWithLeftCapWidth(0, 0) : nullptr);
        (*shadowView)->setContentMode(UIViewContentModeScaleToFill);
    }

    if (scrollableImageView_ && scrollableImageView_->imageView()) {
        const auto& layer = scrollableImageView_->imageView()->layer();
        layer->setShadowColor(UIColor::blackColor()->CGColor());
        layer->setShadowOffset(CGSizeZero);
        layer->setShadowOpacity(0.5f);
        // A radius of 3 matches imageViewDidZoom's 6 / zoom at zoom 2.
        layer->setShadowRadius(3);
    }

    CGRect backdrop = root->bounds();
    if (usesIOS7Layout()) {
        // Under the newer layout the backdrop starts below the 20-point status bar area, whose
        // colour then comes from editor.statusBarColor; otherwise the status bar view is clear.
        backdrop.origin.y += 20;
        backdrop.size.height -= 20;
        if (statusBarView_)
            statusBarView_->setBackgroundColor(
                QZPhotoEditorCustomization::optionValueForKey("editor.statusBarColor").object<UIColor>());
    } else if (statusBarView_) {
        statusBarView_->setBackgroundColor(UIColor::clearColor());
    }
    canvasView_ = UIView::viewWithFrame(backdrop);
    // A very low zPosition together with sendSubviewToBack keeps the canvas behind every other
    // subview.
    canvasView_->layer()->setZPosition(-100000000);
    if (auto pattern = QZSDKResources::imageNamed("canvas.png"))
        canvasView_->setBackgroundColor(UIColor::colorWithPatternImage(pattern));
    canvasView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(canvasView_);
    root->sendSubviewToBack(canvasView_.get());
    // A transparent background hides the canvas by alpha while leaving it in place.
    if (transparentBackground_) canvasView_->setAlpha(0);

    if (toolSelectionView_) {
        const CGRect strip = toolSelectionView_->bounds();
        // Example: a 320 x 60 strip puts the 100 x 20 logo at (220, 40), its bottom-right corner;
        // the flexible left and top margins keep it there as the strip resizes.
        auto logo = UIView::viewWithFrame<QZLogoButton>(
            CGRectMake(CGRectGetMaxX(strip) - 100, CGRectGetMaxY(strip) - 20, 100, 20));
        logo->addTarget(self(), &QZSDKViewController::poweredByTesselPressed, UIControlEventTouchUpInside);
        logo->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
        toolSelectionView_->addSubview(logo);
        toolSelectionView_->setShouldShowFeedback(true);
        toolSelectionView_->setDelegate(std::static_pointer_cast<QZToolSelectionViewDelegate>(self()));
    }
    if (scrollableImageView_) {
        scrollableImageView_->setScrollingImageViewDelegate(
            std::static_pointer_cast<QZScrollingImageViewDelegate>(self()));
        scrollableImageView_->setBackgroundColor(UIColor::clearColor());
        scrollableImageView_->setTouchListeningEnabled(false);
        // The waiting wheel is centred over the canvas.
        if (wheelView_) wheelView_->setCenter(scrollableImageView_->center());
    }

    // Without its photo yet, the canvas waits as it does while a photo is scaled.
    if (image_)
        setupImageWithDisplayCompletionBlock(nullptr);
    else
        showAwaitingImage();

    // Test values and content are refreshed each time the view loads.
    QZABTestManager::sharedManager()->reloadValues();
    QZTesselContentManager::sharedManager()->updateContentPacks();
    QZTesselContentManager::sharedManager()->updateMessages();

    // A quick-launched tool opens once the scaled photo is on the canvas (the end of the resize
    // above): opened now it would lay out its overlays and crop box over an image view of no size.
    attemptMessaging_ = quickLaunchKey_.empty();
}

void QZSDKViewController::presentQuickLaunchTool()
{
    // Runs at most once per controller, and not at all without a key.
    if (quickLaunchKey_.empty() || quickLaunchToolPresented_) return;
    quickLaunchToolPresented_ = true;
    // The second argument is true only when no content pack was asked for.
    auto tool = toolViewControllerWithKey(quickLaunchKey_, quickLaunchContentPack_ == nullptr);
    if (tool && quickLaunchContentPack_) {
        // The pack detail is set up only when the tool is a pack selection screen; for any other
        // tool the pack is ignored.
        if (auto packTool = std::dynamic_pointer_cast<QZContentPackSelectionViewController>(tool))
            packTool->presentDetaiIAPViewControllerOnAppearanceWithContentPack(quickLaunchContentPack_);
    }
    // The tool appears without animation.
    if (tool) presentToolViewController(tool, false);
}

// ---- Image set-up ----

void QZSDKViewController::showAwaitingImage()
{
    // The canvas is hidden and Done disabled until a scaled image arrives.
    if (scrollableImageView_) scrollableImageView_->setAlpha(0);
    if (auto item = rightBarItem()) {
        if (auto doneButton = std::dynamic_pointer_cast<QZNavigationItemButton>(item->customView()))
            doneButton->setShowsDisabledState(true);
        item->setEnabled(false);
    }
    // Cleared here; the resize completion sets it back to true.
    imageFinishedResizing_ = false;
}

void QZSDKViewController::setupImageWithDisplayCompletionBlock(std::function<void()> completion)
{
    auto canvas = scrollableImageView_;
    // With scaling on, the canvas waits unless the placeholder option shows the full image
    // meanwhile. With scaling off the full image shows at once and counts as already resized, yet
    // resizeImage below still runs.
    if (shouldResizeImage_) {
        showAwaitingImage();
        CGFloat scale = 1.0f;
        // Example: if maximumEditingSize were 1024 x 1024, a 4000 x 3000 image would get a scale
        // of 0.256, so the GL instance would expect 1024 x 768.
        QZCGSizeScaleToMaxSize(image_->size(), maximumEditingSize(), &scale);
        if (glInstance_)
            glInstance_->setInitialImageSize(CGSizeMake(image_->size().width * scale, image_->size().height * scale));
        if (shouldResizeImageWithPlaceholer_ && canvas) {
            canvas->setAlpha(1);
            canvas->setImageNeedsLayout(image_, true);
        }
    } else {
        if (wheelView_) {
            wheelView_->setAlpha(0);
            wheelView_->stopAnimating();
        }
        // Without scaling the original image serves as the resized one.
        resizedImage_ = image_;
        imageFinishedResizing_ = true;
        if (glInstance_) glInstance_->setInitialImageSize(image_->size());
        if (canvas) canvas->setImageNeedsLayout(image_, true);
    }

    // The resize completion holds the controller weakly, so the scaling work does not keep a
    // closed editor alive, and the steps below are skipped once it is gone.
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    resizeImage(image_, [weakSelf, completion](std::shared_ptr<UIImage> scaled, CGFloat) {
        auto self = weakSelf.lock();
        // A failed scale (null image) leaves the canvas waiting and Done disabled.
        if (!self || !scaled) return;
        auto scaledCanvas = self->scrollableImageView_;
        self->resizedImage_ = scaled;
        if (scaledCanvas) scaledCanvas->setImageNeedsLayout(scaled, true);
        // The caller's completion runs after the scaled image is on the canvas but before
        // imageFinishedResizing_ becomes true.
        if (completion) completion();
        self->imageFinishedResizing_ = true;
        if (auto item = self->rightBarItem()) {
            item->setEnabled(true);
            if (auto done = std::dynamic_pointer_cast<QZNavigationItemButton>(item->customView()))
                done->setShowsDisabledState(false);
        }
        // The session records the scaled size as the size its modules are made on.
        self->session_->setEditingSize(scaled->size());
        if (auto instance = self->glInstance_) {
            // The source is cached before the identity render that shows it.
            instance->cacheCurrentSourceImage();
            if (scaledCanvas) instance->setRenderbufferFromOpenGLView(scaledCanvas->openGLView());
            // The OpenGL view appears only when the identity render completes, again through a
            // weak reference.
            instance->renderIdentityImageWithCompletion([weakSelf] {
                auto shown = weakSelf.lock();
                if (!shown || !shown->scrollableImageView_) return;
                shown->scrollableImageView_->showOpenGLView(true);
                // A tool opened meanwhile (the one asked for at launch) keeps its own say: a press
                // that shows the original would take a brush's touches.
                const std::shared_ptr<QZToolViewController> tool = shown->toolViewController();
                shown->scrollableImageView_->setTouchListeningEnabled(!tool || tool->supportsViewOriginalWithTouch());
            });
        }
        // The quick-launch tool opens here, once the scaled image is laid out; its own guard means
        // a later resize does not open it again.
        self->presentQuickLaunchTool();
        const CGSize original = self->image_->size();
        // The analytics event carries the original size, the scaled size and a size bucket of the
        // original.
        QZAnalytics::reportEvent("image: scaled",
                                 Value::dictionary({{"originalSize", NSStringFromCGSize(original)},
                                                    {"newSize", NSStringFromCGSize(scaled->size())},
                                                    {"bucketSize", QZAnalytics::bucketStringForImageSize(original)}}));
        // Only the scaling path fades the canvas in and the wheel out, then stops and removes the
        // wheel.
        if (self->shouldResizeImage_) {
            QZPerformUIViewAnimation(
                0.2,
                [self] {
                    if (self->scrollableImageView_) self->scrollableImageView_->setAlpha(1);
                    if (self->wheelView_) self->wheelView_->setAlpha(0);
                },
                [weakSelf](bool) {
                    auto faded = weakSelf.lock();
                    if (!faded || !faded->wheelView_) return;
                    faded->wheelView_->stopAnimating();
                    faded->wheelView_->removeFromSuperview();
                });
        }
    });
}

void QZSDKViewController::resizeImage(const std::shared_ptr<UIImage>& image,
                                      std::function<void(std::shared_ptr<UIImage>, CGFloat)> completion)
{
    CGFloat scale = 1.0f;
    // The scale stays 1 when resizing is off, so the server works at full size.
    if (shouldResizeImage_) QZCGSizeScaleToMaxSize(image->size(), maximumEditingSize(), &scale);
    if (glInstance_)
        glInstance_->setInitialImageSize(CGSizeMake(image->size().width * scale, image->size().height * scale));

    // The server is made with the same GL instance that the completion checks before handing data
    // over.
    auto server = QZBitmapImageServer::make(image->CGImage(), scale, image->imageOrientation(), glInstance_);
    if (!server) {
        // On failure the completion is never called, and the canvas stays as it was.
        NSLog("%s %@", "-[QZSDKViewController resizeImage:completion:]", "The image could not be scaled.");
        return;
    }
    server->drawImage();
    std::weak_ptr<QZSDKViewController> weakSelf = self();
    // The server is held by its own queued step; the completion lets it go once it has run.
    server->getProcessedImageAndData([weakSelf, scale, completion, server](CGImageRef cgImage, std::uint8_t* data) {
        std::shared_ptr<QZOpenGLInstance> instance;
        // glInstance_ is read on the main queue through the weak pointer, so a destroyed
        // controller yields no instance and no data is fed.
        syncToMain([&] {
            if (auto self = weakSelf.lock()) instance = self->glInstance_;
        });
        // Data is fed only to the instance the server was made with, and only when there is an
        // image.
        if (instance && cgImage && server->glInstance() == instance)
            instance->setInputImageDataFromGLQueue(
                data, CGSizeMake(CGFloat(CGImageGetWidth(cgImage)), CGFloat(CGImageGetHeight(cgImage))), true);
        syncToMain([&] {
            // Wrapped at scale 1 and orientation Up; a null CGImage gives the completion a null
            // image, which setupImageWithDisplayCompletionBlock ignores.
            auto scaled = cgImage ? UIImage::imageWithCGImage(cgImage, 1, UIImageOrientationUp) : nullptr;
            if (completion) completion(scaled, scale);
            // cancelProcessing runs after the completion, still on the main queue.
            server->cancelProcessing();
        });
    });
}

// ---- Appearing and disappearing ----

void QZSDKViewController::resetStagingWarningForTesting()
{
    // Lets tests see the staging warning again.
    stagingWarningShown = false;
}

void QZSDKViewController::viewWillAppear(bool animated)
{
    QZViewController::viewWillAppear(animated);
    // The warning shows at most once per process, and only while the staging option is on; the
    // flag is set before the alerts are shown.
    if (stagingWarningShown) return;
    if (!QZPhotoEditorCustomization::optionValueForKey("editor.useTDVStagingEnvironment").boolValue()) return;
    stagingWarningShown = true;
    std::shared_ptr<NSError> error;
    QZPhotoEditorCustomization::checkForResourceBundleError(&error);
    // A resource bundle error adds a separate alert, shown before the staging one.
    if (error) UIAlertView::make("Customization Warning", error->localizedDescription(), {}, "Ok")->show();
    UIAlertView::make("Warning", "This app currently points to the staging environment of the content service.", {},
                      "OK")
        ->show();
}

void QZSDKViewController::viewWillDisappear(bool animated)
{
    QZViewController::viewWillDisappear(animated);
    // Puts back the host's battery-monitoring setting saved in viewDidLoad.
    UIDevice::currentDevice()->setBatteryMonitoringEnabled(wasMonitoringBattery_);
    // While a tool view controller is set, resources stay loaded and the analytics session is not
    // finalized.
    if (!toolViewController_) {
        unloadResourcesIfNeeded();
        QZAnalytics::finalizeSession();
    }
}

UIStatusBarStyle QZSDKViewController::preferredStatusBarStyle()
{
    // The option's integer is taken as the status bar style as it stands.
    return UIStatusBarStyle(QZPhotoEditorCustomization::optionValueForKey("editor.statusBarStyle").integerValue());
}

void QZSDKViewController::didReceiveMemoryWarning()
{
    QZViewController::didReceiveMemoryWarning();
    // The tool hears of the warning before the shared resources are unloaded.
    if (toolViewController_) toolViewController_->didReceiveMemoryWarning();
    QZSDKResources::unloadResources();
}

// ---- Rotation ----

UIInterfaceOrientationMask QZSDKViewController::interfaceOrientationMaskForOrientation(NSInteger orientation)
{
    // Orientations 1 to 4 map to the bit 1 << value, and any other value adds nothing: 3 gives 8.
    return orientation >= 1 && orientation <= 4 ? UIInterfaceOrientationMask(1) << orientation : 0;
}

UIInterfaceOrientationMask QZSDKViewController::supportedInterfaceOrientations()
{
    Value orientations = QZPhotoEditorCustomization::optionValueForKey("editor.supportedOrientations");
    // No configured orientations falls back to orientation 1 alone, which gives mask 2.
    if (orientations.count() == 0) orientations = Value::array({Value(1)});
    UIInterfaceOrientationMask mask = 0;
    for (std::size_t i = 0; i < orientations.count(); ++i)
        mask |= interfaceOrientationMaskForOrientation(orientations[i].integerValue());
    return mask;
}

bool QZSDKViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation)
{
    // Here, unlike supportedInterfaceOrientations, an empty list allows no orientation.
    const Value orientations = QZPhotoEditorCustomization::optionValueForKey("editor.supportedOrientations");
    bool allowed = false;
    for (std::size_t i = 0; i < orientations.count(); ++i)
        allowed = allowed || orientations[i].integerValue() == NSInteger(orientation);
    // An open tool can veto an orientation the configuration allows.
    if (allowed && toolViewController_)
        allowed = toolViewController_->shouldAutorotateToInterfaceOrientation(orientation);
    return allowed;
}

void QZSDKViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The canvas is relaid out before the tool hears of the rotation.
    if (scrollableImageView_) scrollableImageView_->setNeedsLayout();
    if (toolViewController_) toolViewController_->willRotateToInterfaceOrientation(orientation, duration);
}

void QZSDKViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
{
    QZViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (scrollableImageView_) scrollableImageView_->willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (toolViewController_) toolViewController_->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void QZSDKViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation)
{
    QZViewController::didRotateFromInterfaceOrientation(orientation);
    if (toolViewController_) toolViewController_->didRotateFromInterfaceOrientation(orientation);
}

CGAffineTransform QZSDKViewController::getContentTransformFromInterfaceOrientation(NSInteger from, NSInteger to)
{
    constexpr float pi = std::numbers::pi_v<float>;
    const auto is = [&](NSInteger f, NSInteger t) { return from == f && to == t; };
    // These four pairs of orientation numbers rotate by a quarter turn of -pi/2, for example from
    // 2 to 3.
    if (is(2, 3) || is(3, 1) || is(1, 4) || is(4, 2)) return CGAffineTransformMakeRotation(-pi / 2);
    // Opposite pairs (1 and 2, 3 and 4) rotate by pi.
    if (is(2, 1) || is(1, 2) || is(3, 4) || is(4, 3)) return CGAffineTransformMakeRotation(pi);
    if (is(2, 4) || is(4, 1) || is(1, 3) || is(3, 2)) return CGAffineTransformMakeRotation(pi / 2);
    // The same orientation on both sides, or any pair outside these lists, gives the identity.
    return CGAffineTransformIdentity;
}

// ---- Canvas ----

void QZSDKViewController::imageViewBeganZooming(QZScrollingImageView* canvas)
{
    // Each canvas gesture is forwarded only while a tool is open.
    if (toolViewController_) toolViewController_->imageViewBeganZooming(canvas);
}

void QZSDKViewController::imageViewStoppedZooming(QZScrollingImageView* canvas)
{
    if (toolViewController_) toolViewController_->imageViewStoppedZooming(canvas);
}

void QZSDKViewController::imageViewBeganDragging(QZScrollingImageView* canvas)
{
    if (toolViewController_) toolViewController_->imageViewBeganDragging(canvas);
}

void QZSDKViewController::imageViewStoppedDragging(QZScrollingImageView* canvas)
{
    if (toolViewController_) toolViewController_->imageViewStoppedDragging(canvas);
}

void QZSDKViewController::imageViewDidZoom(QZScrollingImageView* canvas)
{
    // The radius shrinks as zoom grows so the shadow keeps its on-screen size: zoom 2 gives 3. A
    // zero zoom is skipped, since it cannot divide.
    if (scrollableImageView_ && scrollableImageView_->imageView() && scrollableImageView_->zoomScale() > 0)
        scrollableImageView_->imageView()->layer()->setShadowRadius(6 / scrollableImageView_->zoomScale());
    if (toolViewController_) toolViewController_->imageViewDidZoom(canvas);
}

std::optional<bool> QZSDKViewController::imageViewIsPointInsideEvent(QZScrollingImageView* canvas, CGPoint point,
                                                                     const UIEvent*)
{
    const CGRect frame = canvas->frame();
    // The hit area is the canvas frame grown on every side by the frame's left offset from the
    // root view's bounds: a frame at x = 10 grows by 10 all round.
    const CGFloat d = CGRectGetMinX(frame) - CGRectGetMinX(view()->bounds());
    // The point is the canvas's own; the grown frame is its superview's.
    const CGPoint inSuperview = CGPointMake(point.x - canvas->bounds().origin.x + frame.origin.x,
                                            point.y - canvas->bounds().origin.y + frame.origin.y);
    // CGRectInset with negative values grows the frame; the containment test is done in the
    // superview's coordinates.
    return CGRectContainsPoint(CGRectInset(frame, -d, -d), inSuperview);
}

}  // namespace tessel
