#pragma once
// The one way our stores open an SQLite file (the content store, the analytics store): read-write,
// made when missing, or read-only; usable from any thread, and one busy timeout set before the
// first statement, long enough for the longest writer of another program on the same root (a
// content update's save, an upload's batch), so a write that meets another waits for it rather
// than failing. The stores keep their file in WAL, where readers never wait on the writer, set by
// SQLiteUseWriteAheadLog alone.

#include <string>

struct sqlite3;

namespace tessel {

inline constexpr int kSQLiteBusyTimeoutMilliseconds = 30000;

// SQLITE_OK with *db open, else SQLite's result (*db may then be set for its message; close it).
int SQLiteOpenSharedFile(const std::string& path, sqlite3** db);

// Read-only as other programs may still change it, which in WAL mode needs the log's shared-memory
// file beside it; where there is none and none can be made (a read-only disk, a full one), the
// file as it is, immutable: nothing in a log beside it was left uncheckpointed by a clean close.
// SQLITE_OK with *db open and its schema readable, else SQLite's result (*db closed and null).
int SQLiteOpenReadOnly(const std::string& path, sqlite3** db);

// Puts the file in WAL (kept in the file for every later opening); SQLite's result.
int SQLiteUseWriteAheadLog(sqlite3* db);

}  // namespace tessel
