// embed_host: the smallest program that embeds the Tessel editor, built against the installed
// package (see CMakeLists.txt beside it and docs/EMBEDDING.md).
//
//   embed_host [--script FILE] INPUT OUTPUT.png
//
// It opens the editor on the photo INPUT in a phone's layout (320 x 568 points). Done writes the
// edits, replayed on the photo at its full size, to OUTPUT.png; Cancel prints "cancelled" and
// writes nothing. With --script the editor runs headless and the script's touches, in the
// language of tessel_editor's scripts, play it (its screenshot lines skipped, said once); without,
// a person uses it in a desktop window.
//
// Exit status: 0 done or cancelled; 1 the work failed (INPUT unreadable, the editor cannot edit
// here, no window, a script that ended before Done or Cancel, OUTPUT.png not written); 2 a
// malformed command line; 3 a script line failed; 128 + the signal when SIGINT, SIGTERM or SIGHUP
// ended the window (one line says whether the edit was written).

#include "TesselSDK/TesselSDK.h"

#include "TesselSDK/script/TesselScriptPlayer.h"
#include "TesselSDK/script/TesselScriptText.h"
#ifdef EMBED_HOST_HAS_WINDOW
#include "UIKit/sdl/UISDLHost.h"
#endif
#include "Foundation/ProcessInterrupt.h"
#include "UIKit/UIApplication.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace tessel;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitScript = 3;

int failed(const std::string& message)
{
    std::fprintf(stderr, "embed_host: %s\n", message.c_str());
    return kExitFailed;
}

// The host's side of the editor: the delegate hears Done or Cancel, and the replay context made
// from the editor's session renders the edits on the full-size photo once Done closes the session
// (the delegate's own image has the editing size).
class Host : public QZPhotoEditorControllerDelegate {
public:
    enum class State { Editing, Finished, Cancelled };

    void photoEditorFinishedWithImage(QZSDKViewController*, std::shared_ptr<UIImage>) override
    {
        state = State::Finished;
    }
    void photoEditorCanceled(QZSDKViewController*) override { state = State::Cancelled; }

    State state = State::Editing;
    std::shared_ptr<QZPhotoEditorContext> context;
    bool rendered = false;
    std::shared_ptr<UIImage> result;
};

// The device the editor lays itself out for: a phone held upright, two pixels a point.
void configurePhone()
{
    PlatformSettings::setInterfaceIdiom(UIUserInterfaceIdiomPhone);
    PlatformSettings::setScreenSize(320, 568);
    PlatformSettings::setScreenScale(2);
    PlatformSettings::setSystemVersion("7.0");
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

// Ended by a signal (Foundation/ProcessInterrupt.h): one line, and 128 + the signal.
int interrupted(bool written)
{
    std::fprintf(stderr, "embed_host: interrupted: the edit was %s\n", written ? "written" : "not written");
    return 128 + interruptSignal();
}

// After Done: turns the host's loop until the full-size replay has delivered (nil when nothing
// was edited: the photo itself is the result), then writes it. A signal before the write leaves
// OUTPUT.png as it was; one during the write lets it finish.
int writeResult(Host& host, const std::shared_ptr<UIImage>& photo, const std::string& output,
                const std::function<void()>& turn)
{
    while (!host.rendered && host.context && !host.context->isCanceled() && !host.context->renderJobs().empty() &&
           !interruptSignal())
        turn();
    if (interruptSignal()) return interrupted(false);
    std::shared_ptr<UIImage> image = host.rendered ? host.result : nullptr;
    if (!image && host.context && !host.context->isModified()) image = photo;
    if (!image) return failed("the edited photo was not delivered");
    std::string error;
    if (!UIImageWritePNGToFile(image, output, &error)) return failed("cannot write " + output + ": " + error);
    if (interruptSignal()) return interrupted(true);
    return 0;
}

// Headless: the script player touches the window as a person would, on the virtual clock.
int playScript(const std::string& scriptPath, const std::shared_ptr<UIWindow>& window, Host& host,
               const std::shared_ptr<UIImage>& photo, const std::string& output)
{
    std::string text, reason;
    if (!tessel_editor::readScriptFile(scriptPath, 1 << 20, &text, &reason))
        return failed("cannot read the script " + scriptPath + ": " + reason);
    tessel_editor::ScriptPlayer player(
        window,
        [&host] {
            using tessel_editor::EditState;
            return host.state == Host::State::Finished    ? EditState::Finished
                   : host.state == Host::State::Cancelled ? EditState::Cancelled
                                                          : EditState::Editing;
        },
        std::nullopt);
    // The scripts of examples/scripts play as written: their screenshots are for tessel_editor.
    player.setScreenshotSkippedHandler(
        [] { std::fputs("embed_host: the script's screenshot lines are skipped: it takes no screenshots\n", stderr); });
    const tessel_editor::ScriptResult played = player.run(tessel_editor::splitLines(text));
    switch (played.status) {
    case tessel_editor::ScriptResult::Status::Failed:
        std::fprintf(stderr, "embed_host: line %d: %s\n", played.line, played.message.c_str());
        return kExitScript;
    case tessel_editor::ScriptResult::Status::Cancelled: std::printf("cancelled\n"); return 0;
    case tessel_editor::ScriptResult::Status::Ended: return failed("the script ended before Done or Cancel");
    case tessel_editor::ScriptResult::Status::Finished: break;
    }
    return writeResult(host, photo, output, [] { tessel_editor::ScriptPlayer::settle(); });
}

// In a desktop window: the window's loop turns until Done or Cancel, or until it is closed.
int runWindow(const std::shared_ptr<UIWindow>& window, Host& host, const std::shared_ptr<UIImage>& photo,
              const std::string& output)
{
#ifdef EMBED_HOST_HAS_WINDOW
    std::string error;
    // Ctrl+C, SIGTERM and SIGHUP end the loop below as they ask, not as a window closed.
    catchInterruptSignals();
    std::unique_ptr<UISDLHost> desktop = UISDLHost::open(window, "embed_host", &error);
    if (!desktop) return failed("no window here: use --script FILE (" + error + ")");
    while (host.state == Host::State::Editing && !desktop->isClosed() && !interruptSignal()) desktop->run(0.05);
    if (interruptSignal() && host.state != Host::State::Finished) return interrupted(false);
    if (host.state == Host::State::Editing) return failed("the window was closed before Done or Cancel");
    if (host.state == Host::State::Cancelled) {
        std::printf("cancelled\n");
        return 0;
    }
    // Closed while the photo renders, the queues still turn until it is written.
    return writeResult(host, photo, output, [&desktop] {
        if (desktop->isClosed())
            tessel_editor::ScriptPlayer::settle();
        else
            desktop->run(0.05);
    });
#else
    (void)window, (void)host, (void)photo, (void)output;
    return failed("no window here: use --script FILE");
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // The SDK's background work stops as main ends, before anything it uses is torn down.
    tessel::QZShutdown sdk;
    constexpr const char* kUsage = "usage: embed_host [--script FILE] INPUT OUTPUT.png\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::optional<std::string> script;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--script") {
        script = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string input = argv[first], output = argv[first + 1];

    configurePhone();
    std::string reason;
    std::shared_ptr<UIImage> photo = UIImage::imageWithContentsOfFile(input, &reason);
    if (!photo) return failed("cannot read " + input + ": " + reason);
    // A script's waits move a virtual clock: it runs from before the editor opens.
    if (script) tessel_editor::ScriptPlayer::useVirtualClock();

    // The root screen, presented by the window's own root controller.
    auto host = std::make_shared<Host>();
    std::shared_ptr<UIWindow> window = UIWindow::window();
    std::shared_ptr<UIViewController> root = UIViewController::make();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    std::shared_ptr<QZSDKViewController> editor = QZPhotoEditorController::initWithImage(photo);
    if (!editor) return failed("the editor could not be made");
    // An editor that cannot edit here (no OpenGL ES, no resource bundle) says why.
    if (!editor->setupFailure().empty()) return failed(editor->setupFailure());
    editor->setDelegate(host);

    // The full-size replay: no size limit; it delivers once Done closes the session.
    QZPhotoEditorContext::setHighResOutputSizeLimit(-1);
    host->context = editor->session()->createContextWithImage(photo);
    if (host->context)
        host->context->render([weakHost = std::weak_ptr<Host>(host)](std::shared_ptr<UIImage> image) {
            auto heard = weakHost.lock();
            if (!heard || heard->state != Host::State::Finished) return;
            heard->rendered = true;
            heard->result = std::move(image);
        });
    root->presentViewController(editor, false);

    const int status =
        script ? playScript(*script, window, *host, photo, output) : runWindow(window, *host, photo, output);

    // The editor goes before the window, its replay cancelled.
    root->dismissViewControllerAnimated(false);
    if (host->context) host->context->cancelRendering();
    host->context.reset();
    editor.reset();
    window->setRootViewController(nullptr);
    tessel_editor::ScriptPlayer::settle();
    return status;
}
