// WindowBench: tessel_editor's window as a person at a desktop feels it, on the display there is
// (run it under `xvfb-run -a` without one): the CPU the untouched window uses, and with a text box
// focused (its caret blinking), the time from a click
// on a tool cell to the first frame that shows a change, and the time from one step of a slider
// drag to the canvas showing it, on a 512 x 512 photo. What X shows is read back (XGetImage), so
// the times are as seen on the screen. A program that prints figures, not a test.
//   WindowBench [EDITOR [PHOTO...]]
// For each PHOTO given, also the time from launching the editor on it to the first frame whose
// canvas shows the photo (most of the canvas away from its empty background: about the middle of
// the photo's fade-in), beside the photo's decode alone (ImageIODecodeFile), median of 3 each.
// Then the window's CPU a key typed into the text tool (each key handled and drawn before the
// next), in an empty box and at the end of 4000 characters pasted there, for four kinds of text:
// prose, one short word repeated, letters with no space, Chinese.
#include "ImageIO/ImageIOCodec.h"
#include "testing/ProgramSpawn.h"
#include "testing/display/ProgramClipboard.h"
#include "testing/display/ProgramKeyboard.h"
#include "testing/display/ProgramRestChannel.h"
#include "testing/display/ProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tessel;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The phone's layout in points (as the window test has it): the strip's first cell, the bar's
// Cancel, the strip dragged to bring Adjust in (once) or Text (twice), Adjust's knob, and the canvas
// between bar and strip.
constexpr double kFirstCellX = 37, kStripY = 510, kCancelX = 34, kBarY = 42, kAdjustX = 255, kTextX = 251;
constexpr double kKnobX = 160, kKnobY = 485;
constexpr double kCanvasTop = 64, kCanvasBottom = 455;
constexpr int kPhotoSize = 512;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void sleepFor(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// Raw rows of a band of the window as X has them: compared, never decoded.
std::optional<std::vector<char>> grabBand(Display* display, Window window, int top, int height)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    height = std::min(height, attributes.height - top);
    if (height <= 0) return std::nullopt;
    XImage* image =
        XGetImage(display, window, 0, top, unsigned(attributes.width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::vector<char> bytes(image->data, image->data + size_t(image->bytes_per_line) * size_t(image->height));
    XDestroyImage(image);
    return bytes;
}

struct Editor {
    Display* display = nullptr;
    Window window = 0;
    pid_t pid = -1;
    double scale = 1;
    int height = 0;

    std::optional<std::vector<char>> grab(double topPoints = 0, double bottomPoints = 1e9) const
    {
        const int top = int(topPoints * scale);
        const int bottom = std::min(height, int(bottomPoints * scale));
        return grabBand(display, window, top, bottom - top);
    }

    void pointer(PointerEvent event, double x, double y) const
    {
        sendPointerEvent(display, window, event, int(x * scale), int(y * scale));
    }

    void click(double x, double y) const
    {
        pointer(PointerEvent::Move, x, y);
        pointer(PointerEvent::Press, x, y);
        sleepFor(0.05);
        pointer(PointerEvent::Release, x, y);
    }

    // Until the window has shown the same picture for `still` seconds (at most `limit`).
    bool waitUntilStill(double still = 1.5, double limit = 60) const
    {
        auto last = grab();
        auto since = Clock::now();
        const auto end = since + std::chrono::duration<double>(limit);
        while (Clock::now() < end) {
            sleepFor(0.1);
            auto now = grab();
            if (!now || !last || *now != *last) {
                last = std::move(now);
                since = Clock::now();
            } else if (seconds(Clock::now() - since) >= still) {
                return true;
            }
        }
        return false;
    }

    // Seconds from now until the band differs from `before`; nullopt after `limit`.
    std::optional<double> secondsUntilChanged(const std::vector<char>& before, double top, double bottom,
                                              Clock::time_point from, double limit = 3) const
    {
        while (seconds(Clock::now() - from) < limit) {
            auto now = grab(top, bottom);
            if (now && *now != before) return seconds(Clock::now() - from);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    // The process's CPU seconds so far (user and system).
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < text.size()) {
            const size_t space = text.find(' ', at);
            fields.push_back(text.substr(at, space - at));
            if (space == std::string::npos) break;
            at = space + 1;
        }
        // Fields from the state on: utime and stime are the 12th and 13th after it.
        if (fields.size() < 13) return 0;
        return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
    }
};

double median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void writePhoto(const fs::path& path)
{
    std::vector<std::uint8_t> rgba(size_t(kPhotoSize) * kPhotoSize * 4);
    for (int y = 0; y < kPhotoSize; ++y)
        for (int x = 0; x < kPhotoSize; ++x) {
            std::uint8_t* p = &rgba[(size_t(y) * kPhotoSize + size_t(x)) * 4];
            p[0] = std::uint8_t(60 + 120 * x / kPhotoSize + 20 * std::sin(y / 23.0));
            p[1] = std::uint8_t(50 + 110 * y / kPhotoSize + 20 * std::cos(x / 31.0));
            p[2] = std::uint8_t(100 + 40 * std::sin((x + y) / 47.0));
            p[3] = 255;
        }
    std::string error;
    if (!ImageIOWritePNGFile(path.string(), rgba.data(), kPhotoSize, kPhotoSize, &error)) {
        std::fprintf(stderr, "WindowBench: cannot write the photo: %s\n", error.c_str());
        std::exit(1);
    }
}

// Most of the band (sampled) differs from its most common colour, the empty canvas's, by more than
// a little: a photo shows there, not the background and the progress wheel.
bool showsAPicture(const std::vector<char>& band)
{
    std::vector<std::uint32_t> pixels;
    for (size_t at = 0; at + 4 <= band.size(); at += 4 * 7) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, &band[at], 4);
        pixels.push_back(pixel & 0xFFFFFF);
    }
    if (pixels.empty()) return false;
    std::vector<std::uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t common = sorted[0];
    size_t best = 0;
    for (size_t i = 0, run = 0; i < sorted.size(); ++i) {
        run = i > 0 && sorted[i] == sorted[i - 1] ? run + 1 : 1;
        if (run > best) best = run, common = sorted[i];
    }
    size_t away = 0;
    for (std::uint32_t pixel : pixels) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((pixel >> shift) & 0xFF) - int((common >> shift) & 0xFF)));
        if (most > 24) ++away;
    }
    return away * 2 > pixels.size();
}

// Seconds from launching the editor on the photo to its canvas showing it; nullopt when it never did
// within a minute.
std::optional<double> launchToPhoto(Display* display, const std::string& editorPath, const fs::path& root,
                                    const std::string& photo)
{
    // The window of the launch before, on the same photo, is gone first.
    const std::string title = fs::path(photo).filename().string() + " - Tessel editor";
    for (int i = 0; i < 200 && findWindowNamed(display, DefaultRootWindow(display), title); ++i) sleepFor(0.02);
    const auto launched = Clock::now();
    Editor editor;
    editor.display = display;
    editor.pid = fork();
    if (editor.pid == 0) {
        execl(editorPath.c_str(), editorPath.c_str(), "--content-root", root.c_str(), photo.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::optional<double> shown;
    while (!shown && seconds(Clock::now() - launched) < 60) {
        if (!editor.window) {
            if (auto w = findWindowOfProcess(display, DefaultRootWindow(display), editor.pid)) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, *w, &a) && a.map_state == IsViewable) {
                    editor.window = *w;
                    editor.scale = a.width / 320.0;
                    editor.height = a.height;
                }
            }
        } else if (auto band = editor.grab(kCanvasTop, kCanvasBottom); band && showsAPicture(*band)) {
            shown = seconds(Clock::now() - launched);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(editor.pid, SIGKILL);
    waitpid(editor.pid, nullptr, 0);
    return shown;
}

// Seconds the codec takes to decode the file into memory of its own.
std::optional<double> decodeAlone(const std::string& photo)
{
    std::vector<std::uint8_t> pixels;
    const auto start = Clock::now();
    const bool decoded = ImageIODecodeFile(photo, [&](size_t width, size_t height) -> void* {
        pixels.resize(width * height * 4);
        return pixels.data();
    });
    if (!decoded) return std::nullopt;
    return seconds(Clock::now() - start);
}

// The process's CPU seconds so far (user and system).
double cpuSecondsOf(pid_t pid)
{
    Editor editor;
    editor.pid = pid;
    return editor.cpuSeconds();
}

struct TextKind {
    const char* name;
    std::vector<std::string> pattern;  // one character each
};

std::vector<std::string> charactersOf(const std::string& text)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string textOfKind(const TextKind& kind, size_t from, size_t length)
{
    std::string text;
    for (size_t i = from; i < from + length; ++i) text += kind.pattern[i % kind.pattern.size()];
    return text;
}

// The editor on the text tool: milliseconds of its CPU a key, over `keys` keys typed one by one
// (each awaited until handled, which includes drawing it) after `length` characters of the kind
// were pasted into the box; negative when the window never showed.
double cpuMillisecondsAKey(Display* display, const std::string& editorPath, const fs::path& dir, const TextKind& kind,
                           size_t length, int keys)
{
    ProgramRestChannel rest{std::chrono::seconds(60)};
    tessel_testing::ProgramSpawn spawn{
        editorPath,
        {"--scale", "1", "--tool", "text", "--content-root", (dir / "root").string(), (dir / "photo.png").string()}};
    if (!rest.openInto(spawn)) return -1;
    spawn.stdoutFile = spawn.stderrFile = (dir / "typing.log").string();
    const pid_t pid = tessel_testing::spawnProgram(spawn);
    rest.programStarted();
    if (pid < 0) return -1;
    std::optional<Window> window;
    double milliseconds = -1;
    const int x = 160, y = 20;
    if (awaitWindowOnScreen(display, pid, rest, window, x, y)) {
        auto handled = [&] { rest.handled(display, *window, x, y); };
        if (length > 0) {
            const ClipboardOwner pasted(textOfKind(kind, 0, length));
            sendKeyStroke(display, *window, XK_v, ControlMask);
            handled();
        }
        // A few keys first: characters no key makes are put on spare keys once.
        for (size_t i = 0; i < kind.pattern.size(); ++i) {
            sendTypedText(display, *window, kind.pattern[(length + i) % kind.pattern.size()], handled);
            handled();
        }
        const double before = cpuSecondsOf(pid);
        for (int key = 0; key < keys; ++key) {
            std::string next = kind.pattern[(length + kind.pattern.size() + size_t(key)) % kind.pattern.size()];
            sendTypedText(display, *window, next, handled);
            handled();
        }
        milliseconds = (cpuSecondsOf(pid) - before) * 1000 / keys;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return milliseconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string editorPath = argc > 1 ? argv[1] : TESSEL_EDITOR_PATH;
    Editor editor;
    editor.display = XOpenDisplay(nullptr);
    if (!editor.display) {
        std::fprintf(stderr, "WindowBench: no display (run it under xvfb-run -a)\n");
        return 1;
    }
    char pattern[] = "/tmp/tessel_window_bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const fs::path photo = dir / "photo.png";
    writePhoto(photo);

    editor.pid = fork();
    if (editor.pid == 0) {
        execl(editorPath.c_str(), editorPath.c_str(), "--content-root", (dir / "root").c_str(), photo.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 1;
    auto finish = [&](int code) {
        if (editor.pid > 0) {
            kill(editor.pid, SIGKILL);
            waitpid(editor.pid, nullptr, 0);
        }
        XCloseDisplay(editor.display);
        fs::remove_all(dir);
        return code;
    };
    for (int i = 0; i < 600 && !editor.window; ++i) {
        sleepFor(0.1);
        if (auto w = findWindowOfProcess(editor.display, DefaultRootWindow(editor.display), editor.pid)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(editor.display, *w, &a) && a.map_state == IsViewable) {
                editor.window = *w;
                editor.scale = a.width / 320.0;
                editor.height = a.height;
            }
        }
    }
    if (!editor.window) {
        std::fprintf(stderr, "WindowBench: the editor's window never showed\n");
        return finish(1);
    }
    if (!editor.waitUntilStill(3)) {
        std::fprintf(stderr, "WindowBench: the window never came to rest\n");
        return finish(1);
    }
    std::printf("window: %d x %d pixels (scale %.2f), photo %d x %d\n", int(320 * editor.scale), editor.height,
                editor.scale, kPhotoSize, kPhotoSize);

    // Idle: nobody touches the window.
    const double idleSeconds = 10;
    const double cpu0 = editor.cpuSeconds();
    sleepFor(idleSeconds);
    const double idle = (editor.cpuSeconds() - cpu0) / idleSeconds * 100;
    std::printf("idle window:                      %6.1f %% of a core (target < 3 %%)\n", idle);

    // A click on the strip's first cell, then Cancel: to the first frame that shows a change.
    std::vector<double> clicks;
    for (int i = 0; i < 3; ++i) {
        auto before = editor.grab();
        if (!before) break;
        editor.pointer(PointerEvent::Move, kFirstCellX, kStripY);
        editor.pointer(PointerEvent::Press, kFirstCellX, kStripY);
        const auto pressed = Clock::now();
        editor.pointer(PointerEvent::Release, kFirstCellX, kStripY);
        if (auto s = editor.secondsUntilChanged(*before, 0, 1e9, pressed)) clicks.push_back(*s);
        editor.waitUntilStill();
        editor.click(kCancelX, kBarY);
        editor.waitUntilStill();
    }
    std::printf("click on a tool cell to a frame:  %6.0f ms median of %zu (target < 100 ms)\n", median(clicks) * 1000,
                clicks.size());

    // A slow drag along the strip, held at its end: no fling.
    auto dragStrip = [&](double fromX, double toX) {
        editor.pointer(PointerEvent::Move, fromX, kStripY);
        editor.pointer(PointerEvent::Press, fromX, kStripY);
        sleepFor(0.3);
        for (int i = 1; i <= 30; ++i) {
            editor.pointer(PointerEvent::Drag, fromX + (toX - fromX) * i / 30, kStripY);
            sleepFor(0.03);
        }
        sleepFor(0.8);
        editor.pointer(PointerEvent::Release, toX, kStripY);
        editor.waitUntilStill();
    };

    // Text, the twelfth cell (two strip drags away), opens with its text box focused and the caret
    // blinking; nobody touches it. Its left bar button and two drags back bring the home screen back.
    dragStrip(310, 10);
    dragStrip(310, 10);
    editor.click(kTextX, kStripY);
    sleepFor(2);
    const double textCpu0 = editor.cpuSeconds();
    sleepFor(idleSeconds);
    const double textIdle = (editor.cpuSeconds() - textCpu0) / idleSeconds * 100;
    std::printf("focused text box:                 %6.1f %% of a core (target < 3 %%)\n", textIdle);
    editor.click(kCancelX, kBarY);
    sleepFor(1);
    dragStrip(10, 310);
    dragStrip(10, 310);

    // Adjust's slider: each step of a slow drag, to the canvas showing it.
    dragStrip(310, 10);
    editor.click(kAdjustX, kStripY);
    editor.waitUntilStill();
    editor.pointer(PointerEvent::Move, kKnobX, kKnobY);
    editor.pointer(PointerEvent::Press, kKnobX, kKnobY);
    sleepFor(0.5);
    std::vector<double> steps;
    for (int i = 1; i <= 12; ++i) {
        editor.waitUntilStill(0.3, 5);
        auto before = editor.grab(kCanvasTop, kCanvasBottom);
        if (!before) break;
        const auto moved = Clock::now();
        editor.pointer(PointerEvent::Drag, kKnobX + 10 * i, kKnobY);
        if (auto s = editor.secondsUntilChanged(*before, kCanvasTop, kCanvasBottom, moved)) steps.push_back(*s);
    }
    editor.pointer(PointerEvent::Release, kKnobX + 120, kKnobY);
    std::printf("slider drag step to the canvas:   %6.0f ms median of %zu, %0.f ms at most (target < 50 ms)\n",
                median(steps) * 1000, steps.size(),
                steps.empty() ? NAN : *std::max_element(steps.begin(), steps.end()) * 1000);
    status = clicks.empty() || steps.empty() ? 1 : 0;

    // Launch to photo, on each photo given: the window above is closed first.
    kill(editor.pid, SIGKILL);
    waitpid(editor.pid, nullptr, 0);
    editor.pid = -1;

    const TextKind kinds[] = {
        {"prose", charactersOf("the quick brown fox jumps over the lazy dog ")},
        {"one word repeated", charactersOf("Tessel ")},
        {"no spaces", charactersOf("abcdefghijklmnopqrstuvwxyz")},
        {"Chinese", charactersOf("我们今天在公园里拍了很多照片")},
    };
    std::printf("a key typed, the window's CPU:    empty box   at 4000 characters (target at most 4 ms)\n");
    for (const TextKind& kind : kinds) {
        const double empty = cpuMillisecondsAKey(editor.display, editorPath, dir, kind, 0, 100);
        const double full = cpuMillisecondsAKey(editor.display, editorPath, dir, kind, 4000, 200);
        std::printf("  %-31s %6.2f ms   %6.2f ms\n", kind.name, empty, full);
        if (empty < 0 || full < 0) status = 1;
    }
    for (int i = 2; i < argc; ++i) {
        std::vector<double> launches, decodes;
        for (int run = 0; run < 3; ++run) {
            if (auto s = decodeAlone(argv[i])) decodes.push_back(*s);
            if (auto s = launchToPhoto(editor.display, editorPath, dir / "root", argv[i])) launches.push_back(*s);
        }
        if (launches.empty() || decodes.empty()) {
            std::fprintf(stderr, "WindowBench: %s was never shown\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("launch to photo:                  %6.2f s median of %zu, decode alone %.2f s: +%.2f s "
                    "(target <= +0.15 s)  %s\n",
                    median(launches), launches.size(), median(decodes), median(launches) - median(decodes), argv[i]);
    }
    return finish(status);
}
