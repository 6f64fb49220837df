#include "Files/FileLeftovers.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <regex>
#include <strings.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tessel {

namespace {

constexpr std::string_view kPartialPrefix = ".tessel.partial-";
constexpr std::string_view kProbePrefix = ".tessel.probe-";
constexpr std::string_view kImageInfix = ".partial-";
constexpr std::string_view kPreferencesInfix = ".plist.tmp.";
// Longer than the 1800 s a pack archive's download may take in all.
constexpr auto kUnnamedLeftoverAge = std::chrono::hours(1);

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

// "PID<separator>N": the PID when N is digits.
std::optional<std::string_view> numbered(std::string_view tail, char separator)
{
    const std::size_t at = tail.find(separator);
    if (at == std::string_view::npos || !allDigits(tail.substr(at + 1))) return std::nullopt;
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

// The first group of `shape` when the whole name matches it ("" for a shape without one).
std::optional<std::string_view> matching(std::string_view name, const std::regex& shape)
{
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(name.begin(), name.end(), match, shape)) return std::nullopt;
    if (match.size() < 2) return std::string_view();
    return name.substr(std::size_t(match.position(1)), std::size_t(match.length(1)));
}

// When a file of a shape is a leftover: once the process its name carries is gone, or, for a name
// that carries none, once untouched for longer than any writer runs.
enum class Rule { WriterGone, UntouchedAnHour };

struct Shape {
    FileLeftoverFolder where;
    Rule rule;
    // The writer's digits when `name` has this shape (empty for UntouchedAnHour), else nullopt.
    std::optional<std::string_view> (*reads)(std::string_view name);
};

const Shape kShapes[] = {
    {FileLeftoverFolder::Any, Rule::WriterGone,
     [](std::string_view name) {
         return startsWith(name, kPartialPrefix) ? numbered(name.substr(kPartialPrefix.size()), '-') : std::nullopt;
     }},
    {FileLeftoverFolder::Any, Rule::WriterGone,
     [](std::string_view name) -> std::optional<std::string_view> {
         if (!startsWith(name, kProbePrefix)) return std::nullopt;
         // "PID-N"; earlier versions named a probe by the PID alone.
         const std::string_view tail = name.substr(kProbePrefix.size());
         if (const std::optional<std::string_view> writer = numbered(tail, '-')) return writer;
         return tail;
     }},
    {FileLeftoverFolder::Any, Rule::WriterGone,
     [](std::string_view name) -> std::optional<std::string_view> {
         const std::size_t at = name.rfind(kPreferencesInfix);
         if (at == std::string_view::npos || at == 0) return std::nullopt;
         return numbered(name.substr(at + kPreferencesInfix.size()), '.');
     }},
    {FileLeftoverFolder::Any, Rule::WriterGone,
     [](std::string_view name) -> std::optional<std::string_view> {
         const std::size_t at = name.rfind(kImageInfix);
         if (at == std::string_view::npos || !namesImage(name.substr(0, at))) return std::nullopt;
         return numbered(name.substr(at + kImageInfix.size()), '-');
     }},
    {FileLeftoverFolder::Temporary, Rule::WriterGone,
     [](std::string_view name) {
         static const std::regex shape(R"(.+\.download-([0-9]+)\.[A-Za-z0-9]{7})");
         return matching(name, shape);
     }},
    {FileLeftoverFolder::Temporary, Rule::WriterGone,
     [](std::string_view name) {
         static const std::regex shape(R"(message-([0-9]+)-[A-Za-z0-9]{6}\.zip)");
         return matching(name, shape);
     }},
    {FileLeftoverFolder::Temporary, Rule::WriterGone,
     [](std::string_view name) {
         static const std::regex shape(R"(TesselContentPackCompiledDatabase\.([0-9]+)\.sqlite(?:-journal|-wal|-shm)?)");
         return matching(name, shape);
     }},
    {FileLeftoverFolder::Temporary, Rule::UntouchedAnHour,
     [](std::string_view name) {
         static const std::regex shape(R"(.+\.download\.[A-Za-z0-9]{7})");
         return matching(name, shape);
     }},
    {FileLeftoverFolder::Temporary, Rule::UntouchedAnHour,
     [](std::string_view name) {
         static const std::regex shape(R"(message-[A-Za-z0-9]{6}\.zip)");
         return matching(name, shape);
     }},
    {FileLeftoverFolder::PackArchives, Rule::UntouchedAnHour,
     [](std::string_view name) {
         static const std::regex shape(R"(\..+\.zip\.[A-Za-z0-9]{6})");
         return matching(name, shape);
     }},
};

bool untouchedAnHour(const struct stat& status)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - status.st_mtim.tv_sec >
           std::chrono::duration_cast<std::chrono::seconds>(kUnnamedLeftoverAge).count();
}

// Whether `name`, found in a folder of `kind` (its entry `fd` there), is a leftover to take: a regular
// file of one of the shapes whose rule says it may go.
bool isLeftover(int fd, const char* name, FileLeftoverFolder kind)
{
    for (const Shape& shape : kShapes) {
        if (shape.where != FileLeftoverFolder::Any && shape.where != kind) continue;
        const std::optional<std::string_view> writer = shape.reads(name);
        if (!writer) continue;
        struct stat status {};
        if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return false;
        return shape.rule == Rule::WriterGone ? FileWriterIsGone(*writer) : untouchedAnHour(status);
    }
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

void FileSweepLeftovers(const std::string& folder, FileLeftoverFolder kind)
{
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return;
    const int fd = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        if (isLeftover(fd, entry->d_name, kind)) unlinkat(fd, entry->d_name, 0);
    }
    closedir(directory);
}

}  // namespace tessel
