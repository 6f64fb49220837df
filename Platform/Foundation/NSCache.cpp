/*
 * Keeps an LRU cache of Values by string key: entries_ is a list ordered newest first and index_
 * maps each key to its list node, so a lookup moves that node to the front and eviction removes
 * from the back. Every access to those members and to totalCost_ happens under mutex_. Each cache
 * adds itself to a process-wide registry on construction and removes itself on destruction, so
 * simulateMemoryPressure can empty every live cache.
 */
#include "Foundation/NSCache.h"
#include "Dispatch/DispatchShutdown.h"

#include <algorithm>

namespace tessel {

namespace {
struct LiveCaches {
    std::mutex mutex;
    std::vector<NSCache*> caches;
};
LiveCaches& live()
{
    static auto* l = DispatchShutdown::freedAtUnload(new LiveCaches);
    return *l;
}
}  // namespace

NSCache::NSCache(Key key) : NSObject(key)
{
    std::lock_guard lock(live().mutex);
    live().caches.push_back(this);
}

NSCache::~NSCache()
{
    std::lock_guard lock(live().mutex);
    auto& c = live().caches;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::string NSCache::name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}
void NSCache::setName(std::string name)
{
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}
std::size_t NSCache::countLimit() const
{
    std::lock_guard lock(mutex_);
    return countLimit_;
}
void NSCache::setCountLimit(std::size_t limit)
{
    std::lock_guard lock(mutex_);
    countLimit_ = limit;
    // Lowering a limit evicts at once, not on the next insert.
    evictLocked();
}
std::size_t NSCache::totalCostLimit() const
{
    std::lock_guard lock(mutex_);
    return totalCostLimit_;
}
void NSCache::setTotalCostLimit(std::size_t limit)
{
    std::lock_guard lock(mutex_);
    totalCostLimit_ = limit;
    evictLocked();
}

Value NSCache::objectForKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    // A missing key yields a default-constructed Value.
    if (it == index_.end()) return {};
    // splice moves the node to the front without invalidating the iterator index_ holds.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->object;
}

void NSCache::setObject(Value object, std::string_view key, std::size_t cost)
{
    // Storing a nil object is treated as removal.
    if (object.isNil()) {
        removeObjectForKey(key);
        return;
    }
    Value replaced;  // released outside the lock: an object's destructor may use caches
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(key); it != index_.end()) {
            totalCost_ -= it->second->cost;
            replaced = std::move(it->second->object);
            entries_.erase(it->second);
            index_.erase(it);
        }
        entries_.push_front({std::string(key), std::move(object), cost});
        index_.emplace(std::string(key), entries_.begin());
        totalCost_ += cost;
        evictLocked();
    }
}

void NSCache::removeObjectForKey(std::string_view key)
{
    // Declared before the lock guard, so the removed object is destroyed after the lock is
    // released.
    Value removed;
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
        totalCost_ -= it->second->cost;
        removed = std::move(it->second->object);
        entries_.erase(it->second);
        index_.erase(it);
    }
}

void NSCache::removeAllObjects()
{
    // The swapped-out entries are destroyed after the guard releases the lock, for the same
    // reason.
    std::list<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
    index_.clear();
    totalCost_ = 0;
}

void NSCache::evictLocked()
{
    // The newest entry stays even when it alone is over the cost limit, as on the platform's
    // caches: refusing it would make a single large object uncachable by surprise.
    while (entries_.size() > 1 &&
           ((countLimit_ && entries_.size() > countLimit_) || (totalCostLimit_ && totalCost_ > totalCostLimit_))) {
        totalCost_ -= entries_.back().cost;
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

void NSCache::simulateMemoryPressure()
{
    std::lock_guard lock(live().mutex);
    // The registry lock is held throughout, so no cache can finish its destructor mid-loop; the
    // registry lock is taken before each cache's own mutex.
    for (NSCache* cache : live().caches) cache->removeAllObjects();
}

}  // namespace tessel
