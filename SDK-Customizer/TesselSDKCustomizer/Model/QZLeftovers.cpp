/*
 * Finds and removes files that writers left in a folder when they stopped before renaming those
 * files into place. A name must start with a caller's prefix, once any "-journal" ending is
 * dropped. The rest of the name must be six mkstemp characters, which count as left over after 24
 * hours without change. It may also be a process id, a dash and six characters, which count as
 * left over once no such process runs.
 */
#include "Model/QZLeftovers.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

namespace customizer {
namespace {

namespace fs = std::filesystem;

// Longer than any writer of an older version ran, an export compressing every image included.
constexpr auto kUnnamedLeftoverAge = std::chrono::hours(24);
constexpr std::string_view kJournalSuffix = "-journal";

// "a9Zk3Q" passes; "a9Zk3" and "a9Zk3_" fail.
bool isMkstempSuffix(std::string_view text)
{
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool processRuns(long pid)
{
    // Signal 0 only checks the process: EPERM means it exists under another user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool untouchedFor(const fs::path& entry, std::chrono::hours age)
{
    std::error_code failed;
    const fs::file_time_type changed = fs::last_write_time(entry, failed);
    // A time that cannot be read keeps the file.
    return !failed && fs::file_time_type::clock::now() - changed > age;
}

}  // namespace

std::string QZWriterTag()
{
    return std::to_string(::getpid()) + "-";
}

bool QZIsLeftover(const fs::path& entry, std::string_view tail)
{
    if (isMkstempSuffix(tail)) return untouchedFor(entry, kUnnamedLeftoverAge);
    const std::size_t dash = tail.find('-');
    // For "1234-a9Zk3Q" the dash is at 4, the six characters pass, and the process id read is
    // 1234.
    if (dash == 0 || dash == std::string_view::npos || !isMkstempSuffix(tail.substr(dash + 1))) return false;
    long pid = 0;
    for (char c : tail.substr(0, dash)) {
        // More digits than any process id has: not a name of ours.
        if (c < '0' || c > '9' || pid > 100000000) return false;
        pid = pid * 10 + (c - '0');
    }
    return !processRuns(pid);
}

void QZSweepLeftoverFiles(const std::string& folder, const std::vector<std::string>& prefixes)
{
    std::vector<fs::path> leftovers;
    std::error_code failed;
    // A folder that cannot be listed, or an error while listing it, ends the walk with what was
    // found so far.
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        std::error_code statusError;
        // Links and anything that is not a regular file are never removed; an error reading the
        // status counts as not regular.
        if (entry->is_symlink(statusError) || !entry->is_regular_file(statusError)) continue;
        const std::string name = entry->path().filename().string();
        std::string_view rest = name;
        // SQLite's journal beside a temporary database shares its name, so both are judged by the
        // same tail.
        if (rest.size() > kJournalSuffix.size() && rest.substr(rest.size() - kJournalSuffix.size()) == kJournalSuffix)
            rest.remove_suffix(kJournalSuffix.size());
        for (const std::string& prefix : prefixes) {
            // The first prefix that fits decides; a name equal to the prefix alone is skipped.
            if (rest.size() <= prefix.size() || rest.compare(0, prefix.size(), prefix) != 0) continue;
            if (QZIsLeftover(entry->path(), rest.substr(prefix.size()))) leftovers.push_back(entry->path());
            break;
        }
    }
    // Files are removed only once the listing ends; a file that cannot be removed stays.
    for (const fs::path& leftover : leftovers) {
        std::error_code ignored;
        fs::remove(leftover, ignored);
    }
}

}  // namespace customizer
