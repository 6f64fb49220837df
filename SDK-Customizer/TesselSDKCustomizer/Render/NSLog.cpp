/*
 * Formats printf-style lines and routes each one under one process-wide mutex. A line goes to the
 * innermost live NSLogCapture if there is one. Otherwise it goes to stderr, or is stamped and
 * appended through a never-destroyed NSLogFile to the path logSink() fixes at the first line.
 * Captures form a stack through their outer_ pointers, and constructors and destructors keep it
 * linked even when captures end out of order. A failure to log is reported on stderr once, and
 * from then on only warnings reach stderr.
 */
#include "Render/NSLog.h"

#include <errno.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "Render/NSLogFile.h"
#include "Render/QZDataHome.h"

namespace customizer {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}
NSLogCapture* currentCapture = nullptr;  // guarded by sinkMutex()

// The first vsnprintf measures the line and consumes a copy of the arguments, so the second pass
// still has the original list. The buffer gets size() + 1 so the terminator lands on std::string's
// own trailing slot. A negative length, which signals an encoding error, gives an empty line.
std::string formatted(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    return line;
}

// Where the lines go: the log file, stderr (asked for), or nowhere (no home to keep a log in).
struct LogSink {
    enum Kind { File, Stderr, Nowhere } kind;
    std::string path;
};

const LogSink& logSink()
{
    // Built once, with thread-safe static initialisation. TESSEL_LOG and the data home are read
    // only by the first line logged, and later changes to them are ignored.
    static const LogSink sink = []() -> LogSink {
        const char* asked = std::getenv("TESSEL_LOG");
        if (asked && std::strcmp(asked, "stderr") == 0) return {LogSink::Stderr, {}};
        const std::optional<std::string> home = QZDataHome();
        if (!home) return {LogSink::Nowhere, {}};
        // For example, a data home of /h/.local/share and a program named exporter give
        // /h/.local/share/TesselSDKCustomizer/Logs/exporter.log.
        return {LogSink::File, *home + "/TesselSDKCustomizer/Logs/" + program_invocation_short_name + ".log"};
    }();
    return sink;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A bare file name yields ".", so the refusal message still names a folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// As the editor's programs say it: a full disk called full, a read-only one read-only, with the folder.
std::string refusalIn(int error, const std::string& folder)
{
    // Going over a quota is reported the same way as a full disk.
    if (error == ENOSPC || error == EDQUOT) return "the disk holding " + folder + " is full";
    if (error == EROFS) return "the folder " + folder + " is on a read-only disk";
    return folder + ": " + std::strerror(error);
}

std::string stamped(const std::string& line)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Gives lines such as "2000-01-01 12:00:00 TesselSDKCustomizer[4242] text\n". The pid lets
    // lines from several processes sharing one file be told apart.
    return std::string(stamp) + " TesselSDKCustomizer[" + std::to_string(getpid()) + "] " + line + "\n";
}

}  // namespace

void sendToLog(const std::string& line, bool warning)
{
    std::lock_guard lock(sinkMutex());
    // A capture takes the raw line, without a stamp. It takes it before the sink is consulted, so
    // under a capture a warning also never reaches stderr.
    if (currentCapture) {
        currentCapture->append(line);
        return;
    }
    // Never destroyed: the export's thread may still log while the program exits.
    static NSLogFile* file = new NSLogFile;
    // One flag serves both the no-folder notice and the write-failure notice, so whichever comes
    // first silences the other.
    static bool failureSaid = false;
    const LogSink& sink = logSink();
    if (sink.kind == LogSink::Stderr) {
        std::fprintf(stderr, "TesselSDKCustomizer: %s\n", line.c_str());
        return;
    }
    // With no folder, nothing is written, but the function does not return here, so a warning
    // still reaches stderr at the last step.
    if (sink.kind == LogSink::Nowhere && !failureSaid) {
        failureSaid = true;
        std::fprintf(stderr, "%s: the log has no folder: %s; nothing is logged\n", program_invocation_short_name,
                     kQZNoHomeReason);
    }
    // Cleared so that a failed append which leaves errno untouched is reported as a full disk
    // (ENOSPC), not with a stale reason.
    errno = 0;
    if (sink.kind == LogSink::File && !file->append(sink.path, stamped(line)) && !failureSaid) {
        // Said once, then quiet: each line is tried again, so a disk with room again takes them.
        failureSaid = true;
        const int failure = errno ? errno : ENOSPC;
        std::fprintf(stderr, "%s: the log %s cannot be written (%s); nothing more is logged\n",
                     program_invocation_short_name, sink.path.c_str(), refusalIn(failure, folderOf(sink.path)).c_str());
    }
    // Sent even when the file took the line, so a warning lands in both places. The stderr sink
    // returned earlier, which keeps warnings from being printed twice.
    if (warning) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatted(format, args);
    va_end(args);
    sendToLog(line, false);
}

void NSLogWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatted(format, args);
    va_end(args);
    sendToLog(line, true);
}

std::string NSLogFilePath()
{
    // Empty for the stderr and nowhere sinks, since only the file sink has a path. Calling this
    // fixes the sink if no line has been logged yet.
    return logSink().path;
}

NSLogCapture::NSLogCapture()
{
    std::lock_guard lock(sinkMutex());
    outer_ = currentCapture;
    // Pushes this capture on top, so it takes every line until it ends or a newer capture starts.
    currentCapture = this;
}

NSLogCapture::~NSLogCapture()
{
    std::lock_guard lock(sinkMutex());
    if (currentCapture == this) {
        currentCapture = outer_;
        return;
    }
    // The capture is not the innermost one: it is unlinked by pointing its newer neighbour past
    // it. For example, A is made, then B, then A ends: B->outer_ was A and becomes A's outer_.
    for (NSLogCapture* c = currentCapture; c; c = c->outer_)
        if (c->outer_ == this) c->outer_ = outer_;
}

std::vector<std::string> NSLogCapture::lines() const
{
    // A separate mutex from the sink's. append() runs with the sink mutex held and then takes this
    // one, while readers take only this one, so a test can read lines while other threads log.
    std::lock_guard lock(mutex_);
    return lines_;
}

bool NSLogCapture::contains(std::string_view text) const
{
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void NSLogCapture::append(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

}  // namespace customizer
