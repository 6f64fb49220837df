#pragma once
// The resource bundle of the installed package a host is built against. The install puts
// QZInstalledLayout.h beside this header, naming the bundle's place relative to it; every file of
// a host that includes this header from the prefix (TesselSDK/TesselSDK.h does) names that bundle, before main, as the
// last place the bundle is looked for (QZSDKResources.h). A host built against a prefix, with CMake or pkg-config, so
// finds the bundle of that prefix with nothing set, and the archives hold no path of the machine that built them. In
// the source tree there is no such file and nothing is named.

namespace tessel {

// Where the host's build found the package's bundle; the last call wins.
void QZNameInstalledResourcesBundle(const char* path);

}  // namespace tessel

#if __has_include("QZInstalledLayout.h")
#include "QZInstalledLayout.h"
namespace tessel {
namespace {
// One per file of the host: internal, so nothing of it is shared across files or with a plugin's
// loader, and a plugin carrying it can still unload.
[[maybe_unused]] const bool installedResourcesBundleNamed =
    (QZNameInstalledResourcesBundle(__FILE__ "/" TESSEL_RESOURCES_BUNDLE_FROM_THIS_HEADER), true);
}  // namespace
}  // namespace tessel
#endif
