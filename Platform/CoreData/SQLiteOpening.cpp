#include "CoreData/SQLiteOpening.h"

#include <sqlite3.h>

namespace tessel {

int SQLiteOpenSharedFile(const std::string& path, sqlite3** db)
{
    const int result =
        sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) return result;
    sqlite3_busy_timeout(*db, kSQLiteBusyTimeoutMilliseconds);
    return SQLITE_OK;
}

int SQLiteUseWriteAheadLog(sqlite3* db)
{
    return sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

}  // namespace tessel
