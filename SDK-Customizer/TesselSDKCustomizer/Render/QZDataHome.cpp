/*
 * Finds the per-user data folder, treating only absolute paths as valid: XDG_DATA_HOME wins,
 * otherwise the home folder plus /.local/share. The home comes from HOME, or else from the
 * password database entry of the effective user. When neither applies, nullopt is returned and
 * callers must go without a folder.
 */
#include "Render/QZDataHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace customizer {

std::optional<std::string> QZHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // Cron and services run without HOME: the person's home is still theirs.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no limit, so a 16 KiB buffer is used then.
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user has no entry, so both the result and
    // the pointer are checked.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::string> QZDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    const std::optional<std::string> home = QZHomeFolder();
    if (!home) return std::nullopt;
    return *home + "/.local/share";
}

}  // namespace customizer
