/*
 * Pairs the upload blob with the ids of the exact rows it came from, and later deletes only those
 * ids, so events and headers written while an upload is under way outlive its cleanup. The ids
 * reach SQLite as JSON arrays of integers.
 */
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"

#include "TesselSDK/remote/analytics/QZMetricsStatement.h"

namespace tessel {

namespace {

// Collects the first column of each row until a step gives no row.
std::vector<std::int64_t> readIds(sqlite3* connection, const char* sql)
{
    QZMetricsStatement statement(connection, sql);
    std::vector<std::int64_t> ids;
    while (statement.step() == SQLITE_ROW) ids.push_back(statement.columnInt64(0));
    return ids;
}

// The ids as a JSON array, which one statement reads through json_each.
std::string idList(const std::vector<std::int64_t>& ids)
{
    // For ids 3 and 7 the text is [3,7]; an empty vector gives [], which matches no row.
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) list += ',';
        list += std::to_string(ids[i]);
    }
    list += ']';
    return list;
}

}  // namespace

QZMetricsUploadBatch QZMetricsDatabase::uploadBatch()
{
    // One savepoint holds one read snapshot, so another connection's writes cannot fall between
    // the blob and the ids.
    QZMetricsUploadBatch batch;
    // If the savepoint cannot start, the three reads still run, each on its own.
    bool inSavepoint = beginTransaction("read_upload_batch");
    batch.blob = uploadBlobString();
    batch.eventIds = readIds(databaseConnection_, "SELECT event_id FROM events");
    batch.headerSequenceNumbers = readIds(databaseConnection_, "SELECT sequence_number FROM upload_headers");
    if (inSavepoint) releaseTransaction("read_upload_batch");
    return batch;
}

bool QZMetricsDatabase::deleteUploadedRows(const QZMetricsUploadBatch& batch)
{
    if (!beginTransaction("delete_uploaded_rows")) return false;
    // Both statements are prepared before either runs; if either does not finish, the rollback
    // also undoes the other's deletions.
    QZMetricsStatement events(databaseConnection_,
                              "DELETE FROM events WHERE event_id IN (SELECT value FROM json_each(?))");
    events.bindText(1, idList(batch.eventIds));
    QZMetricsStatement headers(databaseConnection_,
                               "DELETE FROM upload_headers WHERE sequence_number IN (SELECT value FROM json_each(?))");
    headers.bindText(1, idList(batch.headerSequenceNumbers));
    if (events.step() == SQLITE_DONE && headers.step() == SQLITE_DONE)
        return releaseTransaction("delete_uploaded_rows");
    rollbackTransaction("delete_uploaded_rows");
    return false;
}

}  // namespace tessel
