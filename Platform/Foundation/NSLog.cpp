#include "Foundation/NSLog.h"

#include "Foundation/NSLogCapture.h"

#include "Dispatch/DispatchShutdown.h"
#include "Foundation/NSLogFile.h"
#include "Foundation/PlatformSettings.h"
#include "Files/FileFailure.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace tessel {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}
NSLogCapture* currentCapture = nullptr;  // guarded by sinkMutex()

bool logsToStandardError()
{
    static const bool asked = [] {
        const char* value = std::getenv("TESSEL_LOG");
        return value && std::strcmp(value, "stderr") == 0;
    }();
    return asked;
}

std::string logFilePath()
{
    if (logsToStandardError()) return {};
    const std::string root = PlatformSettings::sandboxRoot();
    if (root.empty()) return {};
    return root + "/Library/Logs/" + program_invocation_short_name + ".log";
}

std::string stamped(const std::string& line)
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%s.%03d Tessel[%d:%ld] ", stamp, millis, static_cast<int>(getpid()),
                  static_cast<long>(syscall(SYS_gettid)));
    return prefix + line + "\n";
}

// A log file that cannot be written, not yet said: the next warning on stderr says it in its own
// line, or, when none comes, a line of its own at exit. Guarded by sinkMutex(); never destroyed.
struct HeldLogFailure {
    std::string text;  // "the log PATH cannot be written (REASON)"
    bool ofTheDisk = false;
    bool pending = false;
};
HeldLogFailure& heldLogFailure()
{
    static auto* held = DispatchShutdown::freedAtUnload(new HeldLogFailure);
    return *held;
}

void sayHeldLogFailureAtExit()
{
    std::lock_guard lock(sinkMutex());
    HeldLogFailure& held = heldLogFailure();
    if (!held.pending) return;
    held.pending = false;
    std::fprintf(stderr, "%s: %s; nothing more is logged\n", program_invocation_short_name, held.text.c_str());
}

// What a warning's line on stderr says of a log failure not said yet: nothing when there is none.
std::string foldedLogFailure()
{
    HeldLogFailure& held = heldLogFailure();
    if (!held.pending) return "";
    held.pending = false;
    // The disk that refuses the store refuses the log: said once, as the warning names the folder.
    return held.ofTheDisk ? "; nothing is logged either" : "; " + held.text + ", nothing is logged";
}

// Called with sinkMutex() held. True when the line went to stderr: asked for there, or no root to
// keep a log in. A log file that cannot be written is said once on stderr, with the folder, folded
// into the next warning's line (or in a line of its own at exit), and its lines are dropped after
// that (each is tried again, so a disk with room again takes them).
bool writeToLog(const std::string& line)
{
    // Never destroyed: threads may still log while the process exits.
    static NSLogFile* const file = DispatchShutdown::freedAtUnload(new NSLogFile);
    static bool failureSaid = false;
    const std::string text = stamped(line);
    const std::string path = logFilePath();
    if (path.empty()) {
        std::fputs(text.c_str(), stderr);
        return true;
    }
    errno = 0;
    const bool appended = file->append(path, text);
    const int appendFailure = errno;
    // Once the background work stops, the file is closed (a plugin unloaded leaves no descriptor
    // behind): a line after that opens it for itself.
    static bool closesAtStop = false;
    if (DispatchShutdown::isStopping()) {
        file->close();
    } else if (!closesAtStop) {
        closesAtStop = true;
        DispatchShutdown::addReleaser([] {
            std::lock_guard lock(sinkMutex());
            file->close();
        });
    }
    if (appended) return false;
    errno = appendFailure;
    // A write cut short on a regular file is a full disk (or a file size limit).
    int failure = errno ? errno : ENOSPC;
    if (!failureSaid) {
        failureSaid = true;
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (failure == ENOENT) {
            // The folder could not be made: the disk's answer is the nearest folder's that exists.
            std::error_code ignored;
            while (folder.has_relative_path() && !std::filesystem::exists(folder, ignored))
                folder = folder.parent_path();
            if (const int refusal = FileFolderRefusal(folder.string())) failure = refusal;
        }
        HeldLogFailure& held = heldLogFailure();
        held.text = "the log " + path + " cannot be written (" + FileFailureInFolder(failure, folder.string()) + ")";
        held.ofTheDisk = FileFailureIsTheDisk(failure);
        held.pending = true;
        std::atexit(sayHeldLogFailureAtExit);
    }
    return false;
}

// What stderr shows a person: the message without the method name that leads the editor's lines.
std::string withoutMethodName(const std::string& line)
{
    if (line.size() < 2 || (line[0] != '-' && line[0] != '+') || line[1] != '[') return line;
    const std::size_t end = line.find("] ");
    return end == std::string::npos ? line : line.substr(end + 2);
}

}  // namespace

void NSLogMessage(const std::string& line)
{
    std::lock_guard lock(sinkMutex());
    if (currentCapture) {
        currentCapture->append(line);
        return;
    }
    writeToLog(line);
}

void NSLogWarningMessage(const std::string& line)
{
    std::lock_guard lock(sinkMutex());
    if (currentCapture) {
        currentCapture->append(line);
        return;
    }
    if (!writeToLog(line))
        std::fprintf(stderr, "%s: %s%s\n", program_invocation_short_name, withoutMethodName(line).c_str(),
                     foldedLogFailure().c_str());
}

std::string NSLogFilePath()
{
    return logFilePath();
}

NSLogCapture::NSLogCapture()
{
    std::lock_guard lock(sinkMutex());
    outer_ = currentCapture;
    currentCapture = this;
}

NSLogCapture::~NSLogCapture()
{
    std::lock_guard lock(sinkMutex());
    // Captures end in reverse order of creation; tolerate a misordered end by unlinking wherever
    // this one sits.
    if (currentCapture == this) {
        currentCapture = outer_;
    } else {
        for (NSLogCapture* c = currentCapture; c; c = c->outer_)
            if (c->outer_ == this) c->outer_ = outer_;
    }
}

std::vector<std::string> NSLogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

bool NSLogCapture::contains(std::string_view text) const
{
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void NSLogCapture::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void NSLogCapture::append(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

}  // namespace tessel
