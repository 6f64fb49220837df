#include "Files/FileLeftovers.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

constexpr std::string_view kPartialPrefix = ".tessel.partial-";
constexpr std::string_view kProbePrefix = ".tessel.probe-";
constexpr std::string_view kImageInfix = ".partial-";
constexpr std::string_view kPreferencesInfix = ".plist.tmp.";

bool allDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// "PID<separator>N": the PID when N is digits, else empty.
std::string_view numbered(std::string_view tail, char separator)
{
    const std::size_t at = tail.find(separator);
    if (at == std::string_view::npos || !allDigits(tail.substr(at + 1))) return {};
    return tail.substr(0, at);
}

bool namesImage(std::string_view name)
{
    for (const std::string_view extension : {".png", ".jpg", ".jpeg"})
        if (name.size() > extension.size() &&
            strncasecmp(name.data() + name.size() - extension.size(), extension.data(), extension.size()) == 0)
            return true;
    return false;
}

}  // namespace

bool FileWriterIsGone(std::string_view digits)
{
    if (!allDigits(digits) || digits[0] == '0') return false;
    // Past ten digits no process id fits in a pid_t.
    if (digits.size() > 10) return true;
    long long pid = 0;
    for (const char c : digits) pid = pid * 10 + (c - '0');
    if (pid > INT_MAX) return true;
    if (pid == getpid()) return false;
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::string_view FileLeftoverWriter(std::string_view name)
{
    if (startsWith(name, kPartialPrefix)) return numbered(name.substr(kPartialPrefix.size()), '-');
    if (startsWith(name, kProbePrefix)) return name.substr(kProbePrefix.size());
    if (const std::size_t at = name.rfind(kPreferencesInfix); at != std::string_view::npos && at > 0)
        return numbered(name.substr(at + kPreferencesInfix.size()), '.');
    if (const std::size_t at = name.rfind(kImageInfix); at != std::string_view::npos && namesImage(name.substr(0, at)))
        return numbered(name.substr(at + kImageInfix.size()), '-');
    return {};
}

void FileSweepLeftovers(const std::string& folder)
{
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return;
    const int fd = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        struct stat status {};
        if (!FileWriterIsGone(FileLeftoverWriter(name)) || fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        unlinkat(fd, name, 0);
    }
    closedir(directory);
}

}  // namespace tessel
