#include "TesselScriptQueueWatch.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tessel {

namespace tessel_editor {

namespace {

// A queue's work comes in blocks of a fraction of a second, a 12 MP effect's pass on a software
// GPU in seconds: a minute without one completing is a queue that waits for ever.
constexpr double kDefaultStallSeconds = 60;

}  // namespace

double queueStallLimit()
{
    if (const char* text = std::getenv("TESSEL_QUEUE_STALL_SECONDS"); text && *text) {
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        if (*end == '\0' && seconds > 0) return seconds;
    }
    return kDefaultStallSeconds;
}

QueueWatch::QueueWatch(std::string name, std::shared_ptr<QZDispatchPriorityQueue> queue, double limitSeconds)
    : name_(std::move(name)), queue_(std::move(queue)), limit_(limitSeconds)
{
}

void QueueWatch::sendProbe()
{
    probeAnswered_ = std::make_shared<std::atomic<bool>>(false);
    const int marker = queue_->generateQueueForType(QZQueueTypeDestroy);
    queue_->addBlock([answered = probeAnswered_] { answered->store(true); }, marker);
    queue_->destroyQueueWithIdentifierAfterPendingBlocksComplete(marker);
}

bool QueueWatch::stuck()
{
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t completed = queue_->completedBlockCount();
    // Sent at the first look, not when the watch is made: a wait that ends before it costs the
    // queue nothing. Answered, the queue had no work left then.
    if (!probeAnswered_ || probeAnswered_->load()) {
        completed_ = completed;
        lastProgress_ = now;
        sendProbe();
        return false;
    }
    if (completed != completed_) {
        completed_ = completed;
        lastProgress_ = now;
    }
    return now - lastProgress_ >= limit_;
}

void exitStuck(const QueueWatch& watch)
{
    std::fprintf(stderr, "tessel_editor: the %s has completed no block for %g s: it is stuck\n", watch.name().c_str(),
                 watch.limit());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace tessel_editor

}  // namespace tessel
