#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/model/sqlite/Row.h"
#include "lib/model/sqlite/Transaction.h"
#include "lib/model/sqlite/TransactionRolledBack.h"

namespace qw::model {

class Database;
class TransactionQueue;

// The top-level transaction that a TransactionQueue runs on the current thread, which
// every nested request of that thread joins. An error in nested work rolls it back once;
// from then on it is "rolling back": further nested work and statements are skipped and
// nothing is committed, and when the outer work returns anyway the transaction raises
// TransactionRolledBack instead of answering success.
class PendingTransaction {
public:
    PendingTransaction(Database& db, const TransactionQueue& queue) : db_(db), queue_(&queue) { }
    PendingTransaction(const PendingTransaction&) = delete;
    PendingTransaction& operator=(const PendingTransaction&) = delete;

    const TransactionQueue& queue() const { return *queue_; }
    bool rolling_back() const { return rolling_back_; }
    bool any_writes() const { return any_writes_; }

    // Begins (exclusive), runs the work and commits. An error of the work rolls back and
    // is raised again; a failed begin or commit raises (the commit after rolling back).
    template <typename Work>
    auto initiate(Work&& work) -> decltype(work())
    {
        transaction_.emplace(db_);
        pending_ = true;
        any_writes_ = false;
        auto value = guarded(work);
        if (rolling_back_)
            throw TransactionRolledBack();
        transaction_->commit();
        pending_ = false;
        return value;
    }

    // Runs nested work inside this transaction; the empty value of its result type when
    // the transaction is rolling back. An error rolls back and is raised again.
    template <typename Work>
    auto execute(Work&& work) -> decltype(work())
    {
        if (rolling_back_)
            return {};
        return guarded(work);
    }

    // Runs a query: its rows, or nothing when it cannot be prepared (or the transaction
    // is rolling back). A row step that fails raises its DatabaseError, which rolls the
    // transaction back: no caller sees part of the rows.
    std::optional<std::vector<Row>> query(const std::string& sql);
    // Runs a statement that answers no rows: true when it ran to completion, false when
    // it was refused, nothing when the transaction is rolling back.
    std::optional<bool> update(const std::string& sql);

    // SQLite's message for the last statement that could not run (without the statement).
    const std::string& last_error() const { return last_error_; }
    // SQLite's primary result code of that failure.
    int last_error_code() const { return last_error_code_; }

    // Sends the one rollback of this transaction; false when it had not begun.
    bool rollback() noexcept;

private:
    template <typename Work>
    auto guarded(Work& work) -> decltype(work())
    {
        try {
            return work();
        } catch (...) {
            rollback();
            throw;
        }
    }

    Database& db_;
    const TransactionQueue* queue_;
    std::optional<Transaction> transaction_;
    bool pending_ = false;
    bool rolling_back_ = false;
    bool any_writes_ = false;
    std::string last_error_;
    int last_error_code_ = 0;
};

} // namespace qw::model
