/*
 * Tests the SQLite wrapper types against real files in a fresh TempFolder. They cover opening a
 * Database and its busy timeout, and preparing and stepping a Statement into Rows of typed values.
 * They also cover the error each failure raises and how a Transaction commits or rolls back. Each
 * test opens its own file, so no state is shared between tests.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseBusyError.h"
#include "lib/model/sqlite/DatabaseOpenError.h"
#include "lib/model/sqlite/Statement.h"
#include "lib/model/sqlite/Transaction.h"
#include "model/TempFolder.h"

using namespace qw::model;
using namespace std::chrono_literals;

TEST(Database, CreatesTheFolderOfTheFileAndWaitsFiveSecondsForALock)
{
    TempFolder folder;
    Database db(folder / "Quindleway/deeper/quindle_way.db");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Quindleway/deeper/quindle_way.db"));
    EXPECT_EQ(db.busy_timeout(), 5000ms);
}

TEST(Database, AFailedOpenNamesThePath)
{
    TempFolder folder;
    // A regular file standing where a folder of the path must be makes the open fail, since
    // nothing can be created beneath it.
    std::ofstream(folder / "plain-file") << "not a folder";
    const auto path = folder / "plain-file/quindle_way.db";
    try {
        Database db(path);
        FAIL() << "opened " << path;
    } catch (const DatabaseOpenError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
}

TEST(Database, RowsAreKeyedByColumnNameWithSQLiteTypes)
{
    TempFolder folder;
    Database db(folder / "t.db");
    // 'a''b' is SQL's doubled-quote escape and reads back as a'b; x'00ff' is a two-byte blob, so
    // each of SQLite's five value types maps to its own alternative.
    Statement statement(db, "SELECT 42 AS answer, 2.5 AS half, 'a''b' AS text, NULL AS absent, x'00ff' AS bytes");
    ASSERT_TRUE(statement.step());
    Row row = statement.row();
    EXPECT_EQ(std::get<std::int64_t>(row.at("answer")), 42);
    EXPECT_EQ(std::get<double>(row.at("half")), 2.5);
    EXPECT_EQ(std::get<std::string>(row.at("text")), "a'b");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row.at("absent")));
    EXPECT_EQ(std::get<Blob>(row.at("bytes")), (Blob { 0x00, 0xff }));
    EXPECT_EQ(row.find("missing"), nullptr);
    EXPECT_FALSE(statement.step());
}

TEST(Database, RefusedStatementsRaiseWithSQLitesMessage)
{
    TempFolder folder;
    Database db(folder / "t.db");
    try {
        Statement statement(db, "SELECT * FROM missing");
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("no such table: missing"), std::string::npos) << error.what();
    }
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    // Preparing this insert succeeds; the NOT NULL constraint fails only when the statement runs,
    // so the error comes from step.
    Statement insert(db, "INSERT INTO t (name) VALUES (NULL)");
    try {
        insert.step();
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
    }
}

TEST(Transaction, CommitsOrRollsBackInItsDestructor)
{
    TempFolder folder;
    Database db(folder / "t.db");
    db.exec("CREATE TABLE t (x INTEGER)");
    {
        Transaction transaction(db);
        db.exec("INSERT INTO t VALUES (1)");
        transaction.commit();
    }
    {
        // There is no commit here, so leaving the scope rolls back; only row 1 remains and the
        // count below is 1.
        Transaction transaction(db);
        db.exec("INSERT INTO t VALUES (2)");
    }
    Statement count(db, "SELECT COUNT(*) AS n FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(std::get<std::int64_t>(count.row().at("n")), 1);
}

TEST(Transaction, ALockedFileMakesBeginRaiseABusyError)
{
    TempFolder folder;
    Database holder(folder / "t.db");
    // The holder's open Transaction keeps the file locked, so the waiter's begin fails; its 50ms
    // timeout keeps the test from waiting the default five seconds.
    Database waiter(folder / "t.db", 50ms);
    Transaction lock(holder);
    EXPECT_THROW(Transaction transaction(waiter), DatabaseBusyError);
}

TEST(Transaction, AFailedCommitRollsBackAndRaises)
{
    TempFolder folder;
    Database db(folder / "t.db");
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    // DEFERRABLE INITIALLY DEFERRED moves the foreign key check to COMMIT, so inserting the
    // missing parent 7 succeeds and only commit fails.
    db.exec("CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");

    Transaction transaction(db);
    db.exec("INSERT INTO child VALUES (7)");  // checked only at the commit
    try {
        transaction.commit();
        FAIL() << "the commit succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        EXPECT_NE(std::string(error.what()).find("FOREIGN KEY"), std::string::npos) << error.what();
    }
    // After the failed commit the transaction reports itself closed and the connection is back in
    // autocommit mode, so nothing is left open. The count of 0 shows the insert was rolled back.
    EXPECT_FALSE(transaction.open());
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
    Statement count(db, "SELECT COUNT(*) AS n FROM child");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(std::get<std::int64_t>(count.row().at("n")), 0);
}
