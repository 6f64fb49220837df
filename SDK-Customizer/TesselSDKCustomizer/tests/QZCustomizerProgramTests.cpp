// The built tessel-customizer as a person starts it: its window appears with the first section
// drawn selected, and closing the window through the window manager's protocol ends the program
// with status 0; a second launch on the same session bus brings the first window forward and ends,
// one that cannot reach the first (another bus, or none) opens no window on the store and names
// the process that has it, one handed to a killed window that has not yet ended opens its own once
// that ends, and without a bus the program runs as well and says nothing of it. Talks to the X server the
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
#include <algorithm>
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
// What a customizer that finds its store open in another says, in a window of its own.
constexpr const char* kStoreInUseTitle = "The theme is open in another customizer.";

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
        if (second_ > 0) buses_.push_back(second_);
        for (pid_t process : buses_) {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
        buses_.clear();
        QZCustomizerProgramTest::TearDown();
    }
    // A session bus of the test's own; its address, or empty when it did not start.
    std::string startSessionBus()
    {
        const std::string daemon = programOnPath("dbus-daemon");
        if (daemon.empty()) return {};
        tessel_testing::ProgramSpawn spawn(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        const std::string number = std::to_string(buses_.size());
        spawn.stdoutFile = home_ / ("bus-address-" + number);
        spawn.stderrFile = home_ / ("bus-errors-" + number);
        const pid_t bus = tessel_testing::spawnProgram(spawn);
        if (bus < 0) return {};
        buses_.push_back(bus);
        for (int wait = 0; wait < 100; ++wait) {
            const std::string address = readFile(home_ / ("bus-address-" + number));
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
    std::vector<pid_t> buses_;  // the session buses started (a second launch left running joins them at the end)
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

// Two customizers on one store that cannot reach each other (two desktop sessions' buses, or no
// bus): one window edits it; the second opens no window on it and never touches the store: it says
// in one line and in an alert which process has it, and ends with status 0 once that is closed.
// The first killed, its lock goes with it: the next launch opens its window.
TEST_F(QZCustomizerSessionTest, ASecondCustomizerThatCannotHandOverOpensNoWindowOnTheStore)
{
    const std::string busA = startSessionBus();
    if (busA.empty()) GTEST_SKIP() << "no dbus-daemon (scripts/install-deps.sh installs it)";
    const std::string busB = startSessionBus();
    ASSERT_FALSE(busB.empty());
    const struct {
        const char* name;
        std::string first, second;
    } rows[] = {{"two sessions' buses", busA, busB}, {"no bus at all", "disabled:", "disabled:"},
                {"a bus, then none", busA, "disabled:"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        child_ = launch(row.first, home_ / "first.err");
        ASSERT_GE(child_, 0);
        const std::optional<Window> first = waitForWindow(child_);
        ASSERT_TRUE(first) << readFile(home_ / "first.err");
        const std::string storeBefore = readFile(storePath());

        second_ = launch(row.second, home_ / "second.err");
        ASSERT_GE(second_, 0);
        std::optional<Window> alert;
        for (int wait = 0; wait < 300 && !alert; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_FALSE(waitForProgramExit(second_, 0)) << "the second ended without a word in its window: "
                                                         << readFile(home_ / "second.err");
            for (Window shown : windowsNamed(display_, DefaultRootWindow(display_), kStoreInUseTitle))
                if (processOfWindow(display_, shown) == second_) alert = shown;
        }
        ASSERT_TRUE(alert) << "the second shows nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(windowsNamed(display_, DefaultRootWindow(display_), kWindowTitle), std::vector<Window>{*first});
        EXPECT_EQ(processesHolding(storePath()), std::set<pid_t>{child_});
        const std::string said = readFile(home_ / "second.err");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("process " + std::to_string(child_)), std::string::npos) << said;
        EXPECT_NE(said.find(storePath()), std::string::npos) << said;

        requestWindowClose(display_, *alert);
        const std::optional<int> status = waitForProgramExit(second_, 60);
        if (status) second_ = -1;
        EXPECT_EQ(status, std::optional<int>(0));
        EXPECT_EQ(readFile(storePath()), storeBefore);
        ASSERT_FALSE(waitForExit(0)) << "the first ended";

        // Killed, the first holds nothing: the next launch has the store and its window.
        kill(child_, SIGKILL);
        waitForExit(60);
        second_ = launch(row.second, home_ / "second.err");
        const std::optional<Window> next = waitForWindow(second_);
        ASSERT_TRUE(next) << readFile(home_ / "second.err");
        EXPECT_EQ(processesHolding(storePath()), std::set<pid_t>{second_});
        requestWindowClose(display_, *next);
        const std::optional<int> nextStatus = waitForProgramExit(second_, 60);
        if (nextStatus) second_ = -1;
        EXPECT_EQ(nextStatus, std::optional<int>(0));
    }
}

// A window killed that takes a while to end (its last write still going to disk; held stopped
// here): its window still shows and its name is still on the bus. A launch meanwhile waits for it
// and, once it has ended, opens a window of its own that stays and answers, rather than end with
// the one it was handed to.
TEST_F(QZCustomizerSessionTest, ALaunchWhileAKilledWindowIsStillEndingOpensItsOwnOnceThatEnds)
{
    const std::string bus = startSessionBus();
    if (bus.empty()) GTEST_SKIP() << "no dbus-daemon (scripts/install-deps.sh installs it)";
    child_ = launch(bus, home_ / "first.err");
    ASSERT_GE(child_, 0);
    ASSERT_TRUE(waitForWindow(child_)) << readFile(home_ / "first.err");
    ASSERT_EQ(kill(child_, SIGSTOP), 0);
    second_ = launch(bus, home_ / "second.err");
    ASSERT_GE(second_, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_FALSE(waitForProgramExit(second_, 0)) << readFile(home_ / "second.err");

    kill(child_, SIGKILL);
    EXPECT_EQ(waitForExit(60), std::optional<int>(128 + SIGKILL));
    const std::optional<Window> window = waitForWindow(second_);
    ASSERT_TRUE(window) << "the launch ended with the window it was handed to: " << readFile(home_ / "second.err");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(windowsNamed(display_, DefaultRootWindow(display_), kWindowTitle), std::vector<Window>{*window});
    EXPECT_EQ(processesHolding(storePath()), std::set<pid_t>{second_});
    requestWindowClose(display_, *window);
    const std::optional<int> status = waitForProgramExit(second_, 60);
    if (status) second_ = -1;
    EXPECT_EQ(status, std::optional<int>(0));
}

// Killed and started again 0.3 s later, round after round, on a bus and without one: each new
// window opens, has the store alone, and answers a close.
TEST_F(QZCustomizerSessionTest, AWindowKilledAndStartedAgainAtOnceComesBackEachTime)
{
    const std::string bus = startSessionBus();
    if (bus.empty()) GTEST_SKIP() << "no dbus-daemon (scripts/install-deps.sh installs it)";
    for (const std::string& address : {bus, std::string("disabled:")}) {
        SCOPED_TRACE(address);
        child_ = launch(address, home_ / "0.err");
        ASSERT_TRUE(waitForWindow(child_));
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            kill(child_, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const pid_t killed = std::exchange(child_, launch(address, home_ / (std::to_string(round) + ".err")));
            EXPECT_EQ(waitForProgramExit(killed, 60), std::optional<int>(128 + SIGKILL));
            const std::optional<Window> window = waitForWindow(child_);
            ASSERT_TRUE(window) << readFile(home_ / (std::to_string(round) + ".err"));
            EXPECT_EQ(processesHolding(storePath()), std::set<pid_t>{child_});
            if (round == 3) {
                requestWindowClose(display_, *window);
                EXPECT_EQ(waitForExit(60), std::optional<int>(0));
            }
        }
    }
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
