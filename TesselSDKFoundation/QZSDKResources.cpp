#include "TesselSDKFoundation/QZSDKResources.h"
#include "Dispatch/DispatchShutdown.h"
#include "TesselSDKFoundation/QZInstalledResourcesBundle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCache.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageResourceFile.h"

namespace tessel {

namespace {

constexpr const char* kBundleName = "TesselSDKResources.bundle";
constexpr const char* kToolTableName = "TesselSDKPlugins.plist";
// The bundle's files are read whole when it is opened (its images, colours and status), so that a
// theme exported into it while the editor runs never reaches the editor's screens half: each file
// up to 8 MiB, 128 MiB in all; anything larger is read from the folder when asked for.
constexpr std::size_t kLargestKeptFile = std::size_t(8) << 20;
constexpr std::size_t kKeptBytes = std::size_t(128) << 20;

bool namesRetinaVariant(const std::string& path)
{
    return std::filesystem::path(path).filename().string().find("@2x") != std::string::npos;
}

std::string retinaVariant(const std::string& path)
{
    const std::filesystem::path file(path);
    return (file.parent_path() / (file.stem().string() + "@2x" + file.extension().string())).string();
}

struct Resources {
    std::shared_ptr<NSBundle> bundle;
    std::string bundleFailure;
    bool failureLogged = false;
    std::shared_ptr<NSCache> imageCache;
    Value resources;
};

Resources& shared()
{
    static auto* resources = DispatchShutdown::freedAtUnload(new Resources);  // a plugin unloaded frees it
    return *resources;
}

// Named by the host's files as they are initialised, before main.
std::string& namedInstalledBundle()
{
    static auto* path = DispatchShutdown::freedAtUnload(new std::string);  // a plugin unloaded frees it
    return *path;
}

}  // namespace

void QZNameInstalledResourcesBundle(std::initializer_list<const char*> places)
{
    std::string named;
    for (const char* place : places) {
        // A relative path says where the bundle was from the folder the host was compiled in,
        // which the host does not know when it runs.
        if (!place || place[0] != '/') continue;
        // Lexically: the path from the header goes through the header file itself.
        const std::string normal = std::filesystem::path(place).lexically_normal().string();
        std::error_code error;
        if (std::filesystem::is_directory(normal, error)) {
            named = normal;
            break;
        }
        if (named.empty()) named = normal;
    }
    namedInstalledBundle() = named;
}

QZResourceBundleSearch QZResourceBundleSearch::current()
{
    QZResourceBundleSearch search;
    if (const char* variable = std::getenv("TESSEL_RESOURCES_BUNDLE"); variable && *variable)
        search.variable = variable;
    search.mainBundle = NSBundle::mainBundle()->bundlePath();
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    search.executableFolder = error ? std::string(".") : executable.parent_path().string();
    search.installedBundle = namedInstalledBundle();
    return search;
}

std::vector<std::string> QZResourceBundleSearch::places() const
{
    if (variable) return {*variable};
    const std::filesystem::path candidates[] = {
        std::filesystem::path(mainBundle) / kBundleName,
        std::filesystem::path(executableFolder) / ".." / "share" / "tessel" / kBundleName,
        std::filesystem::path(installedBundle),
    };
    std::vector<std::string> places;
    for (const std::filesystem::path& candidate : candidates) {
        if (candidate.empty()) continue;
        const std::string place = candidate.lexically_normal().string();
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    return places;
}

std::optional<std::string> QZResourceBundleSearch::find(std::string* failure) const
{
    const std::vector<std::string> looked = places();
    for (const std::string& place : looked) {
        std::error_code error;
        if (std::filesystem::is_directory(place, error)) return place;
    }
    if (failure) {
        // Appended in place: a long string moved out of operator+ draws GCC 12's bogus
        // out-of-bounds warning for the short-string branch, unsilenced from a precompiled header.
        *failure = kBundleName;
        *failure += " not found; looked in: ";
        for (std::size_t index = 0; index < looked.size(); ++index) *failure += (index ? ", " : "") + looked[index];
    }
    return std::nullopt;
}

std::shared_ptr<NSBundle> QZSDKResources::resourceBundle()
{
    Resources& r = shared();
    if (r.bundle) return r.bundle;
    std::string failure;
    if (std::optional<std::string> path = QZResourceBundleSearch::current().find(&failure)) {
        r.bundle = NSBundle::bundleWithContentsOfPath(*path, kLargestKeptFile, kKeptBytes);
        // A bundle without its tool table (one a theme export once left alone in a folder) would
        // open an editor with no tools: that is a failure, said with the bundle's place, though its
        // images and strings stay readable for the alert that says so.
        std::error_code error;
        failure.clear();
        if (!std::filesystem::is_regular_file(std::filesystem::path(*path) / kToolTableName, error)) {
            // Appended in place: GCC 12 warns of the short-string branch of a chain of operator+.
            failure = kBundleName;
            failure += " at ";
            failure += *path;
            failure += " has no tool table: ";
            failure += kToolTableName;
            failure += " is missing";
        }
    }
    r.bundleFailure = failure;
    // Every lookup of a host without the bundle misses: the places are worth saying once.
    if (!r.bundleFailure.empty() && !r.failureLogged) {
        r.failureLogged = true;
        NSLog("%s %@", "+[QZSDKResources resourceBundle]", r.bundleFailure.c_str());
    }
    return r.bundle;
}

std::string QZSDKResources::resourceBundleFailure()
{
    resourceBundle();
    return shared().bundleFailure;
}

std::shared_ptr<NSCache> QZSDKResources::imageCache()
{
    Resources& r = shared();
    if (!r.imageCache) {
        r.imageCache = NSCache::make();
        r.imageCache->setName(kQZImageCacheName);
    }
    return r.imageCache;
}

Value QZSDKResources::resources()
{
    Resources& r = shared();
    if (r.resources.isNil())
        if (std::shared_ptr<NSBundle> bundle = resourceBundle())
            if (std::optional<std::string> path = bundle->pathForResource("TesselSDKPlugins", "plist"))
                r.resources = propertyListAtPath(*path);
    return r.resources;
}

Value QZSDKResources::propertyListAtPath(const std::string& path)
{
    if (std::shared_ptr<NSBundle> bundle = resourceBundle())
        if (auto kept = bundle->keptContentsOfFile(path)) return Value::fromPropertyList(kept->data(), kept->size());
    return Value::fromPropertyListFile(path);
}

Value QZSDKResources::plugins() { return resources()["plugins"]; }

Value QZSDKResources::packs() { return resources()["packs"]; }

Value& QZSDKResources::replacementImageDictionary()
{
    static Value& replacements =
        *DispatchShutdown::freedAtUnload(new Value(Value::dictionary()));  // a plugin unloaded frees it
    return replacements;
}

void QZSDKResources::registerReplacementForImageNamed(const std::string& imageName, const std::string& customizerKey)
{
    replacementImageDictionary().setObject(customizerKey, imageName);
}

std::shared_ptr<UIImage> QZSDKResources::imageNamed(const std::string& fileName)
{
    Value customizerKey = replacementImageDictionary()[fileName];
    if (customizerKey.isString()) {
        Value replacement = QZPhotoEditorCustomization::optionValueForKey(customizerKey.stringValue());
        // Callers draw what they get: only an image may stand in for the bundle's image. No value
        // at all is the usual case of a replacement the host did not set, and is not logged.
        if (std::shared_ptr<UIImage> image = replacement.object<UIImage>()) return image;
        if (!replacement.isNil())
            NSLog("%s %@", "+[QZSDKResources imageNamed:]",
                  NSStringWithFormat("Replacement for image %@ under %@ is not an image; using the bundle image",
                                     fileName, customizerKey));
    }
    return imageNamed(fileName, std::string());
}

std::shared_ptr<UIImage> QZSDKResources::stretchableImageNamed(const std::string& fileName, UIEdgeInsets caps)
{
    std::shared_ptr<UIImage> image = imageNamed(fileName);
    return image ? image->resizableImageWithCapInsets(caps) : nullptr;
}

std::shared_ptr<UIImage> QZSDKResources::imageNamed(const std::string& fileName, const std::string& directory)
{
    std::shared_ptr<NSBundle> bundle = resourceBundle();
    if (!bundle) return nullptr;
    std::optional<std::string> path = bundle->pathForResource(fileName, "", directory);
    return path ? cachedImageAtPath(*path, directory) : nullptr;
}

std::shared_ptr<UIImage> QZSDKResources::cachedImageAtPath(const std::string& path, const std::string& directory)
{
    std::string key = std::filesystem::path(path).filename().string();
    if (!directory.empty()) key = (std::filesystem::path(directory) / key).string();
    if (std::shared_ptr<UIImage> cached = cachedImageForKey(key)) return cached;
    std::shared_ptr<UIImage> image = imageOfBundleFile(path);
    if (image) cacheImage(image, key);
    return image;
}

std::shared_ptr<UIImage> QZSDKResources::imageOfBundleFile(const std::string& path)
{
    // Chosen as UIImageWithContentsOfResourceFile chooses, from the bytes the bundle kept.
    std::shared_ptr<NSBundle> bundle = resourceBundle();
    if (bundle && bundle->keptContentsOfFile(path)) {
        if (PlatformSettings::screenScale() >= 2 && !namesRetinaVariant(path))
            if (auto retina = bundle->keptContentsOfFile(retinaVariant(path)))
                if (auto image = UIImage::imageWithData(*retina, 2)) return image;
        return UIImage::imageWithData(*bundle->keptContentsOfFile(path), namesRetinaVariant(path) ? 2 : 1);
    }
    return UIImageWithContentsOfResourceFile(path);
}

void QZSDKResources::cacheImage(const std::shared_ptr<UIImage>& image, const std::string& key)
{
    imageCache()->setObject(Value(image), key);
}

std::shared_ptr<UIImage> QZSDKResources::cachedImageForKey(const std::string& key)
{
    return imageCache()->objectForKey(key).object<UIImage>();
}

std::shared_ptr<UIImage> QZSDKResources::cachedImageForKey(const std::string& name, CGSize size,
                                                           const std::function<void()>& drawBlock)
{
    std::string key = NSStringWithFormat("drawCache-%@-%@", name, NSStringFromCGSize(size));
    if (std::shared_ptr<UIImage> cached = cachedImageForKey(key)) return cached;
    CGContextRef outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    // An empty size makes no context: taking the image and ending the context would then take
    // and pop the caller's own image context, and the block would draw into it.
    if (UIGraphicsGetCurrentContext() == outer) return nullptr;
    if (drawBlock) drawBlock();
    std::shared_ptr<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (image) cacheImage(image, key);
    return image;
}

void QZSDKResources::unloadResources()
{
    Resources& r = shared();
    r.bundle.reset();
    r.bundleFailure.clear();
    r.failureLogged = false;
    r.imageCache.reset();
    r.resources = Value();
}

}  // namespace tessel
