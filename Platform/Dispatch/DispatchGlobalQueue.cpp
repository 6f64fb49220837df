#include "Dispatch/DispatchGlobalQueue.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchShutdown.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

namespace tessel {

namespace {

thread_local long workerPriority = DISPATCH_QUEUE_PRIORITY_DEFAULT;

// Background work runs niced, so that it yields to everything else without starving on a busy
// machine (the lowest niceness, 19, would let a loaded CI host stall full-size renders).
constexpr int kBackgroundNiceness = 10;
constexpr int kNicestNiceness = 19;
// A safety cap: the pool grows only while workers are all busy, normally to a handful.
constexpr int kMaxThreadsPerQueue = 256;

// Workers are started by one spawner thread rather than by whichever thread submits work:
// threads inherit their creator's niceness and an unprivileged thread cannot lower it again, so
// a default-priority worker started from a background worker would stay niced for good. The
// spawner is made before the first worker exists, hence from a thread at the process's own
// priority.
class Spawner {
public:
    static Spawner& shared()
    {
        static auto* spawner =
            DispatchShutdown::freedAtUnload(new Spawner);  // lives as long as the process or the plugin
        return *spawner;
    }
    void spawn(std::function<void()> body)
    {
        bool startThread;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return DispatchShutdown::abandon(std::move(body));
            requests_.push_back(std::move(body));
            startThread = !running_;
            running_ = true;
        }
        if (startThread) start();
        wake_.notify_one();
    }

    // fork(): the parent holds the lock across the fork, so the child finds the requests whole.
    // The child has no spawner thread; its first spawn starts one (not the fork handler: a
    // thread started there would break tools such as ThreadSanitizer).
    void lockForFork() { mutex_.lock(); }
    void unlockInParent() { mutex_.unlock(); }
    void resetInChild()
    {
        // The parent's spawner was waiting on the condition: its state names a thread the child
        // lacks, and signalling it would block. Start from a fresh one (the old one is dropped).
        new (&wake_) std::condition_variable();
        running_ = false;
        mutex_.unlock();
    }

private:
    Spawner()
    {
        running_ = true;
        start();
        DispatchShutdown::addStopper([this] {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        });
    }
    void start()
    {
        DispatchShutdown::startThread([this] {
            std::unique_lock lock(mutex_);
            for (;;) {
                wake_.wait(lock, [this] { return !requests_.empty() || stopping_; });
                if (stopping_) return;
                auto body = std::move(requests_.front());
                requests_.pop_front();
                lock.unlock();
                DispatchShutdown::startThread(std::move(body));
                lock.lock();
            }
        });
    }
    bool running_ = false;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> requests_;
};

}  // namespace

// A worker with nothing to run. It sleeps on a condition of its own, which only the thread that
// takes it off the sleepers signals: a block's post reaches one sleeper for certain. With one
// condition shared by every worker, the post relied on the C library handing its signal to one of
// many waiters while others came and went, the case in which a signal can be lost (a known fault
// of glibc's condition variables), which leaves a block queued with every worker asleep.
struct DispatchGlobalQueue::Sleeper {
    std::condition_variable wake;
    bool woken = false;  // guarded by the queue's mutex
};

DispatchGlobalQueue::DispatchGlobalQueue(std::string label, long priority, int niceness)
    : DispatchQueue(std::move(label)), priority_(priority), niceness_(niceness)
{
}

namespace {

// The pools, once made; a forked child starts their workers again.
std::atomic<DispatchGlobalQueue*> pools[3];

}  // namespace

void DispatchGlobalQueue::lockForFork()
{
    Spawner::shared().lockForFork();
    for (auto& pool : pools)
        if (auto* q = pool.load()) q->mutex_.lock();
}

void DispatchGlobalQueue::unlockInParent()
{
    for (auto& pool : pools)
        if (auto* q = pool.load()) q->mutex_.unlock();
    Spawner::shared().unlockInParent();
}

void DispatchGlobalQueue::restartInChild()
{
    Spawner::shared().resetInChild();
    for (auto& pool : pools) {
        auto* q = pool.load();
        if (!q) continue;
        // Only the forking thread lives on: no worker runs or sleeps. The next block queued starts
        // workers again, for the blocks left pending too.
        q->threads_ = 0;
        q->sleepers_.clear();  // the parent's workers
        q->waking_ = 0;
        q->mutex_.unlock();
    }
}

std::shared_ptr<DispatchGlobalQueue> DispatchGlobalQueue::queueForPriority(long priority)
{
    Spawner::shared();
    static const bool forkHandled = [] {
        pthread_atfork(&DispatchGlobalQueue::lockForFork, &DispatchGlobalQueue::unlockInParent,
                       &DispatchGlobalQueue::restartInChild);
        return true;
    }();
    (void)forkHandled;
    // Process-lifetime singletons whose workers are never joined: they are deliberately leaked so
    // that exit does not wait for (or destroy under) running workers.
    static auto* defaultQueue = DispatchShutdown::freedAtUnload(new std::shared_ptr<DispatchGlobalQueue>(
        std::make_shared<DispatchGlobalQueue>("com.tessel.root.default", DISPATCH_QUEUE_PRIORITY_DEFAULT, 0)));
    static auto* backgroundQueue =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<DispatchGlobalQueue>(std::make_shared<DispatchGlobalQueue>(
            "com.tessel.root.background", DISPATCH_QUEUE_PRIORITY_BACKGROUND, kBackgroundNiceness)));
    static auto* highQueue = DispatchShutdown::freedAtUnload(new std::shared_ptr<DispatchGlobalQueue>(
        std::make_shared<DispatchGlobalQueue>("com.tessel.root.high", DISPATCH_QUEUE_PRIORITY_HIGH, 0)));
    static const bool registered = [] {
        pools[0] = defaultQueue->get();
        pools[1] = backgroundQueue->get();
        pools[2] = highQueue->get();
        DispatchShutdown::addStopper([] {
            for (auto& pool : pools) pool.load()->stop();
        });
        return true;
    }();
    (void)registered;
    if (priority == DISPATCH_QUEUE_PRIORITY_HIGH) return *highQueue;
    return priority == DISPATCH_QUEUE_PRIORITY_BACKGROUND ? *backgroundQueue : *defaultQueue;
}

long DispatchGlobalQueue::currentThreadPriority()
{
    return workerPriority;
}

void DispatchGlobalQueue::stop()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (dispatch_block_t& block : pending_) DispatchShutdown::abandon(std::move(block));
    pending_.clear();
    for (Sleeper* sleeper : sleepers_) {
        sleeper->woken = true;
        ++waking_;
        sleeper->wake.notify_one();
    }
    sleepers_.clear();
}

void DispatchGlobalQueue::async(dispatch_block_t block)
{
    if (!block) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return DispatchShutdown::abandon(std::move(block));
        pending_.push_back(std::move(block));
        if (!sleepers_.empty()) {
            // Signalled under the lock: the sleeper's condition lives on its thread's stack, and a
            // woken worker may run on to its end.
            Sleeper* sleeper = sleepers_.back();
            sleepers_.pop_back();
            sleeper->woken = true;
            ++waking_;
            sleeper->wake.notify_one();
            return;
        }
        // Every worker is busy (each looks at the queue before it sleeps again) or woken already;
        // the pool grows only when the blocks outnumber the workers woken for them.
        if (waking_ >= pending_.size() || threads_ >= kMaxThreadsPerQueue) return;
        ++threads_;
    }
    Spawner::shared().spawn([this] { workerLoop(); });
}

void DispatchGlobalQueue::sync(const dispatch_block_t& block)
{
    if (!block) return;
    CurrentScope scope(this);
    block();
}

void DispatchGlobalQueue::workerLoop()
{
    workerPriority = priority_;
    if (niceness_ != 0) {
        // Added to what the worker inherited (the process's own): a process started under `nice`
        // keeps its background work below its default work, never above it.
        const auto self = static_cast<id_t>(syscall(SYS_gettid));
        setpriority(PRIO_PROCESS, self, std::min(kNicestNiceness, getpriority(PRIO_PROCESS, self) + niceness_));
    }
    Sleeper sleeper;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Woken with nothing left (a worker back from its block took it first), it sleeps again.
        while (pending_.empty() && !stopping_) {
            sleeper.woken = false;
            sleepers_.push_back(&sleeper);
            sleeper.wake.wait(lock, [&] { return sleeper.woken; });
            --waking_;
        }
        if (stopping_) break;
        dispatch_block_t block = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        {
            DispatchShutdown::Work work;
            if (!work.started()) {
                DispatchShutdown::abandon(std::move(block));
                lock.lock();
                break;
            }
            {
                CurrentScope scope(this);
                block();
            }
            block = nullptr;  // captured objects die outside the lock, as part of the block's work
        }
        lock.lock();
    }
    --threads_;
}

}  // namespace tessel
