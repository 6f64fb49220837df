/*
 * Registers the SDK's stop at exit on construction, and runs it on destruction or through stop,
 * which must run on the main thread.
 */
#include "TesselSDKFoundation/QZShutdown.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchShutdown.h"

namespace tessel {

QZShutdown::QZShutdown()
{
    DispatchShutdown::registerAtExit();
}

QZShutdown::~QZShutdown()
{
    stop();
}

bool QZShutdown::stop(double seconds)
{
    DispatchMainQueue::requireMainThread("QZShutdown::stop");
    return DispatchShutdown::stop(seconds);
}

}  // namespace tessel
