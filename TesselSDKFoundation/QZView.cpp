/*
 * Runs prepareView once, and only when the base initialiser succeeds.
 */
#include "TesselSDKFoundation/QZView.h"

namespace tessel {

bool QZView::initWithFrame(CGRect frame)
{
    if (!UIView::initWithFrame(frame)) return false;
    prepareView();
    return true;
}

}  // namespace tessel
