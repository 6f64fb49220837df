/*
 * Wraps one prepared SQLite statement. The constructor prepares it, the bind and column methods
 * pass straight through to SQLite, and the destructor finalises it. When preparation fails,
 * statement_ stays null: binds do nothing and step returns the preparation error, so a caller's
 * step loop ends as if nothing matched.
 */
#include "TesselSDK/remote/analytics/QZMetricsStatement.h"

namespace tessel {

QZMetricsStatement::QZMetricsStatement(sqlite3* connection, const std::string& sql)
{
    // A null connection is reported as SQLITE_MISUSE without calling SQLite at all.
    prepareResult_ = connection ? sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement_, nullptr) : SQLITE_MISUSE;
    // sqlite3_prepare_v2 answers SQLITE_OK with a null statement for text that holds no statement;
    // turning that into misuse keeps step from returning SQLITE_OK, which no caller expects.
    if (prepareResult_ == SQLITE_OK && !statement_) prepareResult_ = SQLITE_MISUSE;  // empty text
}

QZMetricsStatement::~QZMetricsStatement()
{
    // sqlite3_finalize does nothing for a null pointer, so the failed-preparation case needs no
    // check here.
    sqlite3_finalize(statement_);
}

void QZMetricsStatement::bindText(int index, const std::optional<std::string>& text)
{
    if (!statement_) return;
    if (text)
        sqlite3_bind_text(statement_, index, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement_, index);
}

void QZMetricsStatement::bindInt(int index, int value)
{
    if (statement_) sqlite3_bind_int(statement_, index, value);
}

void QZMetricsStatement::bindInt64(int index, std::int64_t value)
{
    if (statement_) sqlite3_bind_int64(statement_, index, value);
}

void QZMetricsStatement::bindDouble(int index, double value)
{
    if (statement_) sqlite3_bind_double(statement_, index, value);
}

int QZMetricsStatement::step()
{
    return statement_ ? sqlite3_step(statement_) : prepareResult_;
}

std::optional<std::string> QZMetricsStatement::columnText(int column) const
{
    // The column readers use statement_ unchecked; they only make sense after step returned
    // SQLITE_ROW.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // SQL NULL comes back as a null pointer and becomes nullopt; the length comes from
    // sqlite3_column_bytes, so text with embedded zero bytes is kept whole.
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

int QZMetricsStatement::columnInt(int column) const
{
    return sqlite3_column_int(statement_, column);
}

std::int64_t QZMetricsStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double QZMetricsStatement::columnDouble(int column) const
{
    return sqlite3_column_double(statement_, column);
}

bool QZMetricsStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace tessel
