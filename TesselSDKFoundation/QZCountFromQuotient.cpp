/*
 * Truncates a float quotient to a count, clamped between 0 and a limit.
 */
#include "TesselSDKFoundation/QZCountFromQuotient.h"

namespace tessel {

NSInteger QZCountFromQuotient(CGFloat quotient, NSInteger limit)
{
    // NaN fails every comparison, so it gives 0 here.
    if (!(quotient > 0)) return 0;
    if (quotient >= CGFloat(limit)) return limit;
    return NSInteger(quotient);
}

}  // namespace tessel
