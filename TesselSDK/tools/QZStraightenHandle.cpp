/*
 * Builds the straighten knob: a 36 x 36 image view holding the knob image, placed at the centre of
 * the control on each layout.
 */
#include "TesselSDK/tools/QZStraightenHandle.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

namespace {

constexpr CGFloat kKnobSide = 36;

}  // namespace

bool QZStraightenHandle::initWithFrame(CGRect frame)
{
    if (!UIControl::initWithFrame(frame)) return false;
    prepareView();
    return true;
}

void QZStraightenHandle::prepareView()
{
    knobView_ = UIView::viewWithFrame<UIImageView>(QZCGRectWithSize(CGSizeMake(kKnobSide, kKnobSide)));
    knobView_->setContentMode(UIViewContentModeCenter);
    knobView_->setImage(QZSDKResources::imageNamed("orientationKnob.png"));
    addSubview(knobView_);
    setAccessibilityLabel(QZLocalizedString("Straighten"));
}

void QZStraightenHandle::layoutSubviews()
{
    UIControl::layoutSubviews();
    // Re-centred on every layout because the image view's size is fixed at 36 x 36 while the
    // control's frame can change.
    knobView_->setCenter(QZCGRectGetCenter(bounds()));
}

}  // namespace tessel
