// exit_elsewhere_host WHERE PHOTO: opens the editor on PHOTO, plays it to Done with the full-size
// replay under way, starts a block of its own on a global queue that writes a static of the host
// for half a second, and then ends the process elsewhere than on the main thread, which turns
// the run loop meanwhile. The block finding the static destroyed says so and ends the process 3.
// WHERE: "host-thread" (std::exit(0) from a thread of the host),
// "sdk-block" (std::exit(0) from a block on a global queue), "quick-exit-block"
// (std::quick_exit(0) from such a block), "host-thread-main-returns" (std::exit(0) from a thread of
// the host while main waits in one runUntil of 30 s and would then return 7). The process must
// end 0: the stop waits for the writing block before the static goes, and the exit that started it
// decides the status.
#include "HostEdit.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Destroyed at exit, which must come after the stop has waited for the block; its end takes a
// while, as a static flushing a file does, so that a block still running finds it gone.
struct LastWords {
    std::string text = std::string(4096, 'a');
    std::atomic<bool> alive{true};
    ~LastWords()
    {
        alive = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
} lastWords;

}  // namespace

int main(int argc, char** argv)
{
    using namespace tessel;
    const std::string where = argc == 3 ? argv[1] : "";
    const bool mainReturns = where == "host-thread-main-returns";
    if (where != "host-thread" && where != "sdk-block" && where != "quick-exit-block" && !mainReturns) {
        std::fputs("usage: exit_elsewhere_host host-thread|sdk-block|quick-exit-block|host-thread-main-returns PHOTO\n",
                   stderr);
        return 2;
    }
    EditObjects kept;
    if (const int status = editUntil("after-done", argv[2], "", false, false, [&](const EditObjects& made) { kept = made; });
        status != 0)
        return status;

    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            if (!lastWords.alive) {
                std::fputs("exit_elsewhere_host: a static was destroyed while a block still ran\n", stderr);
                std::_Exit(3);
            }
            lastWords.text.assign(4096, 'x');
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer under way
    if (where == "host-thread" || mainReturns) {
        std::thread([] { std::exit(0); }).detach();
    } else {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [where] {
            if (where == "sdk-block") std::exit(0);
            std::quick_exit(0);
        });
    }
    if (mainReturns) {
        DispatchRunLoop::runUntil([] { return false; }, 30);
        return 7;
    }
    for (;;) DispatchRunLoop::runUntil([] { return false; }, 0.05);
}
