/*
 * Tests how the notification center matches observers, which thread delivers, and how removal and
 * pruning work. Observers match on name and sender, and an empty name or a null sender matches
 * any. A block runs synchronously on the posting thread unless a queue is named, in which case it
 * is dispatched to that queue. Removal stops delivery even under concurrent posts, can happen from
 * inside the observer's own block, and does not deadlock against a block that syncs to the main
 * thread. Registrations whose sender or observer has died are pruned.
 */
#include "Foundation/NSNotificationCenter.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tessel {

namespace {

class Sender : public NSObject {
public:
    using NSObject::NSObject;
};

TEST(NSNotificationCenterTest, DeliversOnThePostingThreadToMatchingObserversOnly)
{
    auto center = NSNotificationCenter::make();
    auto sender = NSObject::create<Sender>();
    auto other = NSObject::create<Sender>();
    std::vector<std::string> seen;
    std::thread::id deliveredOn;
    // With a null sender this observer hears QZPause from any object. When the post carries no
    // dictionary, "why" reads as an empty string, which gives "any:" below.
    auto any = center->addObserverForName("QZPause", nullptr, [&](const auto& n) {
        deliveredOn = std::this_thread::get_id();
        seen.push_back("any:" + n->userInfo()["why"].stringValue());
    });
    // Matches only posts whose object is sender, so the worker's post from other skips it.
    auto fromSender = center->addObserverForName("QZPause", sender, [&](const auto&) { seen.push_back("sender"); });
    // An empty name registers for every notification name.
    auto everything =
        center->addObserverForName("", nullptr, [&](const auto& n) { seen.push_back("all:" + n->name()); });

    std::thread poster([&] { center->postNotificationName("QZPause", other, Value::dictionary({{"why", "bg"}})); });
    std::thread::id posterId = poster.get_id();
    poster.join();
    // Delivery is synchronous: the block recorded the worker's thread id before join returned.
    EXPECT_EQ(deliveredOn, posterId);
    // The expected order follows registration order: any, then fromSender, which does not match,
    // then everything.
    EXPECT_EQ(seen, (std::vector<std::string>{"any:bg", "all:QZPause"}));

    seen.clear();
    center->postNotificationName("QZPause", sender);
    center->postNotificationName("QZResume", sender);
    // QZResume reaches only the catch-all observer.
    EXPECT_EQ(seen, (std::vector<std::string>{"any:", "sender", "all:QZPause", "all:QZResume"}));
    center->removeObserver(any);
    center->removeObserver(fromSender);
    center->removeObserver(everything);
}

TEST(NSNotificationCenterTest, NoDeliveryAfterRemovalEvenWithConcurrentPosts)
{
    auto center = NSNotificationCenter::make();
    std::atomic<bool> removed{false};
    std::atomic<int> lateCalls{0};
    std::atomic<int> calls{0};
    // The sleep keeps a call that began before removal running longer. Any call that sees removed
    // already set counts as late.
    auto token = center->addObserverForName("QZTick", nullptr, [&](const auto&) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (removed) ++lateCalls;
    });
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop) center->postNotificationName("QZTick");
        });
    while (calls < 20) std::this_thread::yield();
    // Once this returns, no delivery to the block may still be running or about to begin;
    // otherwise a call already inside could see removed as true and raise lateCalls.
    center->removeObserver(token);
    removed = true;
    // Keeps the posters running for a while after removal so that any late call would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : posters) t.join();
    EXPECT_EQ(lateCalls, 0);

    // An observer may remove itself from inside its own block.
    std::shared_ptr<NSObject> self;
    int selfCalls = 0;
    // self is assigned the token only after the block is built. The block captures it by
    // reference, so it holds the registration by the time the first post arrives.
    self = center->addObserverForName("QZOnce", nullptr, [&](const auto&) {
        ++selfCalls;
        center->removeObserver(self);
    });
    center->postNotificationName("QZOnce");
    // The second post finds no registration, so selfCalls stays at 1.
    center->postNotificationName("QZOnce");
    EXPECT_EQ(selfCalls, 1);
}

}  // namespace

namespace {

class Listener : public NSObject {
public:
    using NSObject::NSObject;
    void paused(const std::shared_ptr<NSNotification>& n) { heard.push_back("paused:" + n->name()); }
    void resumed(const std::shared_ptr<NSNotification>& n) { heard.push_back("resumed:" + n->name()); }
    std::vector<std::string> heard;
};

TEST(NSNotificationCenterTest, ObserverForADeadObjectHearsNothing)
{
    auto center = NSNotificationCenter::make();
    auto sender = NSObject::create<Sender>();
    int calls = 0;
    auto token = center->addObserverForName("QZPause", sender, [&](const auto&) { ++calls; });
    auto listener = NSObject::create<Listener>();
    center->addObserver(listener, &Listener::paused, "QZPause", sender);
    // Dropping the last reference to sender leaves both registrations keyed on it, the block's and
    // the listener's, unable to match again.
    sender.reset();
    // A post with no object must not reach observers of the object that died.
    center->postNotificationName("QZPause", nullptr);
    // A different, live sender must not match registrations keyed on the dead one either.
    center->postNotificationName("QZPause", NSObject::create<Sender>());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(center->registrationCount(), 0u);  // pruned: they can never match again
    center->removeObserver(token);
}

TEST(NSNotificationCenterTest, ObserverKeyedRegistrationsAreRemovedTogetherAndDeadObserversPruned)
{
    auto center = NSNotificationCenter::make();
    auto listener = NSObject::create<Listener>();
    auto sender = NSObject::create<Sender>();
    // Without a sender, the pause registration hears any poster. The resume registration is keyed
    // to sender, so only one of the two QZResume posts reaches it.
    center->addObserver(listener, &Listener::paused, "QZPause");
    center->addObserver(listener, &Listener::resumed, "QZResume", sender);
    center->postNotificationName("QZPause");
    center->postNotificationName("QZResume");  // not from sender
    center->postNotificationName("QZResume", sender);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"paused:QZPause", "resumed:QZResume"}));

    // Removes only the listener's QZPause registration. Its QZResume one stays, so heard grows
    // from 2 to 3.
    center->removeObserver(listener.get(), "QZPause", nullptr);
    center->postNotificationName("QZPause");
    center->postNotificationName("QZResume", sender);
    EXPECT_EQ(listener->heard.size(), 3u);

    center->addObserver(listener, &Listener::paused, "QZPause");
    // Removing by observer alone drops every registration the listener has, which leaves the count
    // at zero.
    center->removeObserver(listener);
    center->postNotificationName("QZPause");
    center->postNotificationName("QZResume", sender);
    EXPECT_EQ(listener->heard.size(), 3u);
    EXPECT_EQ(center->registrationCount(), 0u);

    // An observer that dies without removing itself is skipped, then pruned.
    auto mortal = NSObject::create<Listener>();
    center->addObserver(mortal, &Listener::paused, "QZPause");
    center->addObserver(listener, &Listener::paused, "QZPause");
    // mortal dies while still registered. The post skips it and prunes it, leaving only listener's
    // registration, so the count is 1.
    mortal.reset();
    center->postNotificationName("QZPause");
    EXPECT_EQ(listener->heard.back(), "paused:QZPause");
    EXPECT_EQ(center->registrationCount(), 1u);
}

// A post on a worker whose block waits for the main thread, while the main thread removes the
// observer: removal must not wait for a call that waits for it.
TEST(NSNotificationCenterTest, RemovalOnTheMainThreadDoesNotDeadlockWithACallSyncingToMain)
{
    auto center = NSNotificationCenter::make();
    std::atomic<bool> inCall{false};
    std::atomic<bool> syncRan{false};
    // The block keeps the worker inside delivery until the main queue runs the sync block.
    auto token = center->addObserverForName("QZBackground", nullptr, [&](const auto&) {
        inCall = true;
        dispatch_sync(dispatch_get_main_queue(), [&] { syncRan = true; });
    });
    std::thread poster([&] { center->postNotificationName("QZBackground"); });
    while (!inCall) std::this_thread::yield();
    // For syncRan to be true on return, the main queue must have been serviced while this call
    // waited on the running block.
    center->removeObserver(token);  // returns once the call, and its sync, have finished
    EXPECT_TRUE(syncRan);
    poster.join();
    // After removal a post runs no block, so nothing here waits on the main queue.
    center->postNotificationName("QZBackground");
}

}  // namespace

namespace {

TEST(NSNotificationCenterTest, ABlockNamingAQueueRunsThereLaterAndNotAfterRemoval)
{
    auto center = NSNotificationCenter::make();
    std::vector<bool> ranOnMain;
    // Naming the main queue makes delivery asynchronous: the post only enqueues the block there.
    auto token = center->addObserverForName("QZSaved", nullptr, dispatch_get_main_queue(), [&](const auto&) {
        ranOnMain.push_back(DispatchMainQueue::isMainThread());
    });
    std::thread([&] { center->postNotificationName("QZSaved"); }).join();
    EXPECT_TRUE(ranOnMain.empty());  // asynchronous: waits for the main queue
    // Spins the main run loop until the block has run, and fails the test if the limit passes
    // first.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return !ranOnMain.empty(); }, 5));
    EXPECT_EQ(ranOnMain, std::vector<bool>{true});

    // This post enqueues a block, but removal before the queue drains stops it from running, so
    // the size stays at 1.
    center->postNotificationName("QZSaved");
    center->removeObserver(token);
    DispatchRunLoop::drain();
    EXPECT_EQ(ranOnMain.size(), 1u);
}

}  // namespace

}  // namespace tessel
