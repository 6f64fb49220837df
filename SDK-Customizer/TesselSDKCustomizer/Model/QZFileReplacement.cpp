/*
 * Finds the file a write through a path should land on, and gives a newly made file the mode and
 * owner of the entry it will replace. QZFollowLinks follows links on the last component one at a
 * time, and gives up after 40 links. Each relative target counts from the folder of the link that
 * named it. QZTakeModeAndOwner copies the mode and owner from whatever the path names at the
 * moment of the call.
 */
#include "Model/QZFileReplacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace customizer {
namespace {

// As the kernel's own limit on links followed in one path.
constexpr int kMostLinksFollowed = 40;

std::string folderOf(const std::string& path)
{
    // The part before the last slash: "" for a bare name, "/" for "/a", "a/b" for "a/b/c".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> QZFollowLinks(const std::string& path, std::string* error, std::string* missing)
{
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) return fail(std::strerror(errno));
            // A missing first entry is a file still to be made, so the path itself is the answer;
            // only a link to nothing fails.
            if (followed == 0) return current;
            if (error) *error = path + " is a link to " + current + ", which does not exist";
            if (missing) *missing = current;
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) return current;
        if (followed == kMostLinksFollowed) return fail(std::strerror(ELOOP));
        char named[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), named, sizeof named);
        // readlink neither ends the name with a null nor says when it cut it short, so a full
        // buffer counts as too long.
        if (length < 0 || std::size_t(length) == sizeof named)
            return fail(std::strerror(length < 0 ? errno : ENAMETOOLONG));
        const std::string next(named, std::size_t(length));
        const std::string folder = folderOf(current);
        // A link "/d/x" naming "y" leads to "/d/y"; an absolute target replaces the path.
        current = next[0] == '/' || folder.empty() ? next : folder + "/" + next;
    }
}

bool QZTakeModeAndOwner(int fd, const std::string& existing, std::string* error)
{
    struct stat made {}, earlier {};
    // No entry, one that cannot be read, or one of another kind leaves the new file as it was made
    // and still succeeds.
    if (::fstat(fd, &made) != 0 || ::stat(existing.c_str(), &earlier) != 0 ||
        (made.st_mode & S_IFMT) != (earlier.st_mode & S_IFMT))
        return true;
    // The owner first, since a change of owner clears the set-id bits; only root may give a file away.
    if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) (void)::fchown(fd, uid_t(-1), earlier.st_gid);
    // Only the permission, set-id and sticky bits are copied.
    if (::fchmod(fd, earlier.st_mode & 07777) != 0) {
        if (error) *error = existing + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace customizer
