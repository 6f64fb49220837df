#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Export/QZBundleFormat.h"
#include "Export/QZExportStaging.h"
#include "Render/NSLog.h"

namespace customizer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".TesselSDKCustomizerExport-";
// Longer than any export of an older version ran, compression of every image included.
constexpr auto kUnnamedStagingAge = std::chrono::hours(24);

bool isMkdtempSuffix(std::string_view text)
{
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool processRuns(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool untouchedFor(const fs::path& folder, std::chrono::hours age)
{
    std::error_code failed;
    const fs::file_time_type changed = fs::last_write_time(folder, failed);
    return !failed && fs::file_time_type::clock::now() - changed > age;
}

// "<pid>-XXXXXX" of a folder whose process has ended, or "XXXXXX" (older versions) left for a day.
bool isAbandoned(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    if (name.compare(0, kStagingPrefix.size(), kStagingPrefix) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(kStagingPrefix.size());
    if (isMkdtempSuffix(rest)) return untouchedFor(folder, kUnnamedStagingAge);
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || !isMkdtempSuffix(rest.substr(dash + 1))) return false;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 100000000) return false;
        pid = pid * 10 + (c - '0');
    }
    return !processRuns(pid);
}

bool entryExists(const fs::path& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// A kill between the two renames of a swap leaves the earlier bundle aside and the new one
// complete in the staging folder, and no bundle: the new one goes in.
void restoreBundleFrom(const fs::path& staging, const fs::path& bundle)
{
    const fs::path previous = staging / "previous.bundle";
    if (entryExists(bundle) || !entryExists(previous)) return;
    const fs::path staged = staging / kQZBundleFolderName;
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
        if (entry->is_symlink(statusError) || !entry->is_directory(statusError)) continue;
        if (isAbandoned(entry->path())) abandoned.push_back(entry->path());
    }
    for (const fs::path& staging : abandoned) {
        restoreBundleFrom(staging, bundle);
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    }
}

}  // namespace customizer
