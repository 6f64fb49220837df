#pragma once
// The one owner of the background work: every thread the platform layer starts (queue workers,
// thread-bound queues such as the GPU queue, the clock, the network thread, reachability
// monitors) is started here, runs its blocks inside a Work scope and waits inside a SafePoint, so
// that one stop can end all of it.
//
// stop(seconds): from then on no block starts. Blocks queued on any queue (the main queue too) and
// blocks queued later are kept, never run and never destroyed, since what they hold may reach what
// exit tears down; each piece's own stop runs (the network thread drops its transfers); then it
// waits, at most `seconds`, until every block under way has ended or waits at a safe point, where
// it stays for good, and joins the threads that ended. A block that calls the stop itself (exit
// from inside a block) is not waited for. True when no block of ours runs any more. A later call
// waits again for what still runs. The hosts' doors to it: QZShutdown (its end, or
// QZShutdown::stop) and QZPhotoEditorController::shutdown, on the main thread; exit, on any.
//
// Exit runs the same stop once, before any static of the host is destroyed, however it comes: a
// thread_local object of the main thread, whose destructor exit() there (and a return from main)
// runs before any exit handler or destructor of a static; an exit handler, for exit on another
// thread (the SDK's own statics are never destroyed at exit, so the handlers that run before it
// take nothing its blocks use); and an at_quick_exit handler. The first thread to exit decides: a
// later exit on another thread (main returning while a host thread exits) waits at a safe point for
// good, and so does the main thread in the run loop's waits. The first thread started from the main
// thread makes the registration; hosts that start nothing of ours register nothing. In a shared
// object (a plugin) there is no thread_local: it would keep the object loaded for good. The exit
// handler there also runs when the object is unloaded; a plugin stops (QZShutdown) before that.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tessel {

class DispatchShutdown {
public:
    // How long the stop at exit waits for the blocks under way.
    static constexpr double kStopAtExitSeconds = 30;

    static bool stop(double seconds);
    static bool isStopping();
    // On the main thread once exit runs on another thread: waits here for good, since that exit
    // ends the process with its own status and a main thread going on (to return from main) would
    // race it. Returns at once anywhere else, and after a stop of the main thread's own. The run
    // loop's waits call it when they find the work stopped.
    static void holdMainWhileExitingElsewhere();

    // Registers the stop at exit, once per process (later calls do nothing); main thread only,
    // ignored elsewhere. Answers whether the registration exists.
    static bool registerAtExit();
    // How many exit registrations this process made: one at most.
    static int exitRegistrations();
    // Exit handlers run last registered first: the statics of a library loaded after the
    // registration (a GL driver's) would go before the stop, under the blocks still using them.
    // Once something was loaded since, this registers the stop's exit handler again, later than
    // theirs (it still runs once). Called where such libraries load; nothing before registerAtExit.
    static void registerAtExitAfterLoads();

    // Starts a thread of ours. The body returns once isStopping() holds and it has nothing under
    // way; stop joins it then. An owner that ends its thread earlier joins it with join(), which
    // leaves a thread the stop parked where it is.
    class Thread {
    public:
        std::thread::id id() const { return thread.get_id(); }

    private:
        friend class DispatchShutdown;
        friend struct DispatchUnloadFreeing;
        std::thread thread;
        bool finished = false;  // guarded by the owner's lock
        bool joined = false;
    };
    static std::shared_ptr<Thread> startThread(std::function<void()> body);
    static void join(const std::shared_ptr<Thread>& thread);

    // A piece's own part of the stop (wake its thread, drop its transfers), run once by stop on its
    // thread before it waits. Kept for the process's life; called at once when already stopping.
    static void addStopper(std::function<void()> stopper);

    // What a piece opened for the process (the GL display, the log file), released by the stop once
    // no block of ours runs any more: after its wait, on the stopping thread, once, last added
    // first. A stop whose wait ended with blocks under way releases nothing (a later stop may).
    // Called at once when the release has been made already.
    static void addReleaser(std::function<void()> releaser);

    // What this copy of the SDK made for its life in memory (registries, caches, the main thread's
    // own objects), freed when the copy is unloaded (a plugin's dlclose) after a host's stop
    // (QZShutdown) that ended all of its work: last added first, after every other static of the
    // copy is gone. Then the allocator gives the free memory of its arenas back: the copy's threads
    // left it there and no thread of the copy comes back for it. A program that exits frees none
    // of it (the host's statics destroyed after the stop may still reach it), nor does a copy
    // unloaded without that stop.
    static void addFreer(std::function<void()> freer);
    // `made`, freed as above: static auto* x = DispatchShutdown::freedAtUnload(new X);
    template <class T>
    static T* freedAtUnload(T* made)
    {
        addFreer([made] { delete made; });
        return made;
    }

    // A holder made before its content (a shared instance made on first use): the content goes at
    // unload in the place of its own making, before what its making used; called where the content
    // is made, the first call per holder counts.
    template <class T>
    static void emptiedAtUnload(std::shared_ptr<T>& holder)
    {
        static std::once_flag once;
        std::call_once(once, [&holder] { addFreer([&holder] { holder.reset(); }); });
    }

    // Keeps a block that will never run, for good (its captures are never destroyed).
    static void abandon(std::function<void()> block);

    // A block under way on a thread of ours. A thread takes the scope before it runs a block;
    // started() is false once the stop has begun, and the block must then not run.
    class Work {
    public:
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        bool started() const { return started_; }

    private:
        bool started_;
    };

    // A wait that touches nothing exit tears down (a lock, another queue's turn, the main queue):
    // the stop does not wait for a block inside one. When the wait ends after the stop has begun,
    // the thread stays here for good. Nothing on threads that run no Work (the main thread).
    class SafePoint {
    public:
        SafePoint();
        ~SafePoint();
        SafePoint(const SafePoint&) = delete;
        SafePoint& operator=(const SafePoint&) = delete;

    private:
        bool counted_;
    };

    // A thread of ours that may not go on (its wait will never end, or it would run past the
    // stop) stays here for good, at a safe point.
    [[noreturn]] static void park();
};

}  // namespace tessel
