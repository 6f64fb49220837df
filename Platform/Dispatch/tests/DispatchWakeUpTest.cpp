// Every block posted is run, however the posts meet workers going idle: rounds of blocks posted at
// once from many threads, each hopping on to another queue, then one block posted alone, with
// nothing else posted while each is waited for, so that a worker never woken for a block leaves
// the round unfinished.
#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchRunLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

namespace {

using Clock = std::chrono::steady_clock;

// How a block reaches its queue.
enum class Way { Default, Background, High, Serial, SerialRetargeted, After, Main, Count };
constexpr std::array<const char*, static_cast<std::size_t>(Way::Count)> kWayNames = {
    "default queue", "background queue", "high queue", "serial queue", "retargeted serial queue",
    "dispatch_after", "main queue"};

struct Round {
    std::atomic<int> finished{0};
    std::array<std::atomic<int>, kWayNames.size()> pending{};  // second legs not yet run, by way
};

class WakeUps {
public:
    WakeUps()
    {
        for (auto& queue : serial_) queue = dispatch_queue_create("com.tessel.tests.wake-up", DISPATCH_QUEUE_SERIAL);
    }

    // Posts `block` by way `way`; `slot` picks one of the serial queues.
    void post(Way way, int slot, dispatch_block_t block)
    {
        const dispatch_queue_t& serial = serial_[static_cast<std::size_t>(slot) % serial_.size()];
        switch (way) {
        case Way::Default: return dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), block);
        case Way::Background:
            return dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0), block);
        case Way::High: return dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), block);
        case Way::Serial: return dispatch_async(serial, block);
        case Way::SerialRetargeted:
            // A prioritised queue's way: the target chosen again before each block.
            dispatch_set_target_queue(serial, dispatch_get_global_queue(slot % 2 ? DISPATCH_QUEUE_PRIORITY_BACKGROUND
                                                                                 : DISPATCH_QUEUE_PRIORITY_DEFAULT,
                                                                        0));
            return dispatch_async(serial, block);
        case Way::After:
            return dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0),
                                  dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), block);
        case Way::Main: return dispatch_async(dispatch_get_main_queue(), block);
        case Way::Count: break;
        }
    }

private:
    std::array<dispatch_queue_t, 4> serial_;
};

std::string unfinished(const Round& round)
{
    std::ostringstream text;
    for (std::size_t way = 0; way < kWayNames.size(); ++way)
        if (const int left = round.pending[way].load()) text << " " << left << " by " << kWayNames[way] << ";";
    return text.str();
}

// Posters start together at each round; each posts one block by one way, which on its worker posts
// a second by another way (a hop between pools, as a block's bookkeeping does). The main thread
// turns the run loop until the round's second legs have all run. A block left pending with its
// workers asleep stays so: no other post comes to wake them.
TEST(DispatchWakeUpTest, RoundsOfPostsFromManyThreadsAllRunWhileWorkersGoIdleAndWake)
{
    constexpr int kPosters = 8;
    constexpr auto kDuration = std::chrono::seconds(2);
    constexpr double kRoundLimitSeconds = 10;  // a round takes well under a millisecond
    const int ways = static_cast<int>(Way::Count);
    WakeUps wakeUps;
    std::atomic<bool> quit{false};
    std::atomic<Round*> current{nullptr};
    std::atomic<int> roundNumber{0};
    std::barrier start(kPosters + 1), posted(kPosters + 1);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (;;) {
                start.arrive_and_wait();
                if (quit) return;
                Round* round = current.load();
                const int n = roundNumber.load();
                const auto first = static_cast<Way>((n + p) % ways);
                const auto second = static_cast<Way>((n * 3 + p * 5 + 1) % ways);
                round->pending[static_cast<std::size_t>(second)].fetch_add(1);
                wakeUps.post(first, n + p, [&wakeUps, round, second, slot = n * 7 + p] {
                    wakeUps.post(second, slot, [round, second] {
                        round->pending[static_cast<std::size_t>(second)].fetch_sub(1);
                        // The last one wakes the main thread's wait at once.
                        if (round->finished.fetch_add(1) + 1 == kPosters) dispatch_async(dispatch_get_main_queue(), [] {});
                    });
                });
                posted.arrive_and_wait();
            }
        });

    const auto end = Clock::now() + kDuration;
    int rounds = 0;
    std::string failure;
    while (Clock::now() < end) {
        auto round = std::make_unique<Round>();
        current = round.get();
        roundNumber = rounds;
        start.arrive_and_wait();
        posted.arrive_and_wait();
        if (!DispatchRunLoop::runUntil([&] { return round->finished.load() == kPosters; }, kRoundLimitSeconds)) {
            failure = "round " + std::to_string(rounds) + " unfinished after " +
                      std::to_string(static_cast<int>(kRoundLimitSeconds)) + " s:" + unfinished(*round);
            round.release();  // its blocks may still run
            break;
        }
        // Then one block alone, with every worker asleep: nothing else comes to wake one for it.
        const auto way = static_cast<Way>(rounds % ways);
        auto alone = std::make_shared<std::atomic<bool>>(false);
        wakeUps.post(way, rounds, [alone] {
            alone->store(true);
            dispatch_async(dispatch_get_main_queue(), [] {});
        });
        if (!DispatchRunLoop::runUntil([&] { return alone->load(); }, kRoundLimitSeconds)) {
            failure = "round " + std::to_string(rounds) + ": a block posted alone by " +
                      kWayNames[static_cast<std::size_t>(way)] + " never ran";
            break;
        }
        ++rounds;
    }
    quit = true;
    start.arrive_and_wait();
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(failure, "") << "after " << rounds << " rounds";
    EXPECT_GT(rounds, 0);
}

}  // namespace

}  // namespace tessel
