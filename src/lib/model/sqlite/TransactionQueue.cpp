#include "lib/model/sqlite/TransactionQueue.h"

#include <algorithm>

namespace qw::model {

namespace {

// The open top-level transactions of the current thread, one per queue at most (a
// transaction of one adapter may run work that uses another).
thread_local std::vector<PendingTransaction*> open_transactions;

}

TransactionQueue::Marker::Marker(PendingTransaction& transaction)
{
    open_transactions.push_back(&transaction);
}

TransactionQueue::Marker::~Marker()
{
    open_transactions.pop_back();
}

PendingTransaction* TransactionQueue::pending() const
{
    auto found = std::find_if(open_transactions.rbegin(), open_transactions.rend(),
        [this](PendingTransaction* transaction) { return &transaction->queue() == this; });
    return found == open_transactions.rend() ? nullptr : *found;
}

std::optional<std::vector<Row>> TransactionQueue::query(const std::string& sql)
{
    return run([&] { return pending()->query(sql); });
}

std::optional<bool> TransactionQueue::update(const std::string& sql)
{
    return run([&] { return pending()->update(sql); });
}

} // namespace qw::model
