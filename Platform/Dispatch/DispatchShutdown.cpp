#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchAllocatorThreshold.h"
#include "Dispatch/DispatchMainQueue.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {

namespace {

// This thread's Work and SafePoint scopes; it is busy inside Work outside any SafePoint.
thread_local int workDepth = 0;
thread_local int safeDepth = 0;
thread_local bool threadIsOurs = false;

bool busyNow()
{
    return workDepth > 0 && safeDepth == 0;
}

// Never destroyed: threads of ours reach it until the process ends.
struct Owner {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<bool> stoppingSeen{false};  // the same, read without the lock
    int busy = 0;  // threads running Work outside a SafePoint
    int held = 0;  // threads of ours inside a SafePoint (or parked there)
    std::list<std::shared_ptr<DispatchShutdown::Thread>> threads;
    std::vector<std::function<void()>> stoppers;
    std::vector<std::function<void()>> abandoned;
    std::vector<std::function<void()>> releasers;
    bool released = false;
    bool releasedByHost = false;  // the release made by a stop other than exit's
    std::vector<std::function<void()>> freers;
    int exitRegistrations = 0;
    unsigned long long loadsAtRegistration = 0;  // objects loaded by then, as the loader counts them
};

void forgetThreadsInChild();

Owner& owner()
{
    static auto* shared = [] {
        pthread_atfork(nullptr, nullptr, forgetThreadsInChild);
        return new Owner;
    }();
    return *shared;
}

// Exit reaches the stop by up to three ways (the main thread's thread_local, the exit handler, the
// quick-exit handler); the first that comes runs it, the others find it run. The thread that
// exits is kept: a second exit on another thread (main returning while a host thread exits) would
// run the exit handlers and end the process beside the first.
std::atomic<bool> stoppedAtExit{false};
std::atomic<pid_t> exitingThread{0};

pid_t currentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Set while exit's stop runs: its release is not the host's.
std::atomic<bool> stoppingForExit{false};

void stopAtExit()
{
    pid_t none = 0;
    const pid_t self = currentThreadId();
    if (!exitingThread.compare_exchange_strong(none, self) && none != self) DispatchShutdown::park();
    if (stoppedAtExit.exchange(true)) return;
    stoppingForExit = true;
    DispatchShutdown::stop(DispatchShutdown::kStopAtExitSeconds);
    stoppingForExit = false;
}

// Made once on the main thread: exit there destroys it before the exit handlers and statics.
struct StopAtExit {
    ~StopAtExit() { stopAtExit(); }
};

// Whether this code is part of the program itself rather than of a shared object (a plugin). The
// loader never unloads an object while a thread still owes a destructor of one of its
// thread_local objects, so a shared object cannot register the stop through one.
bool linkedIntoTheProgram()
{
    Dl_info info;
    link_map* ours = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(&stopAtExit), &info, reinterpret_cast<void**>(&ours), RTLD_DL_LINKMAP) ||
        !ours)
        return true;
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    link_map* programMap = nullptr;
    if (program) {
        dlinfo(program, RTLD_DI_LINKMAP, &programMap);
        dlclose(program);
    }
    return !programMap || programMap == ours;
}

// How many objects the loader has loaded in this process, unloaded ones included.
unsigned long long objectsLoadedSoFar()
{
    unsigned long long loads = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<unsigned long long*>(data) = info->dlpi_adds;
            return 1;
        },
        &loads);
    return loads;
}

// A forked child has only the forking thread: the parent's threads are not its own to join.
void forgetThreadsInChild()
{
    Owner& o = owner();
    new (&o.mutex) std::mutex();
    new (&o.changed) std::condition_variable();
    auto* kept = new std::list<std::shared_ptr<DispatchShutdown::Thread>>();  // never destroyed
    kept->swap(o.threads);
    o.busy = 0;
    o.held = 0;
}

// The owner's mutex held.
void enterSafePointLocked(Owner& o)
{
    if (busyNow()) --o.busy;
    if (safeDepth == 0 && threadIsOurs) ++o.held;
    ++safeDepth;
    o.changed.notify_all();
}

}  // namespace

// A shared object holding this code (a plugin) is being unloaded, everything else of it gone: what
// it made for its life goes, when the host's stop ended all of its work.
struct DispatchUnloadFreeing {
    static void run(void*);
};

void DispatchUnloadFreeing::run(void*)
{
    Owner& o = owner();
    std::vector<std::function<void()>> freers, abandoned;
    std::vector<std::shared_ptr<DispatchShutdown::Thread>> ended;
    {
        std::lock_guard lock(o.mutex);
        if (!o.releasedByHost || o.busy > 0) return;
        for (const auto& thread : o.threads)
            if (!thread->finished) return;  // parked for good: its code stays in use
        for (const auto& thread : o.threads)
            if (!thread->joined) ended.push_back(thread);
        o.threads.clear();
        freers.swap(o.freers);
        abandoned.swap(o.abandoned);
    }
    for (const auto& thread : ended) thread->thread.join();
    ended.clear();
    abandoned.clear();
    for (auto it = freers.rbegin(); it != freers.rend(); ++it) (*it)();
    freers.clear();
    delete &o;
    // The copy's threads are gone, and with them any use of the free memory their allocator arenas
    // kept: what lies free between chunks still in use is given back.
    malloc_trim(0);
}

extern "C" void* __dso_handle;
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dso);

// Made before any other static of a shared object holding this code, so that its unloading runs
// the handler after all of theirs; the allocator's threshold is fixed before the first photo
// buffer. A program frees nothing at exit and keeps the allocator as it is.
__attribute__((constructor(101))) static void freeWhatTheCopyMadeAtUnload()
{
    if (linkedIntoTheProgram()) return;
    __cxa_atexit(DispatchUnloadFreeing::run, nullptr, &__dso_handle);
    DispatchFixAllocatorThresholdForUnloading();
}

bool DispatchShutdown::isStopping()
{
    return owner().stoppingSeen.load();
}

void DispatchShutdown::holdMainWhileExitingElsewhere()
{
    const pid_t exiting = exitingThread.load();
    if (exiting != 0 && exiting != currentThreadId() && DispatchMainQueue::isMainThread()) park();
}

bool DispatchShutdown::registerAtExit()
{
    if (!DispatchMainQueue::isMainThread()) return exitRegistrations() > 0;
    static const bool registered = [] {
        // Exit on any thread runs the exit handlers; the SDK's own statics are never destroyed at
        // exit, so what comes before this handler takes nothing from the blocks it waits for. In a shared
        // object (a plugin) it also runs when the object is unloaded; the host's own stop
        // (QZShutdown) comes first there, before the objects of the plugin go.
        std::atexit(stopAtExit);
        std::at_quick_exit(stopAtExit);
        // Exit on the main thread (and a return from main) runs this first of all, before the
        // statics a host made after this point. Not in a shared object: a thread_local would keep
        // it loaded for good.
        if (linkedIntoTheProgram()) {
            thread_local StopAtExit stopAtExitOfMainThread;
            (void)stopAtExitOfMainThread;
        }
        std::lock_guard lock(owner().mutex);
        ++owner().exitRegistrations;
        owner().loadsAtRegistration = objectsLoadedSoFar();
        return true;
    }();
    return registered;
}

void DispatchShutdown::registerAtExitAfterLoads()
{
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    if (o.exitRegistrations == 0) return;
    const unsigned long long loads = objectsLoadedSoFar();
    if (loads == o.loadsAtRegistration) return;
    std::atexit(stopAtExit);
    o.loadsAtRegistration = loads;
}

int DispatchShutdown::exitRegistrations()
{
    std::lock_guard lock(owner().mutex);
    return owner().exitRegistrations;
}

std::shared_ptr<DispatchShutdown::Thread> DispatchShutdown::startThread(std::function<void()> body)
{
    registerAtExit();
    auto record = std::make_shared<Thread>();
    Owner& o = owner();
    std::vector<std::shared_ptr<Thread>> ended;  // threads that ended on their own, joined here
    std::unique_lock lock(o.mutex);
    for (auto it = o.threads.begin(); it != o.threads.end();) {
        if ((*it)->finished && !(*it)->joined && (*it)->id() != std::this_thread::get_id()) {
            (*it)->joined = true;
            ended.push_back(*it);
            it = o.threads.erase(it);
        } else {
            ++it;
        }
    }
    o.threads.push_back(record);
    record->thread = std::thread([record, body = std::move(body)]() mutable {
        threadIsOurs = true;
        body();
        body = nullptr;
        Owner& shared = owner();
        std::lock_guard finishing(shared.mutex);
        record->finished = true;
        shared.changed.notify_all();
    });
    lock.unlock();
    for (const auto& thread : ended) thread->thread.join();
    return record;
}

void DispatchShutdown::join(const std::shared_ptr<Thread>& thread)
{
    if (!thread || thread->thread.get_id() == std::this_thread::get_id()) return;
    Owner& o = owner();
    {
        std::unique_lock lock(o.mutex);
        // A thread parked by the stop never ends: it is left where it is.
        o.changed.wait(lock, [&] { return thread->finished || o.stopping; });
        if (!thread->finished) o.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return thread->finished; });
        if (!thread->finished || thread->joined) return;
        thread->joined = true;
        o.threads.remove(thread);
    }
    thread->thread.join();
}

void DispatchShutdown::addStopper(std::function<void()> stopper)
{
    Owner& o = owner();
    {
        std::lock_guard lock(o.mutex);
        if (!o.stopping) {
            o.stoppers.push_back(std::move(stopper));
            return;
        }
    }
    stopper();
}

void DispatchShutdown::addReleaser(std::function<void()> releaser)
{
    Owner& o = owner();
    {
        std::lock_guard lock(o.mutex);
        if (!o.released) {
            o.releasers.push_back(std::move(releaser));
            return;
        }
    }
    releaser();
}

void DispatchShutdown::addFreer(std::function<void()> freer)
{
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    o.freers.push_back(std::move(freer));
}

void DispatchShutdown::abandon(std::function<void()> block)
{
    if (!block) return;
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    o.abandoned.push_back(std::move(block));
}

DispatchShutdown::Work::Work()
{
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    started_ = !o.stopping;
    if (!started_) return;
    const bool was = busyNow();
    ++workDepth;
    if (!was && busyNow()) ++o.busy;
}

DispatchShutdown::Work::~Work()
{
    if (!started_) return;
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    const bool was = busyNow();
    --workDepth;
    if (was && !busyNow()) --o.busy;
    o.changed.notify_all();
}

DispatchShutdown::SafePoint::SafePoint()
{
    Owner& o = owner();
    std::lock_guard lock(o.mutex);
    enterSafePointLocked(o);
}

DispatchShutdown::SafePoint::~SafePoint()
{
    Owner& o = owner();
    std::unique_lock lock(o.mutex);
    --safeDepth;
    if (safeDepth == 0 && threadIsOurs) --o.held;
    // A block whose wait ended after the stop began goes no further.
    if (safeDepth == 0 && workDepth > 0 && o.stopping) {
        enterSafePointLocked(o);
        for (;;) o.changed.wait(lock, [] { return false; });
    }
    if (busyNow()) ++o.busy;
}

void DispatchShutdown::park()
{
    Owner& o = owner();
    std::unique_lock lock(o.mutex);
    enterSafePointLocked(o);
    for (;;) o.changed.wait(lock, [] { return false; });
}

bool DispatchShutdown::stop(double seconds)
{
    Owner& o = owner();
    std::vector<std::function<void()>> stoppers;
    {
        std::lock_guard lock(o.mutex);
        if (!o.stopping) {
            o.stopping = true;
            o.stoppingSeen = true;
            stoppers.swap(o.stoppers);
        }
    }
    for (auto& stopper : stoppers) stopper();

    // Called from inside a block of ours (exit from a block): that block waits here, so it is not
    // waited for. The thread goes on afterwards as the caller's.
    struct CallerSetAside {
        Owner& o;
        bool wasBusy, counted;
        explicit CallerSetAside(Owner& owner) : o(owner)
        {
            std::lock_guard lock(o.mutex);
            wasBusy = busyNow();
            counted = safeDepth == 0 && threadIsOurs;
            if (wasBusy) --o.busy;
            if (counted) ++o.held;
            ++safeDepth;
        }
        ~CallerSetAside()
        {
            std::lock_guard lock(o.mutex);
            --safeDepth;
            if (counted) --o.held;
            if (wasBusy) ++o.busy;
        }
    } callerSetAside(o);

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    std::unique_lock lock(o.mutex);
    auto settled = [&] {
        if (o.busy > 0) return false;
        int running = 0;
        for (const auto& thread : o.threads)
            if (!thread->finished) ++running;
        return running <= o.held;
    };
    const bool quiet = o.changed.wait_until(lock, deadline, settled);
    std::vector<std::shared_ptr<Thread>> ended;
    for (auto it = o.threads.begin(); it != o.threads.end();) {
        if ((*it)->finished && !(*it)->joined && (*it)->thread.get_id() != std::this_thread::get_id()) {
            (*it)->joined = true;
            ended.push_back(*it);
            it = o.threads.erase(it);
        } else {
            ++it;
        }
    }
    const bool idle = o.busy == 0;
    std::vector<std::function<void()>> releasers;
    if (idle && !o.released) {
        o.released = true;
        o.releasedByHost = !stoppingForExit;
        releasers.swap(o.releasers);
    }
    lock.unlock();
    for (const auto& thread : ended) thread->thread.join();
    for (auto it = releasers.rbegin(); it != releasers.rend(); ++it) (*it)();
    return quiet || idle;
}

}  // namespace tessel
