// tessel_editor in its window, as a person uses it with the mouse: the program started on a display
// (the one there is, else a virtual one), its window found through X11, looked at through X11 (what
// the X server shows, not the program's own snapshot), the pointer moved and clicked there. The
// canvas shows the photo; an Adjust drag brightens it; Done hands the photo back at full size, the
// same as the headless run of the same edit; Cancel says "cancelled"; closing the window, or
// destroying it from another X client, ends the program and writes nothing (after an applied edit
// closing asks first); a file that is no photo ends it with its reason; a double-click on a tool
// changes nothing; an unreachable display ends the program at once; without a GL context an alert
// says so and its button ends the program with the message; a content service that never answers
// holds neither the strip nor Done back. The window opens at the largest scale that fits the screen
// and, resized, keeps its proportions with clicks landing where things are drawn; Restore Original
// asked inside a tool writes the original the screen shows; Escape and Return answer what is in
// front; the wheel scrolls a zoomed brush canvas; under a window manager the click that focuses
// the window opens the tool it lands on. A change not yet applied in a tool is asked about on
// closing, as an applied one is; SIGINT, SIGTERM and SIGHUP end the program with their status and
// no file half-written; on a large photo Done is drawn disabled until the photo is ready, and the
// first click after writes.
#include <gtest/gtest.h>

#include "QopTestBitmap.h"
#include "support/RunProgram.h"

#include "ImageIO/ImageIOCodec.h"
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include "testing/ProgramSpawn.h"
#include "testing/StopBeforePlacing.h"
#include "testing/TesselFixtureServer.h"
#include "testing/display/ProgramKeyboard.h"
#include "testing/display/ProgramRestChannel.h"
#include "testing/display/ProgramWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

// The window's title: the photo's file name, then the program's.
constexpr const char* kWindowTitle = "photo.png - Tessel editor";
constexpr const char* kNoGLMessage = "Photo editing needs OpenGL ES, which is not available here.";
// The phone the program shows, in points, as the headless screenshots show it: the bar's buttons
// under the 20-point status band (Cancel on the left; Done, and a tool's Apply, on the right), the
// canvas between the bar and the tool strip, the strip's cells along y 510 (74 points apart: Adjust,
// the eighth, at x 555, so at x 255 once the strip is dragged 300 points), and the Adjust knob at
// the track's centre.
constexpr int kPhoneWidth = 320, kPhoneHeight = 568;
constexpr int kCancelX = 34, kDoneX = 286, kBarButtonY = 42;
constexpr double kCanvasTop = 64, kCanvasBottom = 455;
constexpr int kStripY = 510, kAdjustX = 255, kEnhanceX = 37;
// Cancel's question once an edit is applied: "Retake Photo" under the bar's left end, "Restore
// Original" beside it.
constexpr int kRetakeX = 51, kRetakeY = 75, kRestoreX = 158;
// The strip scrolled to its end by the wheel: the Feedback cell. Fifteen notches down bring
// Draw, the eleventh cell, to x 177.
constexpr int kFeedbackX = 260, kFeedbackY = 490, kDrawX = 177, kDrawNotches = 15;
constexpr int kKnobX = 160, kKnobY = 485, kTrackEndX = 300;
// The alert of an editor without GL: its one button, in the panel at the window's centre.
constexpr int kAlertButtonX = 160, kAlertButtonY = 330;
// Real seconds the program is given for each step; generous for a sanitizer build on a busy machine.
constexpr int kStepSeconds = 60;
constexpr size_t kPhotoWidth = 900, kPhotoHeight = 600;

// The scale a window opens at on a screen (no panels: the usable area is the screen): the largest
// up to 2, in hundredths, at which its pixels fit. The phone is 320 x 568 points, the tablet
// 768 x 1024.
struct ScreenFit {
    int width, height;
    double phone, tablet;
};
constexpr ScreenFit kScreenFits[] = {
    {1600, 1200, 2, 1.17},    // the launcher's default screen
    {1920, 1080, 1.9, 1.05},  // 608 x 1080 and 807 x 1076
    {1366, 768, 1.35, 0.75},  // 432 x 767 and 576 x 768
    {3840, 2160, 2, 2},
};

// Mid-tones with structure in both directions: a canvas showing anything else correlates poorly,
// and brightening moves every pixel.
TestBitmap makePhoto()
{
    TestBitmap photo(kPhotoWidth, kPhotoHeight);
    for (size_t y = 0; y < kPhotoHeight; ++y)
        for (size_t x = 0; x < kPhotoWidth; ++x) {
            const double fx = double(x) / kPhotoWidth, fy = double(y) / kPhotoHeight;
            photo.at(x, y) = {std::uint8_t(60 + 100 * fx + 20 * std::sin(double(y) / 23)),
                              std::uint8_t(50 + 90 * fy + 20 * std::cos(double(x) / 31)),
                              std::uint8_t(100 + 40 * std::sin(double(x + y) / 47)), 255};
        }
    return photo;
}

double luma(double r, double g, double b)
{
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Where the photo sits on the canvas, in window pixels: fitted into it and centred.
struct Fitted {
    double left, top, width, height;
};
// The phone's frame as the window shows it: its top left in window pixels and its pixels per point.
struct Frame {
    double left = 0, top = 0, scale = 1;
};
Fitted photoOnCanvas(const Frame& frame)
{
    const double canvasHeight = kCanvasBottom - kCanvasTop;
    const double fit = std::min(kPhoneWidth / double(kPhotoWidth), canvasHeight / double(kPhotoHeight));
    const double width = kPhotoWidth * fit, height = kPhotoHeight * fit;
    return {frame.left + (kPhoneWidth - width) / 2 * frame.scale,
            frame.top + (kCanvasTop + (canvasHeight - height) / 2) * frame.scale, width * frame.scale,
            height * frame.scale};
}
Fitted photoOnCanvas(double scale)
{
    return photoOnCanvas(Frame{0, 0, scale});
}

// The pixels looked at: the fitted rectangle but a few pixels along its edges, where the canvas's
// filtering and the photo's shadow blend it with the backdrop.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};
Region inside(const Fitted& fitted)
{
    const int inset = 4;
    const int x = int(std::ceil(fitted.left)) + inset, y = int(std::ceil(fitted.top)) + inset;
    return {x, y, int(std::floor(fitted.left + fitted.width)) - inset - x,
            int(std::floor(fitted.top + fitted.height)) - inset - y};
}

double meanLuma(const WindowPixels& pixels, const Region& region)
{
    double sum = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
            sum += luma(p[0], p[1], p[2]);
        }
    return sum / (double(region.width) * region.height);
}

// How far the canvas's content moved up from `before` to `after`: the shift, within `most` pixels
// either way, that best lays `after`'s canvas rows over `before`'s, and the mean difference of the
// channels there (the photo's red waves down its height). The columns of the brush tools' zoom
// button, which stays put, are left out.
struct CanvasShift {
    int pixels = 0;
    double meanDifference = 0;
};
CanvasShift canvasShift(const WindowPixels& before, const std::optional<WindowPixels>& after, double scale, int most)
{
    CanvasShift best{0, 1e9};
    if (!after || after->width != before.width || after->height != before.height) return best;
    const int top = int(kCanvasTop * scale) + 2, bottom = int(kCanvasBottom * scale) - 2;
    const int right = int(240 * scale);
    auto difference = [&](int x, int y, int shift) {
        const std::uint8_t* a = &after->rgb[(size_t(y) * size_t(after->width) + size_t(x)) * 3];
        const std::uint8_t* b = &before.rgb[(size_t(y + shift) * size_t(before.width) + size_t(x)) * 3];
        return double(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3;
    };
    for (int shift = -most; shift <= most; ++shift) {
        double sum = 0, count = 0;
        for (int y = std::max(top, top - shift); y < std::min(bottom, bottom - shift); y += 2)
            for (int x = 0; x < right; x += 4) {
                sum += difference(x, y, shift);
                count += 1;
            }
        if (count > 0 && sum / count < best.meanDifference) best = {shift, sum / count};
    }
    return best;
}

// The correlation of the canvas's luma with the photo's resized to the fitted rectangle (each window
// pixel takes the photo's pixel under its centre). 0 where either is flat, as a black canvas is.
double correlationWithPhoto(const WindowPixels& pixels, const TestBitmap& photo, const Frame& frame)
{
    const Fitted fitted = photoOnCanvas(frame);
    const Region region = inside(fitted);
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            const std::uint8_t* p = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
            const double a = luma(p[0], p[1], p[2]);
            const auto px = size_t((x + 0.5 - fitted.left) * double(kPhotoWidth) / fitted.width);
            const auto py = size_t((y + 0.5 - fitted.top) * double(kPhotoHeight) / fitted.height);
            const QopColor_t& q = photo.at(std::min(px, kPhotoWidth - 1), std::min(py, kPhotoHeight - 1));
            const double b = luma(q.r, q.g, q.b);
            n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
        }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 1e-9 || vb <= 1e-9) return 0;
    return (sab - sa * sb / n) / std::sqrt(va * vb);
}

// Keeps what the window showed when a check failed, as a PNG in the working directory, and says
// where.
std::string keepPicture(const std::optional<WindowPixels>& pixels, const std::string& name)
{
    if (!pixels) return "no picture of the window";
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels->rgb.size() / 3 * 4);
    for (size_t i = 0; i < pixels->rgb.size(); i += 3)
        rgba.insert(rgba.end(), {pixels->rgb[i], pixels->rgb[i + 1], pixels->rgb[i + 2], 255});
    const fs::path path = fs::absolute("TesselEditorWindowTest-" + name + ".png");
    std::string error;
    if (!ImageIOWritePNGFile(path.string(), rgba.data(), size_t(pixels->width), size_t(pixels->height), &error))
        return "the picture could not be kept: " + error;
    return "the window as it was: " + path.string();
}

// A window manager manages the screen (the launcher's TESSEL_WINDOW_MANAGER started one).
bool windowManaged(Display* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed =
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data) XFree(data);
    return managed;
}

// A program's window with the frame its manager put round it, in root coordinates.
struct FramedWindow {
    int x = 0, y = 0, width = 0, height = 0;  // the frame's outer edges
    int frameTop = 0;                         // the title bar's height
};
FramedWindow framedWindow(Display* display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    long sides[4] = {0, 0, 0, 0};  // left, right, top, bottom
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        count == 4)
        std::copy_n(reinterpret_cast<long*>(data), 4, sides);
    if (data) XFree(data);
    return {x - int(sides[0]), y - int(sides[2]), attributes.width + int(sides[0] + sides[1]),
            attributes.height + int(sides[2] + sides[3]), int(sides[2])};
}

// Xlib's default answer to a refused request ends the process; a window that has just gone away
// refuses the events sent to it, which is no failure of the program.
int ignoreRefusal(Display*, XErrorEvent*)
{
    return 0;
}

class TesselEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no display";
        XSetErrorHandler(ignoreRefusal);
        char pattern[] = "/tmp/tessel_editor_window_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string error;
        ASSERT_TRUE(ImageIOWritePNGFile(input().string(), photo_.data(), photo_.width(), photo_.height(), &error))
            << error;
    }
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        rest_.close();
        if (display_) XCloseDisplay(display_);
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    fs::path input() const { return dir_ / "photo.png"; }
    fs::path output() const { return dir_ / "out.png"; }
    std::string printed(const char* name) const
    {
        std::ifstream in(dir_ / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the program with --output on the photo (and `arguments`) and waits until its window is
    // wholly on the screen; answers the window's scale (pixels per point, the device `pointsWide`).
    // Its stdout and stderr go to stdout.txt and stderr.txt; it says on a pipe when it is at rest.
    std::optional<double> start(const std::vector<std::pair<std::string, std::string>>& environment = {},
                                const std::vector<std::string>& arguments = {}, int pointsWide = kPhoneWidth)
    {
        window_.reset();
        tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH, {"--output", output().string()}, environment};
        if (!rest_.openInto(spawn)) return std::nullopt;
        spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
        spawn.arguments.push_back(input().string());
        spawn.stdoutFile = (dir_ / "stdout.txt").string();
        spawn.stderrFile = (dir_ / "stderr.txt").string();
        child_ = tessel_testing::spawnProgram(spawn);
        rest_.programStarted();
        if (child_ < 0) return std::nullopt;
        if (const std::optional<WindowPixels> shown =
                awaitWindowOnScreen(display_, child_, rest_, window_, pointerX_, pointerY_))
            return double(shown->width) / pointsWide;
        if (waitForExit(kStepSeconds)) {
            ADD_FAILURE() << "the program ended before its window showed: " << printed("stderr.txt");
            return std::nullopt;
        }
        ADD_FAILURE() << (window_ ? "the window is not wholly on the screen" : "the program showed no window");
        return std::nullopt;
    }

    std::optional<WindowPixels> grab() const { return grabWindowPixels(display_, *window_); }
    bool awaitRest() { return rest_.awaitRest(); }
    // Waits until the program has handled what was sent to its window so far
    // (ProgramRestChannel::handled), the pointer where it was. Every event sent reaches the
    // program as an SDL event (SDL_SYSWMEVENT is on).
    bool handled() { return rest_.handled(display_, *window_, pointerX_, pointerY_); }
    // The picture once the program has handled everything sent so far and come to rest.
    std::optional<WindowPixels> atRest()
    {
        if (!handled()) return std::nullopt;
        return grab();
    }

    // Waits until the canvas shows the photo (a correlation of at least 0.9) with the window at
    // rest, and answers the correlation then: the scaled photo shows while the editor fades in,
    // before the GL canvas that must go on showing it takes its place.
    double waitForThePhoto(double scale)
    {
        std::optional<WindowPixels> shown = atRest();
        const Frame frame{frameLeft_, frameTop_, scale};
        double seen = shown ? correlationWithPhoto(*shown, photo_, frame) : -1;
        // Work on the editor's other threads reaches the window later, and the program comes to
        // rest again after it.
        while (shown && seen < 0.9 && awaitRest()) {
            shown = atRest();
            if (shown) seen = correlationWithPhoto(*shown, photo_, frame);
        }
        return seen;
    }

    // The picture once the window is at rest, the screen having changed from `before` (when
    // given): an animation or a scroll has come to rest. A change made on the editor's other
    // threads reaches the window later, and the program comes to rest again after it.
    std::optional<WindowPixels> waitUntilStill(const std::optional<WindowPixels>& before = std::nullopt)
    {
        std::optional<WindowPixels> now = atRest();
        while (now && before && now->rgb == before->rgb && awaitRest()) now = atRest();
        if (now && before && now->rgb == before->rgb) return std::nullopt;
        return now;
    }

    // start(), then the canvas showing the photo at rest: the scale, or nullopt with the failure
    // reported and the window's picture kept.
    std::optional<double> startShowingThePhoto(const std::vector<std::pair<std::string, std::string>>& environment = {},
                                               const std::vector<std::string>& arguments = {})
    {
        const std::optional<double> scale = start(environment, arguments);
        if (!scale) return std::nullopt;
        if (const double seen = waitForThePhoto(*scale); seen < 0.9) {
            ADD_FAILURE() << "the canvas does not show the photo (correlation " << seen << "); "
                          << keepPicture(grab(), "canvas");
            return std::nullopt;
        }
        return scale;
    }

    // The home screen once one drag of the strip has brought Adjust, its eighth cell, in.
    std::optional<WindowPixels> bringAdjustIn(double scale)
    {
        drag(310, kStripY, 10, kStripY, scale);
        return waitUntilStill();
    }

    // From the picture `before`, Adjust in the strip: Adjust opened, its knob dragged to the
    // track's end, and applied when `apply`; the picture at rest after the last step. Each step must
    // change the screen: nullopt once one does not, reported with the picture then.
    std::optional<WindowPixels> brightenInAdjust(const std::optional<WindowPixels>& before, double scale, bool apply)
    {
        click(kAdjustX, kStripY, scale);
        const std::optional<WindowPixels> opened = waitUntilStill(before);
        if (!opened) {
            ADD_FAILURE() << "Adjust did not open; " << keepPicture(grab(), "adjust");
            return std::nullopt;
        }
        drag(kKnobX, kKnobY, kTrackEndX, kKnobY, scale);
        const std::optional<WindowPixels> dragged = waitUntilStill(opened);
        if (!dragged) {
            ADD_FAILURE() << "the knob's drag changed nothing; " << keepPicture(grab(), "dragged");
            return std::nullopt;
        }
        if (!apply) return dragged;
        click(kDoneX, kBarButtonY, scale);  // Apply
        const std::optional<WindowPixels> applied = waitUntilStill(dragged);
        if (!applied) ADD_FAILURE() << "Apply changed nothing; " << keepPicture(grab(), "applied");
        return applied;
    }

    // From the home screen: Adjust brought in, opened, its knob dragged to the track's end and
    // applied (brightenInAdjust).
    std::optional<WindowPixels> applyABrightening(double scale)
    {
        const std::optional<WindowPixels> home = bringAdjustIn(scale);
        if (!home) {
            ADD_FAILURE() << "the strip never came to rest";
            return std::nullopt;
        }
        return brightenInAdjust(home, scale, true);
    }

    // Sent, then awaited until handled.
    void pointer(PointerEvent event, double x, double y, double scale)
    {
        pointerX_ = int(frameLeft_ + x * scale), pointerY_ = int(frameTop_ + y * scale);
        sendPointerEvent(display_, *window_, event, pointerX_, pointerY_);
        handled();
    }

    // The pointer moved to the point (in points), then the left button pressed and released there.
    void click(double x, double y, double scale)
    {
        pointer(PointerEvent::Move, x, y, scale);
        pointer(PointerEvent::Press, x, y, scale);
        pointer(PointerEvent::Release, x, y, scale);
    }

    // Pressed at the start, moved slowly in steps to the end, held still there, released: no
    // fling, as the touches are timed when they are handled, each step awaited. The pauses are
    // the drag's own time, what makes it slow: held before moving, 100 ms a step of 10 points,
    // and still at the end long enough that the release carries no speed.
    void drag(double x1, double y1, double x2, double y2, double scale)
    {
        pointer(PointerEvent::Move, x1, y1, scale);
        pointer(PointerEvent::Press, x1, y1, scale);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // held before moving
        const int steps = 30;
        for (int i = 1; i <= steps; ++i) {
            pointer(PointerEvent::Drag, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, scale);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the speed: 10 points a step
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // still, so the release flings nothing
        pointer(PointerEvent::Release, x2, y2, scale);
    }

    // Clicks the point until the program ends, again when it has not ended a second after a
    // click: a click that lands while the screen is still moving is not heard, and the next one is.
    std::optional<int> clickUntilExit(double x, double y, double scale)
    {
        for (int i = 0; i < kStepSeconds; ++i) {
            click(x, y, scale);
            if (std::optional<int> status = waitForExit(1)) return status;
        }
        return std::nullopt;
    }

    void closeWindow() { requestWindowClose(display_, *window_); }

    // As a window killer does it, from this client: only the window of the program started here.
    bool destroyWindow()
    {
        if (processOfWindow(display_, *window_) != child_) return false;
        XDestroyWindow(display_, *window_);
        XSync(display_, False);
        return true;
    }

    // The names in the test's folder, where OUT and any file beside it go.
    std::set<std::string> namesInFolder() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
        return names;
    }

    // Clicks the point, raw, until the program stops itself (started with
    // stopBeforePlacingEnvironment(): its photo whole under a partial name); again when it has not
    // stopped within a second of a click. False when it ended, or never stopped.
    bool clickUntilStopped(double x, double y, double scale)
    {
        const int px = int(frameLeft_ + x * scale), py = int(frameTop_ + y * scale);
        for (int i = 0; i < kStepSeconds; ++i) {
            for (const PointerEvent event : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release})
                sendPointerEvent(display_, *window_, event, px, py);
            for (int look = 0; look < 20; ++look) {
                int status = 0;
                const pid_t seen = waitpid(child_, &status, WNOHANG | WUNTRACED);
                if (seen == child_ && WIFSTOPPED(status)) return true;
                if (seen == child_) {
                    child_ = -1;
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }

    // The exit status, or nullopt when it has not ended within the seconds.
    std::optional<int> waitForExit(int seconds)
    {
        std::optional<int> status = waitForProgramExit(child_, seconds);
        if (status) child_ = -1;
        return status;
    }

    // The scale the phone's window opens at on this screen (the table's, where it has the screen).
    std::optional<double> expectedScale() const
    {
        const Screen* screen = DefaultScreenOfDisplay(display_);
        for (const ScreenFit& fit : kScreenFits)
            if (fit.width == screen->width && fit.height == screen->height) return fit.phone;
        return std::nullopt;
    }

    ::testing::AssertionResult writtenMatches(const TestBitmap& expected, int tolerance) const
    {
        TestBitmap written;
        std::string error;
        if (!qop_test::readImageFile(output().string(), &written, &error))
            return ::testing::AssertionFailure() << "the photo was not written: " << error;
        if (written.width() != expected.width() || written.height() != expected.height())
            return ::testing::AssertionFailure() << "written at " << written.width() << " x " << written.height();
        for (size_t y = 0; y < written.height(); ++y)
            for (size_t x = 0; x < written.width(); ++x) {
                const QopColor_t a = written.at(x, y), b = expected.at(x, y);
                if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
                    std::abs(a.b - b.b) > tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
            }
        return ::testing::AssertionSuccess();
    }

    const TestBitmap photo_ = makePhoto();
    Display* display_ = nullptr;
    std::optional<Window> window_;
    int pointerX_ = 0, pointerY_ = 0;      // where the last pointer event was sent, in window pixels
    double frameLeft_ = 0, frameTop_ = 0;  // where the phone's frame starts in the window, in pixels
    ProgramRestChannel rest_{std::chrono::seconds(kStepSeconds)};  // where the program says it is at rest
    pid_t child_ = -1;
    fs::path dir_;
};

TEST_F(TesselEditorWindowTest, TheCanvasShowsThePhotoAndDoneHandsItBackAtFullSize)
{
    const std::optional<double> scale = start();
    ASSERT_TRUE(scale);
    if (const std::optional<double> expected = expectedScale()) {
        EXPECT_NEAR(*scale, *expected, 1e-6);
    }
    EXPECT_EQ(grab()->height, int(std::ceil(kPhoneHeight * *scale)));
    EXPECT_EQ(windowTitle(display_, *window_), kWindowTitle);
    EXPECT_GE(waitForThePhoto(*scale), 0.9) << "the canvas does not show the photo; " << keepPicture(grab(), "canvas");
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    EXPECT_TRUE(writtenMatches(photo_, 1));
    const std::string log = printed("stderr.txt");
    EXPECT_EQ(log.find("EGL_"), std::string::npos) << log;
}

TEST_F(TesselEditorWindowTest, AnAdjustDragBrightensTheCanvasAndDoneWritesWhatTheHeadlessRunWrites)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = bringAdjustIn(*scale);
    ASSERT_TRUE(home) << "the strip never came to rest";
    click(kAdjustX, kStripY, *scale);
    const std::optional<WindowPixels> opened = waitUntilStill(home);
    ASSERT_TRUE(opened) << "nothing changed after the click on Adjust; " << keepPicture(home, "strip");
    const Region canvas = inside(photoOnCanvas(*scale));
    const double before = meanLuma(*opened, canvas);

    drag(kKnobX, kKnobY, kTrackEndX, kKnobY, *scale);
    double after = before;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
    // The canvas is drawn again on the GL thread; the program comes to rest after each change.
    for (std::optional<WindowPixels> now = atRest(); now && std::chrono::steady_clock::now() < end;) {
        after = meanLuma(*now, canvas);
        if (after >= before + 5 || !awaitRest()) break;
        now = atRest();
    }
    EXPECT_GE(after, before + 5) << "the canvas is not brighter; " << keepPicture(grab(), "dragged");

    // Apply, then Done, in the same place of the bar.
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    const fs::path windowOutput = dir_ / "window.png";
    fs::rename(output(), windowOutput);

    const fs::path script = dir_ / "adjust.txt";
    std::ofstream(script) << "wait 1\ndrag 310,510 10,510 1\nwait 1\ntap Adjust\n"
                             "wait 0.5\ndrag 160,485 300,485 0.5\nwait 0.5\ntap Apply\nwait 0.5\ntap Done\n";
    const example_test::ProgramRun headless =
        example_test::runProgram(TESSEL_EDITOR_PATH, {"--headless", "--script", script.string(), "--output",
                                                      output().string(), input().string()});
    ASSERT_EQ(headless.status, 0) << headless.output;
    TestBitmap fromWindow;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(windowOutput.string(), &fromWindow, &error)) << error;
    EXPECT_TRUE(writtenMatches(fromWindow, 1)) << "the window's edit and the headless one differ";
    EXPECT_FALSE(writtenMatches(photo_, 4)) << "the edit did not reach the photo";
}

TEST_F(TesselEditorWindowTest, CancelAndClosingTheWindowWriteNothing)
{
    enum class Ending { CancelButton, WindowClosed, WindowDestroyed };
    struct Case {
        const char* name;
        Ending ending;
        const char* printed;
    };
    const Case cases[] = {
        {"Cancel", Ending::CancelButton, "cancelled\n"},
        {"the window closed", Ending::WindowClosed, ""},
        {"the window destroyed from outside", Ending::WindowDestroyed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> scale = startShowingThePhoto();
        ASSERT_TRUE(scale);
        std::optional<int> status;
        if (c.ending == Ending::CancelButton) {
            status = clickUntilExit(kCancelX, kBarButtonY, *scale);
        } else if (c.ending == Ending::WindowClosed) {
            closeWindow();
            status = waitForExit(kStepSeconds);
        } else {
            ASSERT_TRUE(destroyWindow()) << "the window found is not the program's";
            status = waitForExit(kStepSeconds);
        }
        EXPECT_EQ(status, std::optional<int>(0));
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_EQ(printed("stdout.txt"), c.printed);
    }
}

// Without a GL context the window shows the photo under an alert; its button cancels the editor,
// and the program fails with the alert's message.
TEST_F(TesselEditorWindowTest, WithoutGLTheAlertsButtonEndsTheProgramWithItsMessage)
{
    const std::optional<double> scale = start({{"TESSEL_EGL_PLATFORM", "none"}});
    ASSERT_TRUE(scale);
    ASSERT_EQ(clickUntilExit(kAlertButtonX, kAlertButtonY, *scale), std::optional<int>(1));
    EXPECT_NE(printed("stderr.txt").find(kNoGLMessage), std::string::npos) << printed("stderr.txt");
    EXPECT_EQ(printed("stdout.txt"), "");
    EXPECT_FALSE(fs::exists(output()));
}

// The phone's and the tablet's windows open at the largest scale up to 2, in hundredths, that
// fits the screen (run on the launcher's screen and on 1920 x 1080, 1366 x 768 and 3840 x 2160),
// wholly on it, showing the editor, and saying so in the log (on stderr here) when below 2.
TEST_F(TesselEditorWindowTest, TheWindowOpensAtTheLargestScaleThatFits)
{
    const Screen* screen = DefaultScreenOfDisplay(display_);
    const ScreenFit* fit = nullptr;
    for (const ScreenFit& row : kScreenFits)
        if (row.width == screen->width && row.height == screen->height) fit = &row;
    if (!fit) GTEST_SKIP() << "no expected scale for a " << screen->width << " x " << screen->height << " screen";
    struct Case {
        const char* device;
        int width, height;
        double expected;
    };
    const Case cases[] = {{"phone", kPhoneWidth, kPhoneHeight, fit->phone}, {"tablet", 768, 1024, fit->tablet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const std::optional<double> scale = start({}, {"--device", c.device}, c.width);
        ASSERT_TRUE(scale) << "not wholly on the screen; " << printed("stderr.txt");
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display_, *window_, &attributes));
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, *window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + attributes.width, screen->width);
        EXPECT_LE(y + attributes.height, screen->height);
        EXPECT_EQ(attributes.width, int(std::ceil(c.width * float(c.expected))));
        EXPECT_EQ(attributes.height, int(std::ceil(c.height * float(c.expected))));
        EXPECT_EQ(printed("stderr.txt").find("drawn at scale") != std::string::npos, c.expected < 2)
            << printed("stderr.txt");
        // The editor is drawn there, not an empty window: the bar, the canvas and the strip differ.
        const std::optional<WindowPixels> shown = waitUntilStill();
        ASSERT_TRUE(shown);
        size_t distinct = 0;
        for (size_t i = 3; i < shown->rgb.size(); i += 3 * 97)
            if (std::memcmp(&shown->rgb[i], &shown->rgb[0], 3) != 0) ++distinct;
        EXPECT_GT(distinct, shown->rgb.size() / 3 / 97 / 10) << keepPicture(shown, c.device);
        closeWindow();
        EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(0));
    }
}

// A slow, careful Splash stroke (the button held, 1.3 s between its 30 moves) paints its whole
// path: the written photo keeps its colour under the stroke's end as under its start, and is grey
// beside it.
TEST_F(TesselEditorWindowTest, ASlowSplashStrokePaintsItsWholePath)
{
    const std::optional<double> scale = start({}, {"--scale", "1", "--tool", "splash"});
    ASSERT_TRUE(scale);
    ASSERT_TRUE(atRest());
    constexpr int kMoves = 30;
    constexpr double kFromX = 30, kToX = 290, kY = 180;
    pointer(PointerEvent::Move, kFromX, kY, *scale);
    pointer(PointerEvent::Press, kFromX, kY, *scale);
    for (int i = 1; i <= kMoves; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        pointer(PointerEvent::Drag, kFromX + (kToX - kFromX) * i / kMoves, kY, *scale);
    }
    pointer(PointerEvent::Release, kToX, kY, *scale);
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    TestBitmap written;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(output().string(), &written, &error)) << error;
    // Window points to the photo's pixels: fitted to the canvas's width and centred in its height.
    const Fitted fitted = photoOnCanvas(1);
    auto colourfulness = [&](double x, double y) {
        const QopColor_t p = written.at(size_t((x - fitted.left) * double(kPhotoWidth) / fitted.width),
                                        size_t((y - fitted.top) * double(kPhotoHeight) / fitted.height));
        return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
    };
    EXPECT_LE(colourfulness(160, kY + 40), 3) << "beside the stroke is not grey";
    for (const double x : {kFromX + 10, (kFromX + kToX) / 2, kToX - 10}) {
        SCOPED_TRACE(x);
        EXPECT_GT(colourfulness(x, kY), 10) << "the stroke did not paint there";
    }
}

// Under a window manager (run on 1920 x 1080 and 1366 x 768 with openbox): the window opens with
// its frame wholly on the screen and nothing said on stderr; a second editor does not open over the
// first, whose title bar stays in sight; dragged smaller than its minimum (half a pixel a point),
// the window stays at the minimum.
TEST_F(TesselEditorWindowTest, UnderAWindowManagerTheFramedWindowFitsAndASecondStandsApart)
{
    if (!windowManaged(display_)) GTEST_SKIP() << "no window manager (TESSEL_WINDOW_MANAGER=openbox runs one)";
    const Screen* screen = DefaultScreenOfDisplay(display_);
    ASSERT_TRUE(start({{"TESSEL_LOG", ""}}, {"--content-root", (dir_ / "content").string()}));
    const FramedWindow first = framedWindow(display_, *window_);
    EXPECT_GT(first.frameTop, 0) << "no title bar: the manager did not frame the window";
    EXPECT_GE(first.x, 0);
    EXPECT_GE(first.y, 0);
    EXPECT_LE(first.x + first.width, screen->width);
    EXPECT_LE(first.y + first.height, screen->height);
    EXPECT_EQ(printed("stderr.txt"), "");

    tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH, {"--output", (dir_ / "second.png").string()}};
    ProgramRestChannel secondRest{std::chrono::seconds(kStepSeconds)};
    ASSERT_TRUE(secondRest.openInto(spawn));
    spawn.arguments.push_back(input().string());
    spawn.stderrFile = (dir_ / "second-stderr.txt").string();
    const pid_t second = tessel_testing::spawnProgram(spawn);
    secondRest.programStarted();
    ASSERT_GT(second, 0);
    std::optional<Window> secondWindow;
    const bool shown = awaitWindowOnScreen(display_, second, secondRest, secondWindow, 10, 10).has_value();
    const FramedWindow other = secondWindow ? framedWindow(display_, *secondWindow) : FramedWindow{};
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    secondRest.close();
    ASSERT_TRUE(shown) << "the second editor's window is not wholly on the screen; " << printed("second-stderr.txt");
    EXPECT_TRUE(other.y >= first.y + first.frameTop || other.x >= first.x + first.width ||
                other.x + other.width <= first.x || other.y + other.height <= first.y)
        << "the second window (" << other.x << ", " << other.y << ") covers the first's title bar (" << first.x << ", "
        << first.y << ")";

    XResizeWindow(display_, *window_, 60, 40);
    XSync(display_, False);
    ASSERT_TRUE(handled());
    XWindowAttributes attributes{};
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(XGetWindowAttributes(display_, *window_, &attributes));
    }
    EXPECT_GE(attributes.width, kPhoneWidth / 2);
    EXPECT_GE(attributes.height, kPhoneHeight / 2);
    closeWindow();
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(0));
}

// Under a window manager, with another program's window focused: one click on the strip's Enhance
// cell, made by the server as a mouse makes it, both focuses the editor and opens the tool, as a
// click does in any desktop program (SDL's X11 driver drops a click that brings the focus unless
// told otherwise).
TEST_F(TesselEditorWindowTest, UnderAWindowManagerTheFocusingClickOpensATool)
{
    if (!windowManaged(display_)) GTEST_SKIP() << "no window manager (TESSEL_WINDOW_MANAGER=openbox runs one)";
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    // The pointer over the cell, as a hand brings it there before it clicks.
    movePointerThroughTheServer(display_, *window_, int(kEnhanceX * *scale), int(kStripY * *scale));
    pointer(PointerEvent::Move, kEnhanceX, kStripY, *scale);

    // Another program's window, in the screen's top left corner (the editor stands centred), made
    // the active one as a taskbar makes it.
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 160, 120, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = 160, hints.height = 120;
    XSetWMNormalHints(display_, other, &hints);
    XMapWindow(display_, other);
    XSync(display_, False);
    auto focused = [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    };
    for (int i = 0; i < 100 && focused() != other; ++i) {
        XEvent activate{};
        activate.xclient.type = ClientMessage;
        activate.xclient.window = other;
        activate.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        activate.xclient.format = 32;
        activate.xclient.data.l[0] = 2;  // from a pager or taskbar, which the manager obeys
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &activate);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(focused(), other) << "the other window never took the focus";
    ASSERT_TRUE(handled());

    clickThroughTheServer(display_, *window_, int(kEnhanceX * *scale), int(kStripY * *scale));
    const std::optional<WindowPixels> opened = waitUntilStill(home);
    EXPECT_TRUE(opened) << "the click only focused the window; " << keepPicture(grab(), "focusing-click");
    EXPECT_EQ(focused(), *window_) << "the click did not focus the editor";
    XDestroyWindow(display_, other);
    XSync(display_, False);
}

// Resized to a shape of its own (as a tiling window manager or a maximise does), the window shows
// the editor as large as fits with its proportions kept, centred between black bars; a click in
// a bar reaches nothing, and a click lands on what is drawn under it.
TEST_F(TesselEditorWindowTest, AResizedWindowKeepsItsProportionsAndClicksLandWhereDrawn)
{
    ASSERT_TRUE(startShowingThePhoto());
    const int width = 1200, height = 800;
    XMoveResizeWindow(display_, *window_, 0, 0, width, height);
    XSync(display_, False);
    // The frame, 640 x 1136 at scale 2, fitted into 1200 x 800: scale 800 / 568 points, centred.
    const double scale = double(height) / kPhoneHeight;
    frameLeft_ = (width - std::round(kPhoneWidth * scale)) / 2;
    frameTop_ = 0;
    std::optional<WindowPixels> shown = atRest();
    while (shown && shown->width != width && awaitRest()) shown = atRest();
    ASSERT_TRUE(shown && shown->width == width && shown->height == height) << "the window kept its size";
    EXPECT_GE(waitForThePhoto(scale), 0.9) << "not where the proportions put it; " << keepPicture(grab(), "resized");
    shown = grab();
    ASSERT_TRUE(shown);
    // The bars either side are black.
    for (const int x : {0, int(frameLeft_) - 2, width - 1, width - int(frameLeft_) + 1})
        for (const int y : {0, height / 2, height - 1}) {
            const std::uint8_t* p = &shown->rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << "at " << x << ", " << y << "; " << keepPicture(shown, "bars");
        }
    // A click in the bar beside Cancel does nothing; on Cancel it cancels.
    sendPointerEvent(display_, *window_, PointerEvent::Press, int(frameLeft_ / 2), int(kBarButtonY * scale));
    sendPointerEvent(display_, *window_, PointerEvent::Release, int(frameLeft_ / 2), int(kBarButtonY * scale));
    ASSERT_TRUE(handled());
    EXPECT_EQ(waitForExit(1), std::nullopt) << "a click beside the frame reached the editor";
    EXPECT_EQ(clickUntilExit(kCancelX, kBarButtonY, scale), std::optional<int>(0)) << keepPicture(grab(), "cancel");
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
}

// Restore Original asked inside a tool (the window closed there, after an applied edit) takes back
// the tool's change too: the canvas shows the original, and so does the photo Done writes.
TEST_F(TesselEditorWindowTest, RestoreOriginalInsideAToolWritesWhatTheScreenShows)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    // One brightening applied, a second one under way in a second Adjust.
    const std::optional<WindowPixels> applied = applyABrightening(*scale);
    ASSERT_TRUE(applied);
    ASSERT_TRUE(brightenInAdjust(applied, *scale, false));
    const std::optional<WindowPixels> inTool = atRest();
    closeWindow();
    const std::optional<WindowPixels> asked = waitUntilStill(inTool);
    ASSERT_TRUE(asked) << "nothing was asked; " << keepPicture(grab(), "asked");
    click(kRestoreX, kRetakeY, *scale);
    EXPECT_GE(waitForThePhoto(*scale), 0.9) << keepPicture(grab(), "restored");
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    EXPECT_TRUE(writtenMatches(photo_, 1)) << "the written photo is not the original the screen showed";
}

// Escape answers the front-most thing shown: the Feedback panel closes, and the home screen's
// Cancel beneath it is not pressed; the next Escape is that Cancel's. Over Cancel's question,
// Escape dismisses the question and Return answers it with its first button, Retake Photo.
TEST_F(TesselEditorWindowTest, EscapeClosesTheFeedbackPanelNotTheCancelBeneathIt)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    pointer(PointerEvent::Move, 160, kStripY, *scale);
    for (int i = 0; i < 40; ++i) sendWheelNotch(display_, *window_, WheelNotch::Down, pointerX_, pointerY_);
    const std::optional<WindowPixels> atEnd = waitUntilStill(home);
    ASSERT_TRUE(atEnd);
    click(kFeedbackX, kFeedbackY, *scale);
    const std::optional<WindowPixels> panel = waitUntilStill(atEnd);
    ASSERT_TRUE(panel) << "the Feedback panel did not open; " << keepPicture(grab(), "feedback");
    sendKey(display_, *window_, XK_Escape);
    const std::optional<WindowPixels> closed = waitUntilStill(panel);
    ASSERT_TRUE(closed) << "Escape left the panel; " << keepPicture(grab(), "panel-escape");
    EXPECT_EQ(waitForExit(0), std::nullopt) << "Escape reached the Cancel under the panel";
    EXPECT_EQ(closed->rgb, atEnd->rgb) << keepPicture(closed, "panel-closed");

    sendKey(display_, *window_, XK_Escape);
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(0));
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
}

TEST_F(TesselEditorWindowTest, EscapeDismissesCancelsQuestionAndReturnRetakes)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> applied = applyABrightening(*scale);
    ASSERT_TRUE(applied);

    click(kCancelX, kBarButtonY, *scale);
    const std::optional<WindowPixels> asked = waitUntilStill(applied);
    ASSERT_TRUE(asked) << "Cancel asked nothing; " << keepPicture(grab(), "asked");
    sendKey(display_, *window_, XK_Escape);
    const std::optional<WindowPixels> dismissed = waitUntilStill(asked);
    ASSERT_TRUE(dismissed) << "Escape left the question; " << keepPicture(grab(), "question-escape");
    EXPECT_EQ(dismissed->rgb, applied->rgb) << keepPicture(dismissed, "question-dismissed");
    EXPECT_EQ(waitForExit(0), std::nullopt) << "Escape answered the question";

    click(kCancelX, kBarButtonY, *scale);
    ASSERT_TRUE(waitUntilStill(dismissed)) << "Cancel asked nothing the second time";
    sendKey(display_, *window_, XK_Return);
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(0)) << keepPicture(grab(), "question-return");
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
    EXPECT_FALSE(fs::exists(output()));
}

// After Ctrl+wheel zooms a brush tool's canvas (Draw), the wheel scrolls it, as a drag would in
// the zoom mode, and paints nothing: as many notches back show it as it was.
TEST_F(TesselEditorWindowTest, TheWheelScrollsAZoomedBrushCanvas)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    pointer(PointerEvent::Move, 160, kStripY, *scale);
    for (int i = 0; i < kDrawNotches; ++i) sendWheelNotch(display_, *window_, WheelNotch::Down, pointerX_, pointerY_);
    const std::optional<WindowPixels> strip = waitUntilStill(home);
    ASSERT_TRUE(strip);
    click(kDrawX, kStripY, *scale);
    const std::optional<WindowPixels> opened = waitUntilStill(strip);
    ASSERT_TRUE(opened) << "Draw did not open; " << keepPicture(grab(), "draw");

    const double canvasX = 160, canvasY = (kCanvasTop + kCanvasBottom) / 2;
    pointer(PointerEvent::Move, canvasX, canvasY, *scale);
    // Ctrl held down until the notches have been handled: the program reads the modifier as it
    // takes each notch.
    sendKey(display_, *window_, XK_Control_L, true);
    for (int i = 0; i < 4; ++i) sendWheelNotch(display_, *window_, WheelNotch::Up, pointerX_, pointerY_);
    ASSERT_TRUE(handled());
    sendKey(display_, *window_, XK_Control_L, false);
    const std::optional<WindowPixels> zoomed = atRest();
    ASSERT_TRUE(zoomed);
    // The photo, fitted to the canvas's width, now reaches above where its top was.
    const Region above{0, int(kCanvasTop * *scale) + 4, int(kPhoneWidth * *scale),
                       int(std::floor(photoOnCanvas(*scale).top)) - int(kCanvasTop * *scale) - 8};
    EXPECT_GT(std::abs(meanLuma(*zoomed, above) - meanLuma(*opened, above)), 5)
        << "Ctrl+wheel did not zoom; " << keepPicture(zoomed, "zoomed");

    // The canvas's content is compared through its best vertical fit, not pixel for pixel: the GL
    // canvas may draw the zoomed photo again, sharper, at any moment.
    const int notch = int(std::lround(40 * *scale));
    const CanvasShift down = canvasShift(
        *zoomed,
        [&] {
            sendWheelNotch(display_, *window_, WheelNotch::Down, pointerX_, pointerY_);
            handled();
            return atRest();
        }(),
        *scale, 2 * notch);
    EXPECT_NEAR(down.pixels, notch, 2) << "not one notch's scroll; " << keepPicture(grab(), "scrolled");
    EXPECT_LT(down.meanDifference, 6) << keepPicture(grab(), "scrolled");
    sendWheelNotch(display_, *window_, WheelNotch::Up, pointerX_, pointerY_);
    const std::optional<WindowPixels> back = atRest();
    ASSERT_TRUE(back);
    const CanvasShift up = canvasShift(*zoomed, back, *scale, 2 * notch);
    EXPECT_NEAR(up.pixels, 0, 2) << "not back where it was; " << keepPicture(back, "scrolled-back");
    EXPECT_LT(up.meanDifference, 6) << "the wheel painted; " << keepPicture(back, "scrolled-back");
}

// The wheel over the tool strip scrolls it as a drag would, with no tap: no tool opens, the canvas
// stays, and as many notches back bring the strip back to where it was.
TEST_F(TesselEditorWindowTest, TheWheelScrollsTheToolStripWithoutATap)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    auto band = [&](const WindowPixels& pixels, double top, double bottom) {
        const size_t row = size_t(pixels.width) * 3;
        return std::vector<std::uint8_t>(pixels.rgb.begin() + std::ptrdiff_t(size_t(top * *scale) * row),
                                         pixels.rgb.begin() + std::ptrdiff_t(size_t(bottom * *scale) * row));
    };
    const double stripTop = 470, stripBottom = kPhoneHeight;
    // The wheel acts where the pointer is.
    pointer(PointerEvent::Move, 160, kStripY, *scale);
    for (int i = 0; i < 4; ++i) {
        sendWheelNotch(display_, *window_, WheelNotch::Down, int(160 * *scale), int(kStripY * *scale));
        handled();
    }
    const std::optional<WindowPixels> scrolled = waitUntilStill(home);
    ASSERT_TRUE(scrolled) << "the wheel did not move the strip; " << keepPicture(grab(), "wheel");
    EXPECT_NE(band(*scrolled, stripTop, stripBottom), band(*home, stripTop, stripBottom));
    EXPECT_EQ(band(*scrolled, 0, kCanvasBottom), band(*home, 0, kCanvasBottom))
        << "the bar or the canvas changed: a tool opened; " << keepPicture(scrolled, "wheel");
    for (int i = 0; i < 4; ++i) {
        sendWheelNotch(display_, *window_, WheelNotch::Up, int(160 * *scale), int(kStripY * *scale));
        handled();
    }
    const std::optional<WindowPixels> back = waitUntilStill(scrolled);
    ASSERT_TRUE(back) << keepPicture(grab(), "wheel-back");
    EXPECT_EQ(back->rgb, home->rgb) << keepPicture(back, "wheel-back");
}

// A double-click on the Enhance cell: the second click lands on the tool's modes, which the first
// brought in under the pointer, and must not choose one. Apply and Done then hand back the photo
// as it was.
TEST_F(TesselEditorWindowTest, ADoubleClickOnAToolCellOpensItAndChangesNothing)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    const int x = int(kEnhanceX * *scale), y = int(kStripY * *scale);
    pointer(PointerEvent::Move, kEnhanceX, kStripY, *scale);
    // The clicks' timing is what is tested, and it is the times X stamps on the presses, when the
    // hand pressed: held 50 ms, 80 ms apart, as a quick hand double-clicks (within SDL's
    // double-click time). The second is sent once the first has opened the tool, however long the
    // program took over that.
    const Time pressed = 100'000;
    sendPointerEvent(display_, *window_, PointerEvent::Press, x, y, pressed);
    sendPointerEvent(display_, *window_, PointerEvent::Release, x, y, pressed + 50);
    ASSERT_TRUE(waitUntilStill(home)) << "Enhance did not open; " << keepPicture(grab(), "enhance");
    sendPointerEvent(display_, *window_, PointerEvent::Press, x, y, pressed + 130);
    sendPointerEvent(display_, *window_, PointerEvent::Release, x, y, pressed + 180);
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    EXPECT_TRUE(writtenMatches(photo_, 1)) << "the second click chose a mode";
}

// A content service that never answers holds nothing back: the strip opens a tool at the first
// click, and Done ends the program with the request still open (its timeouts stretched past the
// time the editor gives network work).
TEST_F(TesselEditorWindowTest, AServiceThatNeverAnswersHoldsNeitherTheStripNorDoneBack)
{
    const std::string version = "/ios/cds/api/tessel-example/version.json";
    TesselFixtureServer server;
    TesselFixtureServer::Response never = TesselFixtureServer::Response::text("{}");
    never.stalls = true;
    server.setRoute(version, never);
    const std::optional<double> scale =
        startShowingThePhoto({{"TESSEL_NETWORK_TIMEOUT_SCALE", "1000"}},
                             {"--content-root", (dir_ / "root").string(), "--server", server.baseURL()});
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = waitUntilStill();
    ASSERT_TRUE(home);
    click(kEnhanceX, kStripY, *scale);
    ASSERT_TRUE(waitUntilStill(home)) << "Enhance did not open; " << keepPicture(grab(), "enhance");
    // Apply, then Done, in the same place of the bar.
    ASSERT_EQ(clickUntilExit(kDoneX, kBarButtonY, *scale), std::optional<int>(0)) << printed("stderr.txt");
    EXPECT_TRUE(writtenMatches(photo_, 1));
    EXPECT_EQ(server.requestCount(version), 1);
}

// With DISPLAY naming an X server that is not there, the program says so and fails at once rather
// than editing in a window nobody sees: its one line, no library's before it (under sudo or ssh
// XDG_RUNTIME_DIR is not set, which the Wayland library would complain of).
TEST_F(TesselEditorWindowTest, AnUnreachableDisplayEndsTheProgramWithItsName)
{
    int number = 901;
    const auto taken = [](int n) {
        const std::string digits = std::to_string(n);
        return fs::exists(fs::path("/tmp/.X11-unix") / std::string("X").append(digits)) ||
               fs::exists(fs::path("/tmp") / std::string(".X").append(digits).append("-lock"));
    };
    while (number < 999 && taken(number)) ++number;
    std::string unreachable = ":";  // appended: GCC 12 takes ":" + ... for an overlapping copy
    unreachable += std::to_string(number);
    tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH,
                                       {"--output", output().string(), input().string()},
                                       {{"DISPLAY", unreachable}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}}};
    spawn.stdoutFile = (dir_ / "stdout.txt").string();
    spawn.stderrFile = (dir_ / "stderr.txt").string();
    child_ = tessel_testing::spawnProgram(spawn);
    ASSERT_GT(child_, 0);
    EXPECT_EQ(waitForExit(10), std::optional<int>(1)) << printed("stderr.txt");
    EXPECT_EQ(printed("stderr.txt"), "tessel_editor: no display: cannot open DISPLAY " + unreachable + "\n");
    EXPECT_FALSE(fs::exists(output()));
}

// The window opens while the photo is read: a file that is no photo still ends the program with
// the reason, writing nothing, and takes the window it opened with it.
TEST_F(TesselEditorWindowTest, AnUnreadablePhotoEndsTheProgramWithItsReason)
{
    const fs::path notAPhoto = dir_ / "notes.png";
    std::ofstream(notAPhoto) << "not a picture\n";
    tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH, {"--output", output().string(), notAPhoto.string()}};
    spawn.stdoutFile = (dir_ / "stdout.txt").string();
    spawn.stderrFile = (dir_ / "stderr.txt").string();
    child_ = tessel_testing::spawnProgram(spawn);
    ASSERT_GT(child_, 0);
    const pid_t started = child_;
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(1)) << printed("stderr.txt");
    EXPECT_NE(printed("stderr.txt").find("tessel_editor: cannot read \"" + notAPhoto.string() + "\": "), std::string::npos)
        << printed("stderr.txt");
    EXPECT_EQ(printed("stdout.txt"), "");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(findWindowOfProcess(display_, DefaultRootWindow(display_), started));
}

// Closing the window after an applied edit asks as Cancel does, and the window stays; retaking the
// photo there ends the program as closing does, writing and printing nothing.
TEST_F(TesselEditorWindowTest, ClosingAfterAnAppliedEditAsksFirst)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> applied = applyABrightening(*scale);
    ASSERT_TRUE(applied);

    closeWindow();
    const std::optional<WindowPixels> asked = waitUntilStill(applied);
    ASSERT_TRUE(asked) << "nothing was asked; " << keepPicture(grab(), "asked");
    ASSERT_EQ(waitForExit(0), std::nullopt) << "ended without asking: " << printed("stderr.txt");
    EXPECT_EQ(clickUntilExit(kRetakeX, kRetakeY, *scale), std::optional<int>(0)) << keepPicture(asked, "asked");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
}

// A change made in an open tool and not yet applied (Adjust's knob dragged) is as much to lose as
// an applied edit: closing the window asks first, and Retake Photo ends the program as Cancel's
// does, saying "cancelled" and writing nothing.
TEST_F(TesselEditorWindowTest, ClosingWithAChangeNotYetAppliedAsksFirst)
{
    const std::optional<double> scale = startShowingThePhoto();
    ASSERT_TRUE(scale);
    const std::optional<WindowPixels> home = bringAdjustIn(*scale);
    ASSERT_TRUE(home) << "the strip never came to rest";
    const std::optional<WindowPixels> dragged = brightenInAdjust(home, *scale, false);
    ASSERT_TRUE(dragged);

    closeWindow();
    const std::optional<WindowPixels> asked = waitUntilStill(dragged);
    ASSERT_EQ(waitForExit(0), std::nullopt) << "ended without asking: " << printed("stderr.txt");
    ASSERT_TRUE(asked) << "nothing was asked; " << keepPicture(grab(), "asked-in-tool");
    EXPECT_EQ(clickUntilExit(kRetakeX, kRetakeY, *scale), std::optional<int>(0)) << keepPicture(asked, "asked");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
}

// Every tool opened with --tool and closed untouched: a tool that leaves the photo as it was quits
// at once, printing nothing; one that changes it as it opens (Focus blurs around its shape) asks as
// Cancel would, and Return there retakes the photo. The programs run a few side by side.
TEST_F(TesselEditorWindowTest, ClosingAnUntouchedToolAsksOnlyWhereOpeningItChangedThePhoto)
{
    struct Case {
        const char* tool;
        bool asks;
    };
    const Case cases[] = {
        {"adjustments", false}, {"blemish", false}, {"crop", false},        {"draw", false},
        {"effects", false},     {"enhance", false}, {"focus", true},        {"frames", false},
        {"meme", false},        {"orientation", false}, {"redeye", false},  {"sharpness", false},
        {"splash", false},      {"stickers", false},    {"text", false},    {"whiten", false},
    };
    struct Run {
        const Case* c = nullptr;
        pid_t child = -1;
        std::optional<Window> window;
        std::unique_ptr<ProgramRestChannel> rest;
        fs::path out;
        std::string printed(const char* name) const
        {
            std::ifstream in(out.string() + name);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
    };
    std::vector<Run> runs;
    // Whatever fails, no program is left behind.
    struct Reaper {
        std::vector<Run>& runs;
        ~Reaper()
        {
            for (Run& run : runs)
                if (run.child > 0) {
                    kill(run.child, SIGKILL);
                    waitpid(run.child, nullptr, 0);
                }
        }
    } reaper{runs};
    // A few programs side by side at a time: each starts in parallel with the others.
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t first = 0; first < std::size(cases); first += kAtOnce) {
        runs.clear();
        for (std::size_t i = first; i < std::min(first + kAtOnce, std::size(cases)); ++i) {
            const Case& c = cases[i];
            Run run{&c, -1, std::nullopt, std::make_unique<ProgramRestChannel>(std::chrono::seconds(kStepSeconds)),
                    dir_ / c.tool};
            tessel_testing::ProgramSpawn spawn{
                TESSEL_EDITOR_PATH,
                {"--scale", "0.5", "--tool", c.tool, "--output", run.out.string() + ".png"},
                {{"TESSEL_LOG", ""}}};
            ASSERT_TRUE(run.rest->openInto(spawn));
            spawn.arguments.push_back(input().string());
            spawn.stdoutFile = run.out.string() + ".stdout";
            spawn.stderrFile = run.out.string() + ".stderr";
            run.child = tessel_testing::spawnProgram(spawn);
            run.rest->programStarted();
            runs.push_back(std::move(run));
        }
        for (Run& run : runs) {
            SCOPED_TRACE(run.c->tool);
            ASSERT_GT(run.child, 0);
            ASSERT_TRUE(awaitWindowOnScreen(display_, run.child, *run.rest, run.window, 5, 5))
                << "no window: " << run.printed(".stderr");
            requestWindowClose(display_, *run.window);
        }
        for (Run& run : runs) {
            SCOPED_TRACE(run.c->tool);
            // Still there to come to rest after the close: it asks. It answers nothing once it has ended.
            const bool asked = run.rest->handled(display_, *run.window, 5, 5);
            EXPECT_EQ(asked, run.c->asks);
            if (asked) sendKey(display_, *run.window, XK_Return);  // Retake Photo
            const std::optional<int> status = waitForProgramExit(run.child, kStepSeconds);
            EXPECT_EQ(status, std::optional<int>(0));
            if (status) run.child = -1;
            EXPECT_EQ(run.printed(".stdout"), asked ? "cancelled\n" : "");
            if (!asked) {
                EXPECT_EQ(run.printed(".stderr"), "");
            }
            EXPECT_FALSE(fs::exists(run.out.string() + ".png"));
        }
    }
}

// Whether another client could take the pointer and the keyboard now: no grab of the program's
// holds them.
::testing::AssertionResult noGrabHeld(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                     CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    if (pointer == GrabSuccess && keyboard == GrabSuccess) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pointer's grab answered " << pointer << ", the keyboard's " << keyboard
                                         << " (" << AlreadyGrabbed << ": already grabbed)";
}

// No grab outlives its gesture: the focused window pressed on and dragged through the X server,
// the program then busy (stopped) as the button comes up, leaves the pointer and the keyboard free
// for other programs at once (before, SDL's own capture of the pointer held it until the program
// read the release); the close question waiting holds neither.
TEST_F(TesselEditorWindowTest, NoGrabOutlivesItsGestureOrHoldsWhileAQuestionWaits)
{
    ASSERT_TRUE(start({}, {"--tool", "focus"}));
    XSetInputFocus(display_, *window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    ASSERT_TRUE(handled());
    const int x = 100, y = 300;
    movePointerThroughTheServer(display_, *window_, x, y);
    pressButtonThroughTheServer(display_, true);
    movePointerThroughTheServer(display_, *window_, x + 30, y + 20);
    pointerX_ = x + 30, pointerY_ = y + 20;
    ASSERT_TRUE(handled());
    ASSERT_EQ(kill(child_, SIGSTOP), 0);
    pressButtonThroughTheServer(display_, false);
    const ::testing::AssertionResult afterTheDrag = noGrabHeld(display_);
    ASSERT_EQ(kill(child_, SIGCONT), 0);
    EXPECT_TRUE(afterTheDrag) << "after the drag, the program busy";
    ASSERT_TRUE(handled());

    closeWindow();
    ASSERT_TRUE(handled()) << "ended without asking";
    EXPECT_TRUE(noGrabHeld(display_)) << "with the question waiting";
    sendKey(display_, *window_, XK_Return);  // Retake Photo
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(0));
    EXPECT_EQ(printed("stdout.txt"), "cancelled\n");
}

// Ctrl+C in the terminal (SIGINT), the session's SIGTERM and a terminal gone (SIGHUP), after an
// applied edit: the program ends as the signal asks, with the status a shell shows for it, one line
// saying the edit was not written, and no file written beside the photo, whole or partial.
TEST_F(TesselEditorWindowTest, ASignalEndsTheProgramWithItsStatusWritingNothing)
{
    const struct {
        const char* name;
        int signal;
        int status;
    } cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> scale =
            startShowingThePhoto({{"TESSEL_LOG", ""}}, {"--content-root", (dir_ / "content").string()});
        ASSERT_TRUE(scale);
        ASSERT_TRUE(applyABrightening(*scale));
        const std::set<std::string> before = namesInFolder();
        ASSERT_EQ(kill(child_, c.signal), 0);
        EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(c.status));
        EXPECT_EQ(printed("stderr.txt"), "tessel_editor: interrupted: the edit was not written\n");
        EXPECT_EQ(printed("stdout.txt"), "");
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_EQ(namesInFolder(), before);
    }
}

// A signal that comes while Done's write is under way (the photo whole under its partial name, the
// program stopped there) lets the write finish: OUT is the whole edited photo, the line says so, and
// the status is still the signal's.
TEST_F(TesselEditorWindowTest, ASignalDuringDonesWriteLetsItFinish)
{
    std::vector<std::pair<std::string, std::string>> environment = tessel_testing::stopBeforePlacingEnvironment();
    environment.emplace_back("TESSEL_LOG", "");
    const std::optional<double> scale =
        startShowingThePhoto(environment, {"--content-root", (dir_ / "content").string()});
    ASSERT_TRUE(scale);
    ASSERT_TRUE(applyABrightening(*scale));
    const std::set<std::string> before = namesInFolder();
    ASSERT_TRUE(clickUntilStopped(kDoneX, kBarButtonY, *scale)) << "Done wrote nothing: " << printed("stderr.txt");
    ASSERT_FALSE(fs::exists(output()));
    kill(child_, SIGTERM);
    kill(child_, SIGCONT);
    EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(143));
    EXPECT_EQ(printed("stderr.txt"), "tessel_editor: interrupted: the edit was written to " + output().string() + "\n");
    TestBitmap written;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(output().string(), &written, &error)) << error;
    EXPECT_EQ(written.width(), kPhotoWidth);
    EXPECT_EQ(written.height(), kPhotoHeight);
    EXPECT_FALSE(writtenMatches(photo_, 4)) << "not the edited photo";
    std::set<std::string> expected = before;
    expected.insert(output().filename());
    EXPECT_EQ(namesInFolder(), expected) << "a partial file was left";
}

// The size of a large camera photo, which takes the editor seconds to read and scale: Done's
// disabled look, and a click the moment it turns enabled, are seen on it.
constexpr size_t kLargeWidth = 8000, kLargeHeight = 6000;

// Done's button on the bar, in points: where its title and background are, inside its frame.
constexpr Region kDoneButton{264, 32, 44, 20};

// The button's pixels in a picture of the window at `scale`.
std::vector<std::uint8_t> pixelsOf(const WindowPixels& pixels, const Region& points, double scale)
{
    std::vector<std::uint8_t> out;
    for (int y = int(points.y * scale); y < int((points.y + points.height) * scale); ++y)
        for (int x = int(points.x * scale); x < int((points.x + points.width) * scale); ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3 + c]);
    return out;
}

double meanOf(const std::vector<std::uint8_t>& values)
{
    double sum = 0;
    for (const std::uint8_t value : values) sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

// While a large photo is read and scaled Done is drawn faded (its disabled state), and a click on
// it then does nothing; once the photo is ready it is drawn as usual by itself, and the first click
// after that, however soon, ends the edit and writes OUT.
TEST_F(TesselEditorWindowTest, DoneIsDrawnDisabledUntilALargePhotoIsReadyAndTheFirstClickAfterWrites)
{
    {
        TestBitmap large(kLargeWidth, kLargeHeight);
        for (size_t y = 0; y < kLargeHeight; ++y)
            for (size_t x = 0; x < kLargeWidth; ++x)
                large.at(x, y) = {std::uint8_t(x * 7 + y), std::uint8_t(y * 5 + (x >> 3)), std::uint8_t((x ^ y) * 3),
                                  255};
        std::string error;
        ASSERT_TRUE(ImageIOWritePNGFile(input().string(), large.data(), kLargeWidth, kLargeHeight, &error)) << error;
    }
    // The wait after Done is drawn enabled before the click: at once, a moment later, well after.
    for (const int delay : {0, 150, 700}) {
        SCOPED_TRACE(delay);
        fs::remove(output());
        tessel_testing::ProgramSpawn spawn{TESSEL_EDITOR_PATH, {"--output", output().string(), input().string()}};
        spawn.stdoutFile = (dir_ / "stdout.txt").string();
        spawn.stderrFile = (dir_ / "stderr.txt").string();
        child_ = tessel_testing::spawnProgram(spawn);
        ASSERT_GT(child_, 0);
        // The window's first picture with the bar drawn: the photo is still being read then.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
        std::optional<WindowPixels> shown;
        double scale = 0;
        while (std::chrono::steady_clock::now() < end && !waitForExit(0)) {
            window_ = findWindowOfProcess(display_, DefaultRootWindow(display_), child_);
            if (window_ && (shown = grab()) &&
                meanOf(pixelsOf(*shown, kDoneButton, shown->width / double(kPhoneWidth))) > 10)
                break;
            shown.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(shown) << "no window: " << printed("stderr.txt");
        scale = shown->width / double(kPhoneWidth);
        const std::vector<std::uint8_t> faded = pixelsOf(*shown, kDoneButton, scale);
        const int x = int(kDoneX * scale), y = int(kBarButtonY * scale);
        // A click on the faded Done is not taken.
        for (const PointerEvent event : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release})
            sendPointerEvent(display_, *window_, event, x, y);
        // Done drawn as usual: brighter than faded over the dark bar.
        std::optional<std::vector<std::uint8_t>> enabled;
        while (std::chrono::steady_clock::now() < end && !enabled) {
            ASSERT_EQ(waitForExit(0), std::nullopt) << "a click on the faded Done ended the edit";
            if (const std::optional<WindowPixels> now = grab())
                if (std::vector<std::uint8_t> look = pixelsOf(*now, kDoneButton, scale);
                    meanOf(look) > meanOf(faded) + 20)
                    enabled = look;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(enabled) << "Done was never drawn otherwise than at first; " << keepPicture(grab(), "done-look");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        for (const PointerEvent event : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release})
            sendPointerEvent(display_, *window_, event, x, y);
        ASSERT_EQ(waitForExit(4 * kStepSeconds), std::optional<int>(0))
            << "the first click on Done drawn enabled did not end the edit; " << printed("stderr.txt");
        TestBitmap written;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(output().string(), &written, &error)) << error;
        EXPECT_EQ(written.width(), kLargeWidth);
        EXPECT_EQ(written.height(), kLargeHeight);
    }
}

}  // namespace

}  // namespace tessel
