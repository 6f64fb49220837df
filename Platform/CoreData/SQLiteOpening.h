#pragma once
// The one way our stores open an SQLite file (the content store, the analytics store): read-write,
// made when missing, usable from any thread, and one busy timeout set before the first statement,
// long enough for the longest writer of another program on the same root (a content update's save,
// an upload's batch), so a write that meets another waits for it rather than failing. The stores
// keep their file in WAL, where readers never wait on the writer.

#include <string>

struct sqlite3;

namespace tessel {

inline constexpr int kSQLiteBusyTimeoutMilliseconds = 30000;

// SQLITE_OK with *db open, else SQLite's result (*db may then be set for its message; close it).
int SQLiteOpenSharedFile(const std::string& path, sqlite3** db);

// Puts the file in WAL (kept in the file for every later opening); SQLite's result.
int SQLiteUseWriteAheadLog(sqlite3* db);

}  // namespace tessel
