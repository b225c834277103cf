#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/TransactionQueue.h"
#include "lib/model/SQLite3Adapter.h"

namespace qw::model {

// The database adapter of the program: one connection to one SQLite file under the
// Application Support folder, opened at the first statement (creating the folder).
// Every statement runs inside a transaction of its serial queue: a lone statement in one
// of its own, statements issued inside `transaction` in that one (see TransactionQueue).
// A lone select whose transaction cannot begin because another program holds the file
// reads what is committed without one.
class DBHAdapter : public SQLite3Adapter {
public:
    // `name` is joined to the Application Support folder with one separator. The option
    // `reset` deletes the file first. The adapter registers itself with the Store.
    static std::shared_ptr<DBHAdapter> create(std::string name = "dbh.db", runtime::Value options = runtime::Value(),
        std::chrono::milliseconds busy_timeout = Database::default_busy_timeout);

    runtime::Value execute_sql(const SQLContext& context) override;
    std::optional<std::vector<Row>> select_rows(const SQLContext& context) override;
    std::string last_error() const override;
    // SQLite's primary result code of that last error (SQLITE_FULL, SQLITE_BUSY, ...),
    // 0 before any.
    int last_error_code() const override { return last_error_code_; }

    // See PendingTransaction for errors, rollback and the busy error.
    runtime::Value transaction(const std::function<runtime::Value()>& work) override;
    void rollback_open_transaction() override;

    const std::string& name() const { return name_; }
    std::filesystem::path db_path() const;
    // The connection, opened on first use; DatabaseOpenError naming the path.
    Database& db();
    // Closes the connection; the next statement opens it again. Without `checkpoint`,
    // SQLite leaves the -wal file as it is instead of copying it into the database.
    void close(bool checkpoint = true);
    // The busy timeout of the connection, open or still to be opened.
    void set_busy_timeout(std::chrono::milliseconds timeout);

    // While one lives, every top-level transaction of the adapter waits for another
    // program's lock up to the busy timeout, also in the moment after a lock was met, when
    // it would otherwise give up at once: for a last write that has no later try.
    class LockWait {
    public:
        explicit LockWait(DBHAdapter& adapter);
        ~LockWait();
        LockWait(const LockWait&) = delete;
        LockWait& operator=(const LockWait&) = delete;

    private:
        DBHAdapter& adapter_;
    };

private:
    DBHAdapter(std::string name, runtime::Value options, std::chrono::milliseconds busy_timeout);

    std::string name_;
    std::chrono::milliseconds busy_timeout_;
    std::mutex open_mutex_;
    std::unique_ptr<Database> db_;
    TransactionQueue queue_;
    std::string last_error_;  // written inside the queue's transactions
    int last_error_code_ = 0;
    // Runs work as a top-level transaction (or inside the open one), remembering a lock of
    // another program; while one was met a moment ago, the transaction does not wait for it.
    template <typename Work>
    auto top_level(Work&& work) -> decltype(work());
    // Until then lone selects read without trying a transaction first (see select_rows), and
    // transactions do not wait for the lock unless a LockWait lives.
    static constexpr std::chrono::seconds held_read_period { 2 };
    std::atomic<std::chrono::steady_clock::time_point> held_until_ {};
    std::atomic<int> lock_waits_ { 0 };
};

} // namespace qw::model
