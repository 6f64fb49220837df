/*
 * Opens the stores' SQLite connections in two ways: read-write with creation and the shared busy
 * timeout, or read-only through a `file:` URI, trying `mode=ro` first and `immutable=1` second and
 * keeping a connection only once a query has read its schema. Putting the file in WAL is a
 * separate call on a handle that is already open.
 */
#include "CoreData/SQLiteOpening.h"

#include <sqlite3.h>

namespace tessel {

namespace {

// A file name as SQLite's URI form takes it, with `query` ("mode=ro").
std::string fileURI(const std::string& path, const char* query)
{
    static const char* digits = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        // Escapes the characters a URI would otherwise read as syntax, plus control and non-ASCII
        // bytes, as two hex digits: "/a b%" becomes "file:/a b%25?mode=ro" (a space, 0x20, is
        // kept).
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + query;
}

}  // namespace

int SQLiteOpenSharedFile(const std::string& path, sqlite3** db)
{
    const int result =
        sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) return result;
    sqlite3_busy_timeout(*db, kSQLiteBusyTimeoutMilliseconds);
    return SQLITE_OK;
}

int SQLiteOpenReadOnly(const std::string& path, sqlite3** db)
{
    int result = SQLITE_CANTOPEN;
    // The order matters: `mode=ro` still sees other programs' changes, and `immutable=1` is only
    // the fallback when that cannot work.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        const std::string name = fileURI(path, query);
        result = sqlite3_open_v2(name.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        // Opening a connection does not read the file, so this query is what shows whether the
        // mode works here, for example when the WAL's shared-memory file cannot be made.
        if (result == SQLITE_OK) result = sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) {
            // After the first look: a file another program holds locked is read as it is at once.
            sqlite3_busy_timeout(*db, kSQLiteBusyTimeoutMilliseconds);
            return SQLITE_OK;
        }
        sqlite3_close_v2(*db);
        *db = nullptr;
    }
    return result;
}

int SQLiteUseWriteAheadLog(sqlite3* db)
{
    return sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

}  // namespace tessel
