#include "Foundation/NSLog.h"

#include "Foundation/NSLogCapture.h"

#include "Foundation/NSLogFile.h"
#include "Foundation/PlatformSettings.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// Called with sinkMutex() held. True when the line went to stderr.
bool writeToLog(const std::string& line)
{
    // Never destroyed: threads may still log while the process exits.
    static NSLogFile* file = new NSLogFile;
    const std::string text = stamped(line);
    const std::string path = logFilePath();
    if (!path.empty() && file->append(path, text)) return false;
    std::fputs(text.c_str(), stderr);
    return true;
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
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, withoutMethodName(line).c_str());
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
