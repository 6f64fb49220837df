/*
 * Builds the standard folder paths under NSHomeDirectory, the sandbox root from PlatformSettings,
 * and creates the folders that are meant to exist before returning their paths.
 */
#include "Foundation/NSPathUtilities.h"

#include "Foundation/PlatformSettings.h"

#include <filesystem>

namespace tessel {

namespace {
std::string existing(const std::filesystem::path& p)
{
    // The error_code overload does not throw. The path is returned whether or not the folders
    // could be made, so it may not exist yet.
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p.string();
}
}  // namespace

std::string NSHomeDirectory()
{
    return PlatformSettings::sandboxRoot();
}

// The domain mask and the tilde flag are ignored; every answer holds one path or none.
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask,
                                                             bool)
{
    std::filesystem::path home = NSHomeDirectory();
    // No root (no home folder to put it in): no folder at all, never one under "/".
    if (home.empty()) return {};
    switch (directory) {
    case NSDocumentDirectory: return {existing(home / "Documents")};
    case NSLibraryDirectory: return {existing(home / "Library")};
    case NSCachesDirectory: return {existing(home / "Library" / "Caches")};
    case NSApplicationSupportDirectory: return {(home / "Library" / "Application Support").string()};
    }
    // A value outside the four known cases gives an empty list.
    return {};
}

std::string NSTemporaryDirectory()
{
    return existing(std::filesystem::path(NSHomeDirectory()) / "tmp") + "/";
}

}  // namespace tessel
