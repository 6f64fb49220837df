/*
 * Clears the staging folders that earlier exports left in an export folder. Before removing one,
 * it restores a bundle that a kill between two renames left missing. sweep collects the candidates
 * before removing any, so removals never disturb the directory iteration. isAbandoned accepts only
 * names with the staging prefix whose remainder QZIsLeftover approves.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Export/QZBundleFormat.h"
#include "Export/QZExportStaging.h"
#include "Model/QZLeftovers.h"
#include "Render/NSLog.h"

namespace customizer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".TesselSDKCustomizerExport-";

bool isAbandoned(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    // Names without the prefix are never touched.
    if (name.compare(0, kStagingPrefix.size(), kStagingPrefix) != 0) return false;
    return QZIsLeftover(folder, std::string_view(name).substr(kStagingPrefix.size()));
}

bool entryExists(const fs::path& path)
{
    struct stat status;
    // Any lstat error other than ENOENT counts as existing, so an unreadable path is never
    // replaced.
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// A kill between the two renames of a swap leaves the earlier bundle aside and the new one
// complete in the staging folder, and no bundle: the new one goes in.
void restoreBundleFrom(const fs::path& staging, const fs::path& bundle)
{
    const fs::path previous = staging / "previous.bundle";
    // Acts only when there is no bundle and the earlier one is waiting aside.
    if (entryExists(bundle) || !entryExists(previous)) return;
    const fs::path staged = staging / kQZBundleFolderName;
    // The staged new bundle is preferred; the earlier one goes back when no staged bundle remains.
    const fs::path back = entryExists(staged) ? staged : previous;
    if (std::rename(back.c_str(), bundle.c_str()) == 0)
        NSLog("Put back %s, left by an export that did not end", bundle.c_str());
}

}  // namespace

void QZExportStaging::sweep(const std::string& exportFolder, const std::string& bundleName)
{
    const fs::path bundle = fs::path(exportFolder) / bundleName;
    std::vector<fs::path> abandoned;
    std::error_code failed;
    for (fs::directory_iterator entry(exportFolder, failed), end; !failed && entry != end; entry.increment(failed)) {
        std::error_code statusError;
        // Links and non-folders are skipped, so a link to a folder elsewhere is never removed; a
        // status error makes both checks false and skips the entry.
        if (entry->is_symlink(statusError) || !entry->is_directory(statusError)) continue;
        if (isAbandoned(entry->path())) abandoned.push_back(entry->path());
    }
    for (const fs::path& staging : abandoned) {
        // Restoring comes first because remove_all would delete the bundle waiting inside.
        restoreBundleFrom(staging, bundle);
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    }
}

}  // namespace customizer
