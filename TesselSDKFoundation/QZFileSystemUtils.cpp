/*
 * Finds the per-user directories the editor writes to and the content directory for downloaded
 * packs, creating directories as needed. resourcesDirectoryURL is the entry point for content. It
 * derives the current location under Application Support, then, under a lock, either returns the
 * answer cached for that location or resolves it afresh. Resolving means moving an old Documents
 * copy into place, or creating the directory and marking it with an extended attribute. Failures
 * are logged, and a failed Application Support lookup is also reported to analytics.
 */
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "Dispatch/DispatchShutdown.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZAnalytics.h"

namespace tessel {

namespace {

// Linux keeps attributes that programs may set in the "user." namespace.
constexpr const char* kSkipBackupAttributeName = "user.com.apple.MobileBackup";

// The host's executable name as its bundle states it; programs without one (tessel_editor,
// tessel_content) are one application of the root, named as its preferences file is, so they
// share one content store and one set of pack files.
std::string applicationName()
{
    std::string name = NSBundle::mainBundle()->infoDictionary()["CFBundleExecutable"].stringValue();
    if (!name.empty()) return name;
    name = PlatformSettings::bundleIdentifier();
    // The fallback keeps the name a single path component: an empty name, ".", ".." or one
    // containing a slash gives "Tessel".
    return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ? std::string("Tessel")
                                                                                              : name;
}

std::optional<std::string> appending(const std::optional<std::string>& directory, const char* component)
{
    // A missing directory passes through as nullopt rather than becoming a path built from
    // nothing.
    if (!directory) return std::nullopt;
    return (std::filesystem::path(*directory) / component).string();
}

}  // namespace

std::string QZFileSystemUtils::temporaryDirectory()
{
    return NSTemporaryDirectory();
}

std::optional<std::string> QZFileSystemUtils::applicationDocumentsDirectory()
{
    std::vector<std::string> paths = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (paths.empty()) return std::nullopt;
    // Unlike findOrCreateDirectory, which takes the first search path, this returns the last.
    return paths.back();
}

std::optional<std::string> QZFileSystemUtils::applicationSupportDirectory()
{
    std::shared_ptr<NSError> error;
    std::optional<std::string> path =
        findOrCreateDirectory(NSApplicationSupportDirectory, NSUserDomainMask, applicationName(), &error);
    // Only a creation error is reported; when no search path is found, the error stays null and
    // nothing is logged.
    if (!path && error) {
        QZAnalytics::reportEvent("applicationSupportDirectoryLocation: Failure",
                                 Value::dictionary({{"error Message", error->description()}}));
        NSLog("Unable to find or create application support directory:\n%@", error);
    }
    return path;
}

std::optional<std::string> QZFileSystemUtils::findOrCreateDirectory(NSSearchPathDirectory directory,
                                                                    NSSearchPathDomainMask domain,
                                                                    const std::string& component,
                                                                    std::shared_ptr<NSError>* error)
{
    std::vector<std::string> paths = NSSearchPathForDirectoriesInDomains(directory, domain, true);
    if (paths.empty()) return std::nullopt;
    std::string path = paths.front();
    if (!component.empty()) path = (std::filesystem::path(path) / component).string();
    std::shared_ptr<NSError> failure;
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(path, true, &failure)) {
        NSError::assign(error, failure);
        return std::nullopt;
    }
    // Any earlier error in the caller's variable is cleared, so success is never paired with a
    // stale error.
    NSError::assign(error, nullptr);
    return path;
}

std::optional<std::string> QZFileSystemUtils::currentResourcesDirectory()
{
    return appending(applicationSupportDirectory(), kQZContentDirectoryName);
}

std::optional<std::string> QZFileSystemUtils::oldResourcesDirectory()
{
    return appending(applicationDocumentsDirectory(), kQZContentDirectoryName);
}

std::optional<std::string> QZFileSystemUtils::resourcesDirectoryURL()
{
    // Once for each place the content directory can be: one in a run of the program, a sandbox
    // of its own in each test.
    static std::mutex mutex;
    // Never destroyed.
    static auto& resolvedFor = *DispatchShutdown::freedAtUnload(new std::optional<std::string>);
    static auto& resolved = *DispatchShutdown::freedAtUnload(new std::optional<std::string>);
    // Computed before locking, since it may create the Application Support directory on disk.
    const std::optional<std::string> current = currentResourcesDirectory();
    std::lock_guard<std::mutex> lock(mutex);
    // The cache key starts as nullopt, so a first call with no current path keeps the nullopt
    // result without resolving. A different path, such as a new test sandbox, resolves again.
    if (resolvedFor != current) {
        resolvedFor = current;
        resolved = current ? resolveResourcesDirectory(*current) : std::nullopt;
    }
    return resolved;
}

std::optional<std::string> QZFileSystemUtils::resolveResourcesDirectory(const std::string& current)
{
    // Log prefix for every message of this resolution.
    static const char* method = "__42+[QZFileSystemUtils resourcesDirectoryURL]_block_invoke";
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (files->fileExistsAtPath(current, &isDirectory)) {
        // An existing directory is used as it is; no backup attribute is set on it here.
        if (isDirectory) return current;
        NSLog("%s %@", method, NSStringWithFormat("Unexpected non-directory item encountered at %@", current));
        return std::nullopt;
    }
    const std::optional<std::string> old = oldResourcesDirectory();
    if (old && files->fileExistsAtPath(*old, &isDirectory) && isDirectory) {
        std::shared_ptr<NSError> error;
        // A successful move makes the old contents the current directory.
        if (files->moveItemAtPath(*old, current, &error)) return current;
        NSLog("%s %@", method,
              NSStringWithFormat("Error moving resource directory from %@ to %@: %@", *old, current,
                                 error ? error->userInfo() : Value()));
        // If the move fails, the old location is still returned, so existing packs stay reachable.
        return old;
    }
    if (findOrCreateDirectoryAtURL(current)) return current;
    return std::nullopt;
}

bool QZFileSystemUtils::findOrCreateDirectoryAtURL(const std::string& path)
{
    static const char* method = "+[QZFileSystemUtils findOrCreateDirectoryAtURL:]";
    // errno is read at once, before logging can change it. Only the last path level is made, so a
    // missing parent fails.
    int failure = ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno;
    // EEXIST counts as found, and the mark is still applied to the existing item.
    if (failure == 0 || failure == EEXIST) {
        if (!addSkipBackupAttributeToItemAtURL(path))
            NSLog("%s %@", method, NSStringWithFormat("Couldn't add do-not-backup attribute to item at URL: %@", path));
        return true;
    }
    NSLog("%s %@", method, NSStringWithFormat("Error finding or creating resources directory (%i).", failure));
    return false;
}

bool QZFileSystemUtils::addSkipBackupAttributeToItemAtURL(const std::string& path)
{
    // A missing item returns false without attempting setxattr.
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path)) return false;
    const unsigned char attributeValue = 1;
    // Flags of 0 create the attribute or replace an existing value.
    return ::setxattr(path.c_str(), kSkipBackupAttributeName, &attributeValue, sizeof attributeValue, 0) == 0;
}

}  // namespace tessel
