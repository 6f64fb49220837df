// The handler of X errors about a watched window, on the display the launcher gives the test: real
// requests on windows that are gone, answered by a real X server.
// GoogleTest first: Xlib's macros (None, Bool) would rename its own names.
#include <gtest/gtest.h>

#include "UIKit/x11/UIX11WindowErrors.h"

#include <atomic>
#include <functional>
#include <thread>

namespace tessel {

namespace {

// The handler the test puts in first: what the watched window's handler passes on reaches it.
std::atomic<int> passedOn{0};
int countPassedOn(Display*, XErrorEvent*)
{
    passedOn.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// A window made and destroyed: X refuses every later request on it.
Window goneWindow(Display* display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

class UIX11WindowErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two threads meet Xlib: it is told before its first call.
        XInitThreads();
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no display";
        xlibDefault_ = XSetErrorHandler(countPassedOn);
    }
    void TearDown() override
    {
        if (!display_) return;
        UIX11StopTakingWindowErrors();
        XSetErrorHandler(xlibDefault_);
        XCloseDisplay(display_);
    }

    Display* display_ = nullptr;
    XErrorHandler xlibDefault_ = nullptr;
};

TEST_F(UIX11WindowErrorsTest, TakesTheWatchedWindowsRefusalsAndPassesOnTheRest)
{
    const Window watchedWindow = goneWindow(display_);
    const Window otherWindow = goneWindow(display_);
    const GC gc = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    struct Case {
        const char* what;
        std::function<void()> request;
        bool taken;
    };
    const Case cases[] = {
        {"a request on the watched window (BadWindow)", [&] { XMapWindow(display_, watchedWindow); }, true},
        {"drawing on the watched window (BadDrawable)",
         [&] { XFillRectangle(display_, watchedWindow, gc, 0, 0, 1, 1); }, true},
        {"a request on another window", [&] { XMapWindow(display_, otherWindow); }, false},
        {"drawing on another window", [&] { XFillRectangle(display_, otherWindow, gc, 0, 0, 1, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIX11TakeWindowErrors();
        UIX11WatchWindow(watchedWindow);
        const int before = passedOn.load();
        c.request();
        XSync(display_, False);
        EXPECT_EQ(UIX11WatchedWindowIsGone(), c.taken);
        EXPECT_EQ(passedOn.load() - before, c.taken ? 0 : 1);

        // Taken out, the handler found is back and nothing is watched: the same refusal reaches it.
        UIX11StopTakingWindowErrors();
        EXPECT_EQ(UIX11WatchedWindow(), Window(0));
        EXPECT_FALSE(UIX11WatchedWindowIsGone());
        const int afterStop = passedOn.load();
        c.request();
        XSync(display_, False);
        EXPECT_EQ(passedOn.load() - afterStop, 1);
        EXPECT_EQ(XSetErrorHandler(countPassedOn), countPassedOn);
    }
    XFreeGC(display_, gc);
}

// Xlib calls the handler on the thread that reads the refusal, here a second connection's thread,
// while the main thread puts the handler in and takes it out, as the window does when SDL's video
// starts and quits with SDL's wake-up connection still answering. ThreadSanitizer checks the
// handler's own state; the counters below only pace the two threads and tell them nothing.
TEST_F(UIX11WindowErrorsTest, GoesInAndOutWhileAnotherThreadMeetsErrors)
{
    constexpr int kRounds = 200;
    std::atomic<bool> stop{false};
    std::atomic<long> refused{0};
    // A connection of its own, used by the requesting thread alone.
    Display* own = XOpenDisplay(DisplayString(display_));
    ASSERT_NE(own, nullptr);
    const Window gone = goneWindow(own);
    UIX11TakeWindowErrors();
    std::thread requester([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            XMapWindow(own, gone);
            XSync(own, False);
            refused.fetch_add(1, std::memory_order_relaxed);
        }
        XCloseDisplay(own);
    });
    long lastSeen = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each state lasts until two more refusals have been read: the handler runs in both.
        while (refused.load(std::memory_order_relaxed) < lastSeen + 2) std::this_thread::yield();
        lastSeen = refused.load(std::memory_order_relaxed);
        if (round % 2 == 0)
            UIX11StopTakingWindowErrors();
        else
            UIX11TakeWindowErrors();
    }
    stop = true;
    requester.join();
    EXPECT_GE(refused.load(), 2 * kRounds);
    EXPECT_GT(passedOn.load(), 0);
}

}  // namespace

}  // namespace tessel
