/*
 * Describes the running system by joining the os-release PRETTY_NAME with uname's sysname and
 * release, separated by ", ". Either part is returned alone when the other is missing, and the
 * result is empty when both are.
 */
#include "Foundation/NSProcessInfo.h"

#include <sys/utsname.h>

#include <fstream>

namespace tessel {

namespace {

// PRETTY_NAME of os-release(5), its quotes taken off; empty where there is none.
std::string distributionName()
{
    // The file under /etc is read first. A file that cannot be opened makes getline fail at once,
    // and the first file holding the key wins.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const std::string key = "PRETTY_NAME=";
            // rfind at position 0 is a prefix test.
            if (line.rfind(key, 0) != 0) continue;
            std::string value = line.substr(key.size());
            // Quotes come off only as a matching pair: "Debian 12" in double quotes gives the bare
            // name, while a lone leading quote is kept.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "";
}

}  // namespace

std::string NSProcessInfo::operatingSystemVersionString()
{
    std::string kernel;
    if (utsname u{}; uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release;
    const std::string distribution = distributionName();
    if (distribution.empty()) return kernel;
    return kernel.empty() ? distribution : distribution + ", " + kernel;
}

}  // namespace tessel
