// The built tessel-customizer as a person starts it: its window appears with the first section
// drawn selected, and closing the window through the window manager's protocol ends the program
// with status 0; a second launch on the same session bus brings the first window forward and ends,
// and without a bus the program runs as well and says nothing of it. Talks to the X server the
// launcher gives it, and to a session bus of its own.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/QZTestFolders.h"
#include "testing/ProgramSpawn.h"
#include "testing/display/ProgramWindow.h"

using namespace tessel;

namespace customizer::testing {
namespace {

constexpr const char* kWindowTitle = "Tessel SDK Customizer";

struct RGB {
    int red, green, blue;
    bool operator==(const RGB&) const = default;
};
constexpr RGB kSelectedCell{88, 102, 115};
constexpr RGB kCell{50, 64, 65};
// A column through the section list, right of the section names.
constexpr int kProbeX = 180;

RGB pixel(XImage* image, int x, int y)
{
    const unsigned long value = XGetPixel(image, x, y);
    return {int((value & image->red_mask) >> 16), int((value & image->green_mask) >> 8), int(value & image->blue_mask)};
}

class QZCustomizerProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (display_) XCloseDisplay(display_);
    }
    // The exit status, or nullopt when it has not ended within the seconds.
    std::optional<int> waitForExit(int seconds)
    {
        std::optional<int> status = waitForProgramExit(child_, seconds);
        if (status) child_ = -1;
        return status;
    }

    Display* display_ = nullptr;
    pid_t child_ = -1;
    QZTemporaryFolder home_;
};

TEST_F(QZCustomizerProgramTest, StartsOnTheFirstSectionAndEndsWhenItsWindowIsClosed)
{
    const std::string data = home_ / "data", config = home_ / "config";
    child_ = tessel_testing::spawnProgram(tessel_testing::ProgramSpawn(
        TESSEL_CUSTOMIZER_PROGRAM, {}, {{"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", config}}));
    ASSERT_GE(child_, 0);

    // The window appears and draws; its section list has a selected cell above the others.
    std::optional<Window> window;
    std::optional<int> firstCellRow;
    bool firstSelected = false, secondPlain = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && !(firstCellRow && firstSelected && secondPlain)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_FALSE(waitForExit(0)) << "the program ended early";
        if (!window) window = findWindowNamed(display_, DefaultRootWindow(display_), kWindowTitle);
        XWindowAttributes attributes{};
        if (!window || !XGetWindowAttributes(display_, *window, &attributes) || attributes.map_state != IsViewable)
            continue;
        XImage* image = XGetImage(display_, *window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image) continue;
        firstCellRow.reset();
        for (int y = 0; y < attributes.height && !firstCellRow; ++y) {
            const RGB colour = pixel(image, kProbeX, y);
            if (colour == kSelectedCell || colour == kCell) firstCellRow = y;
        }
        if (firstCellRow) {
            firstSelected = pixel(image, kProbeX, *firstCellRow + 2) == kSelectedCell;
            secondPlain = *firstCellRow + 66 < attributes.height && pixel(image, kProbeX, *firstCellRow + 66) == kCell;
        }
        XDestroyImage(image);
    }
    ASSERT_TRUE(window) << "no window named \"" << kWindowTitle << "\"";
    ASSERT_TRUE(firstCellRow) << "no section list";
    EXPECT_TRUE(firstSelected);
    EXPECT_TRUE(secondPlain);

    // Closing it as a window manager would.
    requestWindowClose(display_, *window);
    EXPECT_EQ(waitForExit(60), std::optional<int>(0));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The viewable windows below the root, depth first, with the title.
std::vector<Window> windowsNamed(Display* display, Window parent, const std::string& title)
{
    std::vector<Window> found;
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowTitle(display, children[i]) == title)
            found.push_back(children[i]);
        for (Window below : windowsNamed(display, children[i], title)) found.push_back(below);
    }
    if (children) XFree(children);
    return found;
}

// The program's path through PATH; empty when it is not installed.
std::string programOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The processes with the file open.
std::set<pid_t> processesHolding(const std::string& file)
{
    namespace fs = std::filesystem;
    std::set<pid_t> holders;
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", ignored))
            if (fs::read_symlink(descriptor.path(), ignored) == wanted) holders.insert(pid_t(std::stoi(name)));
    }
    return holders;
}

class QZCustomizerSessionTest : public QZCustomizerProgramTest {
protected:
    void TearDown() override
    {
        for (pid_t* process : {&second_, &bus_})
            if (*process > 0) {
                kill(*process, SIGKILL);
                waitpid(*process, nullptr, 0);
            }
        QZCustomizerProgramTest::TearDown();
    }
    // A session bus of the test's own; its address, or empty when it did not start.
    std::string startSessionBus()
    {
        const std::string daemon = programOnPath("dbus-daemon");
        if (daemon.empty()) return {};
        tessel_testing::ProgramSpawn spawn(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        spawn.stdoutFile = home_ / "bus-address";
        spawn.stderrFile = home_ / "bus-errors";
        bus_ = tessel_testing::spawnProgram(spawn);
        if (bus_ < 0) return {};
        for (int wait = 0; wait < 100; ++wait) {
            const std::string address = readFile(home_ / "bus-address");
            if (const size_t end = address.find('\n'); end != std::string::npos) return address.substr(0, end);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    pid_t launch(const std::string& busAddress, const std::string& errors)
    {
        tessel_testing::ProgramSpawn spawn(TESSEL_CUSTOMIZER_PROGRAM, {},
                                           {{"XDG_DATA_HOME", home_ / "data"},
                                            {"XDG_CONFIG_HOME", home_ / "config"},
                                            {"DBUS_SESSION_BUS_ADDRESS", busAddress},
                                            {"TESSEL_LOG", "file"}});
        spawn.stderrFile = errors;
        return tessel_testing::spawnProgram(spawn);
    }
    // The program's window once it is viewable, its stderr so far when it never is.
    std::optional<Window> waitForWindow(pid_t process)
    {
        for (int wait = 0; wait < 300; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (Window window : windowsNamed(display_, DefaultRootWindow(display_), kWindowTitle))
                if (processOfWindow(display_, window) == process) return window;
        }
        return std::nullopt;
    }
    std::string storePath() const { return home_ / "data/TesselSDKCustomizer/TesselSDKCustomization.sqlite"; }

    pid_t second_ = -1;
    pid_t bus_ = -1;
};

// A second launch hands itself to the first and ends: one window, the first, brought forward over
// what covered it and given the keyboard; one process holding the store.
TEST_F(QZCustomizerSessionTest, ASecondLaunchBringsTheFirstWindowForwardAndEnds)
{
    const std::string bus = startSessionBus();
    if (bus.empty()) GTEST_SKIP() << "no dbus-daemon (scripts/install-deps.sh installs it)";
    child_ = launch(bus, home_ / "first.err");
    ASSERT_GE(child_, 0);
    const std::optional<Window> first = waitForWindow(child_);
    ASSERT_TRUE(first) << "the first launch shows no window";
    ASSERT_EQ(processesHolding(storePath()), std::set<pid_t>{child_});

    // Another window over the whole screen, with the keyboard: the customizer is out of sight.
    const int screen = DefaultScreen(display_);
    const Window cover = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                             unsigned(DisplayWidth(display_, screen)),
                                             unsigned(DisplayHeight(display_, screen)), 0, 0, 0);
    XMapRaised(display_, cover);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XSetInputFocus(display_, cover, RevertToParent, CurrentTime);
    XSync(display_, False);

    second_ = launch(bus, home_ / "second.err");
    ASSERT_GE(second_, 0);
    const std::optional<int> secondStatus = waitForProgramExit(second_, 60);
    if (secondStatus) second_ = -1;
    EXPECT_EQ(secondStatus, std::optional<int>(0)) << readFile(home_ / "second.err");
    ASSERT_FALSE(waitForExit(0)) << "the first ended";

    // The first window comes above the cover and takes the keyboard.
    auto onTop = [&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        int coverAt = -1, firstAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == cover) coverAt = int(i);
            if (children[i] == *first) firstAt = int(i);
        }
        if (children) XFree(children);
        return firstAt > coverAt;
    };
    bool forward = false, focused = false;
    for (int wait = 0; wait < 100 && !(forward && focused); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        forward = onTop();
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        focused = focus == *first;
    }
    EXPECT_TRUE(forward) << "the first window stays under the cover";
    EXPECT_TRUE(focused) << "the first window does not have the keyboard";
    EXPECT_EQ(windowsNamed(display_, DefaultRootWindow(display_), kWindowTitle), std::vector<Window>{*first});
    EXPECT_EQ(processesHolding(storePath()), std::set<pid_t>{child_});
    EXPECT_EQ(readFile(home_ / "second.err"), "");

    XDestroyWindow(display_, cover);
    requestWindowClose(display_, *first);
    EXPECT_EQ(waitForExit(60), std::optional<int>(0));
    EXPECT_EQ(readFile(home_ / "first.err"), "");
}

// No session bus to be reached: the window works alone, and nothing is said of the bus (nor of
// accessibility, which needs one).
TEST_F(QZCustomizerSessionTest, WithoutASessionBusTheWindowRunsAndSaysNothing)
{
    // As a person's desktop leaves it: no accessibility choice made.
    QZScopedEnvironment accessibility("GTK_A11Y", std::nullopt);
    for (const std::string& bus : {std::string("disabled:"), "unix:path=" + (home_ / "no-bus-here")}) {
        SCOPED_TRACE(bus);
        const std::string errors = home_ / "errors";
        child_ = launch(bus, errors);
        ASSERT_GE(child_, 0);
        const std::optional<Window> window = waitForWindow(child_);
        ASSERT_TRUE(window) << readFile(errors);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        requestWindowClose(display_, *window);
        EXPECT_EQ(waitForExit(60), std::optional<int>(0));
        EXPECT_EQ(readFile(errors), "");
    }
}

}  // namespace
}  // namespace customizer::testing
