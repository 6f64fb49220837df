#pragma once
// Whether a tone tool (enhance, adjust, sharpness) lets the canvas scale a photo smaller than it up
// to fit. On a phone it does, so that the tones can be judged; a tablet keeps the canvas's own rule
// (never scaled up) on every screen, so a small photo does not jump between 1:1 and fit-to-width
// as a person goes from the home screen into a tool and back.

#include "UIKit/UIDevice.h"

namespace tessel {

inline bool QZToneToolScalesCanvasUp()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad;
}

}  // namespace tessel
