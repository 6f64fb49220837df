#include "TesselSDK/remote/files/QZTemporaryFileSweep.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>

#include <unistd.h>

#include "Files/FileLeftovers.h"

namespace tessel {

namespace {

// Longer than the 1800 s a pack archive's download may take in all.
constexpr auto kUnnamedTemporaryAge = std::chrono::hours(1);

// The process that wrote `name` (its digits, read by FileWriterIsGone), when it is one of our
// temporaries named with one.
std::optional<std::string> writerOf(const std::string& name)
{
    static const std::regex download(R"(.+\.download-([0-9]+)\.[A-Za-z0-9]{7})");
    static const std::regex message(R"(message-([0-9]+)-[A-Za-z0-9]{6}\.zip)");
    // An earlier version read the prebuilt store from a copy here.
    static const std::regex prebuiltCopy(R"(TesselContentPackCompiledDatabase\.([0-9]+)\.sqlite(-journal|-wal|-shm)?)");
    std::smatch match;
    if (std::regex_match(name, match, download) || std::regex_match(name, match, message) ||
        std::regex_match(name, match, prebuiltCopy))
        return match[1].str();
    return std::nullopt;
}

bool isUnnamedTemporary(const std::string& name)
{
    static const std::regex download(R"(.+\.download\.[A-Za-z0-9]{7})");
    static const std::regex message(R"(message-[A-Za-z0-9]{6}\.zip)");
    return std::regex_match(name, download) || std::regex_match(name, message);
}

}  // namespace

std::string QZDownloadTemporaryPrefix(const std::string& archiveName)
{
    return archiveName + ".download-" + std::to_string(::getpid()) + ".";
}

std::string QZMessageTemporaryPrefix()
{
    return "message-" + std::to_string(::getpid()) + "-";
}

void QZRemoveTemporariesOfEndedProcesses(const std::string& directory)
{
    std::error_code failure;
    FileSweepLeftovers(directory);
    std::filesystem::directory_iterator entries(directory, failure);
    if (failure) return;
    const auto now = std::filesystem::file_time_type::clock::now();
    // Stepped with an error code: a folder that fails while read ends the sweep, never the program.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(failure)) {
        if (failure) return;
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
        const std::string name = entry.path().filename().string();
        bool remove = false;
        if (std::optional<std::string> writer = writerOf(name))
            remove = FileWriterIsGone(*writer);
        else if (isUnnamedTemporary(name))
            remove = now - entry.last_write_time(ignored) > kUnnamedTemporaryAge;
        if (remove) std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace tessel
