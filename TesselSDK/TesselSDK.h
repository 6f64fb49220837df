#pragma once
// Everything a host program needs to open the editor: the entry (QZPhotoEditorController), the
// root screen and its delegate (QZSDKViewController), the session and its replay contexts, the
// customization, and the platform pieces a host touches (images, the window and its root
// controller, the run loop, the device's settings). Other headers are included by their paths
// below this folder's parent. Included from an installed prefix, it names that prefix's resource
// bundle (QZInstalledResourcesBundle.h).

#include "Foundation/NSRequiresCxx20.h"

#include "TesselSDK/TesselVersion.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/shell/QZPhotoEditorContext.h"
#include "TesselSDK/shell/QZPhotoEditorController.h"
#include "TesselSDK/shell/QZPhotoEditorSession.h"
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDKFoundation/QZInstalledResourcesBundle.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include "Dispatch/DispatchRunLoop.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace tessel {

}  // namespace tessel
