/*
 * Sets up a phone-sized screen and loads the photo, then builds a window, root controller, editor
 * and host delegate and starts a full-size render of the photo before presenting the editor. For
 * the moments "after-init", "before" and "laid-out" it stops on the real clock. For any other
 * moment it plays the lines of linesFor on the script player's virtual clock. With an output path,
 * it then waits for the render and writes it as a PNG. Every moment ends through reached, which
 * hands the objects to keep, then exits or returns 0.
 */
#include "HostEdit.h"

#include "TesselSDK/TesselSDK.h"
#include "TesselSDK/script/TesselScriptPlayer.h"
#include "UIKit/UIApplication.h"
#include "Dispatch/DispatchRunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <memory>
#include <vector>

using namespace tessel;

namespace {

// Records how the edit ended; the script player's state function reads these flags.
class Host : public QZPhotoEditorControllerDelegate {
public:
    void photoEditorFinishedWithImage(QZSDKViewController*, std::shared_ptr<UIImage>) override { finished = true; }
    void photoEditorCanceled(QZSDKViewController*) override { cancelled = true; }

    bool finished = false;
    bool cancelled = false;
};

// Ends on the drag, so that its previews are still under way on the GPU queue.
const std::vector<std::string> kOpenAdjust = {"wait 1", "drag 310,510 10,510 1.0", "wait 1", "tap Adjust", "wait 0.5",
                                              "drag 160,485 300,485 0.5"};

// Unknown moments and the real-time ones get no lines at all.
std::vector<std::string> linesFor(const std::string& moment)
{
    if (moment == "in-tool") return kOpenAdjust;
    if (moment == "after-done") {
        std::vector<std::string> lines = kOpenAdjust;
        lines.insert(lines.end(), {"wait 0.5", "tap Apply", "wait 0.5", "tap Done"});
        return lines;
    }
    if (moment == "after-cancel") return {"wait 1", "tap Cancel"};
    return {};
}

}  // namespace

int editUntil(const std::string& moment, const std::string& photoPath, const std::string& output,
              bool temporaryDelegate, bool exitThere, const std::function<void(const EditObjects&)>& keep)
{
    EditObjects made;
    // The moment reached: main returns from here, or the process exits on the spot.
    auto reached = [exitThere, &made, &keep] {
        if (keep) keep(made);
        if (exitThere) std::exit(0);
        return 0;
    };
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPhone);
    PlatformSettings::setScreenSize(320, 568);
    PlatformSettings::setScreenScale(2);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    std::string reason;
    std::shared_ptr<UIImage> photo = UIImage::imageWithContentsOfFile(photoPath, &reason);
    if (!photo) {
        std::fprintf(stderr, "cannot read %s: %s\n", photoPath.c_str(), reason.c_str());
        return 1;
    }
    // Laid out in real time, as a host's own loop would turn: the photo's first GL work is then
    // at any point of its way when main returns.
    const bool realTime = moment == "after-init" || moment == "before" || moment == "laid-out";
    if (!realTime) tessel_editor::ScriptPlayer::useVirtualClock();

    auto host = std::make_shared<Host>();
    made.delegate = host;
    std::shared_ptr<UIWindow> window = UIWindow::window();
    made.window = window;
    std::shared_ptr<UIViewController> root = UIViewController::make();
    made.root = root;
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    std::shared_ptr<QZSDKViewController> editor = QZPhotoEditorController::initWithImage(photo);
    made.editor = editor;
    // A null editor prints an empty reason.
    if (!editor || !editor->setupFailure().empty()) {
        std::fprintf(stderr, "the editor cannot edit here: %s\n", editor ? editor->setupFailure().c_str() : "");
        return 1;
    }
    // Returns before any delegate is set or the editor presented.
    if (moment == "after-init") return reached();
    // The temporary is owned only by this call; made.delegate still holds host.
    if (temporaryDelegate)
        editor->setDelegate(std::make_shared<Host>());
    else
        editor->setDelegate(host);
    QZPhotoEditorContext::setHighResOutputSizeLimit(-1);
    std::shared_ptr<QZPhotoEditorContext> context = editor->session()->createContextWithImage(photo);
    auto result = std::make_shared<std::shared_ptr<UIImage>>();
    // The result box is shared, so the render callback can fill it after this frame has returned.
    if (context) context->render([result](std::shared_ptr<UIImage> image) { *result = std::move(image); });
    root->presentViewController(editor, false);

    if (moment == "laid-out") {
        std::random_device seed;
        // 0.1 plus a value in [0, 0.5) gives 0.1 to 0.6 s.
        const double seconds = 0.1 + std::uniform_real_distribution<double>(0, 0.5)(seed);
        DispatchRunLoop::runUntil([] { return false; }, seconds);
    }
    if (realTime) return reached();

    tessel_editor::ScriptPlayer player(
        window,
        [&host] {
            using tessel_editor::EditState;
            return host->finished ? EditState::Finished : host->cancelled ? EditState::Cancelled : EditState::Editing;
        },
        std::nullopt);
    const tessel_editor::ScriptResult played = player.run(linesFor(moment));
    if (played.status == tessel_editor::ScriptResult::Status::Failed) {
        std::fprintf(stderr, "line %d: %s\n", played.line, played.message.c_str());
        return 1;
    }
    // Returns while previews or the full-size replay still run.
    if (output.empty()) return reached();  // whatever still runs

    // The full-size replay, written once delivered.
    while (!*result && !context->renderJobs().empty()) QZPhotoEditorController::waitUntilIdle(1);
    if (!*result || !UIImageWritePNGToFile(*result, output, &reason)) {
        std::fprintf(stderr, "the edited photo was not written: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
