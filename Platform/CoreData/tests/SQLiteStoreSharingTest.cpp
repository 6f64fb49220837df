// A store file open in two coordinators of one process while other processes open and close it:
// SQLite's locks on the file tell each process whether another still uses the write-ahead log, so
// nothing in this process may open and close the file beside a live connection.

#include "StoreTestFixture.h"

#include "testing/CurrentTestName.h"
#include "testing/FaultInjection.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessel {

namespace {

constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 40;

int packRowsIn(const std::string& path)
{
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM E_Pack", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Another process opens the store, reads it and closes it: were this process's locks gone, that
// close would take the log for its own last user's, checkpoint it and delete it under our writer.
TEST_F(StoreTest, AnotherProcessClosingTheStoreLeavesTheLogOfTwoLiveCoordinatorsInPlace)
{
    if (tessel_testing::faultInjectionRole() == "reader") {
        EXPECT_EQ(packRowsIn(tessel_testing::faultInjectionValue("TESSEL_TEST_STORE")),
                  std::stoi(tessel_testing::faultInjectionValue("TESSEL_TEST_ROWS")));
        return;
    }
    auto first = contextOn(openStore(), NSMainQueueConcurrencyType);
    first->insertNewObjectForEntityForName("Pack")->setValueForKey(Value("before"), "identifier");
    save(first);
    auto second = contextOn(openStore(), NSMainQueueConcurrencyType);
    EXPECT_EQ(fetch(second, "Pack").size(), 1u);

    auto readerSees = [&](int rows) {
        return tessel_testing::runCaseWithFileSizeLimit(
            kNoLimit, tessel_testing::currentTestName(), "reader",
            {{"TESSEL_TEST_STORE", path}, {"TESSEL_TEST_ROWS", std::to_string(rows)}});
    };
    EXPECT_EQ(readerSees(1), 0);
    EXPECT_TRUE(std::filesystem::exists(path + "-wal")) << "the log of live connections was deleted";
    first->insertNewObjectForEntityForName("Pack")->setValueForKey(Value("after"), "identifier");
    save(first);
    EXPECT_EQ(readerSees(2), 0) << "a save after another process's close is lost to every other process";
}

}  // namespace

}  // namespace tessel
