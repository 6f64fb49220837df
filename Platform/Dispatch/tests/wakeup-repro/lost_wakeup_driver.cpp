// Posts seven blocks to the default global queue in one fixed order, each after the pool has
// settled, while steer.py holds the worker woken for the first block just after it took its
// signal inside pthread_cond_wait, and lets it go after the sixth. On a pool whose idle workers
// share one condition, glibc 2.36 then loses the seventh post's wake-up: the block stays queued
// with every worker asleep. Exit status: 0 every block ran, 1 a block was left queued, 2 the run
// could not be steered (not under steer.py, or the pool did not settle).
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchGlobalQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace tessel;
using namespace std::chrono_literals;

// The debugger's hooks: it holds the next thread to take a condition signal while the flag is set,
// lets that thread go on when the driver calls the first function, and prints the pool's state and
// every thread's stack at the second.
extern "C" {
volatile int repro_hold_next_wakeup = 0;
DispatchGlobalQueue* volatile repro_pool = nullptr;
__attribute__((noinline)) void repro_release_held_worker() { asm volatile(""); }
__attribute__((noinline)) void repro_report() { asm volatile(""); }
}

namespace {

constexpr int kWorkers = 3;
std::array<pid_t, kWorkers> workers{};
std::atomic<int> posted{0};
std::atomic<int> ran{0};

// A worker thread's scheduler state ('S' asleep, 't' held by the debugger) and system call
// ("202" futex; "running" when in user space).
std::string stateOf(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos ? "?" : line.substr(close + 2, 1);
}

std::string syscallOf(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string number;
    file >> number;
    return number;
}

bool asleepInFutex(pid_t tid) { return stateOf(tid) == "S" && syscallOf(tid) == "202"; }

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Twice, some time apart: a worker just woken may not have left its sleep yet.
        if (done()) {
            std::this_thread::sleep_for(20ms);
            if (done()) return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Every block posted has run and every worker but `held` sleeps.
void settle(pid_t held)
{
    const bool settled = waitFor(
        [held] {
            if (ran.load() != posted.load()) return false;
            for (pid_t tid : workers)
                if (tid != held && !asleepInFutex(tid)) return false;
            return true;
        },
        5s);
    if (!settled) {
        std::printf("the pool did not settle (%d of %d blocks ran)\n", ran.load(), posted.load());
        std::exit(2);
    }
}

void post(const dispatch_queue_t& queue)
{
    ++posted;
    dispatch_async(queue, [] { ++ran; });
}

void printWorkers()
{
    for (pid_t tid : workers)
        std::printf("  worker %d: state %s, system call %s%s\n", tid, stateOf(tid).c_str(), syscallOf(tid).c_str(),
                    asleepInFutex(tid) ? " (asleep in futex wait)" : "");
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // in step with the debugger's lines
    alarm(60);                                  // never outlives a debugger that went away holding a thread
    const dispatch_queue_t queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    repro_pool = static_cast<DispatchGlobalQueue*>(queue.get());

    // Three workers, each started for a block that waits for the others, then all idle.
    std::atomic<int> started{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < kWorkers; ++i)
        dispatch_async(queue, [i, &started, &go] {
            workers[static_cast<std::size_t>(i)] = static_cast<pid_t>(syscall(SYS_gettid));
            ++started;
            while (!go) std::this_thread::sleep_for(1ms);
        });
    while (started < kWorkers) std::this_thread::sleep_for(1ms);
    go = true;
    settle(0);
    std::printf("%d workers asleep\n", kWorkers);

    // Block 1: the worker woken for it is held just after it took its signal.
    repro_hold_next_wakeup = 1;
    post(queue);
    pid_t held = 0;
    if (!waitFor(
            [&held] {
                for (pid_t tid : workers)
                    if (stateOf(tid) == "t") held = tid;
                return held != 0;
            },
            5s)) {
        std::printf("no worker was held: run this through run.sh, under steer.py\n");
        return 2;
    }
    repro_hold_next_wakeup = 0;
    std::printf("block 1 posted; worker %d held inside pthread_cond_wait after taking its signal\n", held);

    // Blocks 2 to 6, one at a time, each run by the other two workers before the next.
    for (int block = 2; block <= 6; ++block) {
        post(queue);
        settle(held);
    }
    std::printf("blocks 2-6 posted and run by the other workers\n");

    repro_release_held_worker();
    settle(0);
    std::printf("held worker let go; %d of %d blocks ran; all workers asleep\n", ran.load(), posted.load());

    // Block 7: the post's wake-up must reach one of the three sleepers.
    post(queue);
    const bool allRan = waitFor([] { return ran.load() == posted.load(); }, 2s);
    std::printf("block 7 posted; after %s: %d of %d blocks ran\n", allRan ? "it ran" : "2 s", ran.load(),
                posted.load());
    printWorkers();
    repro_report();
    if (allRan) {
        std::printf("RESULT: every block ran\n");
        return 0;
    }
    std::printf("RESULT: LOST WAKE-UP: %d block(s) queued, every worker asleep\n", posted.load() - ran.load());
    return 1;
}
