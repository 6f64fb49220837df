/*
 * Keeps the registrations in one mutex-guarded list and routes each post to those whose name and
 * object match. postNotification collects matches and prunes dead ones under the lock, then calls
 * them unlocked, directly or through the registration's queue. deliver rechecks the removed flag
 * and records the calling thread around each call. remove marks and erases registrations, then
 * waits on callFinished_ until no other thread is inside a removed block.
 */
#include "Foundation/NSNotificationCenter.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchMainQueue.h"

#include <algorithm>
#include <chrono>

namespace tessel {

// Also serves as the token answered for a block: block registrations set block, observer
// registrations set callback, observer and observerAddress.
class NSNotificationCenter::Registration : public NSObject {
public:
    using NSObject::NSObject;

    std::string name;
    bool anyObject = true;
    std::weak_ptr<NSObject> object;
    Block block;                                // a block registration, whose token is this object, or
    dispatch_queue_t queue;                     // (where the block runs, when it names a queue)
    Callback callback;                          // an observer's callback, with
    std::weak_ptr<NSObject> observer;           // the observer and
    const NSObject* observerAddress = nullptr;  // its address, to find it after it has died

    // Guarded by the center's mutex:
    bool removed = false;
    // One entry per call in progress, so a thread appears twice when a block re-enters by posting;
    // each call erases only one entry.
    std::vector<std::thread::id> callingThreads;

    // Requiring a non-null key keeps a null argument from matching the null observerAddress of
    // every block registration.
    bool isFor(const NSObject* key) const { return key && (key == this || key == observerAddress); }
    bool observerDied() const { return observerAddress && observer.expired(); }
    bool objectDied() const { return !anyObject && object.expired(); }
};

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter()
{
    static auto* center = DispatchShutdown::freedAtUnload(new std::shared_ptr<NSNotificationCenter>(make()));
    return *center;
}

void NSNotificationCenter::add(std::shared_ptr<Registration> registration)
{
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForName(std::string name, std::shared_ptr<NSObject> object,
                                                                   Block block)
{
    return addObserverForName(std::move(name), std::move(object), nullptr, std::move(block));
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForName(std::string name, std::shared_ptr<NSObject> object,
                                                                   dispatch_queue_t queue, Block block)
{
    auto r = NSObject::create<Registration>();
    r->queue = std::move(queue);
    r->name = std::move(name);
    // A null object means any posting object; otherwise only a weak handle is kept, so the
    // registration does not keep the object alive.
    r->anyObject = object == nullptr;
    r->object = object;
    r->block = std::move(block);
    add(r);
    return r;
}

void NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, Callback callback, std::string name,
                                       std::shared_ptr<NSObject> object)
{
    if (!observer || !callback) return;
    auto r = NSObject::create<Registration>();
    r->name = std::move(name);
    r->anyObject = object == nullptr;
    r->object = object;
    r->callback = std::move(callback);
    r->observer = observer;
    // The raw address outlives the observer, so removeObserver(this) from its destructor still
    // finds these registrations once the weak handle has expired.
    r->observerAddress = observer.get();
    add(std::move(r));
}

void NSNotificationCenter::removeObserver(const NSObject* observerOrToken)
{
    if (!observerOrToken) return;
    remove([&](const Registration& r) { return r.isFor(observerOrToken); });
}

void NSNotificationCenter::removeObserver(const NSObject* observer, const std::string& name,
                                          const std::shared_ptr<NSObject>& object)
{
    if (!observer) return;
    remove([&](const Registration& r) {
        // Empty name and null object are wildcards; a registration whose object has died no longer
        // compares equal to a given object and is kept.
        return r.isFor(observer) && (name.empty() || r.name == name) && (!object || r.object.lock() == object);
    });
}

void NSNotificationCenter::remove(const std::function<bool(const Registration&)>& which)
{
    std::vector<std::shared_ptr<Registration>> removed;
    std::unique_lock lock(mutex_);
    // Flagged removed under the lock, so a later deliver, including a queued one, skips it.
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (which(**it)) {
            (*it)->removed = true;
            removed.push_back(*it);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
    // Wait for the calls other threads are making into what was removed. Observer callbacks hold
    // their observer alive by themselves; blocks may capture anything, so they are waited for.
    auto self = std::this_thread::get_id();
    // Only blocks are waited for, and the caller's own thread is left out, so a block that removes
    // itself does not wait forever.
    auto othersCalling = [&] {
        return std::any_of(removed.begin(), removed.end(), [&](const auto& r) {
            return r->block && std::any_of(r->callingThreads.begin(), r->callingThreads.end(),
                                           [&](std::thread::id t) { return t != self; });
        });
    };
    bool onMain = DispatchMainQueue::isMainThread();
    while (othersCalling()) {
        // A block on another thread may be stuck in a sync to the main queue, so the lock is
        // dropped to run those syncs; when none ran it polls every millisecond, since a newly
        // queued sync does not signal callFinished_.
        if (onMain) {
            lock.unlock();
            bool ran = DispatchMainQueue::runWaitingSyncs() > 0;
            lock.lock();
            if (ran) continue;
            callFinished_.wait_for(lock, std::chrono::milliseconds(1));
        } else {
            callFinished_.wait(lock);
        }
    }
    lock.unlock();
    removed.clear();  // blocks die outside the lock: their captures may post or remove
}

void NSNotificationCenter::postNotificationName(const std::string& name, std::shared_ptr<NSObject> object,
                                                Value userInfo)
{
    postNotification(NSNotification::make(name, std::move(object), std::move(userInfo)));
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification)
{
    if (!notification) return;
    std::vector<std::shared_ptr<Registration>> matching;
    std::vector<std::shared_ptr<Registration>> pruned;
    {
        std::lock_guard lock(mutex_);
        // Pruning happens only here, so registrationCount still counts dead observers until the
        // next post.
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            const auto& r = *it;
            if (r->observerDied() || r->objectDied()) {
                r->removed = true;
                pruned.push_back(r);
                it = registrations_.erase(it);
                continue;
            }
            bool nameMatches = r->name.empty() || r->name == notification->name();
            bool objectMatches = r->anyObject || r->object.lock() == notification->object();
            if (nameMatches && objectMatches) matching.push_back(r);
            ++it;
        }
    }
    // Called after the lock is released, so a block may post, add or remove; matching holds strong
    // references, so a registration removed meanwhile stays valid and deliver sees its flag.
    for (const auto& r : matching) {
        if (r->queue) {
            r->queue->async(
                [center = self<NSNotificationCenter>(), r, notification] { center->deliver(r, notification); });
        } else {
            deliver(r, notification);
        }
    }
}

void NSNotificationCenter::deliver(const std::shared_ptr<Registration>& r,
                                   const std::shared_ptr<NSNotification>& notification)
{
    auto thread = std::this_thread::get_id();
    std::shared_ptr<NSObject> observer;
    {
        std::lock_guard lock(mutex_);
        if (r->removed) return;
        // Locking the observer under the mutex keeps it alive through the callback; a dead one is
        // skipped here and pruned on the next post.
        if (r->callback && !(observer = r->observer.lock())) return;
        // Recorded before unlocking, so any remove from this point on waits for this call to
        // finish.
        r->callingThreads.push_back(thread);
    }
    if (r->block)
        r->block(notification);
    else
        r->callback(*observer, notification);
    {
        std::lock_guard lock(mutex_);
        r->callingThreads.erase(std::find(r->callingThreads.begin(), r->callingThreads.end(), thread));
    }
    callFinished_.notify_all();
}

std::size_t NSNotificationCenter::registrationCount()
{
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

}  // namespace tessel
