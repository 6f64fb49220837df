#include "Render/QZDataHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace customizer {

std::string QZDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? user->pw_dir : "/";
    }
    return std::string(home) + "/.local/share";
}

}  // namespace customizer
