// The installed package in hosts with windows, on the display the launcher gives each case: the
// page's complete host, its code and its build lines taken from docs/EMBEDDING.md as written, run
// with nothing set, clicked through X11, its window closed with an edit to lose, and ended by
// signals.
#include "QopTestBitmap.h"
#include "TesselPackageFixture.h"
#include "testing/ProgramSpawn.h"
#include "testing/display/ProgramKeyboard.h"
#include "testing/display/ProgramWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace tessel {

namespace {

namespace fs = std::filesystem;
using example_test::readFile;

// Done on the phone's bar, in points (the same on every screen the phone's layout is shown on; the
// page's host shows no status band above the bar). Apply stands where Done does.
constexpr int kDoneX = 286, kBarButtonY = 22, kPhoneWidth = 320, kPhoneHeight = 568;
// The strip's Effects cell, then the Effects tool's Tintype (the first effect of the shipped
// Classics pack, beside Original), and Cancel's question's Retake Photo, in points.
constexpr int kEffectsX = 111, kStripY = 490, kTintypeX = 193, kEffectY = 500, kRetakeX = 61, kRetakeY = 75;
constexpr int kStepSeconds = 60;

// A window that has just gone away refuses the events sent to it, which is no failure of the host.
int ignoreRefusal(Display*, XErrorEvent*)
{
    return 0;
}

class TesselPackageWindow : public example_test::TesselPackage {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no display";
        XSetErrorHandler(ignoreRefusal);
        ASSERT_NO_FATAL_FAILURE(TesselPackage::SetUp());
    }
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (display_) XCloseDisplay(display_);
        TesselPackage::TearDown();
    }

    // The host started with its output in printed.txt; false when it could not be started.
    bool start(const fs::path& host, const std::vector<std::string>& arguments,
               const example_test::Environment& environment)
    {
        tessel_testing::ProgramSpawn spawn{host.string(), arguments, environment, dir_.string()};
        spawn.stdoutFile = spawn.stderrFile = (dir_ / "printed.txt").string();
        child_ = tessel_testing::spawnProgram(spawn);
        return child_ > 0;
    }
    std::string printed() const { return readFile(dir_ / "printed.txt"); }
    std::optional<int> waitForExit(double seconds)
    {
        std::optional<int> status = waitForProgramExit(child_, seconds);
        if (status) child_ = -1;
        return status;
    }
    // The page's complete host, built with the page's own lines in a folder of its own against
    // $HOME/tessel; its path, or empty with the failure reported.
    fs::path buildPagesHost()
    {
        const std::string code = pageBlock("A complete host", "cpp");
        const std::string lines = pageBlock("A complete host", "sh");
        if (code.empty() || lines.find("pkg-config") == std::string::npos) {
            ADD_FAILURE() << "the page has no complete host with its build lines: " << lines;
            return {};
        }
        std::ofstream(dir_ / "host.cpp") << code;
        // The build lines as the page gives them; the run is the test's own.
        std::string build;
        std::istringstream lineStream(lines);
        for (std::string line; std::getline(lineStream, line);)
            if (line.rfind("./host", 0) != 0) build += line + "\n";
        if (runProgram("/bin/sh", {"-ec", build}, {{"HOME", dir_.string()}}, dir_.string()) != 0) {
            ADD_FAILURE() << build << output();
            return {};
        }
        return dir_ / "host";
    }

    // examples/embed, copied out of the tree and built against the prefix alone; embed_host's
    // path, or empty with the failure reported.
    fs::path buildEmbedHost()
    {
        const fs::path source = dir_ / "embed-src", build = dir_ / "embed-build";
        fs::copy(fs::path(TESSEL_SOURCE_DIR) / "examples/embed", source, fs::copy_options::recursive);
        if (runProgram(TESSEL_CMAKE, {"-S", source.string(), "-B", build.string(), "-G", TESSEL_CMAKE_GENERATOR,
                                      "-DCMAKE_C_COMPILER=" TESSEL_C_COMPILER,
                                      "-DCMAKE_CXX_COMPILER=" TESSEL_CXX_COMPILER,
                                      "-DCMAKE_PREFIX_PATH=" + prefix_.string()}) != 0 ||
            runProgram(TESSEL_CMAKE, {"--build", build.string()}) != 0) {
            ADD_FAILURE() << output();
            return {};
        }
        return build / "embed_host";
    }

    // The window's pixels once the same for half a second (animations ended), else nullopt within
    // a step's time.
    std::optional<WindowPixels> still(Window window)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
        std::optional<WindowPixels> last = grabWindowPixels(display_, window);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::optional<WindowPixels> now = grabWindowPixels(display_, window);
            if (now && last && now->rgb == last->rgb) return now;
            last = std::move(now);
        }
        return std::nullopt;
    }
    // Clicks the point (in points) until the window shows something else than `before`, again each
    // second (a click that lands while the screen still moves is not heard); the picture then, at
    // rest, or nullopt when nothing changed within a step's time.
    std::optional<WindowPixels> clickUntilChanged(Window window, double scale, int x, int y,
                                                  const WindowPixels& before)
    {
        for (int second = 0; second < kStepSeconds; ++second) {
            for (PointerEvent event : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release}) {
                sendPointerEvent(display_, window, event, int(x * scale), int(y * scale));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::optional<WindowPixels> now = still(window);
            if (now && now->rgb != before.rgb) return now;
        }
        return std::nullopt;
    }

    // Clicks the point (in points) again each second until the host ends, spaced as a person's
    // click is (each event reaches the host at a turn of its own, and a click that lands while the
    // editor is still coming in is not heard); its status, or nullopt when it runs on.
    std::optional<int> clickUntilExit(Window window, double scale, int x, int y)
    {
        std::optional<int> status;
        for (int second = 0; second < kStepSeconds && !status; ++second) {
            for (PointerEvent event : {PointerEvent::Move, PointerEvent::Press, PointerEvent::Release}) {
                sendPointerEvent(display_, window, event, int(x * scale), int(y * scale));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            status = waitForExit(1);
        }
        return status;
    }

    // The host's window once it shows, or nullopt when it has not within a step's time.
    std::optional<Window> awaitWindow()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
        while (std::chrono::steady_clock::now() < end && child_ > 0) {
            if (std::optional<Window> window = findWindowOfProcess(display_, DefaultRootWindow(display_), child_)) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, *window, &attributes) && attributes.map_state == IsViewable)
                    return window;
            }
            if (waitForExit(0.1)) return std::nullopt;
        }
        return std::nullopt;
    }

    Display* display_ = nullptr;
    pid_t child_ = -1;
};

// The page's host, built with the page's own lines in a folder of its own against $HOME/tessel
// and run with nothing set: its window fits the screen, and Done without an edit writes the photo.
TEST_F(TesselPackageWindow, ThePagesCompleteHostBuiltAsWrittenOpensAndDoneWithoutAnEditWritesThePhoto)
{
    const fs::path host = buildPagesHost();
    ASSERT_FALSE(host.empty());

    const fs::path photo = greyPhoto(), edited = dir_ / "edited.png";
    example_test::Environment environment = sandbox();
    environment.emplace_back("HOME", dir_.string());
    ASSERT_TRUE(start(host, {photo.string(), edited.string()}, environment));
    const std::optional<Window> window = awaitWindow();
    ASSERT_TRUE(window) << "the host showed no window: " << printed();

    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, *window, &attributes));
    const Screen* screen = DefaultScreenOfDisplay(display_);
    EXPECT_LE(attributes.width, WidthOfScreen(screen));
    EXPECT_LE(attributes.height, HeightOfScreen(screen));
    const double scale = double(attributes.width) / kPhoneWidth;
    EXPECT_NEAR(attributes.height, kPhoneHeight * scale, 1.5);

    ASSERT_EQ(clickUntilExit(*window, scale, kDoneX, kBarButtonY), std::optional<int>(0)) << printed();

    qop_test::TestBitmap grey, written;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(photo.string(), &grey, &error)) << error;
    ASSERT_TRUE(qop_test::readImageFile(edited.string(), &written, &error)) << error << printed();
    ASSERT_EQ(written.width(), grey.width());
    ASSERT_EQ(written.height(), grey.height());
    for (size_t y = 0; y < grey.height(); y += 17)
        for (size_t x = 0; x < grey.width(); x += 13) ASSERT_EQ(written.at(x, y).r, grey.at(x, y).r) << x << "," << y;
}

// The page's host with an effect chosen in the Effects tool (applied or not): closing the window
// asks Cancel's question and keeps the window; Escape dismisses it, and Done then writes the edit;
// Retake Photo throws the edit away (exit 0, nothing written). A window destroyed from outside
// ends the host with 1, saying the edit was not written.
TEST_F(TesselPackageWindow, ThePagesCompleteHostAsksBeforeAClosedWindowLosesAnEdit)
{
    const fs::path host = buildPagesHost();
    ASSERT_FALSE(host.empty());
    const fs::path photo = greyPhoto(), edited = dir_ / "edited.png";
    example_test::Environment environment = sandbox();
    environment.emplace_back("HOME", dir_.string());
    environment.emplace_back("TESSEL_LOG", "");
    enum class Then { DismissAndDone, Retake, Destroyed };
    const struct {
        const char* name;
        bool apply;
        Then then;
    } cases[] = {
        {"chosen, asked, dismissed, Done", false, Then::DismissAndDone},
        {"applied, asked, Retake Photo", true, Then::Retake},
        {"chosen, the window destroyed from outside", false, Then::Destroyed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(edited);
        ASSERT_TRUE(start(host, {photo.string(), edited.string()}, environment));
        const std::optional<Window> window = awaitWindow();
        ASSERT_TRUE(window) << "the host showed no window: " << printed();
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display_, *window, &attributes));
        const double scale = double(attributes.width) / kPhoneWidth;

        std::optional<WindowPixels> shown = still(*window);
        ASSERT_TRUE(shown);
        shown = clickUntilChanged(*window, scale, kEffectsX, kStripY, *shown);
        ASSERT_TRUE(shown) << "the Effects tool did not open";
        shown = clickUntilChanged(*window, scale, kTintypeX, kEffectY, *shown);
        ASSERT_TRUE(shown) << "Tintype was not chosen";
        if (c.apply) {
            shown = clickUntilChanged(*window, scale, kDoneX, kBarButtonY, *shown);
            ASSERT_TRUE(shown) << "Apply did nothing";
        }
        if (c.then == Then::Destroyed) {
            ASSERT_EQ(processOfWindow(display_, *window), std::optional<pid_t>(child_));
            XDestroyWindow(display_, *window);
            XSync(display_, False);
            EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(1)) << printed();
            EXPECT_EQ(printed(), "host: the window was closed before Done: the edit was not written\n");
            EXPECT_FALSE(fs::exists(edited));
            continue;
        }
        requestWindowClose(display_, *window);
        const std::optional<WindowPixels> asked = [&]() -> std::optional<WindowPixels> {
            for (int second = 0; second < kStepSeconds && child_ > 0 && !waitForExit(0); ++second) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                std::optional<WindowPixels> now = still(*window);
                if (now && now->rgb != shown->rgb) return now;
            }
            return std::nullopt;
        }();
        ASSERT_TRUE(asked) << "closing the window asked nothing; the host " << (child_ > 0 ? "runs" : "ended")
                           << ": " << printed();
        ASSERT_EQ(waitForExit(0), std::nullopt) << "the host ended on the close";
        if (c.then == Then::Retake) {
            EXPECT_EQ(clickUntilExit(*window, scale, kRetakeX, kRetakeY), std::optional<int>(0)) << printed();
            EXPECT_FALSE(fs::exists(edited));
            continue;
        }
        sendKey(display_, *window, XK_Escape);
        std::optional<WindowPixels> dismissed = still(*window);
        for (int second = 0; second < kStepSeconds && dismissed && dismissed->rgb == asked->rgb; ++second)
            dismissed = still(*window);
        ASSERT_TRUE(dismissed && dismissed->rgb != asked->rgb) << "Escape left the question";
        EXPECT_EQ(waitForExit(0), std::nullopt) << "Escape ended the host";
        // Apply where the effect is still in its tool, then Done, in the same place of the bar.
        ASSERT_EQ(clickUntilExit(*window, scale, kDoneX, kBarButtonY), std::optional<int>(0)) << printed();
        qop_test::TestBitmap grey, written;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(photo.string(), &grey, &error)) << error;
        ASSERT_TRUE(qop_test::readImageFile(edited.string(), &written, &error)) << error << printed();
        ASSERT_EQ(written.width(), grey.width());
        const auto p = written.at(150, 100), q = grey.at(150, 100);
        EXPECT_GT(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 10) << "the effect was not written";
    }
}

// The window hosts, the page's complete host and examples/embed's, ended by Ctrl+C (SIGINT),
// SIGTERM or SIGHUP while their window is open: the status a shell shows for the signal, one line
// saying the edit was not written, and no file.
TEST_F(TesselPackageWindow, TheWindowHostsEndOnASignalAsItAsks)
{
    const struct {
        const char* name;
        fs::path path;
    } hosts[] = {{"host", buildPagesHost()}, {"embed_host", buildEmbedHost()}};
    const fs::path photo = greyPhoto(), edited = dir_ / "edited.png";
    example_test::Environment environment = sandbox();
    environment.emplace_back("HOME", dir_.string());
    environment.emplace_back("TESSEL_LOG", "");
    const struct {
        const char* name;
        int signal;
        int status;
    } cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
    for (const auto& host : hosts) {
        ASSERT_FALSE(host.path.empty()) << host.name;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(host.name) + " " + c.name);
            ASSERT_TRUE(start(host.path, {photo.string(), edited.string()}, environment));
            ASSERT_TRUE(awaitWindow()) << "the host showed no window: " << printed();
            // The editor comes in and shows the photo meanwhile.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            ASSERT_EQ(kill(child_, c.signal), 0);
            EXPECT_EQ(waitForExit(kStepSeconds), std::optional<int>(c.status)) << printed();
            EXPECT_EQ(printed(), std::string(host.name) + ": interrupted: the edit was not written\n");
            EXPECT_FALSE(fs::exists(edited));
        }
    }
}

// Hosts with a GL context of their own current on the main thread, SDL's OpenGL renderer's (GLX)
// and an EGL one, open the editor and edit through it; after, their own context is current and
// draws, and the edit is written.
TEST_F(TesselPackageWindow, AHostsOwnGLContextIsLeftAsItWas)
{
    const fs::path build = buildHosts();
    const fs::path photo = greyPhoto();
    qop_test::TestBitmap grey;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(photo.string(), &grey, &error)) << error;
    for (const std::string host : {"sdl_gl_host", "egl_host"}) {
        SCOPED_TRACE(host);
        const fs::path edited = dir_ / (host + ".png");
        ASSERT_EQ(runProgram((build / "apart" / host).string(), {photo.string(), edited.string()}, sandbox()), 0)
            << output();
        EXPECT_NE(output().find("the host's own context is current and draws"), std::string::npos) << output();
        qop_test::TestBitmap written;
        ASSERT_TRUE(qop_test::readImageFile(edited.string(), &written, &error)) << error;
        EXPECT_GE(int(written.at(150, 100).r), int(grey.at(150, 100).r) + 20);
    }
}

}  // namespace

}  // namespace tessel
