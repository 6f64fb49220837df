#include "Dispatch/DispatchQueue.h"

#include "Dispatch/DispatchKeptPerThread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessel {

namespace {

// The queues the calling thread runs; the exit handlers still run main-queue blocks.
struct RunningQueues : std::vector<const DispatchQueue*> {};

RunningQueues& running()
{
    return keptPerThread<RunningQueues>();
}

}  // namespace

bool DispatchQueue::isCurrent() const
{
    return std::find(running().begin(), running().end(), this) != running().end();
}

std::vector<const DispatchQueue*> DispatchQueue::currentQueues()
{
    return running();
}

DispatchQueue::CurrentScope::CurrentScope(const DispatchQueue* q)
{
    running().push_back(q);
}
DispatchQueue::CurrentScope::~CurrentScope()
{
    running().pop_back();
}

void DispatchQueue::checkNotCurrentForSync() const
{
    if (isCurrent()) {
        std::fprintf(stderr, "dispatch_sync called on queue \"%s\" already owned by the current thread\n",
                     label_.c_str());
        std::abort();
    }
}

}  // namespace tessel
