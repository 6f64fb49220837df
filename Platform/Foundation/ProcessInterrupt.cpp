#include "Foundation/ProcessInterrupt.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace tessel {

namespace {

// Written by the handler, which may run on any thread: only a lock-free atomic is safe there.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteSignal(int signal)
{
    // The first one is what the program reports; a second Ctrl+C while it ends changes nothing.
    int none = 0;
    noted.compare_exchange_strong(none, signal);
}

}  // namespace

void catchInterruptSignals()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    // A write under way when the signal comes goes on rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kInterruptSignals) sigaction(signal, &action, nullptr);
}

int interruptSignal()
{
    return noted.load();
}

}  // namespace tessel
