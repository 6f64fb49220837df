#pragma once
// The resource bundle "TesselSDKResources.bundle" and its image cache. Everything the editor loads
// at run time comes from this bundle: the tool table, the option key tree, images, string tables,
// colours and the export status. A missing bundle makes every lookup give nil. Class methods
// only; main thread only.
//
// The bundle's files are read whole when it is loaded (NSBundle::bundleWithContentsOfPath), and its
// images, colours, status and tool table come from what was read: a theme exported into the bundle
// while the editor runs (the new bundle swapped in, the old one removed) never reaches this
// editor's screens, which show the theme it started with for its whole life; the next start shows
// the new one.
//
// The bundle is the first of:
//   1. $TESSEL_RESOURCES_BUNDLE when set: that folder and nothing else;
//   2. TesselSDKResources.bundle in the host's main bundle ($TESSEL_MAIN_BUNDLE, else the
//      executable's folder): a host carrying its own or a themed bundle;
//   3. ../share/tessel/TesselSDKResources.bundle from the executable's folder: a host installed
//      into the package's prefix;
//   4. the bundle of the installed package the host was built against, named by its full path by
//      the host's files that include TesselSDK/TesselSDK.h (QZInstalledResourcesBundle.h).
// Found nowhere, the first miss logs "TesselSDKResources.bundle not found; looked in: A, B, C" (once
// until unloadResources), and the editor's root screen has that text as its set-up failure.
// A bundle found without its tool table "TesselSDKPlugins.plist" is read all the same, but its
// failure is "TesselSDKResources.bundle at PATH has no tool table: TesselSDKPlugins.plist is
// missing" (logged once), so the editor says so rather than opening with no tools.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/Value.h"
#include "UIKit/UIGeometry.h"

namespace tessel {

class NSBundle;
class NSCache;
class UIImage;

// The name under which the image cache runs.
inline constexpr const char* kQZImageCacheName = "TesselSDKImageCache";

// What the bundle's places are made from.
struct QZResourceBundleSearch {
    std::optional<std::string> variable;  // $TESSEL_RESOURCES_BUNDLE
    std::string mainBundle;
    std::string executableFolder;
    std::string installedBundle;  // empty: the host was not built against an installed package

    // The process's own: the environment, the main bundle, /proc/self/exe, the installed bundle.
    static QZResourceBundleSearch current();
    // The places in order, each once.
    std::vector<std::string> places() const;
    // The first place that is a folder; none with `failure` set to the message naming every place.
    std::optional<std::string> find(std::string* failure) const;
};

class QZSDKResources {
public:
    // Loaded on first use and kept until unloadResources.
    static std::shared_ptr<NSBundle> resourceBundle();
    // Empty while the bundle is found whole; else where resourceBundle() looked, or which bundle
    // lacks its tool table, as it logged it.
    static std::string resourceBundleFailure();
    static std::shared_ptr<NSCache> imageCache();
    // "TesselSDKPlugins.plist": {"plugins": tool table, "packs": ...}.
    static Value resources();
    // Tool key -> {"class", "settings", "key", "title", "icon"}.
    static Value plugins();
    static Value packs();
    // Image file name -> the option key whose image replaces it. Lives for the process.
    static Value& replacementImageDictionary();
    static void registerReplacementForImageNamed(const std::string& imageName, const std::string& customizerKey);

    // The replacing option's image when the name has a replacement whose value is an image,
    // else the bundle image of that name.
    static std::shared_ptr<UIImage> imageNamed(const std::string& fileName);
    // `imageNamed:inDirectory:`: the bundle image in the subdirectory ("" for none), cached.
    static std::shared_ptr<UIImage> imageNamed(const std::string& fileName, const std::string& directory);
    // imageNamed (replacements included) made resizable with those caps; null when there is none.
    static std::shared_ptr<UIImage> stretchableImageNamed(const std::string& fileName, UIEdgeInsets caps);
    // The property list of a bundle file (a path the bundle gave), as the bundle held it when opened.
    static Value propertyListAtPath(const std::string& path);
    // The image of a bundle file (a path the bundle gave), its "@2x" twin preferred at screen scale
    // 2, as the bundle held them when opened; uncached.
    static std::shared_ptr<UIImage> imageOfBundleFile(const std::string& path);
    // Cached under the path's last component (prefixed by the directory name when given); on a miss
    // the file is loaded (screen-scale variants included) and cached only when it loads.
    static std::shared_ptr<UIImage> cachedImageAtPath(const std::string& path, const std::string& directory);
    static void cacheImage(const std::shared_ptr<UIImage>& image, const std::string& key);
    static std::shared_ptr<UIImage> cachedImageForKey(const std::string& key);
    // `cachedImageForKey:size:drawBlock:`: the image the block draws into a fresh, transparent
    // context of the size at screen scale, cached under "drawCache-<name>-<size>".
    static std::shared_ptr<UIImage> cachedImageForKey(const std::string& name, CGSize size,
                                                      const std::function<void()>& drawBlock);
    // Releases the bundle, the image cache and the tool table; each is made again on next use.
    static void unloadResources();
};

}  // namespace tessel
