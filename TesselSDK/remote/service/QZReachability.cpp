/*
 * Wraps a system network-reachability handle for one target and turns its flags into yes/no
 * answers, a status, a string and a change feed. Queries read the flags afresh on each call
 * through readFlags. startNotifier registers a static callback on a private serial queue, with a
 * shared Notifier record as its context, and each change passes through reachabilityChanged to a
 * block and then to a main-queue notification. While notifying, the object holds a strong
 * reference to itself until stopNotifier; the mutex guards the blocks, the WWAN switch and the
 * notifier state.
 */
#include "TesselSDK/remote/service/QZReachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSNotificationCenter.h"

namespace tessel {

namespace {

constexpr const char* kReachabilityQueueLabel = "com.tessel.reachability";

std::shared_ptr<QZReachability> reachabilityForIPv4(const char* address)
{
    // Zero-filled first, so every field not set below is 0.
    sockaddr_in ip4{};
    ip4.sin_family = AF_INET;
    inet_pton(AF_INET, address, &ip4.sin_addr);
    return QZReachability::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&ip4));
}

bool isSet(SCNetworkReachabilityFlags flags, SCNetworkReachabilityFlags flag)
{
    return (flags & flag) != 0;
}

}  // namespace

// What the system callback reaches through its context pointer. Blocks already queued when the
// notifier stops still hold that pointer, so the record outlives them and tells them to do nothing.
struct QZReachability::Notifier {
    std::weak_ptr<QZReachability> owner;
    std::atomic<bool> active{true};
    dispatch_queue_t queue;
};

QZReachability::~QZReachability()
{
    stopNotifier();
}

std::shared_ptr<QZReachability> QZReachability::reachabilityWithHostname(const std::string& hostname)
{
    return reachabilityWithReachabilityRef(SCNetworkReachabilityCreateWithName(hostname.c_str()));
}

std::shared_ptr<QZReachability> QZReachability::reachabilityWithAddress(const sockaddr* address)
{
    return reachabilityWithReachabilityRef(SCNetworkReachabilityCreateWithAddress(address));
}

std::shared_ptr<QZReachability> QZReachability::reachabilityForInternetConnection()
{
    return reachabilityForIPv4("0.0.0.0");
}

std::shared_ptr<QZReachability> QZReachability::reachabilityForLocalWiFi()
{
    return reachabilityForIPv4("169.254.0.0");
}

std::shared_ptr<QZReachability>
QZReachability::reachabilityWithReachabilityRef(SCNetworkReachabilityRef reachabilityRef)
{
    // A null handle from a failed create call gives null here rather than an object around
    // nothing.
    if (!reachabilityRef) return nullptr;
    return NSObject::create<QZReachability>(
        [&](QZReachability& r) { r.reachabilityRef_ = std::move(reachabilityRef); });
}

bool QZReachability::reachableOnWWAN() const
{
    std::lock_guard lock(mutex_);
    return reachableOnWWAN_;
}

void QZReachability::setReachableOnWWAN(bool reachableOnWWAN)
{
    std::lock_guard lock(mutex_);
    reachableOnWWAN_ = reachableOnWWAN;
}

void QZReachability::setReachableBlock(Block block)
{
    std::lock_guard lock(mutex_);
    reachableBlock_ = std::move(block);
}

void QZReachability::setUnreachableBlock(Block block)
{
    std::lock_guard lock(mutex_);
    unreachableBlock_ = std::move(block);
}

bool QZReachability::readFlags(SCNetworkReachabilityFlags* flags) const
{
    *flags = 0;
    // The word is cleared first, so a failed read leaves 0 rather than stale bits.
    return SCNetworkReachabilityGetFlags(reachabilityRef_, flags);
}

bool QZReachability::isReachableWithFlags(SCNetworkReachabilityFlags flags) const
{
    // A cellular path counts as unreachable once reachableOnWWAN is off, whatever the other flags
    // say.
    if (isSet(flags, kSCNetworkReachabilityFlagsIsWWAN) && !reachableOnWWAN()) return false;
    if (!isSet(flags, kSCNetworkReachabilityFlagsReachable)) return false;
    const SCNetworkReachabilityFlags transientAndRequired =
        kSCNetworkReachabilityFlagsTransientConnection | kSCNetworkReachabilityFlagsConnectionRequired;
    // Only transient and connection-required together rule a path out:
    // Reachable|ConnectionRequired gives true, Reachable|TransientConnection|ConnectionRequired
    // gives false.
    return (flags & transientAndRequired) != transientAndRequired;
}

bool QZReachability::isReachable() const
{
    SCNetworkReachabilityFlags flags;
    return readFlags(&flags) && isReachableWithFlags(flags);
}

bool QZReachability::isReachableViaWWAN() const
{
    SCNetworkReachabilityFlags flags;
    return readFlags(&flags) && isSet(flags, kSCNetworkReachabilityFlagsReachable) &&
           isSet(flags, kSCNetworkReachabilityFlagsIsWWAN);
}

bool QZReachability::isReachableViaWiFi() const
{
    SCNetworkReachabilityFlags flags;
    return readFlags(&flags) && isSet(flags, kSCNetworkReachabilityFlagsReachable) &&
           !isSet(flags, kSCNetworkReachabilityFlagsIsWWAN);
}

bool QZReachability::isConnectionRequired() const
{
    SCNetworkReachabilityFlags flags;
    return readFlags(&flags) && isSet(flags, kSCNetworkReachabilityFlagsConnectionRequired);
}

bool QZReachability::isConnectionOnDemand() const
{
    SCNetworkReachabilityFlags flags;
    // On demand means a connection is required and it would start on traffic or on demand; either
    // flag alone, without ConnectionRequired, gives false.
    return readFlags(&flags) && isSet(flags, kSCNetworkReachabilityFlagsConnectionRequired) &&
           (isSet(flags, kSCNetworkReachabilityFlagsConnectionOnTraffic) ||
            isSet(flags, kSCNetworkReachabilityFlagsConnectionOnDemand));
}

bool QZReachability::isInterventionRequired() const
{
    SCNetworkReachabilityFlags flags;
    return readFlags(&flags) && isSet(flags, kSCNetworkReachabilityFlagsConnectionRequired) &&
           isSet(flags, kSCNetworkReachabilityFlagsInterventionRequired);
}

QZNetworkStatus QZReachability::currentReachabilityStatus() const
{
    // One reading for all three answers, so a change between them cannot mix two states.
    SCNetworkReachabilityFlags flags;
    // A failed read and an unreachable path both give NotReachable; any other path is cellular
    // when IsWWAN is set, otherwise WiFi.
    if (!readFlags(&flags) || !isReachableWithFlags(flags)) return NotReachable;
    return isSet(flags, kSCNetworkReachabilityFlagsIsWWAN) ? ReachableViaWWAN : ReachableViaWiFi;
}

std::string QZReachability::currentReachabilityString() const
{
    switch (currentReachabilityStatus()) {
    case ReachableViaWWAN: return "Cellular";
    case ReachableViaWiFi: return "WiFi";
    default: return "No Connection";
    }
}

SCNetworkReachabilityFlags QZReachability::reachabilityFlags() const
{
    SCNetworkReachabilityFlags flags;
    // A failed read gives 0, so currentReachabilityFlags then shows only dashes.
    return readFlags(&flags) ? flags : 0;
}

std::string QZReachability::currentReachabilityFlags() const
{
    return descriptionOfFlags(reachabilityFlags());
}

std::string QZReachability::descriptionOfFlags(SCNetworkReachabilityFlags flags)
{
    // Each position shows its letter when the flag is set and '-' otherwise; Reachable with
    // IsDirect gives "-R ------d".
    auto mark = [flags](SCNetworkReachabilityFlags flag, char letter) { return isSet(flags, flag) ? letter : '-'; };
    std::string text;
    text += mark(kSCNetworkReachabilityFlagsIsWWAN, 'W');
    text += mark(kSCNetworkReachabilityFlagsReachable, 'R');
    text += ' ';
    text += mark(kSCNetworkReachabilityFlagsConnectionRequired, 'c');
    text += mark(kSCNetworkReachabilityFlagsTransientConnection, 't');
    text += mark(kSCNetworkReachabilityFlagsInterventionRequired, 'i');
    text += mark(kSCNetworkReachabilityFlagsConnectionOnTraffic, 'C');
    text += mark(kSCNetworkReachabilityFlagsConnectionOnDemand, 'D');
    text += mark(kSCNetworkReachabilityFlagsIsLocalAddress, 'l');
    text += mark(kSCNetworkReachabilityFlagsIsDirect, 'd');
    return text;
}

bool QZReachability::startNotifier()
{
    std::lock_guard lock(mutex_);
    // A second start while one is running answers true without making another queue.
    if (notifier_) return true;
    auto notifier = std::make_shared<Notifier>();
    notifier->owner = weakSelf<QZReachability>();
    notifier->queue = dispatch_queue_create(kReachabilityQueueLabel, DISPATCH_QUEUE_SERIAL);
    if (!notifier->queue) return false;
    // Holds itself before registering, so the object cannot go while the system may call back;
    // each failure path below drops this reference again.
    reachabilityObject_ = self<QZReachability>();
    SCNetworkReachabilityContext context;
    // The context points at the Notifier record, not at the object, so a late callback reaches a
    // record that is still alive.
    context.info = notifier.get();
    if (!SCNetworkReachabilitySetCallback(reachabilityRef_, &QZReachability::callback, &context)) {
        reachabilityObject_.reset();
        return false;
    }
    if (!SCNetworkReachabilitySetDispatchQueue(reachabilityRef_, notifier->queue)) {
        // Undoes the callback registration when the queue cannot be set, leaving no half-started
        // notifier.
        SCNetworkReachabilitySetCallback(reachabilityRef_, nullptr, nullptr);
        reachabilityObject_.reset();
        return false;
    }
    // Published only after both registrations succeed; until then reachabilitySerialQueue answers
    // null.
    notifier_ = std::move(notifier);
    return true;
}

void QZReachability::stopNotifier()
{
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<QZReachability> heldSelf;
    {
        std::lock_guard lock(mutex_);
        // Both references are taken under the lock, so a second concurrent stop finds nothing and
        // returns.
        notifier.swap(notifier_);
        heldSelf.swap(reachabilityObject_);  // let go outside the lock: it may be the last owner
    }
    if (!notifier) return;
    // Set before unregistering, so a callback already queued sees it and does nothing.
    notifier->active = false;
    SCNetworkReachabilitySetCallback(reachabilityRef_, nullptr, nullptr);
    SCNetworkReachabilitySetDispatchQueue(reachabilityRef_, nullptr);
    // On its own queue a sync would deadlock, so the wait happens only from other threads.
    dispatch_queue_t queue = notifier->queue;
    // Wait out a callback that is running now; the record goes only after every queued one.
    if (!queue->isCurrent()) queue->sync([] {});
    // The empty block takes the last reference to the record; on a serial queue it runs after
    // every block queued before it.
    queue->async([notifier = std::move(notifier)] {});
}

void QZReachability::callback(SCNetworkReachabilityRef, SCNetworkReachabilityFlags flags, void* info)
{
    auto* notifier = static_cast<Notifier*>(info);
    if (!notifier->active) return;
    // The weak owner turns a callback that races with destruction into a no-op.
    if (std::shared_ptr<QZReachability> owner = notifier->owner.lock()) owner->reachabilityChanged(flags);
}

void QZReachability::reachabilityChanged(SCNetworkReachabilityFlags flags)
{
    Block block;
    // Computed before the lock is taken, since reachableOnWWAN locks the same non-recursive mutex.
    const bool reachable = isReachableWithFlags(flags);
    {
        std::lock_guard lock(mutex_);
        // The block is copied under the lock and called outside it, so a block may call the
        // setters without deadlocking.
        block = reachable ? reachableBlock_ : unreachableBlock_;
    }
    auto object = self<QZReachability>();
    if (block) block(object);
    // The captured reference keeps the object alive until the notification has been posted.
    dispatch_async(dispatch_get_main_queue(), [object] {
        NSNotificationCenter::defaultCenter()->postNotificationName(kReachabilityChangedNotification, object);
    });
}

dispatch_queue_t QZReachability::reachabilitySerialQueue() const
{
    std::lock_guard lock(mutex_);
    // Null whenever no notifier is running.
    return notifier_ ? notifier_->queue : nullptr;
}

std::shared_ptr<QZReachability> QZReachability::reachabilityObject() const
{
    std::lock_guard lock(mutex_);
    return reachabilityObject_;
}

}  // namespace tessel
