/*
 * Exercises the QZMetricsDatabase API on one open store per test: adding and staging events and
 * headers, building upload blobs and deleting what was sent, metrics_info settings and counters,
 * identifiers, reset, vacuum, and the static dictionary readers. infoValue and the other raw
 * connections read the file from outside store_. What they see is therefore what the store has
 * committed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TesselSDK/remote/analytics/QZMetricsDatabase.h"
#include "TesselSDK/remote/tests/QZMetricsTestConnection.h"
#include "testing/TestSandbox.h"

namespace tessel {

namespace {

class QZMetricsDatabaseTest : public ::testing::Test {
protected:
    // The column text is spliced into a SELECT, so callers pass expressions such as
    // typeof(custom_d0) or a subquery. A SQL NULL comes back as "NULL".
    std::string infoValue(const std::string& column)
    {
        QZMetricsTestConnection connection(QZMetricsDatabase::metricsDatabasePath());
        return connection.value("SELECT " + column + " FROM metrics_info");
    }

    // Declared before store_, so the sandbox exists before the store opens and is torn down only
    // after the store closes.
    TestSandbox sandbox_;
    QZMetricsDatabase store_;
};

// Trace: e1 and e2 are added unstaged. Header H1 (sequence 1, row 1) takes them when staged. e3
// then goes under H2 (sequence 2, row 2), and "late" stays unstaged. Unstaged events come first,
// then each header followed by its own events.
TEST_F(QZMetricsDatabaseTest, UploadBlobPutsUnstagedEventsFirstThenEachHeaderWithItsEvents)
{
    EXPECT_EQ(store_.uploadBlobString(), "");
    std::int64_t rowId = 0;
    int sequence = 0;
    ASSERT_TRUE(store_.addEventWithBlobString("e1\n"));
    ASSERT_TRUE(store_.addEventWithBlobString("e2\n"));
    // In a fresh store the upload counter starts at 0, so the first sequence number is 1.
    ASSERT_TRUE(store_.incrementLastUploadNumber(sequence));
    ASSERT_TRUE(store_.addHeaderWithSequenceNumber(sequence, "H1\n", &rowId));
    EXPECT_EQ(rowId, 1);
    ASSERT_TRUE(store_.stageEventsForUpload(rowId));
    ASSERT_TRUE(store_.addEventWithBlobString("e3\n"));
    ASSERT_TRUE(store_.incrementLastUploadNumber(sequence));
    ASSERT_TRUE(store_.addHeaderWithSequenceNumber(sequence, "H2\n", &rowId));
    EXPECT_EQ(rowId, 2);
    ASSERT_TRUE(store_.stageEventsForUpload(rowId));
    ASSERT_TRUE(store_.addEventWithBlobString("late\n"));

    EXPECT_EQ(store_.uploadBlobString(), "late\nH1\ne1\ne2\nH2\ne3\n");
    EXPECT_EQ(store_.eventCount(), 4);
    EXPECT_EQ(store_.unstagedEventCount(), 1);
    // Sequence 2 is already taken, so this header is refused. A null row-id pointer is accepted.
    EXPECT_FALSE(store_.addHeaderWithSequenceNumber(2, "again\n", nullptr));  // sequence numbers are unique

    // Headers and staged events are removed. Only the unstaged "late" row is left.
    EXPECT_TRUE(store_.deleteUploadedData());
    EXPECT_EQ(store_.uploadBlobString(), "late\n");
}

// Indexes 0 to 9 are valid, while 10 and -1 are refused and read back as nullopt. Setting nullopt
// stores SQL NULL rather than empty text, which typeof reports as "null".
TEST_F(QZMetricsDatabaseTest, CustomDimensionsZeroToNineStoreTextAndNull)
{
    for (int index = 0; index <= 9; ++index)
        EXPECT_TRUE(store_.setCustomDimension(index, std::string("d") + std::to_string(index)));
    for (int index = 0; index <= 9; ++index)
        EXPECT_EQ(store_.customDimension(index), std::string("d") + std::to_string(index));
    EXPECT_FALSE(store_.setCustomDimension(10, "x"));
    EXPECT_FALSE(store_.setCustomDimension(-1, "x"));
    EXPECT_EQ(store_.customDimension(10), std::nullopt);

    EXPECT_TRUE(store_.setCustomDimension(0, std::nullopt));
    EXPECT_EQ(store_.customDimension(0), std::nullopt);
    EXPECT_EQ(infoValue("typeof(custom_d0)"), "null");
}

// A fresh store has no app key, is not opted out, and has a timestamp of 0. The session counter
// starts at 0: the first increment, with a null pointer, makes it 1 and the second writes 2. The
// REAL column gives 1700000000.25 back exactly.
TEST_F(QZMetricsDatabaseTest, SettingsAndCountersRoundTrip)
{
    EXPECT_EQ(store_.appKey(), std::nullopt);
    EXPECT_TRUE(store_.updateAppKey("KEY-1"));
    EXPECT_EQ(store_.appKey(), "KEY-1");
    EXPECT_FALSE(store_.isOptedOut());
    EXPECT_TRUE(store_.setOptedOut(true));
    EXPECT_TRUE(store_.isOptedOut());
    EXPECT_EQ(store_.lastSessionStartTimestamp(), 0);
    EXPECT_TRUE(store_.setLastSessionStartTimestamp(1700000000.25));
    EXPECT_EQ(store_.lastSessionStartTimestamp(), 1700000000.25);
    EXPECT_TRUE(store_.incrementLastSessionNumber(nullptr));
    int session = 0;
    EXPECT_TRUE(store_.incrementLastSessionNumber(&session));
    EXPECT_EQ(session, 2);
    EXPECT_TRUE(store_.setReferralAttribution("a=1&b=2"));
    EXPECT_EQ(store_.referralAttributionFromDb(), "a=1&b=2");
    // The creation time is a Unix time in seconds, set when the file is made.
    EXPECT_GT(store_.createdTimestamp(), 1.6e9);
}

// The plain event gets id 1, so the close and flow markers hold ids 2 and 3. Removing them deletes
// just those two rows. The queued close event is a single slot that dequeue empties.
TEST_F(QZMetricsDatabaseTest, CloseAndFlowMarkersAndTheQueuedCloseEvent)
{
    ASSERT_TRUE(store_.addEventWithBlobString("plain\n"));
    ASSERT_TRUE(store_.addCloseEventWithBlobString("close\n"));
    ASSERT_TRUE(store_.addFlowEventWithBlobString("flow\n"));
    EXPECT_EQ(infoValue("last_close_event"), "2");
    EXPECT_EQ(infoValue("last_flow_event"), "3");
    EXPECT_TRUE(store_.removeLastCloseAndFlowEvents());
    EXPECT_EQ(store_.uploadBlobString(), "plain\n");

    EXPECT_EQ(store_.dequeueCloseEventBlobString(), std::nullopt);
    EXPECT_TRUE(store_.queueCloseEventWithBlobString("queued\n"));
    EXPECT_EQ(store_.dequeueCloseEventBlobString(), "queued\n");
    EXPECT_EQ(store_.dequeueCloseEventBlobString(), std::nullopt);
}

// A failed savepoint operation must leave the connection outside any transaction: otherwise every
// later event stays invisible to other connections and is lost when this one closes.
TEST_F(QZMetricsDatabaseTest, FailedSavepointOperationLeavesLaterWritesCommitted)
{
    ASSERT_TRUE(store_.addCloseEventWithBlobString("close\n"));
    // A null blob breaks NOT NULL on blob_string. The marker still reads 1, so the marker update
    // was undone along with the failed insert.
    EXPECT_FALSE(store_.addCloseEventWithBlobString(std::nullopt));  // blob_string is NOT NULL
    EXPECT_EQ(infoValue("last_close_event"), "1");

    ASSERT_TRUE(store_.addEventWithBlobString("x\n"));
    // A second connection sees both events. The store is therefore not left inside an open
    // transaction.
    QZMetricsTestConnection other(QZMetricsDatabase::metricsDatabasePath());
    EXPECT_EQ(other.value("SELECT group_concat(blob_string, '') FROM events"), "close\nx\n");
    // Rolling back a savepoint that was never opened reports failure. The committed writes checked
    // around it prove nothing else was disturbed.
    EXPECT_FALSE(store_.rollbackTransaction("never_opened"));

    // A statement failing after others succeeded undoes them all.
    other.exec("DROP TABLE metrics_identifiers");
    // The reset fails on the dropped table and its earlier deletes are undone, so both events
    // remain. The next add is committed and becomes visible elsewhere as the third row.
    EXPECT_FALSE(store_.resetAnalyticsData());
    EXPECT_EQ(store_.eventCount(), 2);
    EXPECT_TRUE(store_.addEventWithBlobString("y\n"));
    EXPECT_EQ(other.value("SELECT count(*) FROM events"), "3");
}

// With no rows, identifiers returns nullopt rather than an empty map. A pair whose value is empty
// is not listed, and setting a key again replaces its value.
TEST_F(QZMetricsDatabaseTest, IdentifiersSkipEmptyPairsAndUpdateInPlace)
{
    EXPECT_EQ(store_.identifiers(), std::nullopt);
    EXPECT_TRUE(store_.setValueForIdentifier("empty", ""));
    EXPECT_EQ(store_.identifiers(), std::nullopt);
    EXPECT_TRUE(store_.setValueForIdentifier("user", "1"));
    EXPECT_TRUE(store_.setValueForIdentifier("user", "2"));
    EXPECT_EQ(store_.valueForIdentifier("user"), "2");
    EXPECT_EQ(store_.identifiers(), (std::map<std::string, std::string>{{"user", "2"}}));
    EXPECT_TRUE(store_.deleteIdentifer("user"));
    EXPECT_EQ(store_.valueForIdentifier("user"), std::nullopt);
}

// Reset clears events, headers, identifiers, attribution, metrics_amp rows, last_close_event,
// custom_d3 and the upload counter. It keeps the app key, install id, opt-out, customer_id,
// custom_d4 and custom_d9.
TEST_F(QZMetricsDatabaseTest, ResetEmptiesDataButKeepsIdentityAndLaterDimensions)
{
    std::optional<std::string> installId = store_.installId();
    ASSERT_TRUE(installId.has_value());
    ASSERT_TRUE(store_.updateAppKey("KEY"));
    ASSERT_TRUE(store_.setOptedOut(true));
    ASSERT_TRUE(store_.setCustomDimension(3, "d3"));
    ASSERT_TRUE(store_.setCustomDimension(4, "d4"));
    ASSERT_TRUE(store_.setCustomDimension(9, "d9"));
    ASSERT_TRUE(store_.setValueForIdentifier("k", "v"));
    ASSERT_TRUE(store_.setReferralAttribution("attribution"));
    ASSERT_TRUE(store_.addCloseEventWithBlobString("close\n"));
    ASSERT_TRUE(store_.addHeaderWithSequenceNumber(1, "H\n", nullptr));
    int number = 0;
    // This raises the upload counter to 1. After the reset the next increment gives 1 again, which
    // shows the counter went back to 0.
    ASSERT_TRUE(store_.incrementLastUploadNumber(number));
    {
        QZMetricsTestConnection connection(QZMetricsDatabase::metricsDatabasePath());
        connection.exec("UPDATE metrics_info SET customer_id = 'customer'");
        // Both values are written through raw SQL on a separate connection, so the reset is
        // checked against rows the store itself did not write.
        connection.exec("INSERT INTO metrics_amp_rule (rule_name) VALUES ('rule')");
    }

    EXPECT_TRUE(store_.resetAnalyticsData());
    EXPECT_EQ(store_.uploadBlobString(), "");
    EXPECT_EQ(store_.identifiers(), std::nullopt);
    EXPECT_EQ(store_.referralAttributionFromDb(), std::nullopt);
    EXPECT_EQ(store_.customDimension(3), std::nullopt);
    EXPECT_EQ(store_.customDimension(4), "d4");
    EXPECT_EQ(store_.customDimension(9), "d9");
    EXPECT_EQ(store_.appKey(), "KEY");
    EXPECT_EQ(store_.installId(), installId);
    EXPECT_TRUE(store_.isOptedOut());
    EXPECT_EQ(store_.schemaVersion(), 12);
    EXPECT_EQ(infoValue("customer_id"), "customer");
    EXPECT_EQ(infoValue("last_close_event"), "NULL");
    EXPECT_EQ(infoValue("(SELECT count(*) FROM metrics_amp_rule)"), "0");
    ASSERT_TRUE(store_.incrementLastUploadNumber(number));
    EXPECT_EQ(number, 1);
}

// Below kVacuumThresholdBytes, vacuumIfRequired succeeds and leaves the size unchanged.
TEST_F(QZMetricsDatabaseTest, VacuumOnlyAboveTheThresholdAndThenShrinksTheFile)
{
    std::uint64_t small = store_.databaseSize();
    ASSERT_LE(small, QZMetricsDatabase::kVacuumThresholdBytes);
    EXPECT_TRUE(store_.vacuumIfRequired());
    EXPECT_EQ(store_.databaseSize(), small);

    {
        QZMetricsTestConnection connection(QZMetricsDatabase::metricsDatabasePath());
        // Inserts 600 rows, each with a 1000-character blob of 'e' and upload_header 1. Being
        // staged, they are then removed by deleteUploadedData.
        connection.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                        "INSERT INTO events (upload_header, blob_string) SELECT 1, printf('%.1000c', 'e') FROM n");
    }
    ASSERT_TRUE(store_.deleteUploadedData());
    std::uint64_t grown = store_.databaseSize();
    ASSERT_GT(grown, QZMetricsDatabase::kVacuumThresholdBytes);  // freed pages stay in the file
    EXPECT_TRUE(store_.vacuumIfRequired());
    // Vacuuming gives the freed pages back, which shrinks the file below a quarter of its grown
    // size.
    EXPECT_LT(store_.databaseSize(), grown / 4);
}

}  // namespace

namespace {

// Integer reader: text gives its leading number ("34px" to 34) and a real is truncated (2.5 to 2).
// String reader: numbers come back as text ("12", "2.5"). Containers give 0 and nullopt, the
// dictionary and list readers answer only for their own kind, and a missing key or a
// non-dictionary input gives the defaults.
TEST(QZMetricsDatabaseDictionaryTest, SafeReadersAnswerOnlyForTheKindsTheyAccept)
{
    Value dictionary = Value::dictionary({{"number", 12},
                                          {"text", "34px"},
                                          {"real", 2.5},
                                          {"map", Value::dictionary({{"k", 1}})},
                                          {"list", Value::array({1, 2})}});
    struct Case {
        const char* key;
        std::int64_t integer;
        std::optional<std::string> string;
        bool isDictionary;
        bool isList;
    };
    const Case cases[] = {
        {"number", 12, "12", false, false},     {"text", 34, "34px", false, false},
        {"real", 2, "2.5", false, false},       {"map", 0, std::nullopt, true, false},
        {"list", 0, std::nullopt, false, true}, {"missing", 0, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(QZMetricsDatabase::safeIntegerValueFromDictionary(dictionary, c.key), c.integer);
        EXPECT_EQ(QZMetricsDatabase::safeStringValueFromDictionary(dictionary, c.key), c.string);
        EXPECT_EQ(QZMetricsDatabase::safeDictionaryFromDictionary(dictionary, c.key).isDictionary(), c.isDictionary);
        EXPECT_EQ(QZMetricsDatabase::safeListFromDictionary(dictionary, c.key).isArray(), c.isList);
    }
    EXPECT_EQ(QZMetricsDatabase::safeIntegerValueFromDictionary(Value("not a dictionary"), "number"), 0);
}

}  // namespace

namespace {

// uploadBatch records the blob it read along with the event ids and header sequence numbers.
// "staged" was added after H1 but before staging, so it joins H1. deleteUploadedRows removes only
// the recorded rows, so H2 and "late", written after the read, remain.
TEST_F(QZMetricsDatabaseTest, DeletingAnUploadBatchRemovesExactlyItsRows)
{
    std::int64_t rowId = 0;
    int sequence = 0;
    ASSERT_TRUE(store_.addEventWithBlobString("first\n"));
    ASSERT_TRUE(store_.incrementLastUploadNumber(sequence));
    ASSERT_TRUE(store_.addHeaderWithSequenceNumber(sequence, "H1\n", &rowId));
    ASSERT_TRUE(store_.addEventWithBlobString("staged\n"));
    ASSERT_TRUE(store_.stageEventsForUpload(rowId));
    QZMetricsUploadBatch batch = store_.uploadBatch();
    EXPECT_EQ(batch.blob, "H1\nfirst\nstaged\n");
    EXPECT_EQ(batch.eventIds.size(), 2u);
    EXPECT_EQ(batch.headerSequenceNumbers, std::vector<std::int64_t>{1});

    // Rows written after the read stay, staged or not: they were never sent.
    ASSERT_TRUE(store_.addEventWithBlobString("late\n"));
    ASSERT_TRUE(store_.incrementLastUploadNumber(sequence));
    ASSERT_TRUE(store_.addHeaderWithSequenceNumber(sequence, "H2\n", &rowId));
    ASSERT_TRUE(store_.stageEventsForUpload(rowId));
    EXPECT_TRUE(store_.deleteUploadedRows(batch));
    EXPECT_EQ(store_.uploadBlobString(), "H2\nlate\n");
}

}  // namespace

}  // namespace tessel
