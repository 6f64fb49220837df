#pragma once
// What killed writers leave behind, and the one place that tells a leftover from any other file:
// a table of the names our writers give their temporaries (FileLeftovers.cpp), each with the rule
// that says when one may go. A partial file is ".tessel.partial-PID-N" (FilePartial.h), a folder
// probe ".tessel.probe-PID-N" (FileFailure.h; earlier versions made ".tessel.probe-PID"); earlier
// versions left "NAME.png.partial-PID-N" (and .jpg, .jpeg) beside photos and
// "NAME.plist.tmp.PID.N" beside preferences, and, in the content root's tmp/,
// downloads as "NAME.download-PID.XXXXXXX", message archives as "message-PID-XXXXXX.zip" and copies
// of the prebuilt store as "TesselContentPackCompiledDatabase.PID.sqlite" (with its -journal, -wal,
// -shm); older ones named downloads and message archives without the PID, and left ".NAME.XXXXXX"
// beside a pack archive copied across file systems, and those go once untouched for an hour,
// longer than any download lasts. A sweep takes only regular files: never a link, a folder, a
// live writer's file or a name of another shape.

#include <string>
#include <string_view>

namespace tessel {

// Where a sweep runs: the shapes of tmp/ are known in the content root's temporary folder alone,
// and those beside pack archives in the folders of pack archives alone, so that a person's
// "message-123-abc123.zip" or ".holiday.zip.a1B2c3" beside a photo is never taken for one.
enum class FileLeftoverFolder { Any, Temporary, PackArchives };

// Whether the process `digits` names has ended. Digits only, without a sign or a leading zero,
// any number of them: one beyond every process id names no process, so it has ended. Anything
// else ("", "-1", "0", "007", "12a") and this very process answer false: the file is kept.
bool FileWriterIsGone(std::string_view digits);

// Removes from `folder` the leftovers of writers that are gone. A folder that cannot be read,
// or a file that cannot be removed (a read-only disk), is left as it is, quietly.
void FileSweepLeftovers(const std::string& folder, FileLeftoverFolder kind = FileLeftoverFolder::Any);

}  // namespace tessel
