#pragma once
// Whether a prioritised queue the host waits on still works: stuck once it has work and no block
// has completed on it for the limit of real time, however long it works while blocks complete.
// The first look queues a probe behind the queue's work; a queue with none answers it at once, so
// an idle queue is never stuck.

#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tessel {

namespace tessel_editor {

// The names a stuck queue is called by.
inline constexpr const char* kGPUQueueName = "GPU queue";
inline constexpr const char* kCPUQueueName = "CPU queue";

// The limit the host gives a queue: 60 s, or $TESSEL_QUEUE_STALL_SECONDS when that is a positive
// number (for the tests, which stop a queue for real).
double queueStallLimit();

class QueueWatch {
public:
    QueueWatch(std::string name, std::shared_ptr<QZDispatchPriorityQueue> queue, double limitSeconds);

    // Looked at while waiting: true once the queue is stuck.
    bool stuck();
    const std::string& name() const { return name_; }
    double limit() const { return limit_.count(); }

private:
    void sendProbe();

    std::string name_;
    std::shared_ptr<QZDispatchPriorityQueue> queue_;
    std::chrono::duration<double> limit_;
    std::uint64_t completed_ = 0;
    std::chrono::steady_clock::time_point lastProgress_{};
    // The probe queued behind the queue's work: answered, the queue had none left.
    std::shared_ptr<std::atomic<bool>> probeAnswered_;
};

// Says that the queue is stuck, naming it, and ends the program with status 1 at once: its blocks
// may still use what the program holds, so nothing is torn down.
[[noreturn]] void exitStuck(const QueueWatch& watch);

}  // namespace tessel_editor

}  // namespace tessel
