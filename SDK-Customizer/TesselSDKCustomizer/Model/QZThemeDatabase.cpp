/*
 * Checks, creates, reads and writes the attribute table of theme databases. QZReadThemeFile and
 * QZValidateThemeFile open a file read-only and run QZCheckThemeDatabase before anything is read,
 * so a foreign file is refused with a reason. Writers go through inTransaction, which wraps
 * writeChangedRows so that only attributes whose values differ are deleted and inserted again.
 * Rows are turned into values by fixed column positions, which the check holds to kColumns.
 */
#include "Model/QZThemeDatabase.h"

#include <algorithm>
#include <vector>

namespace customizer {
namespace {

// These are the exact columns, in cid order, that the check requires. valueOfRow reads colour from
// columns 1 to 4 and the flag from 5, while bindValue binds parameters 2 to 6, because parameters
// count from 1.
const char* const kColumns[] = {"name", "red", "green", "blue", "alpha", "flag"};

// A column that is NULL or holds text is no number, and it makes the row one of the wrong form.
bool isNumber(const QZSQLiteStatement& row, int column)
{
    int type = row.columnType(column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A row whose needed columns are not all numbers gives a default-constructed value, never a
// partial colour. Any nonzero flag is true; for example, 0.5 gives true.
QZAttributeValue valueOfRow(const QZSQLiteStatement& row, QZAttributeKind kind)
{
    if (kind == QZAttributeKind::Flag) {
        if (!isNumber(row, 5)) return {};
        return row.columnDouble(5) != 0;
    }
    for (int column = 1; column <= 4; ++column)
        if (!isNumber(row, column)) return {};
    return NSColor::colorWithCalibratedRed(row.columnDouble(1), row.columnDouble(2), row.columnDouble(3),
                                           row.columnDouble(4));
}

// A colour binds parameters ?2 to ?5 and a flag binds ?6; the parameters left unbound stay NULL
// because the caller clears bindings first. The caller skips empty values, so std::get<bool> meets
// only flags here.
bool bindValue(QZSQLiteStatement& insert, const QZAttributeValue& value)
{
    if (const auto* color = std::get_if<NSColorPtr>(&value)) {
        const NSColor& c = **color;
        return insert.bindDouble(2, c.redComponent()) == SQLITE_OK &&
               insert.bindDouble(3, c.greenComponent()) == SQLITE_OK &&
               insert.bindDouble(4, c.blueComponent()) == SQLITE_OK &&
               insert.bindDouble(5, c.alphaComponent()) == SQLITE_OK;
    }
    return insert.bindInteger(6, std::get<bool>(value) ? 1 : 0) == SQLITE_OK;
}

}  // namespace

std::optional<std::string> QZCheckThemeDatabase(QZSQLiteDatabase& database)
{
    std::string error;
    std::optional<int64_t> applicationID = database.queryInteger("PRAGMA application_id", &error);
    if (!applicationID) return error;
    if (*applicationID != kQZThemeApplicationID) return database.path() + ": is no theme file of this program";
    std::optional<int64_t> version = database.queryInteger("PRAGMA user_version", &error);
    if (!version) return error;
    // An older or equal version is accepted; user_version 2 is refused while kQZThemeSchemaVersion
    // is 1.
    if (*version > kQZThemeSchemaVersion)
        return database.path() + ": was written by a newer version of this program (schema " +
               std::to_string(*version) + ")";

    // Requiring type "table" and text starting with "CREATE TABLE" excludes views and "CREATE
    // VIRTUAL TABLE" entries.
    QZSQLiteStatement table = database.prepare("SELECT type, sql FROM sqlite_schema WHERE name = 'attribute'", &error);
    if (!table) return error;
    int status = table.step();
    // This separates a failed step, which has SQLite's message, from a missing row.
    if (status != SQLITE_ROW && status != SQLITE_DONE) return database.lastError();
    if (status != SQLITE_ROW || table.columnText(0) != "table" || table.columnText(1).rfind("CREATE TABLE", 0) != 0)
        return database.path() + ": holds no attribute table";

    QZSQLiteStatement columns =
        database.prepare("SELECT name FROM pragma_table_info('attribute') ORDER BY cid", &error);
    if (!columns) return error;
    std::vector<std::string> names;
    while ((status = columns.step()) == SQLITE_ROW) names.push_back(columns.columnText(0));
    if (status != SQLITE_DONE) return database.lastError();
    // std::equal with four iterators also requires the same length, so an extra column, a missing
    // one or a different order is refused.
    if (!std::equal(names.begin(), names.end(), std::begin(kColumns), std::end(kColumns)))
        return database.path() + ": its attribute table has other columns";

    // quick_check's first row is "ok" when it finds nothing; otherwise the first row's message is
    // reported.
    QZSQLiteStatement check = database.prepare("PRAGMA quick_check", &error);
    if (!check) return error;
    status = check.step();
    if (status != SQLITE_ROW) return database.lastError();
    if (check.columnText(0) != "ok") return database.path() + ": is damaged (" + check.columnText(0) + ")";
    return std::nullopt;
}

// Journal mode DELETE is set before the table is made, so the file is never in write-ahead-log
// mode.
bool QZCreateThemeSchema(QZSQLiteDatabase& database, std::string* error)
{
    std::string header = "PRAGMA application_id = " + std::to_string(kQZThemeApplicationID) + ";" +
                         "PRAGMA user_version = " + std::to_string(kQZThemeSchemaVersion) + ";";
    return database.execute("PRAGMA journal_mode = DELETE;" + header +
                                "CREATE TABLE attribute (name TEXT PRIMARY KEY NOT NULL, red REAL, green REAL, "
                                "blue REAL, alpha REAL, flag INTEGER);",
                            error);
}

// Each known name sets its attribute, and a row of the wrong form sets the default value. Unknown
// names are skipped, so a file from a later schema with extra attributes still reads.
std::optional<OverallAppearance> QZReadThemeRecord(QZSQLiteDatabase& database, std::string* error)
{
    QZSQLiteStatement rows = database.prepare("SELECT name, red, green, blue, alpha, flag FROM attribute", error);
    if (!rows) return std::nullopt;
    OverallAppearance record;
    int status;
    while ((status = rows.step()) == SQLITE_ROW) {
        std::optional<QZAttribute> attribute = QZAttributeNamed(rows.columnText(0));
        if (!attribute) continue;
        record.setValue(*attribute, valueOfRow(rows, QZDescriptionOf(*attribute).kind));
    }
    // The loop ends on SQLITE_DONE or on an error; an error discards the partly read record.
    if (status != SQLITE_DONE) {
        if (error) *error = database.lastError();
        return std::nullopt;
    }
    return record;
}

namespace {

// Inside a transaction the caller opened: false with the reason when a row cannot be written.
bool writeChangedRows(QZSQLiteDatabase& database, const OverallAppearance& from, const OverallAppearance& to,
                      std::string* error)
{
    QZSQLiteStatement remove = database.prepare("DELETE FROM attribute WHERE name = ?1", error);
    QZSQLiteStatement insert = database.prepare(
        "INSERT INTO attribute (name, red, green, blue, alpha, flag) VALUES (?1, ?2, ?3, ?4, ?5, ?6)", error);
    if (!remove || !insert) return false;
    for (const QZAttributeDescription& attribute : QZAppearanceAttributes()) {
        const QZAttributeValue& value = to.primitiveValue(attribute.attribute);
        // Unchanged attributes are not touched, so their rows stay as they are.
        if (QZAttributeValuesEqual(from.primitiveValue(attribute.attribute), value)) continue;
        // The statement was stepped to SQLITE_DONE in an earlier turn and must be reset before it
        // is used again.
        remove.reset();
        // A change is a delete followed by an insert, so an attribute that becomes unset stops
        // after the delete and has no row.
        if (remove.bindText(1, attribute.name) != SQLITE_OK || remove.step() != SQLITE_DONE) {
            if (error) *error = database.lastError();
            return false;
        }
        if (std::holds_alternative<std::monostate>(value)) continue;
        insert.reset();
        // Bindings are cleared, so a flag row written after a colour row does not keep the earlier
        // red, green, blue and alpha.
        insert.clearBindings();
        if (insert.bindText(1, attribute.name) != SQLITE_OK || !bindValue(insert, value) ||
            insert.step() != SQLITE_DONE) {
            if (error) *error = database.lastError();
            return false;
        }
    }
    return true;
}

// Runs `write` in one IMMEDIATE transaction: all or nothing.
template <typename Write>
bool inTransaction(QZSQLiteDatabase& database, std::string* error, Write write)
{
    // IMMEDIATE takes the write lock at BEGIN, so a busy store is waited for under the busy
    // timeout here rather than failing halfway through the writes.
    if (!database.execute("BEGIN IMMEDIATE", error)) return false;
    if (!write() || !database.execute("COMMIT", error)) {
        // The rollback's own error is dropped, so `error` keeps the first reason.
        database.execute("ROLLBACK", nullptr);
        return false;
    }
    return true;
}

}  // namespace

bool QZWriteThemeChanges(QZSQLiteDatabase& database, const OverallAppearance& from, const OverallAppearance& to,
                         std::string* error)
{
    // `from` must be what the database holds; a row that differs from it would be missed or
    // deleted without need.
    return inTransaction(database, error, [&] { return writeChangedRows(database, from, to, error); });
}

bool QZWriteThemeRecord(QZSQLiteDatabase& database, const OverallAppearance& to, std::string* error)
{
    return inTransaction(database, error, [&] {
        // The record is read inside the same transaction, so no other writer can change it between
        // the read and the write.
        const std::optional<OverallAppearance> held = QZReadThemeRecord(database, error);
        return held && writeChangedRows(database, *held, to, error);
    });
}

std::optional<OverallAppearance> QZReadThemeFile(const std::string& path, std::string* error)
{
    // The file is opened read-only and checked before it is read, so a malformed file is refused
    // with a reason rather than read in part.
    std::unique_ptr<QZSQLiteDatabase> database = QZSQLiteDatabase::open(path, QZSQLiteDatabase::Mode::ReadOnly, error);
    if (!database) return std::nullopt;
    if (std::optional<std::string> refusal = QZCheckThemeDatabase(*database)) {
        if (error) *error = *refusal;
        return std::nullopt;
    }
    return QZReadThemeRecord(*database, error);
}

bool QZValidateThemeFile(const std::string& path, std::string* error)
{
    std::unique_ptr<QZSQLiteDatabase> database = QZSQLiteDatabase::open(path, QZSQLiteDatabase::Mode::ReadOnly, error);
    if (!database) return false;
    std::optional<std::string> refusal = QZCheckThemeDatabase(*database);
    if (refusal && error) *error = *refusal;
    return !refusal;
}

}  // namespace customizer
