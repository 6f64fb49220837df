#pragma once

namespace tessel {

// A copy of the SDK that a host loads and unloads (a plugin) keeps the C allocator from raising
// its mmap threshold as photo buffers are freed. Left dynamic, the threshold climbs to the largest
// buffer given back (16 MB for a 2048 x 2048 photo), and every thread's arena then keeps up to
// twice that free and resident: each load's new threads add to it, tens of MB a load. Fixed at
// the allocator's own default, large buffers are mapped and given back at once. Nothing is changed
// when the environment already sets the allocator's thresholds. True when the threshold was fixed.
bool DispatchFixAllocatorThresholdForUnloading();

}  // namespace tessel
