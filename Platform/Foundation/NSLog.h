#pragma once
// The one log sink, kept as a desktop program keeps its log: each line, stamped for people, is
// appended to <sandbox root>/Library/Logs/<program>.log (at 1 MiB the file is moved aside as
// <program>.log.1 and begun again), or goes to stderr instead when $TESSEL_LOG is "stderr" (read
// at the first line) or there is no sandbox root. A log file that cannot be written (a full disk, a
// read-only folder) is said once on stderr, folded into the line of the next NSLogWarning (which,
// on a disk that refuses the log, names the folder that refuses) or, when none comes, in one line
// of its own at exit; the lines it would have held are dropped. NSLogWarning is for what a person must act on
// (a missing font to install, a store that cannot be used): its line goes to the log and also to
// stderr, once, as "<program>: <line>" without the method name that leads it. While an
// NSLogCapture is alive, lines of both are kept (unstamped) for the test that made it instead.
// The editor's log texts are written with "%s %@": the method name as the editor spells it, then
// the message.

#include "Foundation/NSString.h"

#include <string>
#include <string_view>

namespace tessel {

// Sends one finished line to the sink.
void NSLogMessage(const std::string& line);
void NSLogWarningMessage(const std::string& line);

template <class... Args>
void NSLog(std::string_view format, const Args&... args)
{
    NSLogMessage(NSStringWithFormat(format, args...));
}

template <class... Args>
void NSLogWarning(std::string_view format, const Args&... args)
{
    NSLogWarningMessage(NSStringWithFormat(format, args...));
}

// The file the lines of this process go to now; empty when they go to stderr.
std::string NSLogFilePath();

}  // namespace tessel
