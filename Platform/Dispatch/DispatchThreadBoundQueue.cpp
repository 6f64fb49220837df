#include "Dispatch/DispatchThreadBoundQueue.h"

#include "Dispatch/DispatchMainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace tessel {

struct DispatchThreadBoundQueue::State {
    struct Item {
        dispatch_block_t block;
        const dispatch_block_t* syncBlock = nullptr;  // a waiting caller's block, run in place
        bool* syncDone = nullptr;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable syncFinished;
    std::deque<Item> items;
    bool stopping = false;
    // The queue, for DispatchQueue::isCurrent; null once it is gone.
    const DispatchQueue* queue = nullptr;
};

std::shared_ptr<DispatchThreadBoundQueue> DispatchThreadBoundQueue::make(std::string label)
{
    return std::make_shared<DispatchThreadBoundQueue>(std::move(label));
}

DispatchThreadBoundQueue::DispatchThreadBoundQueue(std::string label)
    : DispatchQueue(std::move(label)), state_(std::make_shared<State>())
{
    state_->queue = this;
    thread_ = DispatchShutdown::startThread([state = state_] { run(state); });
    threadId_ = thread_->id();
    DispatchShutdown::addStopper([weak = std::weak_ptr<State>(state_)] {
        if (std::shared_ptr<State> state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->stopping = true;
            for (State::Item& item : state->items) DispatchShutdown::abandon(std::move(item.block));
            state->items.clear();
            state->wake.notify_one();
        }
    });
}

DispatchThreadBoundQueue::~DispatchThreadBoundQueue()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->queue = nullptr;
    }
    state_->wake.notify_one();
    // The last reference may go inside one of the queue's own blocks, which join() allows for.
    DispatchShutdown::join(thread_);
}

void DispatchThreadBoundQueue::run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return !state->items.empty() || state->stopping; });
        if (state->items.empty()) return;
        State::Item item = std::move(state->items.front());
        state->items.pop_front();
        const DispatchQueue* queue = state->queue;
        lock.unlock();
        {
            DispatchShutdown::Work work;
            if (!work.started()) return DispatchShutdown::abandon(std::move(item.block));
            {
                std::optional<CurrentScope> scope;
                if (queue) scope.emplace(queue);
                if (item.syncBlock)
                    (*item.syncBlock)();
                else
                    item.block();
            }
            item.block = nullptr;  // captured objects die before the next block starts
        }
        lock.lock();
        if (item.syncDone) {
            *item.syncDone = true;
            state->syncFinished.notify_all();
        }
    }
}

void DispatchThreadBoundQueue::async(dispatch_block_t block)
{
    if (!block) return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return DispatchShutdown::abandon(std::move(block));
        state_->items.push_back({std::move(block)});
    }
    state_->wake.notify_one();
}

void DispatchThreadBoundQueue::sync(const dispatch_block_t& block)
{
    if (!block) return;
    checkNotCurrentForSync();
    bool done = false;
    // Once the background work has stopped the block never runs: the main thread goes on without
    // it, a worker goes no further.
    std::unique_lock lock(state_->mutex);
    if (state_->stopping) {
        lock.unlock();
        if (DispatchMainQueue::isMainThread()) return;
        DispatchShutdown::park();
    }
    state_->items.push_back({nullptr, &block, &done});
    state_->wake.notify_one();
    DispatchShutdown::SafePoint waiting;
    state_->syncFinished.wait(lock, [&] { return done; });
    lock.unlock();  // before the safe point ends, where a stopped worker stays
}

}  // namespace tessel
