/*
 * Answers reachability flags for targets made from addresses or names, working them out from the
 * machine's interface list unless a process-wide test override is set. A target given both a
 * callback and a queue starts a poller thread. The thread shares a Monitor with the target, holds
 * only a weak reference to the target itself, and checks the flags every second or whenever the
 * override changes. A registry of weak Monitor pointers lets the override wake every poller and
 * lets the background-work stop end them all.
 */
#include "Network/SCNetworkReachability.h"

#include "Dispatch/DispatchShutdown.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace tessel {

namespace {

std::mutex overrideMutex;
// When set, every target's flags() returns this value instead of reading the interfaces.
std::optional<SCNetworkReachabilityFlags> flagsOverride;

// Shared by a target and its poller thread, so the thread never needs the target alive.
struct Monitor {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    // Set by the override so the poller rechecks at once rather than waiting out its second.
    bool changedOverride = false;
};

std::mutex monitorsMutex;
// Holds weak pointers, so a dropped Monitor leaves an expired entry. SetFlagsOverride prunes those
// entries.
std::vector<std::weak_ptr<Monitor>>& monitors =
    *DispatchShutdown::freedAtUnload(new std::vector<std::weak_ptr<Monitor>>);  // a plugin unloaded frees it

// The monitors' threads end with the background work.
void stopEveryMonitor()
{
    // Locks the live monitors into a list first, so each monitor's mutex is taken without also
    // holding the registry lock.
    std::vector<std::shared_ptr<Monitor>> running;
    {
        std::lock_guard registry(monitorsMutex);
        for (const auto& weak : monitors)
            if (auto monitor = weak.lock()) running.push_back(monitor);
    }
    for (const auto& monitor : running) {
        {
            std::lock_guard lock(monitor->mutex);
            monitor->stopped = true;
        }
        monitor->wake.notify_all();
    }
}

SCNetworkReachabilityTargetKind kindOfAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        if ((ip >> 24) == 127) return SCNetworkReachabilityTargetKind::Loopback;
        if ((ip >> 16) == 0xa9fe) return SCNetworkReachabilityTargetKind::LinkLocal;
        return SCNetworkReachabilityTargetKind::Internet;
    }
    const auto& ip6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&ip6)) return SCNetworkReachabilityTargetKind::Loopback;
    if (IN6_IS_ADDR_LINKLOCAL(&ip6)) return SCNetworkReachabilityTargetKind::LinkLocal;
    return SCNetworkReachabilityTargetKind::Internet;
}

}  // namespace

class SCNetworkReachability : public std::enable_shared_from_this<SCNetworkReachability> {
public:
    explicit SCNetworkReachability(SCNetworkReachabilityTargetKind kind) : kind_(kind) {}
    ~SCNetworkReachability() { stopMonitor(); }

    SCNetworkReachabilityFlags flags() const
    {
        {
            std::lock_guard lock(overrideMutex);
            if (flagsOverride) return *flagsOverride;
        }
        return SCNetworkReachabilityFlagsForInterfaces(kind_, SCNetworkInterfaceAddresses());
    }

    void setCallback(SCNetworkReachabilityCallBack callout, void* info)
    {
        {
            std::lock_guard lock(mutex_);
            callout_ = callout;
            info_ = info;
        }
        updateMonitor();
    }

    void setQueue(dispatch_queue_t queue)
    {
        {
            std::lock_guard lock(mutex_);
            queue_ = std::move(queue);
        }
        updateMonitor();
    }

private:
    // Reads whether a poller is wanted under the lock, and calls stopMonitor outside it because
    // stopMonitor takes the same lock. Only one Monitor exists per target at a time.
    void updateMonitor()
    {
        bool wanted;
        {
            std::lock_guard lock(mutex_);
            wanted = callout_ && queue_;
        }
        if (!wanted) return stopMonitor();
        std::lock_guard lock(mutex_);
        if (monitor_) return;
        monitor_ = std::make_shared<Monitor>();
        {
            std::lock_guard registry(monitorsMutex);
            monitors.push_back(monitor_);
        }
        // Registered with the first monitor only, because the stopper stops every registered
        // monitor at once.
        static const bool stopsWithTheBackgroundWork = [] {
            DispatchShutdown::addStopper(stopEveryMonitor);
            return true;
        }();
        (void)stopsWithTheBackgroundWork;
        // The thread captures the current flags as its starting point, so only later changes are
        // delivered. It holds the target weakly, so the thread never keeps the target alive.
        DispatchShutdown::startThread([monitor = monitor_, weak = weak_from_this(), last = flags()]() mutable {
            std::unique_lock held(monitor->mutex);
            while (!monitor->stopped) {
                monitor->wake.wait_for(held, std::chrono::seconds(1),
                                       [&] { return monitor->stopped || monitor->changedOverride; });
                if (monitor->stopped) break;
                monitor->changedOverride = false;
                // The monitor mutex is dropped while the flags are read and delivered, so
                // stopMonitor and the override can set their flags without waiting.
                held.unlock();
                {
                    DispatchShutdown::Work work;
                    if (!work.started()) return;
                    auto target = weak.lock();
                    if (!target) return;
                    SCNetworkReachabilityFlags now = target->flags();
                    if (now != last) {
                        last = now;
                        target->deliver(now);
                    }
                }
                held.lock();
            }
        });
    }

    void stopMonitor()
    {
        std::shared_ptr<Monitor> monitor;
        {
            std::lock_guard lock(mutex_);
            // Swapping under the lock lets a concurrent updateMonitor start a fresh monitor. The
            // old thread ends at its next wake.
            monitor.swap(monitor_);
        }
        if (!monitor) return;
        {
            std::lock_guard lock(monitor->mutex);
            monitor->stopped = true;
        }
        monitor->wake.notify_all();
    }

    void deliver(SCNetworkReachabilityFlags flags)
    {
        std::lock_guard lock(mutex_);
        // A callback or queue cleared, or a monitor stopped, since the poll began drops the
        // delivery. The block holds a strong reference so the target outlives the callout.
        if (!callout_ || !queue_ || !monitor_) return;
        queue_->async(
            [target = shared_from_this(), callout = callout_, info = info_, flags] { callout(target, flags, info); });
    }

    const SCNetworkReachabilityTargetKind kind_;
    std::mutex mutex_;
    SCNetworkReachabilityCallBack callout_ = nullptr;
    void* info_ = nullptr;
    dispatch_queue_t queue_;
    std::shared_ptr<Monitor> monitor_;
};

// Loopback targets are always reachable. For example, a list holding only an up eth0 with a
// 169.254 address gives LinkLocal the Reachable and IsDirect flags but gives Internet 0.
SCNetworkReachabilityFlags
SCNetworkReachabilityFlagsForInterfaces(SCNetworkReachabilityTargetKind kind,
                                        const std::vector<SCNetworkInterfaceAddress>& addresses)
{
    switch (kind) {
    case SCNetworkReachabilityTargetKind::Loopback:
        return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress |
               kSCNetworkReachabilityFlagsIsDirect;
    case SCNetworkReachabilityTargetKind::LinkLocal:
        return std::any_of(addresses.begin(), addresses.end(),
                           [](const auto& a) { return a.up && !a.loopback && a.linkLocal; })
                   ? kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsDirect
                   : 0;
    case SCNetworkReachabilityTargetKind::Internet:
        return std::any_of(addresses.begin(), addresses.end(),
                           [](const auto& a) { return a.up && !a.loopback && !a.linkLocal; })
                   ? SCNetworkReachabilityFlags{kSCNetworkReachabilityFlagsReachable}
                   : SCNetworkReachabilityFlags{0};
    }
    return 0;
}

std::vector<SCNetworkInterfaceAddress> SCNetworkInterfaceAddresses()
{
    std::vector<SCNetworkInterfaceAddress> result;
    ifaddrs* list = nullptr;
    // A failed getifaddrs gives an empty list, so non-loopback targets answer 0.
    if (getifaddrs(&list) != 0) return result;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        SCNetworkInterfaceAddress address;
        address.interface = entry->ifa_name ? entry->ifa_name : "";
        // An address counts as up only when its interface is both up and running.
        address.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        address.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        address.linkLocal = kindOfAddress(entry->ifa_addr) == SCNetworkReachabilityTargetKind::LinkLocal;
        result.push_back(address);
    }
    freeifaddrs(list);
    return result;
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const sockaddr* address)
{
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6)) return nullptr;
    return std::make_shared<SCNetworkReachability>(kindOfAddress(address));
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const char* nodename)
{
    if (!nodename) return nullptr;
    std::string name = nodename;
    if (name == "localhost") return std::make_shared<SCNetworkReachability>(SCNetworkReachabilityTargetKind::Loopback);
    sockaddr_in ip4{};
    sockaddr_in6 ip6{};
    if (inet_pton(AF_INET, nodename, &ip4.sin_addr) == 1) {
        ip4.sin_family = AF_INET;
        return SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&ip4));
    }
    if (inet_pton(AF_INET6, nodename, &ip6.sin6_addr) == 1) {
        ip6.sin6_family = AF_INET6;
        return SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&ip6));
    }
    return std::make_shared<SCNetworkReachability>(SCNetworkReachabilityTargetKind::Internet);
}

bool SCNetworkReachabilityGetFlags(const SCNetworkReachabilityRef& target, SCNetworkReachabilityFlags* flags)
{
    if (!target || !flags) return false;
    *flags = target->flags();
    return true;
}

bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef& target, SCNetworkReachabilityCallBack callout,
                                      const SCNetworkReachabilityContext* context)
{
    if (!target) return false;
    target->setCallback(callout, context ? context->info : nullptr);
    return true;
}

bool SCNetworkReachabilitySetDispatchQueue(const SCNetworkReachabilityRef& target, dispatch_queue_t queue)
{
    if (!target) return false;
    target->setQueue(std::move(queue));
    return true;
}

void SCNetworkReachabilitySetFlagsOverride(std::optional<SCNetworkReachabilityFlags> flags)
{
    {
        std::lock_guard lock(overrideMutex);
        flagsOverride = flags;
    }
    std::vector<std::shared_ptr<Monitor>> live;
    {
        std::lock_guard lock(monitorsMutex);
        // Expired entries are pruned here. Each live poller is then woken with changedOverride
        // set, so callbacks see the new flags without the one-second wait.
        std::erase_if(monitors, [](const auto& m) { return m.expired(); });
        for (const auto& m : monitors)
            if (auto monitor = m.lock()) live.push_back(monitor);
    }
    for (const auto& monitor : live) {
        {
            std::lock_guard lock(monitor->mutex);
            monitor->changedOverride = true;
        }
        monitor->wake.notify_all();
    }
}

}  // namespace tessel
