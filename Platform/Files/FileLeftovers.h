#pragma once
// What killed writers leave behind, and the one reading of the process id their names carry.
// A partial file is ".tessel.partial-PID-N" (FilePartial.h), a folder probe ".tessel.probe-PID";
// earlier versions left "NAME.png.partial-PID-N" (and .jpg, .jpeg) beside photos and
// "NAME.plist.tmp.PID.N" beside preferences. A sweep takes those whose writer is gone, and only
// regular files: never a link, a folder, a live writer's file or a name of another shape.

#include <string>
#include <string_view>

namespace tessel {

// Whether the process `digits` names has ended. Digits only, without a sign or a leading zero,
// any number of them: one beyond every process id names no process, so it has ended. Anything
// else ("", "-1", "0", "007", "12a") and this very process answer false: the file is kept.
bool FileWriterIsGone(std::string_view digits);

// The writer named in a leftover's name, when it is one of the shapes above; empty otherwise.
std::string_view FileLeftoverWriter(std::string_view name);

// Removes from `folder` the leftovers of writers that are gone. A folder that cannot be read,
// or a file that cannot be removed (a read-only disk), is left as it is, quietly.
void FileSweepLeftovers(const std::string& folder);

}  // namespace tessel
