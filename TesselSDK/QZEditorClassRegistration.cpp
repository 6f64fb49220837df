// The one list of classes made by name: the tool table's classes and the screens and views the
// tool screens are built from. A tool library adds its line here when it lands.
#include "TesselSDK/shell/QZEditorClassRegistration.h"

#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/packs/QZFrameContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/packs/QZStickerContentPackListSelectionViewController.h"
#include "TesselSDK/shell/QZConveyorViewController.h"
#include "TesselSDK/shell/QZNavigationBar.h"
#include "TesselSDK/shell/QZScrollingImageView.h"
#include "TesselSDK/shell/QZToolViewController.h"
#include "TesselSDK/tools/QZAdjustViewController.h"
#include "TesselSDK/tools/QZCropViewController.h"
#include "TesselSDK/tools/brush/QZBlemishViewController.h"
#include "TesselSDK/tools/brush/QZColorSplashViewController.h"
#include "TesselSDK/tools/brush/QZDrawViewController.h"
#include "TesselSDK/tools/brush/QZRedeyeViewController.h"
#include "TesselSDK/tools/brush/QZWhitenViewController.h"
#include "TesselSDK/tools/QZEnhanceViewController.h"
#include "TesselSDK/tools/QZOrientationViewController.h"
#include "TesselSDK/tools/QZSharpnessViewController.h"
#include "TesselSDK/tools/QZSliderViewController.h"
#include "TesselSDK/tools/text/QZTextViewController.h"
#include "TesselSDK/tools/QZTiltShiftViewController.h"
#include "TesselSDK/tools/meme/QZMemeViewController.h"

#include "Foundation/NSClass.h"

namespace tessel {

// Each call pairs a C++ type with the exact string a lookup by name must use; the string repeats
// the class name verbatim, so a type registered under a misspelt string would be found by no one
// asking for the real name.
void QZRegisterEditorClasses()
{
    // These four are the shell pieces that tool screens are assembled from, rather than tools
    // themselves: the tool container, the conveyor, the scrolling image view and the navigation
    // bar.
    NSClass::registerClass<QZToolViewController>("QZToolViewController");
    NSClass::registerClass<QZConveyorViewController>("QZConveyorViewController");
    NSClass::registerClass<QZScrollingImageView>("QZScrollingImageView");
    NSClass::registerClass<QZNavigationBar>("QZNavigationBar");
    // Abstract (its value hook): known by name as a tool class, it makes no instance.
    NSClass::registerClass<QZSliderViewController>("QZSliderViewController");
    // From here to the meme line come the tool table's classes, each one concrete, unlike the
    // abstract slider class above it.
    NSClass::registerClass<QZSharpnessViewController>("QZSharpnessViewController");
    NSClass::registerClass<QZAdjustViewController>("QZAdjustViewController");
    NSClass::registerClass<QZEnhanceViewController>("QZEnhanceViewController");
    NSClass::registerClass<QZCropViewController>("QZCropViewController");
    NSClass::registerClass<QZOrientationViewController>("QZOrientationViewController");
    // The five brush tools, whose headers come from tools/brush, share one block so the brush
    // family is easy to check against its folder.
    NSClass::registerClass<QZColorSplashViewController>("QZColorSplashViewController");
    NSClass::registerClass<QZBlemishViewController>("QZBlemishViewController");
    NSClass::registerClass<QZWhitenViewController>("QZWhitenViewController");
    NSClass::registerClass<QZRedeyeViewController>("QZRedeyeViewController");
    NSClass::registerClass<QZDrawViewController>("QZDrawViewController");
    NSClass::registerClass<QZTextViewController>("QZTextViewController");
    NSClass::registerClass<QZTiltShiftViewController>("QZTiltShiftViewController");
    NSClass::registerClass<QZMemeViewController>("QZMemeViewController");
    // The three content-pack pickers: effect and frame packs use a unified selection screen, while
    // stickers use a list selection screen. Each long name is wrapped only to fit the line width,
    // and the string must still match the class name whole.
    NSClass::registerClass<QZEffectContentPackUnifiedSelectionViewController>(
        "QZEffectContentPackUnifiedSelectionViewController");
    NSClass::registerClass<QZFrameContentPackUnifiedSelectionViewController>(
        "QZFrameContentPackUnifiedSelectionViewController");
    NSClass::registerClass<QZStickerContentPackListSelectionViewController>(
        "QZStickerContentPackListSelectionViewController");
}

}  // namespace tessel
