// tessel_editor: the editor as a host application embeds it, on one photo.
//
//   tessel_editor [--headless] [--script FILE] [--output OUT] [--screenshots DIR]
//                 [--device phone|tablet] [--scale S] [--content-root DIR] [--server URL]
//                 [--tool KEY | --pack IDENTIFIER] [--] INPUT
//
// --content-root DIR holds the content store, downloaded packs and the editor's user defaults
// (made when missing; a new one starts from the packs the editor ships); by default
// $XDG_DATA_HOME/Tessel, else ~/.local/share/Tessel. --server URL is the content service's root
// (http or https), asked with tessel_content's API key; without it nothing is asked.
//
// With none of --headless, --script, --screenshots it shows the editor in a window for the mouse
// (with no display to show it on, it exits 1 at once, saying so). Otherwise it runs the script (by
// default: a screenshot, then Done, a pack's page closed or the text tool's keyboard put away first;
// refused for --tool stickers, which has no Done before a sticker is placed) on the virtual clock. --tool opens the editor on that tool of the tool table, whose right bar button then
// finishes the edit; --pack opens the pack's tool on that pack's page. Done writes the edited photo at full size to
// OUT in the format its name says (.png a PNG; .jpg or .jpeg, any case, a JPEG; any other name is
// refused) (without --output to NAME-edited.png beside INPUT, or -2, -3 ... when taken, the name
// given only to the finished file, and prints "Wrote PATH"); Cancel prints "cancelled" (once a tool has been applied,
// after the person confirms: "Retake Photo" cancels, "Restore Original" takes the edits back). Without
// --screenshots a script's screenshot lines are skipped, said once; nothing is ever written over
// INPUT. --scale
// is the pixels per point of the window (at its start; it can be resized and maximised, keeping its
// proportions) and the screenshots, a number from 0.1 to 4 (2 by default; a window that would not
// fit the display's usable area at 2 starts at the largest scale below 2, in hundredths, at which it
// fits; a scale given is drawn as asked, even where the window then reaches past the display); the
// photo never depends on it. The window's title is INPUT's file name.
//
// Exit status: 0 done (written) or cancelled; 1 the work failed (no display for the window, an
// unreadable INPUT or script, an editor that cannot edit because no GL context can be made, a
// content root that cannot be made, a folder of OUT that takes no new file (found before the editor
// opens), a script that ended before Done or Cancel, a failed write), nothing written; 2 a malformed
// command line, its fault named on the first line, then the usage (also an unknown tool, an OUT
// whose name says no format written, an OUT or screenshot that is INPUT's own file, an existing
// OUT that is not a regular file, or --tool stickers without --script; all before a display is
// asked for or a folder made); 3 a script line failed, with its number and why (a step of the
// built-in script with why alone: the person wrote no line); 128 + the signal (130, 143, 129) when
// SIGINT, SIGTERM or SIGHUP ended the window, with one line saying whether the edit was written.
// --help prints the usage on stdout, exit 0.
#include "TesselEditorHost.h"
#include "TesselEditorOutputs.h"
#include "TesselEditorPhotoReading.h"
#include "TesselEditorScript.h"
#include "TesselScriptText.h"

#include "TesselSDKFoundation/QZSDKResources.h"

#include "Files/FileContents.h"
#include "Foundation/NSLog.h"
#include "Foundation/PlatformSettings.h"
#include "Foundation/ProcessInterrupt.h"
#include "TesselSDKFoundation/QZShutdown.h"
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"

#include "UIKit/UIImage.h"
#ifdef TESSEL_EDITOR_HAS_SDL
#include "UIKit/sdl/UISDLHost.h"
#endif

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tessel;

using namespace tessel_editor;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitScript = 3;
// A script is a few hundred lines of taps and drags; anything much larger was not meant as one.
constexpr std::size_t kMaximumScriptBytes = std::size_t{1} << 20;
// Seconds the window runs between looks at the editor's outcome.
constexpr double kWindowTurn = 0.1;

const char* const kUsage =
    "usage: tessel_editor [--headless] [--script FILE] [--output OUT] [--screenshots DIR]\n"
    "                     [--device phone|tablet] [--scale S]\n"
    "                     [--content-root DIR] [--server URL] [--tool KEY | --pack IDENTIFIER] [--] INPUT\n"
    "Opens the editor on the photo INPUT (PNG or JPEG) in a window (which needs a display); with --headless,\n"
    "--script or --screenshots it runs the script instead, one command per line:\n"
    "  tap LABEL | tap X,Y | drag X1,Y1 X2,Y2 SECONDS | press X,Y SECONDS | wait SECONDS | wait update\n"
    "  screenshot NAME | expect LABEL | expect changed | type TEXT | key return|backspace\n"
    "Done writes the edited photo to OUT (a new or regular file) in the format its name says: .png a PNG,\n"
    ".jpg or .jpeg (any case) a JPEG of quality 92 (transparency laid over white); any other name is refused.\n"
    "Without --output it writes NAME-edited.png beside INPUT. INPUT may have at most 32767 pixels a side, 2^27 in all.\n"
    "Cancel prints \"cancelled\". --scale: pixels per point of the window and the screenshots, 0.1 to 4\n"
    "(default 2, a window made smaller to fit the display; a given S is drawn as asked, even past the display).\n"
    "--content-root DIR keeps the content store, packs and settings (default $XDG_DATA_HOME/Tessel);\n"
    "--server URL is the content service's root (http or https).\n"
    "--tool KEY opens that tool at start (its right button, Done, finishes); --pack IDENTIFIER that pack's page.\n"
    "screenshot writes into --screenshots DIR (skipped without it); nothing is written over INPUT.\n";

struct Options {
    bool headless = false;
    std::optional<std::string> script;
    std::optional<std::string> output;
    std::optional<std::string> screenshots;
    Device device = Device::Phone;
    std::optional<float> scale;
    ContentOptions content;
    QuickLaunch launch;
    std::string input;
};

// A decimal number from 0.1 to 4, written whole ("1.5", "0.75", "2"); anything else is malformed.
std::optional<float> parseScale(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 0.1 && value <= 4)) return std::nullopt;
    return float(value);
}

// The options of a command line; nullopt with the fault named in `fault` when it is malformed, or
// with `help` set when it asks for the usage.
std::optional<Options> parse(int argc, char** argv, std::string* fault, bool* help)
{
    auto malformed = [fault](const std::string& why) -> std::optional<Options> {
        *fault = why;
        return std::nullopt;
    };
    Options options;
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '\0';
        if (arg == "--help") {
            *help = true;
            return std::nullopt;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--script" || arg == "--output" || arg == "--screenshots" || arg == "--device" ||
                   arg == "--scale" || arg == "--content-root" || arg == "--server" || arg == "--tool" ||
                   arg == "--pack") {
            if (!hasValue) return malformed(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--script") options.script = value;
            if (arg == "--output") options.output = value;
            if (arg == "--screenshots") options.screenshots = value;
            if (arg == "--content-root") options.content.contentRoot = value;
            if (arg == "--tool") options.launch.tool = value;
            if (arg == "--pack") options.launch.pack = value;
            if (arg == "--server") {
                if (!isContentServiceRoot(value))
                    return malformed("--server " + value +
                                     ": the content service's root is an http:// or https:// URL");
                options.content.server = value;
            }
            if (arg == "--device") {
                if (value == "phone")
                    options.device = Device::Phone;
                else if (value == "tablet")
                    options.device = Device::Tablet;
                else
                    return malformed("--device " + value + ": the device is phone or tablet");
            }
            if (arg == "--scale") {
                options.scale = parseScale(value);
                if (!options.scale) return malformed("--scale " + value + ": the scale is a number from 0.1 to 4");
            }
        } else if (arg == "--" && !haveInput && i + 2 == argc) {
            // What follows is INPUT, whatever its name begins with.
            options.input = argv[++i];
            haveInput = !options.input.empty();
            if (!haveInput) return malformed("INPUT is empty");
        } else if (arg.empty()) {
            return malformed("an empty argument");
        } else if (arg[0] == '-') {
            return malformed("unknown option " + arg);
        } else if (haveInput) {
            return malformed("one INPUT photo, not two (" + options.input + ", " + arg + ")");
        } else {
            options.input = arg;
            haveInput = true;
        }
    }
    if (!haveInput) return malformed("no INPUT photo");
    if (options.launch.tool && options.launch.pack) return malformed("--tool and --pack together: give one");
    return options;
}

int failed(const std::string& message)
{
    std::fprintf(stderr, "tessel_editor: %s\n", message.c_str());
    return kExitFailed;
}

#ifdef TESSEL_EDITOR_HAS_SDL
bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
#endif

// Why the window asked for cannot open, found before anything is read or made; empty when it can or
// none is asked for. Without one the built-in script would hand back the photo untouched as an edit.
std::string noWindowReason(const Options& options)
{
    if (options.headless || options.script || options.screenshots) return "";
#ifdef TESSEL_EDITOR_HAS_SDL
    if (hasDisplay()) return "";
    return "no display for the editor's window (neither DISPLAY nor WAYLAND_DISPLAY is set); --headless or "
           "--script FILE edits without one";
#else
    return "this tessel_editor was built without a window; --headless or --script FILE edits without one";
#endif
}

// The editor's set-up failure, when it has one: the reason is printed and the host closed.
std::optional<int> cannotEdit(EditorHost& host)
{
    // After a write the editor is gone: it could edit.
    if (!host.editor()) return std::nullopt;
    const std::string reason = host.editor()->setupFailure();
    if (reason.empty()) return std::nullopt;
    host.close();
    return failed(reason);
}

// A window ended by a signal (ProcessInterrupt.h): one line saying whether the edit reached
// `written` (empty: it did not, and an earlier file there is as it was), and 128 + the signal.
int interrupted(const std::string& written)
{
    if (written.empty())
        std::fputs("tessel_editor: interrupted: the edit was not written\n", stderr);
    else
        std::fprintf(stderr, "tessel_editor: interrupted: the edit was written to %s\n", written.c_str());
    return 128 + interruptSignal();
}

// After Done: the edited photo written to OUT when one is asked for. `turn` runs the host's loop
// while the full-size photo renders (the progress shows over the photo meanwhile), for as long as
// that takes. A signal that comes before the write stops it (the turn cancels the render); one that
// comes during the write lets it finish: OUT is the old file or the whole new one, never a cut one.
int deliver(const Options& options, EditorHost& host, const std::function<void()>& turn)
{
    std::string error;
    bool composited = false;
    const bool delivered = host.waitForResult(turn) != nullptr;
    if (interruptSignal()) return interrupted("");
    if (!delivered) return failed("the edited photo was not delivered");
    // A window keeps showing the progress over the photo until it closes after the write.
    std::string written = options.output.value_or("");
    if (options.output) {
        if (!host.writeResult(*options.output, &error, &composited)) return failed("cannot write " + error);
    } else {
        // Without OUT the edit goes beside INPUT, under a name nothing else holds.
        written = host.writeResultAsNew([&](int number) { return editedPath(options.input, number); }, kEditedPathCount,
                                        &error, &composited);
        if (written.empty()) return failed("cannot write " + error);
        std::printf("Wrote %s\n", written.c_str());
    }
    if (composited) std::fprintf(stderr, "tessel_editor: %s: %s\n", written.c_str(), kImageIOCompositedNote);
    if (interruptSignal()) return interrupted(written);
    return 0;
}

int runHeadless(const Options& options, const std::shared_ptr<UIImage>& photo, const std::string& scriptText)
{
    std::string error;
    // The built-in script is nobody's to watch: a message card would only stand in its way.
    const EditorHost::MessageCards cards =
        options.script ? EditorHost::MessageCards::Shown : EditorHost::MessageCards::NotShown;
    std::shared_ptr<EditorHost> host =
        EditorHost::open(photo, &error, EditorHost::Clock::Script, options.launch, cards);
    if (!host) return failed(error);
    if (std::optional<int> status = cannotEdit(*host)) return *status;
    int status = 0;
    {
        ScriptRunner runner(*host, options.screenshots);
        runner.setScreenshotSkippedHandler([] {
            std::fputs("tessel_editor: the script's screenshot lines are skipped: no --screenshots DIR was given\n",
                       stderr);
        });
        const ScriptResult result =
            runner.run(splitLines(options.script ? scriptText : builtInScript(*host->editor(), bool(options.screenshots))));
        switch (result.status) {
        case ScriptResult::Status::Failed:
            // The built-in script's lines are none of the person's: its failure names no line.
            if (options.script)
                std::fprintf(stderr, "tessel_editor: line %d: %s\n", result.line, result.message.c_str());
            else
                std::fprintf(stderr, "tessel_editor: %s\n", result.message.c_str());
            status = kExitScript;
            break;
        case ScriptResult::Status::Cancelled: std::printf("cancelled\n"); break;
        case ScriptResult::Status::Finished: status = deliver(options, *host, [] { EditorHost::settle(); }); break;
        case ScriptResult::Status::Ended: status = failed("the script ended before Done or Cancel"); break;
        }
    }
    host->close();
    return status;
}

#ifdef TESSEL_EDITOR_HAS_SDL
// The photo is on the editor's GL canvas: the scaled photo drawn first has made way for it, which
// comes from the GL thread once the photo is resized. An editor that cannot edit has nothing to
// wait for.
bool editorHasAppeared(const EditorHost& host)
{
    const std::shared_ptr<QZSDKViewController>& editor = host.editor();
    if (!editor || !editor->setupFailure().empty() || !editor->glInstance()) return true;
    const std::shared_ptr<QZScrollingImageView>& canvas = editor->scrollableImageView();
    return editor->imageFinishedResizing() && (!canvas || !canvas->image());
}

// --scale as given; else the largest scale up to 2, in hundredths, at which the window, with the
// window manager's frame, fits the display's usable area, said in the log when below 2. Nullopt,
// with the reason, where no display can be opened.
std::optional<float> windowScale(const Options& options, std::string* error)
{
    const CGSize points = options.device == Device::Tablet ? CGSizeMake(768, 1024) : CGSizeMake(320, 568);
    const std::optional<CGSize> display = UISDLHost::usableDisplaySize(error);
    if (!display) return std::nullopt;
    if (options.scale) return *options.scale;
    // In the window's own arithmetic: its pixels are the points times the scale as the screen holds it.
    auto fits = [&](int hundredths) {
        const CGFloat scale = CGFloat(hundredths / 100.0);
        return std::ceil(points.width * scale) <= display->width && std::ceil(points.height * scale) <= display->height;
    };
    // Counted in whole hundredths: a sum of 0.01 steps drifts off them.
    const double ratio = std::min(display->width / points.width, display->height / points.height);
    int hundredths = std::clamp(int(std::floor(ratio * 100)), 10, 200);
    while (hundredths > 10 && !fits(hundredths)) --hundredths;
    const double scale = hundredths / 100.0;
    // Nothing to act on: said in the log only.
    if (hundredths < 200)
        NSLog("%s %@", "tessel_editor",
              NSStringWithFormat("the window at scale 2 (%d x %d pixels) does not fit the display's usable area "
                                 "(%d x %d): drawn at scale %g; --scale S draws it at S anyway",
                                 int(points.width * 2), int(points.height * 2), int(display->width),
                                 int(display->height), scale));
    return float(scale);
}

// The window's title: the photo's file name, then the program's, so that two editors can be told
// apart.
std::string windowTitle(const std::string& input)
{
    const std::string::size_type slash = input.find_last_of('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    return (name.empty() ? input : name) + " - Tessel editor";
}

// The window and the editor are made while the photo is read; the editor gets it the moment the
// read ends. An unreadable photo fails as it did before anything opened, whatever ended first.
int runWindow(const Options& options, PhotoReading& reading)
{
    std::string error, readError;
    auto unreadable = [&] { return failed("cannot read " + readError); };
    std::shared_ptr<EditorHost> host = EditorHost::openAwaitingPhoto(&error, EditorHost::Clock::Real, options.launch);
    if (!host) return reading.take(&readError) ? failed(error) : unreadable();
    std::unique_ptr<UISDLHost> window = UISDLHost::open(host->window(), windowTitle(options.input), &error);
    if (!window) {
        host->close();
        return reading.take(&readError) ? failed("no window: " + error) : unreadable();
    }
    window->setCloseRequestHandler([&host] { return host->requestClose(); });
    bool taken = false, readFailed = false;
    // Ended before the photo was read, the editor is not given it; the read is still waited for.
    auto take = [&](bool handOver) {
        if (taken) return;
        taken = true;
        std::shared_ptr<UIImage> photo = reading.take(&readError);
        readFailed = !photo;
        if (photo && handOver) host->receivePhoto(photo);
    };
    // The editor scales the photo as its rows are decoded, so it shows the moment the read ends.
    bool previewed = false;
    auto preview = [&] {
        if (previewed || taken) return;
        if (std::shared_ptr<UIImage> photo = reading.started()) {
            previewed = true;
            host->previewPhoto(photo);
        }
    };
    reading.setStartedHandler(preview);
    reading.setDoneHandler([&take] { take(true); });
    // The window is not at rest before the editor has appeared (a watcher would take the photo
    // drawn scaled for the photo on the canvas): once is enough.
    window->setSettledCheck([&host, appeared = false]() mutable {
        appeared = appeared || editorHasAppeared(*host);
        return appeared;
    });
    // The window runs until it is closed or the editor ends. An editor that cannot edit says so
    // in its window; the person's answer ends it.
    while (!readFailed && host->outcome() == EditorHost::Outcome::Editing && !window->isClosed() &&
           !interruptSignal()) {
        preview();
        if (reading.done()) take(true);
        window->run(kWindowTurn);
    }
    reading.setStartedHandler(nullptr);
    reading.setDoneHandler(nullptr);
    // Ended before the photo came: the window goes at once, and the read is waited for.
    if (!taken) window.reset();
    take(false);
    if (readFailed) {
        window.reset();
        host->close();
        return unreadable();
    }
    // A signal before Done ends the edit unwritten.
    if (interruptSignal() && host->outcome() != EditorHost::Outcome::Finished) {
        window.reset();
        host->close();
        return interrupted("");
    }
    // After Done the window stays, the progress over the photo, until OUT is written; closed
    // meanwhile, the photo is still written. A signal meanwhile stops the full-size render.
    int status = 0;
    if (host->outcome() == EditorHost::Outcome::Finished)
        status = deliver(options, *host, [&window, &host] {
            if (interruptSignal()) {
                if (host->context()) host->context()->cancelRendering();
                EditorHost::settle();
            } else if (window->isClosed())
                EditorHost::settle();
            else
                window->run(kWindowTurn);
        });
    window.reset();
    if (std::optional<int> failure = cannotEdit(*host)) return *failure;
    // Cancel's Retake Photo, or the close button's: both throw the edit away.
    if (host->outcome() == EditorHost::Outcome::Cancelled) std::printf("cancelled\n");
    host->close();
    return status;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    // The SDK's background work stops as main ends, before anything it uses is torn down.
    tessel::QZShutdown sdk;
    std::string fault;
    bool help = false;
    const std::optional<Options> options = parse(argc, argv, &fault, &help);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "tessel_editor: %s\n%s", fault.c_str(), kUsage);
        return kExitUsage;
    }
    // A tool that is not in the tool table is a malformed command line too: refused before a display
    // is asked for or a folder made. The table is the bundle's, which is read, never written.
    if (options->launch.tool) {
        if (!QZSDKResources::resourceBundle()) return failed(QZSDKResources::resourceBundleFailure());
        const std::vector<std::string> keys = toolKeys();
        if (std::find(keys.begin(), keys.end(), *options->launch.tool) == keys.end()) {
            std::fprintf(stderr, "tessel_editor: no tool \"%s\"; the tools: %s\n", options->launch.tool->c_str(),
                         joinedToolKeys().c_str());
            return kExitUsage;
        }
    }
    const bool headless = options->headless || options->script || options->screenshots;
    if (headless && !options->script)
        if (const std::optional<std::string> refusal = builtInScriptRefusal(options->launch)) {
            std::fprintf(stderr, "tessel_editor: %s\n", refusal->c_str());
            return kExitUsage;
        }
    // The name alone decides: refused before any file is opened.
    if (std::string refusal; options->output && !ImageIOCheckOutputName(*options->output, &refusal)) {
        std::fprintf(stderr, "tessel_editor: %s\n", refusal.c_str());
        return kExitUsage;
    }
    std::string scriptText = options->screenshots ? kDefaultScript : kDefaultScriptWithoutScreenshots;
    if (options->script) {
        std::string reason;
        if (!readScriptFile(*options->script, kMaximumScriptBytes, &scriptText, &reason))
            return failed("cannot read the script " + ImageIOQuotedName(*options->script) + ": " + reason);
    }
    // Refused before anything is opened or made: the person's own file is never the one written.
    if (const std::string target = writeOverInput(options->input, options->output, options->screenshots, scriptText);
        !target.empty()) {
        std::fprintf(stderr, "tessel_editor: %s is the photo INPUT itself; it is never written over\n",
                     ImageIOQuotedName(target).c_str());
        return kExitUsage;
    }
    std::string error;
    if (options->output && !ImageIOCheckOutputPath(*options->output, &error)) {
        std::fprintf(stderr, "tessel_editor: %s\n", error.c_str());
        return kExitUsage;
    }
    if (const std::string reason = noWindowReason(*options); !reason.empty()) return failed(reason);
    // Found now rather than after the person's edit: the folder the edited photo goes to.
    if (const std::string reason = cannotWrite(options->output, options->input); !reason.empty())
        return failed("cannot write " + reason);
    // Past a file size limit a write then fails with its reason, and the partial file goes.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before anything reads a standard directory.
    if (!applyContentOptions(options->content, &error)) return failed(error);
    if (!QZSDKResources::resourceBundle()) return failed(QZSDKResources::resourceBundleFailure());

#ifdef TESSEL_EDITOR_HAS_SDL
    if (!headless) {
        // Ctrl+C, SIGTERM and SIGHUP end the window's loop, not the process: the program ends as
        // they ask once nothing is half-written, rather than as a window closed.
        catchInterruptSignals();
        // Read from here on, while the display is opened and the editor made: the photo is the
        // longest part of the start.
        PhotoReading reading(options->input);
        const std::optional<float> fitting = windowScale(*options, &error);
        if (!fitting) return failed(error);
        configureDevice(options->device, *fitting);
        return runWindow(*options, reading);
    }
#else
    (void)headless;
#endif
    configureDevice(options->device, options->scale.value_or(2));
    std::shared_ptr<UIImage> photo = EditorHost::readPhoto(options->input, &error);
    if (!photo) return failed("cannot read " + error);
    return runHeadless(*options, photo, scriptText);
}
