/*
 * Tests the SQLite-backed DBHAdapter: where it puts its file, how options such as reset, drop and
 * the loggers change its behaviour, the SQL text it builds for table creation, how rows come back,
 * and how refused statements and locks held by a second connection show up. Every test runs under
 * a fixture that points XDG_DATA_HOME at a fresh temporary folder, so each create call builds its
 * path from that folder. Statements go through build_sql_context(kind, sql).execute(), whose
 * answer depends on the kind: a list of row dictionaries for select, true or false for insert and
 * update. The lock tests open a second Database on the same file and hold a Transaction on it to
 * make the adapter's statements busy.
 */
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "lib/model/Column.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/DatabaseBusyError.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/Transaction.h"
#include "lib/model/Store.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/RuntimeError.h"

using namespace qw::model;
using namespace std::chrono_literals;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// Options that turn off both the logger and ns_log, so statements in most tests write no log
// lines; the last test shows what each option does.
Value quietAdapter()
{
    return Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } });
}

// An integer id plus two string columns; create_table_sql turns id into an autoincrement primary
// key with its own unique index and turns the strings into case-insensitive text.
std::vector<std::shared_ptr<Column>> key_val_columns()
{
    return { std::make_shared<Column>(nullptr, "id", Value::symbol("integer"), Value()),
        std::make_shared<Column>(nullptr, "key", Value::symbol("string"), Value()),
        std::make_shared<Column>(nullptr, "val", Value::symbol("string"), Value()) };
}

// Keeps only the SQL text of each statement, in order, so whole lists of statements can be
// compared.
std::vector<std::string> texts(const std::vector<SQLContext>& statements)
{
    std::vector<std::string> result;
    for (const auto& statement : statements)
        result.push_back(statement.sql());
    return result;
}

class DBHAdapterTest : public ::testing::Test {
protected:
    // folder_ is declared before data_home_, so it is built first and its path exists when the
    // environment variable is set; destruction runs in the reverse order.
    DBHAdapterTest() : data_home_("XDG_DATA_HOME", folder_.path().string()) { }

    TempFolder folder_;
    ScopedEnvironment data_home_;
};

} // namespace

TEST_F(DBHAdapterTest, ThePathIsUnderApplicationSupportAndTheFileOpensAtTheFirstStatement)
{
    // The leading slash does not make the path absolute: the path is still placed under the data
    // home, as the next line checks.
    auto adapter = DBHAdapter::create("/Quindleway/quindle_way.db", quietAdapter());
    EXPECT_EQ(adapter->db_path(), folder_.path() / "Quindleway/quindle_way.db");
    EXPECT_EQ(Store::singleton()->db_adapter(), adapter);
    // Creating the adapter does not touch the disk; the file appears only when table_exists runs
    // the first statement.
    EXPECT_FALSE(std::filesystem::exists(adapter->db_path()));
    EXPECT_FALSE(adapter->table_exists("tasks"));
    EXPECT_TRUE(std::filesystem::exists(adapter->db_path()));
}

TEST_F(DBHAdapterTest, ResetDeletesTheFileBeforeItIsOpened)
{
    {
        // The block ends the test's own handle on the first adapter before the same file is opened
        // again.
        auto adapter = DBHAdapter::create("t.db", quietAdapter());
        adapter->create_table("key_vals", key_val_columns());
    }
    EXPECT_TRUE(DBHAdapter::create("t.db", quietAdapter())->table_exists("key_vals"));
    Value options = quietAdapter();
    // With reset, the existing file is removed before opening, so the table made above is gone.
    options.asDictionary().set(Value::symbol("reset"), true);
    EXPECT_FALSE(DBHAdapter::create("t.db", options)->table_exists("key_vals"));
}

TEST_F(DBHAdapterTest, TableCreationTexts)
{
    auto adapter = DBHAdapter::create("t.db", quietAdapter());
    // drop puts a DROP TABLE before the create, and the id column gets a unique index named after
    // the table and the column.
    EXPECT_EQ(texts(adapter->create_table_sql("key_vals", key_val_columns(), Value::dictionary({ { Value::symbol("drop"), true } }))),
        (std::vector<std::string> {
            R"(DROP TABLE IF EXISTS "main"."key_vals";)",
            R"(CREATE TABLE IF NOT EXISTS "main"."key_vals" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "key" text collate nocase , "val" text collate nocase  );)",
            R"(CREATE UNIQUE INDEX IF NOT EXISTS "key_vals_id_idx" ON "key_vals" ("id");)",
        }));

    // For day, not_null adds NOT NULL and index true adds a plain tasks_day_idx index, while the
    // default leaves no trace in the SQL. For ordr, an index dictionary makes a unique index under
    // the given name. The belongs_to columns get no column in the CREATE TABLE text, only an
    // index: over owner_type and owner_id when polymorphic, over list_id otherwise. boolean maps
    // to integer and float to real.
    std::vector<std::shared_ptr<Column>> columns = {
        std::make_shared<Column>(nullptr, "day", Value::symbol("string"),
            Value::dictionary({ { Value::symbol("not_null"), true }, { Value::symbol("default"), "x" },
                { Value::symbol("index"), true } })),
        std::make_shared<Column>(nullptr, "ordr", Value::symbol("integer"),
            Value::dictionary({ { Value::symbol("index"),
                Value::dictionary({ { Value::symbol("unique"), true }, { Value::symbol("index_name"), "x" } }) } })),
        std::make_shared<Column>(nullptr, "owner", Value::symbol("belongs_to"), Value::dictionary({ { Value::symbol("polymorphic"), true } })),
        std::make_shared<Column>(nullptr, "list", Value::symbol("belongs_to"), Value()),
        std::make_shared<Column>(nullptr, "done", Value::symbol("boolean"), Value()),
        std::make_shared<Column>(nullptr, "weight", Value::symbol("float"), Value()),
    };
    // Without drop and without an id column there is no DROP statement and no id index. A
    // non-unique index leaves two spaces after CREATE, and the comparison is exact.
    EXPECT_EQ(texts(adapter->create_table_sql("tasks", columns)),
        (std::vector<std::string> {
            R"(CREATE TABLE IF NOT EXISTS "main"."tasks" ( "day" text collate nocase NOT NULL, "ordr" integer , "done" integer , "weight" real  );)",
            R"(CREATE  INDEX IF NOT EXISTS "tasks_day_idx" ON "tasks" ("day");)",
            R"(CREATE UNIQUE INDEX IF NOT EXISTS "x" ON "tasks" ("ordr");)",
            R"(CREATE  INDEX IF NOT EXISTS "tasks_owner_idx" ON "tasks" ("owner_type", "owner_id");)",
            R"(CREATE  INDEX IF NOT EXISTS "tasks_list_id_idx" ON "tasks" ("list_id");)",
        }));
}

TEST_F(DBHAdapterTest, RowsComeBackAsDictionariesAndTextColumnsIgnoreCase)
{
    auto adapter = DBHAdapter::create("t.db", quietAdapter());
    adapter->create_table("key_vals", key_val_columns());
    EXPECT_TRUE(adapter->table_exists("key_vals"));
    // A table named like a column of the schema table cannot fool the check.
    EXPECT_FALSE(adapter->table_exists("name"));

    // Runs the insert inside a transaction and answers the new row id when execute reports
    // success, or nil otherwise; ids start at 1.
    auto insert = [&](Value key, Value val) {
        return adapter->transaction([&] {
            Value done = adapter->build_sql_context("insert",
                SQLDBAdapter::to_insert_sql("key_vals", Value::dictionary({ { Value::symbol("key"), key }, { Value::symbol("val"), val } })))
                .execute();
            return done.truthy() ? adapter->last_insert_row_id() : Value();
        });
    };
    // to_insert_sql escapes the apostrophe and the double quotes, and the row reads back unchanged
    // below.
    EXPECT_EQ(insert("Monday", "it's \"quoted\""), Value(1));
    EXPECT_EQ(insert("lamp", Value()), Value(2));

    // The lower-case 'monday' finds "Monday" because key is text collate nocase. Rows come back as
    // dictionaries keyed by column-name strings.
    Value rows = adapter->build_sql_context("select",
        R"(SELECT "key_vals".* FROM "key_vals" WHERE ("key_vals"."key" = 'monday');)").execute();
    ASSERT_EQ(rows.asList().size(), 1u);
    EXPECT_EQ(rows.asList()[0],
        Value::dictionary({ { "id", 1 }, { "key", "Monday" }, { "val", "it's \"quoted\"" } }));

    // Case-insensitive ordering puts lamp before Monday; a byte comparison would sort "Monday"
    // first, since upper-case letters come before lower-case ones in ASCII.
    Value sorted = adapter->build_sql_context("select", R"(SELECT "key" FROM "key_vals" ORDER BY "key" ASC;)").execute();
    EXPECT_EQ(sorted, Value::list({ Value::dictionary({ { "key", "lamp" } }), Value::dictionary({ { "key", "Monday" } }) }));

    // to_update_sql targets the row whose id is 2, and the update answers true.
    EXPECT_EQ(adapter->build_sql_context("update",
                  SQLDBAdapter::to_update_sql(2, "key_vals", Value::dictionary({ { Value::symbol("val"), "day" } })))
                  .execute(),
        Value(true));
    EXPECT_EQ(adapter->build_sql_context("select", R"(SELECT "val" FROM "key_vals" WHERE "id" = 2;)").execute(),
        Value::list({ Value::dictionary({ { "val", "day" } }) }));
}

TEST_F(DBHAdapterTest, RefusedStatementsAnswerNothingOrFalseAndAFailedCreateTableRaises)
{
    auto adapter = DBHAdapter::create("t.db", quietAdapter());
    // A select on a missing table answers nil and an insert answers false, instead of raising.
    EXPECT_EQ(adapter->build_sql_context("select", "SELECT * FROM missing;").execute(), Value());
    EXPECT_EQ(adapter->build_sql_context("insert", "INSERT INTO missing VALUES (1);").execute(), Value(false));
    // An update without an id is refused rather than matching nothing.
    EXPECT_EQ(adapter->build_sql_context("update",
                  SQLDBAdapter::to_update_sql(Value(), "missing", Value::dictionary({ { "a", 1 } })))
                  .execute(),
        Value(false));

    // A double quote inside the column name breaks the generated statement.
    std::vector<std::shared_ptr<Column>> broken = {
        std::make_shared<Column>(nullptr, "a\"b", Value::symbol("string"), Value()) };
    // Unlike execute, create_table raises a DatabaseError that carries SQLite's message.
    try {
        adapter->create_table("broken", broken);
        FAIL() << "created";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("unrecognized token"), std::string::npos) << error.what();
    }
}

TEST_F(DBHAdapterTest, ALockedFileRaisesABusyErrorForALoneStatement)
{
    // The third argument is the busy timeout, so each refused statement here gives up after about
    // 50 ms.
    auto adapter = DBHAdapter::create("t.db", quietAdapter(), 50ms);
    adapter->create_table("key_vals", key_val_columns());
    Database other(adapter->db_path());
    // The transaction held on a second connection keeps the adapter from reading as well as
    // writing, so both calls raise DatabaseBusyError.
    Transaction lock(other);
    EXPECT_THROW(adapter->table_exists("key_vals"), DatabaseBusyError);
    EXPECT_THROW(adapter->build_sql_context("insert", "INSERT INTO key_vals (key) VALUES ('x');").execute(), DatabaseBusyError);
}

// With write-ahead logging, a lone select reads what is committed while another program
// holds the file for writing; writes, and reads inside a transaction, stay busy.
TEST_F(DBHAdapterTest, AFileHeldForWritingIsStillReadWithWriteAheadLogging)
{
    auto adapter = DBHAdapter::create("t.db", quietAdapter(), 50ms);
    adapter->create_table("key_vals", key_val_columns());
    // Write-ahead logging lets a reader see the last commit while another connection writes; the
    // committed 'stored' row is inserted before the lock is taken.
    adapter->db().exec("PRAGMA journal_mode=WAL;");
    adapter->build_sql_context("insert", "INSERT INTO key_vals (key) VALUES ('stored');").execute();
    Database other(adapter->db_path());
    Transaction lock(other);
    // This row stays uncommitted until lock.commit(), so the adapter's lone select sees only
    // 'stored'.
    other.exec("INSERT INTO key_vals (key) VALUES ('not committed');");
    const Value stored = Value::list({ Value::dictionary({ { "key", "stored" } }) });
    EXPECT_EQ(adapter->build_sql_context("select", "SELECT key FROM key_vals;").execute(), stored);
    EXPECT_THROW(adapter->build_sql_context("insert", "INSERT INTO key_vals (key) VALUES ('x');").execute(), DatabaseBusyError);
    // Inside the adapter's own transaction the same select is busy.
    EXPECT_THROW(adapter->transaction([&] { return adapter->build_sql_context("select", "SELECT key FROM key_vals;").execute(); }),
        DatabaseBusyError);
    lock.commit();
    // After the commit both rows are visible: 'stored' and 'not committed' make a count of 2.
    EXPECT_EQ(adapter->build_sql_context("select", "SELECT count(*) AS n FROM key_vals;").execute(),
        Value::list({ Value::dictionary({ { "n", 2 } }) }));
}

// After a write met another program's lock, the writes of the next moments give up at once
// instead of waiting it out again. Under a LockWait a write waits for the lock up to the
// busy timeout all the same: it takes the file when the other program lets go 0.1 s later,
// and gives up after the busy timeout when it does not. Without one the writes give up at
// once again.
TEST_F(DBHAdapterTest, AWriteUnderALockWaitWaitsForTheLockThatOtherWritesNoLongerWaitFor)
{
    using std::chrono::steady_clock;
    // A 250 ms busy timeout; the 240 ms bounds below leave 10 ms of slack for timing.
    auto adapter = DBHAdapter::create("t.db", quietAdapter(), 250ms);
    adapter->create_table("key_vals", key_val_columns());
    auto insert = [&](const std::string& key) {
        return adapter->build_sql_context("insert", "INSERT INTO key_vals (key) VALUES ('" + key + "');").execute();
    };
    // Checks that the insert is refused and answers how long the refusal took.
    auto refusedAfter = [&](const std::string& key) {
        const auto start = steady_clock::now();
        EXPECT_THROW(insert(key), DatabaseBusyError) << key;
        return steady_clock::now() - start;
    };
    Database other(adapter->db_path());
    // Held through a unique_ptr, so the lock can be rolled back from another thread and replaced
    // later.
    auto lock = std::make_unique<Transaction>(other);
    // The first refusal waits out the whole timeout; the second, right after it, is refused in
    // well under 100 ms.
    EXPECT_GE(refusedAfter("waits out the lock"), 240ms);
    EXPECT_LT(refusedAfter("gives up at once"), 100ms);
    {
        // wait is declared before letGo, so the thread is joined, and the lock rolled back, before
        // the LockWait ends.
        DBHAdapter::LockWait wait(*adapter);
        const auto waited = refusedAfter("waits again");
        EXPECT_GE(waited, 240ms);
        EXPECT_LT(waited, 1s);
        // Lets go of the lock 100 ms into the insert below, well inside the 250 ms timeout, so the
        // insert succeeds.
        std::jthread letGo([&] {
            std::this_thread::sleep_for(100ms);
            lock->rollback();
        });
        EXPECT_NO_THROW(EXPECT_EQ(insert("stored"), Value(true)));
    }
    lock = std::make_unique<Transaction>(other);
    EXPECT_LT(refusedAfter("gives up at once again"), 100ms);
    // The second lock is rolled back so that the final select can read; only the row written under
    // the LockWait is stored.
    lock->rollback();
    EXPECT_EQ(adapter->build_sql_context("select", "SELECT key FROM key_vals;").execute(),
        Value::list({ Value::dictionary({ { "key", "stored" } }) }));
}

TEST_F(DBHAdapterTest, TheLogLineFollowsTheOptions)
{
    // Catches the system log lines, which only the first adapter writes.
    qw::platform::LogCapture capture;
    std::vector<std::string> logged;
    // The logger block receives the SQL text and the result and records them joined by " => ".
    Value logger = Value::block([&](qw::runtime::Args args) {
        logged.push_back(args[0].asText() + " => " + args[1].asText());
        return Value();
    });

    // Without logger or ns_log options this adapter writes to the system log; log_update false
    // leaves out the update, so only the select appears.
    auto system_log = DBHAdapter::create("t.db", Value::dictionary({ { Value::symbol("log_update"), false } }));
    system_log->build_sql_context("select", "SELECT 1 AS one;").execute();
    system_log->build_sql_context("update", "UPDATE nowhere SET a = 1;").execute();

    Value options = Value::dictionary({ { Value::symbol("logger"), logger }, { Value::symbol("ns_log"), false } });
    auto logging = DBHAdapter::create("t.db", options);
    // create takes the logger out of the options dictionary it was given.
    EXPECT_FALSE(options.asDictionary().contains(Value::symbol("logger")));
    // With ns_log false only the block logs this statement, and the percent sign reaches it
    // unchanged.
    logging->build_sql_context("select", "SELECT '100%' AS p;").execute();

    EXPECT_EQ(logged, (std::vector<std::string> { R"(SELECT '100%' AS p; => [{"p" => "100%"}])" }));
    // The SQL and its result form a single entry, joined by a newline.
    EXPECT_EQ(capture.entries(), (std::vector<std::string> { "ExecSQL: SELECT 1 AS one;\nExecSQLResult: [{\"one\" => 1}]" }));
}
