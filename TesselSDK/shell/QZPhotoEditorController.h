#pragma once
// The host's entry into the editor. Every factory answers the root screen, the object the host
// gives a delegate and presents; the delegate hears the edited image or the cancellation. Where no
// GL context can be made the root screen cannot edit: its setupFailure() says why, at once.

#include "UIKit/UIImage.h"

#include "Foundation/Value.h"
#include "TesselSDKFoundation/QZShutdown.h"

#include <memory>
#include <optional>
#include <string>

namespace tessel {

class QZSDKViewController;

// Every method is optional: the defaults stand for a delegate that does not implement it.
class QZPhotoEditorControllerDelegate {
public:
    virtual ~QZPhotoEditorControllerDelegate() = default;
    virtual void photoEditorFinishedWithImage(QZSDKViewController* /*editor*/, std::shared_ptr<UIImage> /*image*/) {}
    virtual void photoEditorCanceled(QZSDKViewController* /*editor*/) {}
    // nullopt: not implemented, which unloads the caches as YES does.
    virtual std::optional<bool> photoEditorShouldUncacheResources(QZSDKViewController* /*editor*/)
    {
        return std::nullopt;
    }
};
using QZPhotoEditorControllerDelegate_Private = QZPhotoEditorControllerDelegate;

// The keys of initWithImage(image, options) are kQZPhotoEditorControllerToolsKey and its neighbours
// (QZPhotoEditorCustomization.h).


class QZPhotoEditorController {
public:
    // Nil for a nil image.
    static std::shared_ptr<QZSDKViewController> initWithImage(const std::shared_ptr<UIImage>& image);
    static std::shared_ptr<QZSDKViewController> initWithImage(const std::shared_ptr<UIImage>& image,
                                                              const Value& options);
    static std::shared_ptr<QZSDKViewController> initWithImageQuickLaunchTool(const std::shared_ptr<UIImage>& image,
                                                                             const std::string& toolKey);
    static std::shared_ptr<QZSDKViewController>
    initWithImageQuickLaunchContentIdentifier(const std::shared_ptr<UIImage>& image, const std::string& identifier);
    static std::string versionString();
    // Queues on the main queue: the pack store made, then a pack update.
    static void fetchContent();
    // Turns the main queue until every block queued so far on the editor's GPU and CPU queues has
    // run and the main queue has nothing left, for at most `seconds` of real time: false when work
    // was still under way then, or after shutdown. On the main thread only.
    // While exit runs on another thread it does not return (that exit ends the process).
    static bool waitUntilIdle(double seconds = 30);
    // QZShutdown::stop under the editor's name (TesselSDKFoundation/QZShutdown.h names every door to
    // the one stop): the SDK's background work stopped for good, at most `seconds` waited for the
    // blocks under way, then what the SDK opened released. Main thread.
    static bool shutdown(double seconds = kQZExitWaitSeconds);
};

}  // namespace tessel
