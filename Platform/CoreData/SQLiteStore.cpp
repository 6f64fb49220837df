/*
 * Maps a managed object model onto SQLite. Each root entity gets one table named "E_" plus its
 * name, with `Z_PK`, `Z_ENT` (the concrete entity's name) and one column per attribute ("A_") or
 * to-one relationship ("R_") across its whole hierarchy; to-many relationships get no column.
 * `open` connects, checks the file's header, reconciles the schema with the model, reads or writes
 * the identifier in `Z_METADATA` and builds indexes. Reads go through `selectRows` and `readRow`,
 * which map columns to properties with a per-query `RowLayout` and reuse statements cached by
 * their SQL text. Writes prepare a fresh statement each time and are bracketed by `begin` and
 * `commit` or `rollback`.
 */
#include "CoreData/SQLiteStore.h"

#include "CoreData/CoreDataErrors.h"
#include "CoreData/NSPersistentStore.h"
#include "CoreData/SQLiteOpening.h"
#include "Foundation/NSUUID.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

namespace tessel {

namespace {

struct Column {
    std::string name;
    std::string type;
    std::shared_ptr<NSPropertyDescription> property;
};

// Doubles every embedded double quote and wraps the result in double quotes, so any name becomes
// one SQL identifier: `a"b` becomes `"a""b"`.
std::string quoted(const std::string& identifier)
{
    std::string text = "\"";
    for (char c : identifier) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + "\"";
}

// Every entity of a hierarchy shares its root's table, so only `Z_ENT` tells a subentity's rows
// apart.
std::string tableName(const NSEntityDescription& entity)
{
    return quoted("E_" + entity.rootEntity()->name());
}

std::string declaredType(const NSPropertyDescription& property)
{
    auto* attribute = dynamic_cast<const NSAttributeDescription*>(&property);
    if (!attribute) return "REFERENCE";
    switch (attribute->attributeType()) {
    case NSAttributeType::String: return "TEXT";
    case NSAttributeType::Integer64: return "INTEGER";
    case NSAttributeType::Double: return "REAL";
    case NSAttributeType::Boolean: return "BOOLEAN";
    case NSAttributeType::Date: return "TIMESTAMP";
    case NSAttributeType::BinaryData: return "BLOB";
    case NSAttributeType::Transformable: return "TRANSFORMABLE";
    }
    return "BLOB";
}

// The prefix keeps an attribute and a relationship with the same name in separate columns. It also
// lets `readRow` drop two characters to find the property: the attribute "title" is stored as
// `A_title`.
std::string columnName(const NSPropertyDescription& property)
{
    return (dynamic_cast<const NSAttributeDescription*>(&property) ? "A_" : "R_") + property.name();
}

// Depth-first, so each entity comes before its subentities and the root comes first.
void collectHierarchy(const std::shared_ptr<NSEntityDescription>& entity,
                      std::vector<std::shared_ptr<NSEntityDescription>>& out)
{
    out.push_back(entity);
    for (const auto& sub : entity->subentities()) collectHierarchy(sub, out);
}

// Every stored column of the hierarchy under `root`, in declaration order.
std::vector<Column> columnsOf(const std::shared_ptr<NSEntityDescription>& root)
{
    std::vector<std::shared_ptr<NSEntityDescription>> hierarchy;
    collectHierarchy(root, hierarchy);
    std::vector<Column> columns;
    // A second property with an already-seen column name adds nothing, as when two subentities
    // declare the same property. The first one met keeps the column and its declared type.
    std::set<std::string> seen;
    for (const auto& entity : hierarchy) {
        for (const auto& property : entity->ownProperties()) {
            auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property.get());
            // A to-many relationship is read through the to-one column on the other side, so it
            // needs no column of its own.
            if (relationship && relationship->isToMany()) continue;
            std::string name = columnName(*property);
            if (seen.insert(name).second) columns.push_back({name, declaredType(*property), property});
        }
    }
    return columns;
}

std::shared_ptr<NSError> sqliteError(sqlite3* db, NSInteger code, const std::string& what)
{
    // A null handle means SQLite could not even allocate the connection, hence the fixed message.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    return NSCoreDataError(code, what + ": " + message);
}

// Failures of the file or the machine, not of the data: a full disk, an I/O error, a busy or
// unreadable file. A store failing so is whole and must not be taken for damaged.
bool isFailureOfTheFileSystem(int result)
{
    // Masking reduces an extended result code to its primary one: `SQLITE_IOERR_READ` (266)
    // becomes 10, which is `SQLITE_IOERR`.
    switch (result & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS: return true;
    default: return false;
    }
}

// Owns one prepared statement. If preparing fails, `statement_` stays null and the object tests
// false, so every caller checks it before stepping. Copying is deleted so that a statement is
// finalized, or reset, exactly once.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr); }
    // A statement of the store's cache: reset and unbound when done with, not finalized, so that
    // it holds no read transaction open between uses.
    explicit Statement(sqlite3_stmt* cached) : statement_(cached), cached_(true) {}
    ~Statement()
    {
        if (!cached_) {
            // Finalizing a null statement is a no-op in SQLite, so a failed prepare needs no
            // special case here.
            sqlite3_finalize(statement_);
        } else if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool cached_ = false;
};

// Falls back to a one-off statement, finalized on destruction, whenever the cache gives none. Copy
// elision lets the non-copyable `Statement` be returned by value.
Statement reusable(sqlite3* db, sqlite3_stmt* cached, const std::string& sql)
{
    if (cached) return Statement(cached);
    return Statement(db, sql);
}

// Reads use few distinct queries, many times each (one per object whose items are read).
constexpr std::size_t kCachedStatementLimit = 64;

// Booleans are bound as 0 or 1 and dates as seconds since 1970 in a double. Nil and any kind not
// listed here bind NULL. `SQLITE_TRANSIENT` makes SQLite copy text and bytes, so the `Value` need
// not outlive the step.
void bindValue(sqlite3_stmt* statement, int index, const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Bool: sqlite3_bind_int64(statement, index, value.boolValue() ? 1 : 0); break;
    case Value::Kind::Integer: sqlite3_bind_int64(statement, index, value.longLongValue()); break;
    case Value::Kind::Real: sqlite3_bind_double(statement, index, value.doubleValue()); break;
    case Value::Kind::String: {
        const std::string* text = value.asString();
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Date: sqlite3_bind_double(statement, index, value.asDate()->timeIntervalSince1970); break;
    case Value::Kind::Data: {
        const Value::Data* bytes = value.asData();
        // A null pointer would bind NULL, so empty data points at "" with length 0 and is stored
        // as a zero-length blob instead.
        sqlite3_bind_blob(statement, index, bytes->empty() ? "" : static_cast<const void*>(bytes->data()),
                          static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_null(statement, index); break;
    }
}

// Converts by the model's type, not the stored type, so SQLite converts whatever the column holds:
// text "12" in an Integer64 column reads as 12, and a stored 2 in a Boolean column reads as YES.
// Relationships read as integer row numbers. A transformable attribute without a transformer reads
// as nil.
Value readValue(sqlite3_stmt* statement, int index, const NSPropertyDescription& property)
{
    // NULL is nil for every type; checking it first keeps the conversions below from turning it
    // into 0 or an empty string.
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) return {};
    auto* attribute = dynamic_cast<const NSAttributeDescription*>(&property);
    if (!attribute) return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, index)));
    auto blob = [&] {
        auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
        return Value::Data(bytes, bytes + sqlite3_column_bytes(statement, index));
    };
    switch (attribute->attributeType()) {
    case NSAttributeType::String:
        return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                                 sqlite3_column_bytes(statement, index)));
    case NSAttributeType::Integer64: return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, index)));
    case NSAttributeType::Double: return Value(sqlite3_column_double(statement, index));
    case NSAttributeType::Boolean: return Value(sqlite3_column_int64(statement, index) != 0);
    case NSAttributeType::Date: return Value::date(sqlite3_column_double(statement, index));
    case NSAttributeType::BinaryData: return Value(blob());
    case NSAttributeType::Transformable:
        return attribute->valueTransformer() ? attribute->valueTransformer()->reverseTransformedValue(Value(blob()))
                                             : Value();
    }
    return {};
}

}  // namespace

// How the columns of one query's rows map to the properties of each entity met in them, worked
// out once per query rather than once per row.
struct SQLiteStore::RowLayout {
    // `columns` is indexed by column position. An empty pair marks a column that belongs to no
    // property of this entity, such as a sibling subentity's column. `entity` is null when the
    // model has no entity with that `Z_ENT` name.
    struct OfEntity {
        std::shared_ptr<NSEntityDescription> entity;
        std::vector<std::pair<std::string, std::shared_ptr<NSPropertyDescription>>> columns;  // by column
    };
    // Read once, from the first row of the statement, and shared by every entity met afterwards.
    std::vector<std::string> columnNames;
    // `std::less<>` lets `readRow` look up an entry by `string_view` without building a string for
    // each row.
    std::map<std::string, OfEntity, std::less<>> entities;  // by Z_ENT
};

// The steps run in order: connect, check the header, reconcile the schema, then optionally check
// integrity. `:memory:` is never read-only and skips the header check. On any failure the returned
// null drops `store`, whose destructor closes `db_`.
std::unique_ptr<SQLiteStore> SQLiteStore::open(const std::string& path, std::shared_ptr<NSManagedObjectModel> model,
                                               const Value& options, std::shared_ptr<NSError>* error)
{
    std::unique_ptr<SQLiteStore> store(new SQLiteStore);
    store->path_ = path;
    store->model_ = std::move(model);
    store->readOnly_ = options[NSReadOnlyPersistentStoreOption].boolValue() && path != ":memory:";
    if (store->readOnly_) {
        if (!store->openReadOnly()) {
            NSError::assign(error, NSCoreDataError(NSFileReadUnknownError, "cannot read the store at " + path));
            return nullptr;
        }
    } else if (SQLiteOpenSharedFile(path, &store->db_) != SQLITE_OK) {
        NSError::assign(error, sqliteError(store->db_, NSFileReadUnknownError, "cannot open the store at " + path));
        return nullptr;
    }
    if (path != ":memory:" && !store->fileShowsDatabaseHeader()) {
        NSError::assign(error, NSCoreDataError(NSFileReadCorruptFileError, "the file at " + path + " is no store"));
        return nullptr;
    }
    if (!store->prepareSchema(options, error)) return nullptr;
    if (options[NSSQLiteCheckIntegrityOption].boolValue() && !store->passesIntegrityCheck(error)) return nullptr;
    return store;
}

bool SQLiteStore::openReadOnly()
{
    return SQLiteOpenReadOnly(path_, &db_) == SQLITE_OK;
}

// Damage that reading the schema does not meet (an index missing rows, a page of another table)
// would otherwise show later as rows missing from every fetch.
bool SQLiteStore::passesIntegrityCheck(std::shared_ptr<NSError>* error)
{
    // The argument 1 stops the check at the first problem, so the message carries at most one
    // finding. With no problems the single row reads "ok".
    Statement check(db_, "PRAGMA integrity_check(1)");
    const int result = check ? sqlite3_step(check.get()) : sqlite3_errcode(db_);
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (text && std::string_view(text) == "ok") return true;
        NSError::assign(error, NSCoreDataError(NSFileReadCorruptFileError,
                                               "store " + path_ + " is damaged: " + (text ? text : "")));
        return false;
    }
    // A failure before any row, such as a damaged page met while checking, counts as corruption
    // only when SQLite says so. Any other failure is reported as an unreadable file.
    const NSInteger code = (result & 0xff) == SQLITE_CORRUPT || (result & 0xff) == SQLITE_NOTADB
                               ? NSFileReadCorruptFileError
                               : NSFileReadUnknownError;
    NSError::assign(error, sqliteError(db_, code, "store " + path_));
    return false;
}

// SQLite would read the pages of a "-wal" left beside a file that is no database and take the pair
// for a store: the file itself must show the database header. It is read through the connection's
// own descriptor, before any transaction reads the WAL: opening and closing the file apart would
// drop every POSIX lock this process holds on it, the locks other processes' connections rely on
// to know that this one is still using the WAL.
bool SQLiteStore::fileShowsDatabaseHeader()
{
    // If the file handle or its size cannot be had, or the file is still empty (a new store not
    // yet written), this answers yes and leaves the decision to `prepareSchema`. The 16 bytes
    // compared are the 15-character header text plus its terminating NUL.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return true;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size == 0) return true;
    char header[16] = {};
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK &&
           std::memcmp(header, "SQLite format 3", 16) == 0;
}

SQLiteStore::~SQLiteStore()
{
    // Cached statements are finalized before closing; with any left open, `sqlite3_close_v2` would
    // keep the connection alive until they were finalized.
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

// Answers null in three cases. The first is when this SQL's statement is mid-step, as in a nested
// read of the same query inside a loop over its rows. The second is when the cache already holds
// 64 statements; nothing is evicted, so new SQL is then prepared each time. The third is when
// preparing fails. Cached statements live until the store is destroyed.
sqlite3_stmt* SQLiteStore::cachedStatement(const std::string& sql)
{
    auto found = statements_.find(sql);
    if (found != statements_.end()) return sqlite3_stmt_busy(found->second) ? nullptr : found->second;
    if (statements_.size() >= kCachedStatementLimit) return nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    statements_.emplace(sql, statement);
    return statement;
}

bool SQLiteStore::execute(const std::string& sql, std::shared_ptr<NSError>* error, NSInteger code)
{
    // `failed` always answers false, so this answers true only on `SQLITE_OK`, and records the
    // error otherwise.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || failed(error, code);
}

bool SQLiteStore::failed(std::shared_ptr<NSError>* error, NSInteger code)
{
    // Uses the connection's latest result. Corruption overrides the caller's code with a
    // corrupt-file error, and a file-system failure overrides it with an unknown read error; any
    // other result keeps the caller's code.
    int result = sqlite3_errcode(db_);
    if (result == SQLITE_NOTADB || result == SQLITE_CORRUPT)
        code = NSFileReadCorruptFileError;
    else if (isFailureOfTheFileSystem(result))
        code = NSFileReadUnknownError;
    NSError::assign(error, sqliteError(db_, code, "store " + path_));
    return false;
}

bool SQLiteStore::prepareSchema(const Value& options, std::shared_ptr<NSError>* error)
{
    // Reading the schema first tells a file that is no database from one that is.
    if (!execute("SELECT count(*) FROM sqlite_master", error, NSFileReadUnknownError)) return false;
    if (path_ != ":memory:" && !readOnly_) {
        Value pragmas = options["NSSQLitePragmasOption"];
        if (!pragmas.isDictionary()) pragmas = Value::dictionary();
        // The stores' journal, unless the caller names another, set as every store sets it.
        if (pragmas["journal_mode"].isNil() && SQLiteUseWriteAheadLog(db_) != SQLITE_OK)
            return failed(error, NSFileReadUnknownError);
        for (const auto& key : pragmas.allKeys()) {
            bool plainName = !key.empty() && std::all_of(key.begin(), key.end(),
                                                         [](unsigned char c) { return std::isalnum(c) || c == '_'; });
            std::string value = pragmas[key].stringValue();
            if (!plainName || value.find('\'') != std::string::npos) {
                NSError::assign(error, NSCoreDataError(NSPersistentStoreInvalidTypeError, "bad SQLite pragma " + key));
                return false;
            }
            if (!execute("PRAGMA " + key + " = '" + value + "'", error, NSFileReadUnknownError)) return false;
        }
    }

    std::set<std::string> tables;
    {
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (list && sqlite3_step(list.get()) == SQLITE_ROW)
            tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    }
    // No `Z_METADATA` table means the file was never prepared as a store, so its tables may be
    // created without migration.
    bool isNew = !tables.count("Z_METADATA");
    std::vector<std::string> changes;
    std::set<std::string> modelTables;
    for (const auto& entity : model_->entities()) {
        // Only root entities get tables; subentities' columns come in through `columnsOf`.
        if (entity->superentity()) continue;
        std::string table = "E_" + entity->name();
        modelTables.insert(table);
        auto columns = columnsOf(entity);
        if (!tables.count(table)) {
            std::string sql =
                "CREATE TABLE " + quoted(table) + " (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, Z_ENT TEXT NOT NULL";
            for (const auto& c : columns) sql += ", " + quoted(c.name) + " " + c.type;
            changes.push_back(sql + ")");
            continue;
        }
        // Maps each existing column name to its declared type, read from `table_info` columns 1
        // and 2. `Z_PK` and `Z_ENT` are removed so they are not counted as columns the model
        // lacks.
        std::map<std::string, std::string> existing;
        Statement info(db_, "PRAGMA table_info(" + quoted(table) + ")");
        while (info && sqlite3_step(info.get()) == SQLITE_ROW)
            existing[reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1))] =
                reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
        existing.erase("Z_PK");
        existing.erase("Z_ENT");
        // A missing column becomes an `ADD COLUMN` change, allowed only under migration. A column
        // whose type differs fails outright, because no change here converts it: a store holding
        // `A_title TEXT` against a model asking for INTEGER stops here. Matched columns are
        // erased, so whatever is left is in the store but not the model.
        for (const auto& c : columns) {
            auto it = existing.find(c.name);
            if (it == existing.end()) {
                changes.push_back("ALTER TABLE " + quoted(table) + " ADD COLUMN " + quoted(c.name) + " " + c.type);
            } else if (it->second != c.type) {
                NSError::assign(error, NSCoreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                                       "the store's " + table + "." + c.name + " holds " + it->second +
                                                           ", the model asks for " + c.type));
                return false;
            }
            if (it != existing.end()) existing.erase(it);
        }
        if (!existing.empty()) {
            NSError::assign(error, NSCoreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                                   "the model has no property for the store's " + table + "." +
                                                       existing.begin()->first));
            return false;
        }
    }
    // Only tables with the "E_" prefix are checked; `Z_METADATA` and SQLite's own
    // `sqlite_sequence`, which `AUTOINCREMENT` creates, are left alone.
    for (const auto& table : tables) {
        if (table.starts_with("E_") && !modelTables.count(table)) {
            NSError::assign(error, NSCoreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                                   "the model has no entity for the store's table " + table));
            return false;
        }
    }
    bool migrates = options["NSMigratePersistentStoresAutomaticallyOption"].boolValue() &&
                    options["NSInferMappingModelAutomaticallyOption"].boolValue();
    // A new store takes its `CREATE` statements freely; an existing store takes changes only when
    // both migration options are on.
    if (!isNew && !changes.empty() && !migrates) {
        NSError::assign(error, NSCoreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                               "the store needs migrating to the model and migration is off"));
        return false;
    }
    // A read-only connection can write nothing, so a new or changed store fails. An unchanged one
    // only has its identifier read.
    if (readOnly_ && (isNew || !changes.empty())) {
        NSError::assign(error,
                        NSCoreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                        "the store " + path_ + " is read as it is and does not match the model"));
        return false;
    }
    if (readOnly_) return readIdentifier(error);
    // The identifier is pasted into the `INSERT` below between single quotes, which is why a
    // caller's value must be a non-empty string of hex digits and hyphens only.
    std::string identifier = NSUUID::UUID()->UUIDString();
    if (const Value given = options[NSStoreUUIDKey]; !given.isNil()) {
        identifier = given.stringValue();
        if (!given.isString() || identifier.empty() ||
            identifier.find_first_not_of("0123456789abcdefABCDEF-") != std::string::npos) {
            NSError::assign(error, NSCoreDataError(NSPersistentStoreInvalidTypeError, "bad store identifier"));
            return false;
        }
    }
    // `BEGIN IMMEDIATE` takes the write lock at once, waiting up to the busy timeout for another
    // program's writer, so all schema changes land together. An unchanged store still opens and
    // commits an empty transaction.
    if (!execute("BEGIN IMMEDIATE", error, NSFileReadUnknownError)) return false;
    if (isNew) {
        // The metadata table is created first and its identifier row is inserted last, after every
        // entity table.
        changes.insert(changes.begin(), "CREATE TABLE Z_METADATA (key TEXT PRIMARY KEY, value TEXT)");
        changes.push_back("INSERT INTO Z_METADATA VALUES ('identifier', '" + identifier + "')");
    }
    for (const auto& sql : changes) {
        // Any failing statement rolls back the whole batch, so a store is never left
        // half-migrated.
        if (!execute(sql, error, NSPersistentStoreIncompatibleVersionHashError)) {
            rollback();
            return false;
        }
    }
    if (!execute("COMMIT", error, NSFileReadUnknownError)) {
        rollback();
        return false;
    }
    // Indexes are built after the commit and outside any transaction, and their failures are
    // ignored. The identifier is then read back from the file, even for a store just created.
    createIndexes();
    return readIdentifier(error);
}

bool SQLiteStore::readIdentifier(std::shared_ptr<NSError>* error)
{
    // A missing row, or a `Z_METADATA` table that cannot be read (the statement fails to prepare),
    // leaves `identifier_` empty, and the store is then treated as corrupt.
    Statement read(db_, "SELECT value FROM Z_METADATA WHERE key = 'identifier'");
    if (read && sqlite3_step(read.get()) == SQLITE_ROW)
        identifier_ = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
    if (identifier_.empty()) {
        NSError::assign(error,
                        NSCoreDataError(NSFileReadCorruptFileError, "the store " + path_ + " has no identifier"));
        return false;
    }
    return true;
}

// Indexes every to-one relationship column, and each attribute column whose attribute is marked
// indexed. Each index is named after its table and column, for example `I_E_Book_R_author`.
void SQLiteStore::createIndexes()
{
    std::set<std::string> present;
    {
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'index'");
        while (list && sqlite3_step(list.get()) == SQLITE_ROW)
            present.insert(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    }
    for (const auto& entity : model_->entities()) {
        if (entity->superentity()) continue;
        const std::string table = "E_" + entity->name();
        for (const auto& column : columnsOf(entity)) {
            auto* attribute = dynamic_cast<const NSAttributeDescription*>(column.property.get());
            // A to-one reference is how its to-many inverse is read, and an indexed attribute how
            // objects are found by their value.
            if (attribute && !attribute->isIndexed()) continue;
            const std::string index = "I_" + table + "_" + column.name;
            // Skips indexes already present, so an unchanged store issues no `CREATE INDEX` at
            // all.
            if (present.count(index)) continue;
            // Only a help to reading: a store that cannot take it (read-only, busy) works without.
            sqlite3_exec(db_,
                         ("CREATE INDEX IF NOT EXISTS " + quoted(index) + " ON " + quoted(table) + " (" +
                          quoted(column.name) + ")")
                             .c_str(),
                         nullptr, nullptr, nullptr);
        }
    }
}

// Builds, for example, `SELECT * FROM "E_Book" WHERE Z_ENT IN (?, ?) AND <condition> ORDER BY
// Z_PK`. The table comes from the first entity, so all entities must share one hierarchy. Entity
// names take parameters 1..n, and `bindCondition` is given n+1 as its first index. Since values
// are bound rather than pasted, the same entity count and condition give the same text and reuse
// the cached statement.
std::vector<StoredRow> SQLiteStore::selectRows(const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                               const std::string& condition,
                                               const std::function<void(sqlite3_stmt*, int)>& bindCondition,
                                               std::shared_ptr<NSError>* error)
{
    std::vector<StoredRow> result;
    if (entities.empty()) return result;
    std::string sql = "SELECT * FROM " + tableName(*entities.front()) + " WHERE Z_ENT IN (";
    for (std::size_t i = 0; i < entities.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
    if (!condition.empty()) sql += " AND " + condition;
    sql += " ORDER BY Z_PK";
    Statement select = reusable(db_, cachedStatement(sql), sql);
    if (!select) {
        NSError::assign(error, sqliteError(db_, NSFileReadUnknownError, "fetch"));
        return result;
    }
    for (std::size_t i = 0; i < entities.size(); ++i)
        sqlite3_bind_text(select.get(), static_cast<int>(i + 1), entities[i]->name().c_str(), -1, SQLITE_TRANSIENT);
    if (bindCondition) bindCondition(select.get(), static_cast<int>(entities.size() + 1));
    RowLayout layout;
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        StoredRow row = readRow(select.get(), layout);
        // Rows whose `Z_ENT` names no entity in the model are dropped.
        if (row.entity) result.push_back(std::move(row));
    }
    // A failed step keeps the rows read so far and also sets the error.
    if (step != SQLITE_DONE) NSError::assign(error, sqliteError(db_, NSFileReadUnknownError, "fetch"));
    return result;
}

// SQL `=` with the default binary collation, so the stored text must match byte for byte.
std::vector<StoredRow> SQLiteStore::rowsWithText(const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                                 const NSAttributeDescription& attribute, const std::string& text,
                                                 std::shared_ptr<NSError>* error)
{
    return selectRows(
        entities, quoted(columnName(attribute)) + " = ?",
        [&](sqlite3_stmt* statement, int index) {
            sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        },
        error);
}

std::vector<StoredRow> SQLiteStore::rowsWithNumber(const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                                   const NSAttributeDescription& attribute, std::int64_t number,
                                                   std::shared_ptr<NSError>* error)
{
    // As readValue reads the column: any value SQLite turns into this integer, any non-zero one
    // into YES.
    const std::string column = "CAST(" + quoted(columnName(attribute)) + " AS INTEGER)";
    // For a Boolean attribute, any non-zero number becomes `<> 0` with nothing bound, while 0
    // binds 0. For integers, the `CAST` truncates, so a stored 7.9 matches 7, just as `readValue`
    // would read it. NULL never matches, just as it reads as nil.
    const bool yes = attribute.attributeType() == NSAttributeType::Boolean && number != 0;
    return selectRows(
        entities, column + (yes ? " <> 0" : " = ?"),
        [&](sqlite3_stmt* statement, int index) {
            if (!yes) sqlite3_bind_int64(statement, index, number);
        },
        error);
}

// For example, 1200 numbers make three queries of 500, 500 and 200. An error in any slice discards
// everything gathered and answers empty. A number with no row simply adds nothing.
std::vector<StoredRow> SQLiteStore::rowsNumbered(const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                                 const std::vector<std::int64_t>& numbers,
                                                 std::shared_ptr<NSError>* error)
{
    std::vector<StoredRow> result;
    // In slices, within SQLite's limit on bound values.
    constexpr std::size_t kSlice = 500;
    for (std::size_t start = 0; start < numbers.size(); start += kSlice) {
        const std::size_t end = std::min(numbers.size(), start + kSlice);
        std::string marks;
        for (std::size_t i = start; i < end; ++i) marks += i == start ? "?" : ", ?";
        std::vector<StoredRow> slice = selectRows(
            entities, "Z_PK IN (" + marks + ")",
            [&](sqlite3_stmt* statement, int index) {
                for (std::size_t i = start; i < end; ++i)
                    sqlite3_bind_int64(statement, index + static_cast<int>(i - start), numbers[i]);
            },
            error);
        if (error && *error) return {};
        for (auto& row : slice) result.push_back(std::move(row));
    }
    // Each slice comes back ordered by `Z_PK`, but the slices follow the order of `numbers`, so
    // the merged list is sorted again.
    std::sort(result.begin(), result.end(), [](const StoredRow& a, const StoredRow& b) { return a.row < b.row; });
    return result;
}

StoredRow SQLiteStore::readRow(void* rawStatement, RowLayout& layout)
{
    auto* statement = static_cast<sqlite3_stmt*>(rawStatement);
    StoredRow row;
    // Column 0 is `Z_PK` and column 1 is `Z_ENT`, because `CREATE TABLE` put them first and `ADD
    // COLUMN` only appends after them.
    row.row = sqlite3_column_int64(statement, 0);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    // The length is read after the text, as SQLite requires for the text just fetched. A NULL
    // `Z_ENT` gives an empty name.
    const std::string_view entityName(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
    auto known = layout.entities.find(entityName);
    // The mapping is built the first time each `Z_ENT` value appears in a statement and reused for
    // its later rows. It holds column positions, so a layout must never outlive the statement that
    // filled it.
    if (known == layout.entities.end()) {
        if (layout.columnNames.empty())
            for (int i = 0, count = sqlite3_column_count(statement); i < count; ++i)
                layout.columnNames.emplace_back(sqlite3_column_name(statement, i));
        RowLayout::OfEntity ofEntity;
        ofEntity.entity = model_->entityNamed(std::string(entityName));
        if (ofEntity.entity) {
            const auto properties = ofEntity.entity->propertiesByName();
            ofEntity.columns.resize(layout.columnNames.size());
            for (std::size_t i = 2; i < layout.columnNames.size(); ++i) {
                const std::string& column = layout.columnNames[i];
                // Drops the two-character prefix to find the property. It then accepts the match
                // only if the property's own column name is this one, so `R_title` is never taken
                // for an attribute named "title". Columns of sibling subentities find no property
                // and stay empty.
                auto it = properties.find(column.substr(2));
                if (it != properties.end() && columnName(*it->second) == column) ofEntity.columns[i] = *it;
            }
        }
        known = layout.entities.emplace(std::string(entityName), std::move(ofEntity)).first;
    }
    row.entity = known->second.entity;
    // A row with no known entity is returned without values, and every caller discards it.
    if (!row.entity) return row;
    const auto& columns = known->second.columns;
    for (std::size_t i = 2; i < columns.size(); ++i)
        if (columns[i].second)
            row.values.emplace(columns[i].first, readValue(statement, static_cast<int>(i), *columns[i].second));
    return row;
}

std::vector<StoredRow> SQLiteStore::rows(const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                         std::shared_ptr<NSError>* error)
{
    return selectRows(entities, "", nullptr, error);
}

std::optional<StoredRow> SQLiteStore::row(const NSEntityDescription& entity, std::int64_t row)
{
    // There is no `Z_ENT` filter, so a row of any entity sharing the table is found. The answer is
    // empty when the row is missing, the statement fails to prepare, or the entity is unknown.
    const std::string sql = "SELECT * FROM " + tableName(entity) + " WHERE Z_PK = ?";
    Statement select = reusable(db_, cachedStatement(sql), sql);
    if (!select) return std::nullopt;
    sqlite3_bind_int64(select.get(), 1, row);
    // Only one step is taken; the destructor of `Statement` resets a cached statement, ending its
    // read.
    if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
    RowLayout layout;
    StoredRow stored = readRow(select.get(), layout);
    if (!stored.entity) return std::nullopt;
    return stored;
}

// Searches the table of the relationship's own entity for rows whose reference column holds `row`.
// The kind check drops rows of other branches of the hierarchy that share the column. Failures
// answer an empty or partial list, with no error.
std::vector<StoredRow> SQLiteStore::rowsReferencing(const NSRelationshipDescription& relationship, std::int64_t row)
{
    std::vector<StoredRow> result;
    auto entity = relationship.entity();
    if (!entity) return result;
    const std::string sql =
        "SELECT * FROM " + tableName(*entity) + " WHERE " + quoted(columnName(relationship)) + " = ? ORDER BY Z_PK";
    Statement select = reusable(db_, cachedStatement(sql), sql);
    if (!select) return result;
    sqlite3_bind_int64(select.get(), 1, row);
    RowLayout layout;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        StoredRow stored = readRow(select.get(), layout);
        if (stored.entity && stored.entity->isKindOfEntity(*entity)) result.push_back(std::move(stored));
    }
    return result;
}

std::size_t SQLiteStore::countReferencing(const NSRelationshipDescription& relationship,
                                          const std::vector<std::shared_ptr<NSEntityDescription>>& entities,
                                          std::int64_t row)
{
    auto entity = relationship.entity();
    if (!entity || entities.empty()) return 0;
    // The row number takes parameter 1 and the entity names take parameters 2 onward. Any failure
    // counts as 0.
    std::string sql = "SELECT COUNT(*) FROM " + tableName(*entity) + " WHERE " + quoted(columnName(relationship)) +
                      " = ? AND Z_ENT IN (";
    for (std::size_t i = 0; i < entities.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
    Statement count = reusable(db_, cachedStatement(sql), sql);
    if (!count) return 0;
    sqlite3_bind_int64(count.get(), 1, row);
    for (std::size_t i = 0; i < entities.size(); ++i)
        sqlite3_bind_text(count.get(), static_cast<int>(i + 2), entities[i]->name().c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(count.get()) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0)) : 0;
}

bool SQLiteStore::begin(std::shared_ptr<NSError>* error)
{
    // `BEGIN IMMEDIATE` takes the write lock at the start, waiting up to the busy timeout, rather
    // than meeting another writer partway through a save.
    return execute("BEGIN IMMEDIATE", error, NSPersistentStoreSaveError);
}

bool SQLiteStore::commit(std::shared_ptr<NSError>* error)
{
    return execute("COMMIT", error, NSPersistentStoreSaveError);
}

void SQLiteStore::rollback()
{
    // Rolls back only while a transaction is open. After a failed `BEGIN`, or after SQLite has
    // already ended the transaction itself, this does nothing.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Values named for no property of the entity are skipped without error, and `Z_ENT` is always set.
// `Z_PK` comes from `AUTOINCREMENT`, so numbers of deleted rows are never handed out again. For
// example, {title: "X", junk: 1} runs `INSERT INTO "E_Book" (Z_ENT, "A_title") VALUES (?, ?)`.
std::optional<std::int64_t> SQLiteStore::insert(const NSEntityDescription& entity,
                                                const std::map<std::string, Value>& values,
                                                std::shared_ptr<NSError>* error)
{
    std::string columns = "Z_ENT";
    std::string marks = "?";
    std::vector<const Value*> bound;
    auto properties = entity.propertiesByName();
    for (const auto& [name, value] : values) {
        auto it = properties.find(name);
        if (it == properties.end()) continue;
        columns += ", " + quoted(columnName(*it->second));
        marks += ", ?";
        bound.push_back(&value);
    }
    // Not cached, because the set of columns varies with each `values` map. Columns and bound
    // values are built in the same pass, so their order always agrees.
    Statement statement(db_, "INSERT INTO " + tableName(entity) + " (" + columns + ") VALUES (" + marks + ")");
    if (!statement) {
        NSError::assign(error, sqliteError(db_, NSPersistentStoreSaveError, "insert " + entity.name()));
        return std::nullopt;
    }
    sqlite3_bind_text(statement.get(), 1, entity.name().c_str(), -1, SQLITE_TRANSIENT);
    for (std::size_t i = 0; i < bound.size(); ++i) bindValue(statement.get(), static_cast<int>(i + 2), *bound[i]);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        NSError::assign(error, sqliteError(db_, NSPersistentStoreSaveError, "insert " + entity.name()));
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool SQLiteStore::update(const NSEntityDescription& entity, std::int64_t row,
                         const std::map<std::string, Value>& values, std::shared_ptr<NSError>* error)
{
    // With nothing to set, answers true without touching the file. A row number with no row
    // changes nothing and still answers true.
    if (values.empty()) return true;
    std::string assignments;
    std::vector<const Value*> bound;
    auto properties = entity.propertiesByName();
    for (const auto& [name, value] : values) {
        auto it = properties.find(name);
        if (it == properties.end()) continue;
        assignments += (assignments.empty() ? "" : ", ") + quoted(columnName(*it->second)) + " = ?";
        bound.push_back(&value);
    }
    if (bound.empty()) return true;
    Statement statement(db_, "UPDATE " + tableName(entity) + " SET " + assignments + " WHERE Z_PK = ?");
    if (!statement) {
        NSError::assign(error, sqliteError(db_, NSPersistentStoreSaveError, "update " + entity.name()));
        return false;
    }
    for (std::size_t i = 0; i < bound.size(); ++i) bindValue(statement.get(), static_cast<int>(i + 1), *bound[i]);
    // The row number is bound last, after the values of the `SET` list.
    sqlite3_bind_int64(statement.get(), static_cast<int>(bound.size() + 1), row);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        NSError::assign(error, sqliteError(db_, NSPersistentStoreSaveError, "update " + entity.name()));
        return false;
    }
    return true;
}

bool SQLiteStore::remove(const NSEntityDescription& entity, std::int64_t row, std::shared_ptr<NSError>* error)
{
    // Binds only when preparing succeeded, so one check below covers both a failed prepare and a
    // failed step. A missing row still answers true.
    Statement statement(db_, "DELETE FROM " + tableName(entity) + " WHERE Z_PK = ?");
    if (statement) sqlite3_bind_int64(statement.get(), 1, row);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_DONE) {
        NSError::assign(error, sqliteError(db_, NSPersistentStoreSaveError, "delete " + entity.name()));
        return false;
    }
    return true;
}

std::string SQLiteStore::journalMode()
{
    Statement statement(db_, "PRAGMA journal_mode");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return {};
    return reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
}

void SQLiteStore::setMaximumPageCount(int pages)
{
    // The result is not checked. Writes past the cap fail with `SQLITE_FULL`, which `failed`
    // reports as a file-system failure rather than damage.
    sqlite3_exec(db_, ("PRAGMA max_page_count = " + std::to_string(pages)).c_str(), nullptr, nullptr, nullptr);
}

}  // namespace tessel
