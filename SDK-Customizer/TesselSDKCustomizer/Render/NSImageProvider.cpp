/*
 * Supplies the images looked up by file name: one provider is installed per process, and every
 * caller reaches it through current(). Both current() and setCurrent() swap or read it under one
 * mutex. When nothing is installed, current() builds a folder provider on defaultFolder(). That
 * provider reads each PNG of its folder at most once and keeps every image it decoded in a map
 * locked by its own mutex. The map is never emptied, so a cached image stays even if its file
 * later changes.
 */
#include "Render/NSImageProvider.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Render/NSLog.h"

namespace customizer {
namespace {

// A function-local static is built on its first call, so the mutex exists before any static
// initialiser of another file can reach current().
std::mutex& providerMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<NSImageProvider>& installedProvider()  // guarded by providerMutex()
{
    static std::shared_ptr<NSImageProvider> provider;
    return provider;
}

}  // namespace

std::shared_ptr<NSImageProvider> NSImageProvider::current()
{
    std::lock_guard lock(providerMutex());
    auto& provider = installedProvider();
    // Runs both on the first call and after setCurrent(nullptr). In the second case the new folder
    // provider starts with an empty cache, so each image is read from disk again.
    if (!provider) provider = std::make_shared<NSResourceFolderImageProvider>(NSResourceFolderImageProvider::defaultFolder());
    return provider;
}

std::shared_ptr<NSImageProvider> NSImageProvider::setCurrent(std::shared_ptr<NSImageProvider> provider)
{
    std::lock_guard lock(providerMutex());
    // Moving out of the slot and then moving the new one in happens under the same lock. No reader
    // can see the slot empty in between and build a default provider there.
    auto previous = std::move(installedProvider());
    installedProvider() = std::move(provider);
    return previous;
}

NSResourceFolderImageProvider::NSResourceFolderImageProvider(std::string folder) : folder_(std::move(folder)) {}

std::string NSResourceFolderImageProvider::defaultFolder()
{
    // An empty value counts as unset, so TESSEL_CUSTOMIZER_RESOURCES= falls through to the
    // executable's folder.
    if (const char* fromEnvironment = std::getenv("TESSEL_CUSTOMIZER_RESOURCES"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc/self/exe the folder is the relative "Resources", resolved against the working
    // directory at each open.
    if (error) return "Resources";
    const std::filesystem::path beside = executable.parent_path() / "Resources";
    // Installed, the programs are in the prefix's bin/ and the folder under its data folder: found
    // from the program's own place, so the prefix may be moved.
    const std::filesystem::path installed =
        (executable.parent_path() / TESSEL_CUSTOMIZER_RESOURCES_FROM_PROGRAM).lexically_normal();
    // is_directory with an error_code answers false on failure. So "Resources" beside the program
    // wins unless it is missing and the installed folder exists. For a program at /opt/t/bin/tool,
    // /opt/t/bin/Resources is checked first.
    if (!std::filesystem::is_directory(beside, error) && std::filesystem::is_directory(installed, error))
        return installed.string();
    return beside.string();
}

NSImagePtr NSResourceFolderImageProvider::imageNamed(const std::string& fileName)
{
    // Checked before the lock is taken, so a refused name never waits for another thread's PNG
    // read.
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        NSLog("imageNamed: refused the resource name \"%s\"", fileName.c_str());
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // Only decoded images are cached. A missing or unreadable file is looked up again on every
    // call, so a file added later is still found.
    if (auto found = cache_.find(fileName); found != cache_.end()) return found->second;
    std::filesystem::path path = std::filesystem::path(folder_) / fileName;
    std::error_code error;
    // A missing file, or a folder of that name, gives null without a log line; only a file that
    // fails to decode is logged.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    // The PNG is decoded while the lock is held. A second thread asking for the same name waits
    // here and then takes the cached pointer, so each file is read once.
    NSImagePtr image = NSImage::imageWithCGImage(CGImage::imageWithContentsOfPNGFile(path.string()));
    if (!image) {
        NSLog("imageNamed: %s is not a readable PNG image", path.c_str());
        return nullptr;
    }
    cache_.emplace(fileName, image);
    return image;
}

}  // namespace customizer
