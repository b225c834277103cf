/*
 * Runs the SQL of a pending transaction on its connection and keeps SQLite's reason and primary
 * code of the last failure. query and update answer nothing once the transaction is rolling back;
 * rollback sends the database rollback at most once and then marks the transaction rolling back.
 */
#include "lib/model/sqlite/PendingTransaction.h"

#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/Statement.h"

namespace qw::model {

std::optional<std::vector<Row>> PendingTransaction::query(const std::string& sql)
{
    if (rolling_back_)
        return std::nullopt;
    std::optional<Statement> statement;
    try {
        // A statement that cannot be prepared is answered as nothing, not raised.
        statement.emplace(db_, sql);
    } catch (const DatabaseError& error) {
        last_error_ = error.reason();
        last_error_code_ = error.code();
        return std::nullopt;
    }
    std::vector<Row> rows;
    try {
        while (statement->step())
            rows.push_back(statement->row());
    } catch (const DatabaseError& error) {
        // The rows read so far are not the answer: the failure goes to the caller, and
        // through the work that called this, rolls the transaction back.
        last_error_ = error.reason();
        last_error_code_ = error.code();
        throw;
    }
    return rows;
}

std::optional<bool> PendingTransaction::update(const std::string& sql)
{
    if (rolling_back_)
        return std::nullopt;
    // Set before running, so a refused statement still counts as a write.
    any_writes_ = true;
    try {
        Statement statement(db_, sql);
        // Steps until the statement is done, discarding any rows it yields.
        while (statement.step()) { }
        return true;
    } catch (const DatabaseError& error) {
        last_error_ = error.reason();
        last_error_code_ = error.code();
        return false;
    }
}

bool PendingTransaction::rollback() noexcept
{
    if (!pending_)
        return false;
    // transaction_ exists whenever pending_ is set, since initiate makes it first; rolling_back_
    // keeps a second call from sending another rollback.
    if (!rolling_back_ && transaction_)
        transaction_->rollback();
    rolling_back_ = true;
    return true;
}

} // namespace qw::model
