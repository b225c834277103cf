/*
 * Exercises TransactionQueue, which wraps requests to a Database in exclusive transactions. A lone
 * query or update gets its own begin and commit, nested run calls join the open transaction, and
 * an exception rolls back once. The fixture records each statement sent to SQLite through
 * SqliteTrace, so tests can check the exact sequence. Further tests cover a locked file, two
 * threads' top-level transactions taking turns, and a connection that cannot open.
 */
#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseBusyError.h"
#include "lib/model/sqlite/DatabaseOpenError.h"
#include "lib/model/sqlite/Transaction.h"
#include "lib/model/sqlite/TransactionQueue.h"
#include "lib/model/sqlite/TransactionRolledBack.h"
#include "model/SqliteTrace.h"
#include "model/TempFolder.h"

using namespace qw::model;
using namespace std::chrono_literals;
using Statements = std::vector<std::string>;

namespace {

// The queue reaches the connection through a callback that returns the fixture's db_ on each call.
class TransactionQueueTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the folder exists before the database opens in
    // it, and db_ exists before the queue's callback can use it.
    TransactionQueueTest()
        : db_(folder_ / "t.db", 50ms)
        , queue_([this]() -> Database& { return db_; })
    {
        // The table is created on the connection before the trace starts, so the CREATE never
        // appears among traced statements.
        db_.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
        trace_ = std::make_unique<SqliteTrace>(db_);
    }

    // Counts rows through the queue itself, so the count runs in its own transaction and sees only
    // committed rows; the n column is read as a 64-bit integer.
    std::int64_t rows()
    {
        return std::get<std::int64_t>(queue_.query("SELECT COUNT(*) AS n FROM t")->front().at("n"));
    }

    TempFolder folder_;
    Database db_;
    TransactionQueue queue_;
    std::unique_ptr<SqliteTrace> trace_;
};

} // namespace

// A successful query answers a present but empty list. A failing one answers no value, its
// statement is absent from the trace, and its transaction still commits.
TEST_F(TransactionQueueTest, ALoneStatementRunsInATransactionOfItsOwn)
{
    auto none = queue_.query("SELECT name FROM t");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(trace_->statements(),
        (Statements { "begin exclusive transaction", "SELECT name FROM t", "commit transaction" }));

    trace_->clear();
    EXPECT_FALSE(queue_.query("SELECT name FROM missing").has_value());
    EXPECT_EQ(trace_->statements(), (Statements { "begin exclusive transaction", "commit transaction" }));
}

// Inside one run each refused update, a NOT NULL violation or a missing table, answers false
// without ending the transaction. The first insert therefore still commits, under a single begin.
TEST_F(TransactionQueueTest, ARefusedWriteAnswersFalseAndTheRestCommits)
{
    auto answers = queue_.run([&] {
        return std::vector<std::optional<bool>> { queue_.update("INSERT INTO t (name) VALUES ('kept')"),
            queue_.update("INSERT INTO t (name) VALUES (NULL)"), queue_.update("INSERT INTO nowhere VALUES (1)") };
    });
    EXPECT_EQ(answers, (std::vector<std::optional<bool>> { true, false, false }));
    EXPECT_EQ(std::count(trace_->statements().begin(), trace_->statements().end(), "begin exclusive transaction"), 1);
    EXPECT_EQ(trace_->statements().back(), "commit transaction");
    EXPECT_EQ(rows(), 1);
}

// The inner run sees the outer run's pending marker and adds no begin or commit of its own. Its
// return value passes out through the outer run, and the marker is cleared after the commit.
TEST_F(TransactionQueueTest, NestedRequestsJoinTheOpenTransaction)
{
    int value = queue_.run([&] {
        queue_.update("INSERT INTO t (name) VALUES ('a')");
        return queue_.run([&] {
            EXPECT_NE(queue_.pending(), nullptr);
            queue_.update("INSERT INTO t (name) VALUES ('b')");
            return 7;
        });
    });
    EXPECT_EQ(value, 7);
    EXPECT_EQ(trace_->statements(),
        (Statements { "begin exclusive transaction", "INSERT INTO t (name) VALUES ('a')",
            "INSERT INTO t (name) VALUES ('b')", "commit transaction" }));
    EXPECT_EQ(queue_.pending(), nullptr);
}

// An exception thrown two levels deep unwinds every run, sends one rollback, and reaches the
// caller as the original runtime_error. The next request starting with its own begin shows no
// transaction was left open.
TEST_F(TransactionQueueTest, AnErrorInNestedWorkRollsBackOnceAndReachesTheCaller)
{
    EXPECT_THROW(queue_.run([&] {
        queue_.update("INSERT INTO t (name) VALUES ('a')");
        return queue_.run([&]() -> int {
            return queue_.run([&]() -> int { throw std::runtime_error("hook failed"); });
        });
    }),
        std::runtime_error);
    EXPECT_EQ(trace_->statements(),
        (Statements { "begin exclusive transaction", "INSERT INTO t (name) VALUES ('a')", "rollback transaction" }));
    EXPECT_EQ(queue_.pending(), nullptr);

    trace_->clear();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(trace_->statements().front(), "begin exclusive transaction");
}

// After a nested run fails, the outer transaction counts as rolled back. Later updates and nested
// runs inside it answer no value without running, and at the end the outer run throws
// TransactionRolledBack instead of committing.
TEST_F(TransactionQueueTest, AnOuterTransactionThatWentOnAfterANestedErrorRaisesInsteadOfSucceeding)
{
    std::vector<std::optional<bool>> later;
    EXPECT_THROW(queue_.run([&] {
        queue_.update("INSERT INTO t (name) VALUES ('a')");
        try {
            queue_.run([&]() -> int { throw std::runtime_error("nested"); });
        } catch (const std::runtime_error&) {
        }
        later.push_back(queue_.update("INSERT INTO t (name) VALUES ('b')"));
        later.push_back(queue_.run([] { return std::optional<bool>(true); }));
        return true;
    }),
        TransactionRolledBack);
    EXPECT_EQ(later, (std::vector<std::optional<bool>> { std::nullopt, std::nullopt }));
    EXPECT_EQ(std::count(trace_->statements().begin(), trace_->statements().end(), "rollback transaction"), 1);
    EXPECT_EQ(std::count(trace_->statements().begin(), trace_->statements().end(), "commit transaction"), 0);
    EXPECT_EQ(queue_.pending(), nullptr);
    EXPECT_EQ(rows(), 0);
}

// A second connection holding a Transaction keeps the file locked, so the queue's begin raises
// DatabaseBusyError and leaves no marker. Once the lock's scope closes, the same insert succeeds.
TEST_F(TransactionQueueTest, ALockedFileRaisesABusyErrorAndLeavesNoMarker)
{
    Database other(folder_ / "t.db");
    {
        Transaction lock(other);
        EXPECT_THROW(queue_.update("INSERT INTO t (name) VALUES ('a')"), DatabaseBusyError);
        EXPECT_EQ(queue_.pending(), nullptr);
    }
    EXPECT_EQ(queue_.update("INSERT INTO t (name) VALUES ('a')"), true);
    EXPECT_EQ(rows(), 1);
}

// The promises fix the order: the first thread is inside its transaction before the second thread
// starts. second_ran still being false when the first resumes shows that the second thread's run
// waited.
TEST_F(TransactionQueueTest, TopLevelTransactionsOfTwoThreadsRunOneAfterTheOther)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> second_ran { false };
    std::thread first([&] {
        queue_.run([&] {
            entered.set_value();
            release.get_future().wait();
            EXPECT_FALSE(second_ran.load());
            return queue_.update("INSERT INTO t (name) VALUES ('first')");
        });
    });
    entered.get_future().wait();
    std::thread second([&] {
        EXPECT_EQ(queue_.pending(), nullptr);  // another thread's marker is not this thread's
        queue_.run([&] {
            second_ran = true;
            return queue_.update("INSERT INTO t (name) VALUES ('second')");
        });
    });
    // Gives the second thread time to reach run before the first is released; without the pause
    // the first thread's check could pass even if run did not wait.
    std::this_thread::sleep_for(20ms);
    release.set_value();
    first.join();
    second.join();
    EXPECT_TRUE(second_ran.load());
    EXPECT_EQ(rows(), 2);
}

// A regular file named "file" makes folder/file/t.db an impossible path, so building the Database
// in the callback throws on the first request. The queue passes DatabaseOpenError to the caller
// and leaves no pending marker.
TEST(TransactionQueue, AConnectionThatCannotOpenFailsEveryRequestWithItsError)
{
    TempFolder folder;
    std::ofstream(folder / "file") << "x";
    std::unique_ptr<Database> db;
    TransactionQueue queue([&]() -> Database& {
        if (!db)
            db = std::make_unique<Database>(folder / "file/t.db");
        return *db;
    });
    EXPECT_THROW(queue.query("SELECT 1"), DatabaseOpenError);
    EXPECT_EQ(queue.pending(), nullptr);
}
