/*
 * Carries an earlier bundle's entries into a staged bundle, then puts the staged folder at the
 * bundle's path. carryEntries walks the earlier bundle recursively. It hard-links files where it
 * can and copies them otherwise, and it only gives namesakes the earlier entry's mode and owner.
 * QZSwapBundleIn exchanges the two folders in one renameat2 call. Where the file system refuses an
 * exchange, it moves the earlier bundle aside and renames the staged one in. Failures come back as
 * false with "path: reason" in error when error is non-null.
 */
#include "Export/QZBundleSwap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Model/QZFileReplacement.h"

namespace customizer {
namespace {

namespace fs = std::filesystem;

// Always false, so callers can write `return fail(...)`.
bool fail(std::string* error, const std::string& path, const std::string& why)
{
    if (error) *error = path + ": " + why;
    return false;
}

bool keepModeAndOwner(const fs::path& made, const fs::path& earlier, std::string* error)
{
    // A namesake that is a symbolic link fails to open under O_NOFOLLOW, and O_NONBLOCK keeps a
    // FIFO from blocking the open. Either way the target keeps its own mode and true is returned.
    const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    const bool kept = QZTakeModeAndOwner(fd, earlier.string(), error);
    ::close(fd);
    return kept;
}

bool carryEntries(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code failed;
    // Iteration stops at the first listing error, which is reported after the loop.
    for (fs::directory_iterator entry(from, failed), end; !failed && entry != end; entry.increment(failed)) {
        const fs::path source = entry->path();
        const fs::path target = to / source.filename();
        std::error_code step;
        // symlink_status counts a dangling link at the target as a namesake too, so it is never
        // overwritten.
        if (fs::symlink_status(target, step).type() != fs::file_type::not_found) {
            // The export's own file in place of the earlier one keeps that one's mode and owner.
            if (!keepModeAndOwner(target, source, error)) return false;
            continue;
        }
        // The entry's own status, so a link is recreated as a link rather than followed.
        const fs::file_status status = entry->symlink_status(step);
        if (step) return fail(error, source.string(), step.message());
        if (fs::is_symlink(status)) {
            fs::copy_symlink(source, target, step);
        } else if (fs::is_directory(status)) {
            // The new folder takes the source folder's attributes before its entries are carried
            // into it recursively.
            fs::create_directory(target, source, step);
            if (!step && !carryEntries(source, target, error)) return false;
        } else if (fs::is_regular_file(status)) {
            // A hard link shares the file without copying data; any link failure falls back to a
            // copy.
            if (::link(source.c_str(), target.c_str()) != 0) fs::copy_file(source, target, step);
        } else {
            return fail(error, source.string(),
                        "neither a file, a folder nor a link; it cannot be kept in the new bundle");
        }
        // step holds the error of whichever branch ran above.
        if (step) return fail(error, source.string(), step.message());
    }
    if (failed) return fail(error, from.string(), failed.message());
    return true;
}

// lstat, so a link to a folder is not a folder here.
bool isFolder(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool QZCarryOverBundleFiles(const std::string& from, const std::string& to, std::string* error)
{
    return carryEntries(from, to, error);
}

// staged and bundle must be on one file system. Example: with no bundle, lstat fails with ENOENT
// and a single rename moves staged in.
bool QZSwapBundleIn(const std::string& staged, const std::string& bundle, const std::string& aside, std::string* error)
{
    struct stat status;
    if (::lstat(bundle.c_str(), &status) != 0) {
        if (errno != ENOENT) return fail(error, bundle, std::strerror(errno));
        if (std::rename(staged.c_str(), bundle.c_str()) != 0) return fail(error, bundle, std::strerror(errno));
        return true;
    }
    if (!S_ISDIR(status.st_mode)) return fail(error, bundle, "not a folder");

    // The exchange is atomic; on success, staged holds what was at bundle.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE) == 0) {
        // What came out must be the folder checked above, not something put there since.
        if (isFolder(staged)) return true;
        ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE);
        return fail(error, bundle, "replaced by something else during the export");
    }
    // EINVAL and ENOSYS mean no exchange support; any other error fails with nothing moved.
    if (errno != EINVAL && errno != ENOSYS) return fail(error, bundle, std::strerror(errno));

    // No exchange here: two renames, each whole.
    if (std::rename(bundle.c_str(), aside.c_str()) != 0) return fail(error, bundle, std::strerror(errno));
    if (std::rename(staged.c_str(), bundle.c_str()) != 0) {
        // errno is saved because the rollback rename below may overwrite it.
        const int why = errno;
        std::rename(aside.c_str(), bundle.c_str());
        return fail(error, bundle, std::strerror(why));
    }
    return true;
}

}  // namespace customizer
