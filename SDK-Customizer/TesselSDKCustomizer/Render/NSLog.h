#pragma once
// The customizer's log sink, kept as a desktop program keeps its log: one line per call, appended
// to $XDG_DATA_HOME/TesselSDKCustomizer/Logs/<program>.log (~/.local/share when the variable is
// unset or relative; at 1 MiB the file is moved aside as <program>.log.1 and begun again), or to
// stderr instead when $TESSEL_LOG is "stderr" (both read at the first line). A file that cannot be
// written (a full disk, a read-only folder) is said once on stderr, one line naming the folder, and
// the lines it would have held are dropped; so is a log with no folder to go to (no home: HOME unset
// and no account in the password database), said once likewise. NSLogWarning is for what a person must act on: its
// line also reaches stderr, as
// "<program>: <line>". While an NSLogCapture is alive, lines of both go to the innermost one
// instead (tests). printf formats; safe from any thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace customizer {

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file the lines of this process go to; empty when they go to stderr or nowhere.
std::string NSLogFilePath();

class NSLogCapture {
public:
    NSLogCapture();
    ~NSLogCapture();
    NSLogCapture(const NSLogCapture&) = delete;
    NSLogCapture& operator=(const NSLogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;

private:
    friend void sendToLog(const std::string& line, bool warning);
    void append(const std::string& line);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    NSLogCapture* outer_ = nullptr;
};

}  // namespace customizer
