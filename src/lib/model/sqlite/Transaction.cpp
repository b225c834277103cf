/*
 * Ties one exclusive transaction to an object's lifetime: the constructor begins it, commit ends
 * it, and the destructor's rollback covers every other way out. open_ tells whether an end is
 * still owed.
 */
#include "lib/model/sqlite/Transaction.h"

#include <sqlite3.h>

#include <string>

#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/Statement.h"

namespace qw::model {

Transaction::Transaction(Database& db) : db_(db)
{
    Statement(db_, "begin exclusive transaction").step();
    open_ = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    int rc = SQLITE_OK;
    {
        Statement commit(db_, "commit transaction");
        // Stepped directly rather than through step(), so the code stays at hand for the message
        // and the rollback below.
        rc = sqlite3_step(commit.handle());
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) {
        open_ = false;
        return;
    }
    // Read before rollback, because the rollback statement would replace the connection's last
    // error.
    std::string reason = db_.error_message();
    std::string message = "commit transaction: " + reason;
    rollback();
    db_.raise(rc, std::move(message), std::move(reason));
}

bool Transaction::rollback() noexcept
{
    if (!open_)
        return false;
    open_ = false;
    // A failed statement may already have ended the transaction; then there is nothing
    // to roll back.
    if (sqlite3_get_autocommit(db_.handle()))
        return false;
    try {
        Statement rollback(db_, "rollback transaction");
        return !rollback.step();
    } catch (...) {
        return false;
    }
}

} // namespace qw::model
