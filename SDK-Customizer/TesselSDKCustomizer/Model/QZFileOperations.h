#pragma once
// File steps that never leave a half-written file under a final name: new files are made
// beside their destination under a unique name, written, flushed to disk and renamed into place.
// Every step reports failure with the path and the system's reason.

#include <optional>
#include <string>

namespace customizer {

// A new empty file "<folder>/<prefix><process id>-XXXXXX" (mkstemp), readable by everyone the umask
// allows; what a killed writer leaves of it, a later start sweeps (Model/QZLeftovers.h).
std::optional<std::string> QZMakeUniqueFile(const std::string& folder, const std::string& prefix, std::string* error);
// The file's contents on disk (fsync; a file system that cannot sync, EINVAL, is no failure).
bool QZSyncFile(const std::string& path, std::string* error);
// The folder's entries on disk, so a rename into it survives a crash.
bool QZSyncFolder(const std::string& folder, std::string* error);
// Replaces the contents of `to` by those of `from` and syncs it.
bool QZCopyFileContents(const std::string& from, const std::string& to, std::string* error);
// rename(2): replaces `to` in one step.
bool QZRenameFile(const std::string& from, const std::string& to, std::string* error);
// The bytes under `path`, written beside it and renamed into place, keeping the mode and owner of
// the file replaced; a `path` that is a symbolic link is written through (Model/QZFileReplacement.h).
// Once renamed the file is saved: a folder that cannot be synced after is no failure. The tree's
// writer (Platform/Files/FilePartial.h) answers the same cases alike (testing/WholeFileWriterCases.h).
bool QZWriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);
// ".<name>." of "<folder>/<name>": the prefix of the files made beside it, the name cut short
// where the temporary's name (or SQLite's "-journal" beside it) would pass 255 bytes.
std::string QZHiddenPrefixFor(const std::string& path);
// "<folder>" of "<folder>/<name>", "." for a bare name.
std::string QZParentFolder(const std::string& path);

}  // namespace customizer
