/*
 * Static entry points the host calls to build the editor's root screen and to drive the SDK's
 * background work. Every factory goes through makeRootScreen. It checks the thread, answers null
 * for a null image, calls QZStopBackgroundWorkAtExit, and only then creates a QZSDKViewController
 * through the matching init overload. fetchContent registers the content record classes at once,
 * then queues the store and its updates on the main queue. waitUntilIdle and shutdown hand
 * straight over to the exit-wait and shutdown helpers.
 */
#include "TesselSDK/shell/QZPhotoEditorController.h"

#include "TesselSDK/TesselVersion.h"

#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"

#include "TesselSDK/shell/QZExitWait.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"

namespace tessel {

namespace {

// `call` is the host's own call, named when it comes from another thread than the main one: the
// call inside it that would notice first means nothing to the host.
template <class Init>
std::shared_ptr<QZSDKViewController> makeRootScreen(const char* call, const std::shared_ptr<UIImage>& image, Init init)
{
    // The thread check comes before the null-image test, so a call from the wrong thread is
    // reported under the host's own method name even when the image is null.
    DispatchMainQueue::requireMainThread(call);
    // A null image yields no screen, and neither the exit hook nor any init runs.
    if (!image) return nullptr;
    QZStopBackgroundWorkAtExit();
    // init forwards to the QZSDKViewController init overload the caller chose, with the arguments
    // the lambda captured.
    return NSObject::create<QZSDKViewController>(std::move(init));
}

}  // namespace

std::shared_ptr<QZSDKViewController> QZPhotoEditorController::initWithImage(const std::shared_ptr<UIImage>& image)
{
    // Both initWithImage overloads report under the same call name.
    return makeRootScreen("QZPhotoEditorController::initWithImage", image,
                          [&](QZSDKViewController& editor) { return editor.initWithImage(image); });
}

std::shared_ptr<QZSDKViewController> QZPhotoEditorController::initWithImage(const std::shared_ptr<UIImage>& image,
                                                                            const Value& options)
{
    return makeRootScreen("QZPhotoEditorController::initWithImage", image,
                          [&](QZSDKViewController& editor) { return editor.initWithImage(image, options); });
}

std::shared_ptr<QZSDKViewController>
QZPhotoEditorController::initWithImageQuickLaunchTool(const std::shared_ptr<UIImage>& image, const std::string& toolKey)
{
    return makeRootScreen("QZPhotoEditorController::initWithImageQuickLaunchTool", image,
                          [&](QZSDKViewController& editor) { return editor.initWithImageQuickLaunchTool(image, toolKey); });
}

std::shared_ptr<QZSDKViewController>
QZPhotoEditorController::initWithImageQuickLaunchContentIdentifier(const std::shared_ptr<UIImage>& image,
                                                                   const std::string& identifier)
{
    return makeRootScreen("QZPhotoEditorController::initWithImageQuickLaunchContentIdentifier", image,
                          [&](QZSDKViewController& editor) {
        return editor.initWithImageQuickLaunchContentIdentifier(image, identifier);
    });
}

std::string QZPhotoEditorController::versionString()
{
    // The version string compiled in from TesselVersion.h.
    return TESSEL_VERSION_STRING;
}

void QZPhotoEditorController::fetchContent()
{
    // Hosts may fetch before any editor exists: the records' classes first.
    TesselSDKRemoteRegisterClasses();
    // The store is touched first so its managed object context exists before the pack and message
    // updates use it; all three steps run later on the main queue, so fetchContent itself does not
    // wait for them.
    dispatch_async(dispatch_get_main_queue(), [] {
        auto manager = QZTesselContentManager::sharedManager();
        manager->contentPackManagedObjectContext();
        manager->updateContentPacks();
        manager->updateMessages();
    });
}

bool QZPhotoEditorController::waitUntilIdle(double seconds)
{
    // Hands over directly; the result is the helper's answer.
    return QZWaitForEditorWork(seconds);
}

bool QZPhotoEditorController::shutdown(double seconds)
{
    // Hands over to the one shared stop described in QZShutdown.h.
    return QZShutdown::stop(seconds);
}

}  // namespace tessel
