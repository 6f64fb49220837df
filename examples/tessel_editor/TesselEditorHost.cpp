#include "TesselEditorHost.h"

#include "ExampleContentService.h"

#include "TesselSDK/script/TesselScriptPlayer.h"
#include "TesselSDK/script/TesselScriptQueueWatch.h"

#include "TesselSDK/remote/store/QZAssetManager.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDK/remote/translations/QZTranslationManager.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchClock.h"
#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlatformSettings.h"
#include "ImageIO/ImageIOImageFile.h"
#include "Network/NSURL.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageCodecs.h"
#include "UIKit/UIImageView.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tessel {

namespace tessel_editor {

namespace {

// The progress HUD's side, in points, as the tool screens show it.
constexpr CGFloat kProgressSide = 100;

}  // namespace

std::string defaultContentRoot()
{
    return PlatformSettings::defaultSandboxRoot();
}

bool isContentServiceRoot(const std::string& url)
{
    auto parsed = NSURL::URLWithString(url);
    if (!parsed || parsed->host().empty()) return false;
    return parsed->scheme() == "http" || parsed->scheme() == "https";
}

bool applyContentOptions(const ContentOptions& options, std::string* error)
{
    const std::filesystem::path root = options.contentRoot.value_or(defaultContentRoot());
    if (root.empty()) {
        // Never a folder in /tmp that every user of the machine shares.
        if (error)
            *error = "no folder for the editor's data: HOME is not set and the password database gives no home "
                     "for this user; name one with --content-root DIR";
        return false;
    }
    std::error_code made;
    std::filesystem::create_directories(root, made);
    if (made || !std::filesystem::is_directory(root)) {
        if (error)
            *error = "cannot make the content root " + root.string() + ": " +
                     (made ? made.message() : std::string("not a folder"));
        return false;
    }
    PlatformSettings::setSandboxRoot(std::filesystem::absolute(root).lexically_normal().string());
    // What was opened under another root is opened again under this one.
    QZTesselContentManager::resetSharedManagerForTesting();
    QZTranslationManager::resetSharedManagerForTesting();
    NSUserDefaults::resetStandardUserDefaults();
    if (options.server) {
        useExampleContentService(*options.server);
    }
    return true;
}

void configureDevice(Device device, float scale)
{
    if (device == Device::Tablet) {
        PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPad);
        PlatformSettings::setScreenSize(768, 1024);
    } else {
        PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPhone);
        PlatformSettings::setScreenSize(320, 568);
    }
    PlatformSettings::setScreenScale(scale);
    PlatformSettings::setSystemVersion("7.0");
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

std::shared_ptr<UIImage> EditorHost::readPhoto(const std::string& path, std::string* error,
                                               const std::function<void(const std::shared_ptr<UIImage>&)>& started)
{
    std::string reason;
    if (auto photo = UIImage::imageWithContentsOfFile(path, &reason, started)) return photo;
    if (error) *error = ImageIOQuotedName(path) + ": " + reason;
    return nullptr;
}

std::shared_ptr<EditorHost> EditorHost::open(const std::shared_ptr<UIImage>& photo, std::string* error, Clock clock,
                                             const QuickLaunch& launch, MessageCards cards)
{
    if (!photo) {
        if (error) *error = "the editor could not be made";
        return nullptr;
    }
    return openWith(photo, error, clock, launch, cards);
}

std::shared_ptr<EditorHost> EditorHost::openAwaitingPhoto(std::string* error, Clock clock, const QuickLaunch& launch)
{
    return openWith(nullptr, error, clock, launch, MessageCards::Shown);
}

std::shared_ptr<EditorHost> EditorHost::openWith(const std::shared_ptr<UIImage>& photo, std::string* error, Clock clock,
                                                 const QuickLaunch& launch, MessageCards cards)
{
    if (clock == Clock::Script) DispatchClock::useVirtualTime(true);
    // As every host does before the editor reads the content store.
    TesselSDKRemoteRegisterClasses();
    auto host = std::make_shared<EditorHost>(Key{});
    host->window_ = UIWindow::window();
    host->rootController_ = UIViewController::make();
    host->window_->setRootViewController(host->rootController_);
    host->window_->makeKeyAndVisible();

    if (photo) {
        host->editor_ = launch.tool ? QZPhotoEditorController::initWithImageQuickLaunchTool(photo, *launch.tool)
                        : launch.pack
                            ? QZPhotoEditorController::initWithImageQuickLaunchContentIdentifier(photo, *launch.pack)
                            : QZPhotoEditorController::initWithImage(photo);
    } else {
        host->editor_ = NSObject::create<QZSDKViewController>([&](QZSDKViewController& editor) {
            return editor.initAwaitingImage(launch.tool.value_or(""), launch.pack.value_or(""));
        });
    }
    if (!host->editor_) {
        if (error) *error = "the editor could not be made";
        return nullptr;
    }
    // Applied edits are a person's work: Cancel asks before throwing them away.
    host->editor_->setShouldConfirmCancel(true);
    host->editor_->setDelegate(std::static_pointer_cast<QZPhotoEditorControllerDelegate>(host));
    if (photo) host->makeReplay(photo);
    if (cards == MessageCards::NotShown) {
        // Loaded now, as presenting would load it: its load decides whether a card is shown as it
        // appears, and the answer is changed after.
        host->editor_->view();
        host->editor_->setAttemptMessaging(false);
    }
    host->rootController_->presentViewController(host->editor_, false);
    return host;
}

void EditorHost::previewPhoto(const std::shared_ptr<UIImage>& photo)
{
    if (photo_ || !photo || !editor_) return;
    editor_->setImage(photo);
}

void EditorHost::receivePhoto(const std::shared_ptr<UIImage>& photo)
{
    if (photo_ || !photo || !editor_) return;
    // The preview is scaled first: the full-size replay's set-up does not hold the photo back.
    editor_->setImage(photo);
    makeReplay(photo);
}

void EditorHost::makeReplay(const std::shared_ptr<UIImage>& photo)
{
    photo_ = photo;
    // The full-size replay, at the photo's own size: it delivers once Done closes the session. On
    // the GPU its textures (three full-size images) go when the editor closes, before the result is
    // written; where GL is rasterised in software it replays on the CPU server instead.
    QZPhotoEditorContext::setHighResOutputSizeLimit(-1);
    QZPhotoEditorCustomization::purgeGPUMemoryWhenPossible(true);
    context_ = editor_->session()->createContextWithImage(photo);
    if (!context_) return;
    std::weak_ptr<EditorHost> weakHost = shared_from_this();
    context_->render([weakHost](std::shared_ptr<UIImage> image) {
        auto heard = weakHost.lock();
        if (!heard || heard->outcome_ != Outcome::Finished) return;
        heard->delivered_ = true;
        // An unmodified context delivers nil: the photo is the result. An edited one that delivers
        // nil has failed (or was cancelled), and the unedited photo is no result of the edit.
        const bool edited = heard->context_ && heard->context_->isModified();
        heard->result_ = image ? image : edited ? nullptr : heard->photo_;
    });
}

EditorHost::~EditorHost()
{
    close();
}

bool EditorHost::settle()
{
    return ScriptPlayer::settle();
}

void EditorHost::photoEditorFinishedWithImage(QZSDKViewController*, std::shared_ptr<UIImage>)
{
    outcome_ = Outcome::Finished;
    if (!context_) {
        delivered_ = true;
        result_ = photo_;
    }
    // The full-size photo is still to be rendered and written: a person sees that it is under way.
    if (window_ && !progressView_) {
        const CGRect bounds = window_->bounds();
        progressView_ = UIView::viewWithFrame<QZProgressHUDView>(
            CGRectIntegral(CGRectMake(CGRectGetMidX(bounds) - kProgressSide / 2,
                                      CGRectGetMidY(bounds) - kProgressSide / 2, kProgressSide, kProgressSide)));
        window_->addSubview(progressView_);
    }
}

EditorHost::Delivery EditorHost::delivery() const
{
    // Nothing is rendered for an editor that did not finish.
    if (outcome_ != Outcome::Finished) return Delivery::Failed;
    if (delivered_) return result_ ? Delivery::Delivered : Delivery::Failed;
    // A cancelled replay never delivers an image, nor one whose job has gone without delivering.
    if (!context_ || context_->isCanceled() || context_->renderJobs().empty()) return Delivery::Failed;
    return Delivery::Working;
}

std::shared_ptr<UIImage> EditorHost::waitForResult(const std::function<void()>& turn)
{
    QueueWatch watches[] = {{kGPUQueueName, QZDispatchPriorityQueue::processingQueue(), queueStallLimit()},
                            {kCPUQueueName, QZDispatchPriorityQueue::cpuHiresProcessingQueue(), queueStallLimit()}};
    while (delivery() == Delivery::Working) {
        turn();
        for (QueueWatch& watch : watches)
            if (watch.stuck()) exitStuck(watch);
    }
    return result_;
}

std::shared_ptr<UIImage> EditorHost::waitForResult()
{
    return waitForResult([] { settle(); });
}

void EditorHost::photoEditorCanceled(QZSDKViewController*)
{
    outcome_ = Outcome::Cancelled;
}

bool EditorHost::requestClose()
{
    if (outcome_ != Outcome::Editing || !editor_ || !editor_->shouldConfirmCancel() || !editor_->hasChangesToLose())
        return true;
    if (!editor_->isShowingConfirmation()) editor_->cancelButtonPressed();
    return false;
}

bool EditorHost::writeResult(const std::string& path, std::string* error, bool* composited)
{
    if (!result_) {
        if (error) *error = path + ": no result to write";
        return false;
    }
    letEditorGoKeepingPicture();
    return UIImageWriteToFile(result_, path, error, composited);
}

std::string EditorHost::writeResultAsNew(const std::function<std::string(int)>& name, int count, std::string* error,
                                         bool* composited)
{
    if (!result_) {
        if (error) *error = name(1) + ": no result to write";
        return "";
    }
    letEditorGoKeepingPicture();
    return UIImageWriteToNewFile(result_, name, count, error, composited);
}

void EditorHost::letEditorGoKeepingPicture()
{
    if (window_ && progressView_ && !heldPicture_) {
        if (std::shared_ptr<UIImage> picture = window_->snapshot()) {
            auto held = UIImageView::imageViewWithImage(picture);
            held->setFrame(window_->bounds());
            held->setContentMode(UIViewContentModeScaleToFill);
            window_->insertSubviewBelowSubview(held, progressView_.get());
            heldPicture_ = held;
        }
    }
    // The result is then written strip by strip beside the target and renamed into place, never
    // encoded whole in memory beside the photo.
    releaseEditor();
}

void EditorHost::releaseEditor()
{
    if (rootController_ && rootController_->presentedViewController())
        rootController_->dismissViewControllerAnimated(false);
    settle();
    if (context_) context_->cancelRendering();
    context_.reset();
    editor_.reset();
    settle();
}

void EditorHost::close()
{
    if (!window_) return;
    releaseEditor();
    for (auto* view : {static_cast<UIView*>(progressView_.get()), heldPicture_.get()})
        if (view) view->removeFromSuperview();
    progressView_.reset();
    heldPicture_.reset();
    window_->setRootViewController(nullptr);
    rootController_.reset();
    window_.reset();
    settle();
}

}  // namespace tessel_editor

}  // namespace tessel
