#include "lib/model/Transaction.h"

#include <sqlite3.h>

#include <string>

#include "lib/model/Database.h"

namespace qw::model {

Transaction::Transaction(Database& db) : db_(db)
{
    db_.exec("begin exclusive transaction");
    open_ = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    int rc = sqlite3_exec(db_.handle(), "commit transaction", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        open_ = false;
        return;
    }
    std::string message = "commit transaction: " + db_.error_message();
    rollback();
    db_.raise(rc, std::move(message));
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
    return sqlite3_exec(db_.handle(), "rollback transaction", nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace qw::model
