/*
 * The shared screen is made on the first call. Its bounds and scale are read from PlatformSettings
 * on every call, so a change to the settings shows at once.
 */
#include "UIKit/UIScreen.h"
#include "Dispatch/DispatchShutdown.h"

#include "Foundation/PlatformSettings.h"

namespace tessel {

std::shared_ptr<UIScreen> UIScreen::mainScreen()
{
    static const auto& screen = *DispatchShutdown::freedAtUnload(
        new std::shared_ptr<UIScreen>(NSObject::create<UIScreen>()));  // a plugin unloaded frees it
    return screen;
}

CGRect UIScreen::bounds() const
{
    return CGRectMake(0, 0, PlatformSettings::screenWidth(), PlatformSettings::screenHeight());
}

CGFloat UIScreen::scale() const
{
    return PlatformSettings::screenScale();
}

}  // namespace tessel
