/*
 * Checks how QZMetricsDatabase creates, upgrades, recovers and relocates its SQLite file. Each
 * test builds the on-disk state it needs with raw SQL through QZMetricsTestConnection on the
 * store's own path. It then opens a QZMetricsDatabase inside a scope, so the store is closed
 * before the file is inspected again. expectFullSchema compares every table and column the file
 * reports against expectedTables and requires schema version 12. Tests that write an old store
 * themselves call makeDirectory first, because the connection needs the directory before any store
 * has been opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "Foundation/NSPathUtilities.h"
#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "UIKit/UIPasteboard.h"
#include "TesselSDK/remote/tests/QZMetricsTestConnection.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

using Columns = std::set<std::pair<std::string, std::string>>;  // name, declared type

// The schema expected at version 12, as table name to a set of (column, declared type). Sets make
// the comparison independent of column order. Types are compared as the declared text, so
// "CHAR(64)" must match exactly.
const std::map<std::string, Columns>& expectedTables()
{
    // Built once, on first call, by an immediately invoked lambda held in a function-local static.
    static const std::map<std::string, Columns> tables = [] {
        std::map<std::string, Columns> t;
        t["upload_headers"] = {{"sequence_number", "INTEGER"}, {"blob_string", "TEXT"}};
        t["events"] = {{"event_id", "INTEGER"}, {"upload_header", "INTEGER"}, {"blob_string", "TEXT"}};
        Columns info = {{"schema_version", "INTEGER"},       {"last_upload_number", "INTEGER"},
                        {"last_session_number", "INTEGER"},  {"opt_out", "BOOLEAN"},
                        {"last_close_event", "INTEGER"},     {"last_flow_event", "INTEGER"},
                        {"last_session_start", "REAL"},      {"app_key", "CHAR(64)"},
                        {"install_id", "CHAR(40)"},          {"customer_id", "CHAR(64)"},
                        {"queued_close_event_blob", "TEXT"}, {"fb_attribution", "TEXT"}};
        // Adds custom_d0 to custom_d9, ten columns. The version-6 store in the failure test has
        // only custom_d0 to custom_d3, so the upgrade must add the other six.
        for (int d = 0; d <= 9; ++d) info.insert({"custom_d" + std::to_string(d), "CHAR(64)"});
        t["metrics_info"] = info;
        Columns rule = {{"rule_id", "INTEGER"},      {"rule_name", "TEXT"}, {"phone_location", "TEXT"},
                        {"tablet_location", "TEXT"}, {"ab_test", "TEXT"},   {"location", "TEXT"},
                        {"devices", "TEXT"}};
        // All fifteen of these rule columns are declared INTEGER.
        for (const char* name :
             {"expiration", "phone_size_width", "phone_size_height", "tablet_size_width", "tablet_size_height",
              "display_seconds", "display_session", "version", "did_display", "times_to_display", "internet_required",
              "campaign_id", "ttl_expiration", "update_on_ttl_expiration", "conversion_expiration"})
            rule.insert({name, "INTEGER"});
        t["metrics_amp_rule"] = rule;
        t["metrics_amp_ruleevent"] = {{"rule_id", "INTEGER"}, {"event_name", "TEXT"}};
        t["metrics_amp_conditions"] = {
            {"condition_id", "INTEGER"}, {"rule_id", "INTEGER"}, {"attribute_name", "TEXT"}, {"operator", "TEXT"}};
        t["metrics_amp_conditions_values"] = {{"condition_id", "INTEGER"}, {"value", "TEXT"}};
        t["metrics_identifiers"] = {{"key", "TEXT"}, {"value", "TEXT"}};
        return t;
    }();
    return tables;
}

// Only objects of type 'table' are listed, so a view of a table's name does not count. Names
// starting with sqlite_ are skipped, such as sqlite_sequence, which exists because events uses
// AUTOINCREMENT.
std::set<std::string> tableNames(QZMetricsTestConnection& connection)
{
    std::set<std::string> names;
    for (const auto& row :
         connection.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        names.insert(row[0]);
    return names;
}

Columns columnsOf(QZMetricsTestConnection& connection, const std::string& table)
{
    Columns columns;
    for (const auto& row : connection.rows("PRAGMA table_info(" + table + ")")) columns.insert({row[1], row[2]});
    return columns;
}

// Each table is compared on its own, with its name as the failure message. The last check also
// rejects extra tables, not only missing ones.
void expectFullSchema(const std::string& path)
{
    QZMetricsTestConnection connection(path);
    EXPECT_EQ(connection.value("SELECT MAX(schema_version) FROM metrics_info"), "12");
    std::set<std::string> expectedNames;
    for (const auto& [name, columns] : expectedTables()) {
        expectedNames.insert(name);
        EXPECT_EQ(columnsOf(connection, name), columns) << name;
    }
    EXPECT_EQ(tableNames(connection), expectedNames);
}

bool isUpperCaseUUID(const std::string& text)
{
    // regex_match must match the whole string: 8-4-4-4-12 hex digits, and lower-case a to f fail.
    return std::regex_match(text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
}

// Every test expects to start with no store at all, which it relies on sandbox_ to give for the
// test's whole length.
class QZMetricsDatabaseSchemaTest : public ::testing::Test {
protected:
    std::string path() const { return QZMetricsDatabase::metricsDatabasePath(); }
    void makeDirectory() const { std::filesystem::create_directories(QZMetricsDatabase::metricsDirectoryPath()); }

    TestSandbox sandbox_;
};

// The inner scope closes the store before expectFullSchema opens its own connection on the file.
TEST_F(QZMetricsDatabaseSchemaTest, FreshStoreInCachesHasVersion12AndEveryTableAndColumn)
{
    {
        QZMetricsDatabase store;
        EXPECT_EQ(store.schemaVersion(), 12);
        ASSERT_TRUE(store.installId().has_value());
        EXPECT_TRUE(isUpperCaseUUID(*store.installId())) << *store.installId();
    }
    // The store lives at the first Caches directory returned plus
    // "/.qz-metrics/qz-metrics.sqlite".
    EXPECT_EQ(path(), NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true)[0] +
                          "/.qz-metrics/qz-metrics.sqlite");
    expectFullSchema(path());
}

// A version-1 file has three tables, and metrics_info has only seven columns. A single open must
// run every step from 1 to 12.
TEST_F(QZMetricsDatabaseSchemaTest, Version1StoreReaches12InOneOpenKeepingEventsAndCounters)
{
    makeDirectory();
    {
        QZMetricsTestConnection old(path());
        old.exec("CREATE TABLE upload_headers (sequence_number INTEGER PRIMARY KEY, blob_string TEXT)");
        old.exec("CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_header INTEGER, blob_string "
                 "TEXT NOT NULL)");
        old.exec("CREATE TABLE metrics_info (schema_version INTEGER PRIMARY KEY, last_upload_number INTEGER, "
                 "last_session_number INTEGER, opt_out BOOLEAN, last_close_event INTEGER, last_flow_event INTEGER, "
                 "last_session_start REAL)");
        // These counters are checked after the upgrade: 5 and 7 are incremented to 6 and 8, and
        // opt_out 1 reads back as opted out.
        old.exec("INSERT INTO metrics_info (schema_version, last_upload_number, last_session_number, opt_out) VALUES "
                 "(1, 5, 7, 1)");
        // Blobs end in a newline, and uploadBlobString joins them in insertion order:
        // "first\nsecond\n".
        old.exec("INSERT INTO events (blob_string) VALUES ('first\n'), ('second\n')");
    }
    {
        QZMetricsDatabase store;
        EXPECT_EQ(store.schemaVersion(), 12);
        ASSERT_TRUE(store.installId().has_value());
        EXPECT_TRUE(isUpperCaseUUID(*store.installId())) << *store.installId();
        EXPECT_EQ(store.eventCount(), 2);
        EXPECT_EQ(store.uploadBlobString(), "first\nsecond\n");
        EXPECT_TRUE(store.isOptedOut());
        int upload = 0, session = 0;
        // The upload counter is returned through a reference and the session counter through a
        // pointer.
        EXPECT_TRUE(store.incrementLastUploadNumber(upload));
        EXPECT_TRUE(store.incrementLastSessionNumber(&session));
        EXPECT_EQ(upload, 6);
        EXPECT_EQ(session, 8);
    }
    expectFullSchema(path());
}

// A failed step must stop the upgrade, or the later steps raise the version past it and the
// tables it makes are never made.
TEST_F(QZMetricsDatabaseSchemaTest, FailedStepStopsTheUpgradeAndIsRetriedAtTheNextOpen)
{
    makeDirectory();
    {
        QZMetricsTestConnection old(path());
        old.exec("CREATE TABLE upload_headers (sequence_number INTEGER PRIMARY KEY, blob_string TEXT)");
        old.exec("CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_header INTEGER, blob_string "
                 "TEXT NOT NULL)");
        // Version 6: custom_d0 to custom_d3, install_id, customer_id and queued_close_event_blob
        // exist, but fb_attribution, custom_d4 to custom_d9 and every metrics_amp table are
        // absent.
        old.exec(
            "CREATE TABLE metrics_info (schema_version INTEGER PRIMARY KEY, last_upload_number INTEGER, "
            "last_session_number INTEGER, opt_out BOOLEAN, last_close_event INTEGER, last_flow_event INTEGER, "
            "last_session_start REAL, app_key CHAR(64), custom_d0 CHAR(64), custom_d1 CHAR(64), custom_d2 CHAR(64), "
            "custom_d3 CHAR(64), install_id CHAR(40), customer_id CHAR(64), queued_close_event_blob TEXT)");
        old.exec("INSERT INTO metrics_info (schema_version, last_upload_number, last_session_number, opt_out) VALUES "
                 "(6, 0, 0, 0)");
        old.exec("INSERT INTO events (blob_string) VALUES ('kept\n')");
        // "DROP TABLE IF EXISTS" fails on a view of that name.
        old.exec("CREATE VIEW metrics_amp_rule AS SELECT 1 AS rule_id");
    }
    {
        QZMetricsDatabase store;
        // The step that drops metrics_amp_rule fails on the view, so the version stays at 6. The
        // store still opens and accepts events.
        EXPECT_EQ(store.schemaVersion(), 6);
        EXPECT_TRUE(store.addEventWithBlobString("added\n"));
    }
    {
        QZMetricsTestConnection connection(path());
        // No later step ran: metrics_amp_ruleevent was not created.
        EXPECT_EQ(tableNames(connection).count("metrics_amp_ruleevent"), 0u);
        // With the view gone, the next open retries from version 6 and reaches 12. Events added
        // both before and during the failed open are kept in order.
        connection.exec("DROP VIEW metrics_amp_rule");
    }
    {
        QZMetricsDatabase store;
        EXPECT_EQ(store.schemaVersion(), 12);
        EXPECT_EQ(store.uploadBlobString(), "kept\nadded\n");
    }
    expectFullSchema(path());
}

// The main file, its -wal and its -journal are each filled with 8192 'x' bytes, so none is a valid
// SQLite file. The store must start a fresh file and remove both companions, so that no leftover
// -wal or -journal is read against the new file.
TEST_F(QZMetricsDatabaseSchemaTest, DamagedFileIsReplacedTogetherWithItsJournals)
{
    makeDirectory();
    // Each temporary ofstream writes its bytes and closes at the end of the statement.
    for (const char* suffix : {"", "-wal", "-journal"}) std::ofstream(path() + suffix) << std::string(8192, 'x');
    {
        QZMetricsDatabase store;
        EXPECT_EQ(store.schemaVersion(), 12);
        EXPECT_TRUE(store.addEventWithBlobString("after recovery\n"));
    }
    EXPECT_FALSE(std::filesystem::exists(path() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(path() + "-wal"));
    // A second open finds exactly the one event written after recovery, so nothing from the
    // damaged file survived.
    QZMetricsDatabase reopened;
    EXPECT_EQ(reopened.eventCount(), 1);
    expectFullSchema(path());
}

// Another connection holds an exclusive transaction while the store opens. The busy file must not
// be taken for a damaged one and replaced. Both earlier events are still there after COMMIT.
TEST_F(QZMetricsDatabaseSchemaTest, LockedStoreIsNeverDeleted)
{
    {
        QZMetricsDatabase store;
        ASSERT_TRUE(store.addEventWithBlobString("one\n"));
        ASSERT_TRUE(store.addEventWithBlobString("two\n"));
    }
    {
        QZMetricsTestConnection other(path());
        other.exec("BEGIN EXCLUSIVE");
        // In WAL another program's write lock holds no reader back: the store opens and reads.
        QZMetricsDatabase store;
        EXPECT_EQ(store.eventCount(), 2);
        other.exec("COMMIT");
    }
    QZMetricsDatabase store;
    EXPECT_EQ(store.schemaVersion(), 12);
    EXPECT_EQ(store.uploadBlobString(), "one\ntwo\n");
}

TEST_F(QZMetricsDatabaseSchemaTest, StoreInDocumentsMovesToCaches)
{
    {
        QZMetricsDatabase store;
        ASSERT_TRUE(store.addEventWithBlobString("moved\n"));
    }
    std::string documents =
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true)[0] + "/.qz-metrics";
    // Moves the whole store directory into Documents/.qz-metrics. The next open must move it back
    // to Caches with its event, and leave nothing in Documents.
    std::filesystem::rename(QZMetricsDatabase::metricsDirectoryPath(), documents);

    QZMetricsDatabase store;
    EXPECT_EQ(store.uploadBlobString(), "moved\n");
    EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST_F(QZMetricsDatabaseSchemaTest, OnlyANewStoreCollectsTheAttributionPasteboard)
{
    {
        QZMetricsDatabase store;  // no pasteboard yet: nothing collected, none created
        EXPECT_EQ(store.referralAttributionFromDb(), std::nullopt);
        // With create set to false, pasteboardWithName returns nullptr. This proves the store
        // neither read nor created the pasteboard.
        EXPECT_EQ(UIPasteboard::pasteboardWithName("fb_app_attribution", false), nullptr);
    }
    UIPasteboard::pasteboardWithName("fb_app_attribution", true)->setString("first=1&x=y");
    {
        QZMetricsDatabase existing;
        // The file already exists, so the pasteboard now present is not collected.
        EXPECT_EQ(existing.referralAttributionFromDb(), std::nullopt);
    }
    // Removing the whole directory makes the next open create a new store, and only that store
    // reads the pasteboard.
    std::filesystem::remove_all(QZMetricsDatabase::metricsDirectoryPath());
    QZMetricsDatabase fresh;
    EXPECT_EQ(fresh.referralAttributionFromDb(), "first=1&x=y");
}

}  // namespace

}  // namespace tessel
