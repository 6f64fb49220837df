// The registered options with their defaults and validators (category Defaults of the store).

#include "Foundation/NSLog.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIColor.h"

namespace tessel {

// Registers the editor-wide options. Each addOption replaces any option already at that key path,
// so running this again puts these defaults back in place of earlier registrations.
void QZPhotoEditorCustomization::setEditorSettingsDefaults()
{
    addOption("editor.disableLocalization", false, QZValueClass::NSNumber());
    // A title outside the listed presets is refused at read time, so it reads as the default
    // "Cancel". The same holds for the right title, which falls back to "Done".
    addOption("editor.leftNavigationBarButtonTitle", kQZLeftNavigationTitlePresetCancel,
              stringValueValidator(Value::array({kQZLeftNavigationTitlePresetCancel, kQZLeftNavigationTitlePresetBack,
                                                 kQZLeftNavigationTitlePresetExit})));
    addOption("editor.rightNavigationBarButtonTitle", kQZRightNavigationTitlePresetDone,
              stringValueValidator(Value::array({kQZRightNavigationTitlePresetDone, kQZRightNavigationTitlePresetSave,
                                                 kQZRightNavigationTitlePresetNext, kQZRightNavigationTitlePresetSend})));
    addOption("editor.supportedOrientations", Value::array({1}), supportedOrientationsValidator());
    // The validator gets the tool table's keys as they stand when this runs. A key listed in a set
    // order is judged against that snapshot.
    addOption("editor.toolOrder",
              Value::array({kQZEnhance, kQZEffects, kQZFrames, kQZStickers, kQZFocus, kQZOrientation, kQZCrop,
                            kQZAdjustments, kQZSharpness, kQZSplash, kQZDraw, kQZText, kQZRedeye, kQZWhiten, kQZBlemish,
                            kQZMeme}),
              toolOrderValidator(fetchToolKeys()));
    // No expected class is given here, so the option's kind is taken from the class of the
    // default, false.
    addOption("editor.purgesGPUMemory", false);
    addOption("editor.statusBarColor", Value(UIColor::blackColor()), QZValueClass::objectsOf<UIColor>("UIColor"));
    addOption("editor.statusBarStyle", 1, QZValueClass::NSNumber());
    addOption("editor.useTDVStagingEnvironment", false, QZValueClass::NSNumber());
    addOption("editor.usingIOS6SDK", false, QZValueClass::NSNumber());
    // The expected kind is taken from the default string, as for the other options registered
    // without a class or validator.
    addOption("editor.tool.text.fontName", "ArialMT");
}

void QZPhotoEditorCustomization::setCropDefaults()
{
    addOption("editor.tool.crop.cellWidth", 60.0f, cellWidthValidator());
    // The default presets are read from the tool table once, at registration; a missing table
    // leaves the default nil.
    addOption("editor.tool.crop.presets", fetchDefaultCropPresets(), cropPresetsValidator());
    addOption("editor.tool.crop.enableInvert", true, QZValueClass::NSNumber());
    addOption("editor.tool.crop.enableOriginal", true, QZValueClass::NSNumber());
    addOption("editor.tool.crop.enableCustom", true, QZValueClass::NSNumber());
}

Value QZPhotoEditorCustomization::fetchToolKeys() const
{
    // The keys come in the order allKeys gives them, which need not match the default toolOrder
    // above.
    Value keys = Value::array();
    for (const std::string& key : QZSDKResources::plugins().allKeys()) keys.addObject(key);
    return keys;
}

Value QZPhotoEditorCustomization::fetchDefaultCropPresets() const
{
    Value plugins = QZSDKResources::plugins();
    // Without this check a missing table would be indexed; the miss is logged and nil returned.
    if (plugins.isNil()) {
        NSLog("%s %@", "-[QZPhotoEditorCustomization(Defaults) fetchDefaultCropPresets]", "nil plugins!");
        return Value();
    }
    return plugins[kQZCrop]["settings"][kQZCropPresetKey];
}

}  // namespace tessel
