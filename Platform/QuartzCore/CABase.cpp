#include "QuartzCore/CABase.h"

#include "Dispatch/DispatchClock.h"

namespace tessel {

CFTimeInterval CACurrentMediaTime()
{
    return DispatchClock::nowSeconds();
}

}  // namespace tessel
