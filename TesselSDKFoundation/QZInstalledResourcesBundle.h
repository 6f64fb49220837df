#pragma once
// The resource bundle of the installed package a host is built against. Every file of a host that
// includes this header from the prefix (TesselSDK/TesselSDK.h does) names that bundle, before main,
// as the last place the bundle is looked for (QZSDKResources.h), by full paths only: the one the
// CMake package found from its own place (TESSEL_RESOURCES_BUNDLE_OF_PACKAGE, which Tessel::SDK
// defines), the one from this header's own path when the compiler gives it in full (a prefix moved
// since its install, built against where it is now), and the one the install wrote down in
// QZInstalledLayout.h beside this header (a host compiled through relative paths: a relative
// PKG_CONFIG_PATH, a compiler cache rewriting the include folders). A host built against a prefix,
// with CMake or pkg-config, so finds the bundle of that prefix with nothing set, run from anywhere,
// and the archives hold no path of the machine that built them. In the source tree there is no
// such file and nothing is named.

#include <initializer_list>

namespace tessel {

// Where the host's build found the package's bundle, best first (null or relative entries are
// skipped): the first that is a folder now, else the first given. The last call wins.
void QZNameInstalledResourcesBundle(std::initializer_list<const char*> places);

}  // namespace tessel

#if __has_include("QZInstalledLayout.h")
#include "QZInstalledLayout.h"
namespace tessel {
namespace {
// The CMake package's place, where the host's build took it from there.
constexpr const char* kQZPackageResourcesBundle =
#if defined(TESSEL_RESOURCES_BUNDLE_OF_PACKAGE)
    TESSEL_RESOURCES_BUNDLE_OF_PACKAGE;
#else
    nullptr;
#endif
// One per file of the host: internal, so nothing of it is shared across files or with a plugin's
// loader, and a plugin carrying it can still unload.
[[maybe_unused]] const bool installedResourcesBundleNamed =
    (QZNameInstalledResourcesBundle({kQZPackageResourcesBundle, __FILE__ "/" TESSEL_RESOURCES_BUNDLE_FROM_THIS_HEADER,
                                     TESSEL_RESOURCES_BUNDLE_INSTALLED}),
     true);
}  // namespace
}  // namespace tessel
#endif
