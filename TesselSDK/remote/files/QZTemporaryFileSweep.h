#pragma once
// Temporaries of downloads in the content root's tmp/ carry the id of the process writing them,
// so that a program starting on the root can remove those a killed process left, and only those.

#include <string>

namespace tessel {

// "<name>.download-<pid>." for a pack archive's download, "message-<pid>-" for a message's archive:
// the prefix of this process's temporaries, to which a unique suffix is added.
std::string QZDownloadTemporaryPrefix(const std::string& archiveName);
std::string QZMessageTemporaryPrefix();

// Removes from `directory` the download temporaries of processes no longer running, and those an
// earlier version named without a process id once they are older than any download may last,
// with the partial files of every whole-file writer (FileSweepLeftovers). Any other name, however
// odd, is left as it is.
void QZRemoveTemporariesOfEndedProcesses(const std::string& directory);

}  // namespace tessel
