#pragma once
// Putting a bundle assembled whole in a staging folder in place of the earlier one, so that at
// every instant the export folder holds the earlier bundle or the whole new one.

#include <string>

namespace customizer {

// Links into `to` every entry of the earlier bundle `from` that `to` has no namesake of (the
// export's own files replace theirs, taking their modes and owners), folders rebuilt entry by
// entry; copies where the file system cannot link. False, naming the entry, when one cannot be
// kept (neither a file, a folder nor a symbolic link, or a failed copy).
bool QZCarryOverBundleFiles(const std::string& from, const std::string& to, std::string* error);

// Puts the folder `staged` at `bundle` (same file system): a rename when there is no bundle, else
// one exchange of the two folders, after which the earlier bundle is at `staged`. Where the file
// system cannot exchange, the earlier bundle is renamed to `aside` first (the staging folder's
// sweep puts a bundle back when a kill comes between the two). An entry at `bundle` that is not a
// folder is refused and left as it was.
bool QZSwapBundleIn(const std::string& staged, const std::string& bundle, const std::string& aside, std::string* error);

}  // namespace customizer
