#include "Dispatch/DispatchAllocatorThreshold.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace tessel {

namespace {

// glibc's mmap threshold before anything is freed.
constexpr int kDefaultMmapThreshold = 128 * 1024;

bool environmentSetsThresholds()
{
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") || std::getenv("MALLOC_TRIM_THRESHOLD_")) return true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables &&
           (std::strstr(tunables, "glibc.malloc.mmap_threshold") || std::strstr(tunables, "glibc.malloc.trim_threshold"));
}

}  // namespace

bool DispatchFixAllocatorThresholdForUnloading()
{
    if (environmentSetsThresholds()) return false;
    return mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold) == 1;
}

}  // namespace tessel
