#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/model/sqlite/PendingTransaction.h"
#include "lib/model/sqlite/Row.h"

namespace qw::model {

class Database;

// The serial queue of a database adapter. Top-level transactions run one at a time: a
// request takes the queue's mutex and runs its work synchronously on the caller's own
// thread, so hooks and notifications arrive on the thread that saved. While it runs,
// the thread carries a marker for it; a request of the same thread that finds the
// marker joins the open transaction instead of waiting for the queue (which it holds).
// The marker is removed however the transaction ends.
class TransactionQueue {
public:
    // `open` answers the connection; it is called for the first transaction and may
    // raise (the request then fails with its error).
    explicit TransactionQueue(std::function<Database&()> open) : open_(std::move(open)) { }
    TransactionQueue(const TransactionQueue&) = delete;
    TransactionQueue& operator=(const TransactionQueue&) = delete;

    // Runs the work inside a transaction of this queue and answers its value: nested in
    // the thread's open transaction of this queue when there is one, else as a new
    // top-level transaction.
    template <typename Work>
    auto run(Work&& work) -> decltype(work())
    {
        if (PendingTransaction* open = pending())
            return open->execute(work);
        std::lock_guard lock(mutex_);
        PendingTransaction transaction(open_(), *this);
        Marker marker(transaction);
        return transaction.initiate(work);
    }

    // Runs a lone read outside any transaction of this queue, still one request at a
    // time: the statement's own snapshot of what is committed. For a file another program
    // holds for writing, where a transaction cannot begin but reading can go on.
    template <typename Work>
    auto read(Work&& work) -> decltype(work())
    {
        std::lock_guard lock(mutex_);
        PendingTransaction reading(open_(), *this);
        Marker marker(reading);
        return work();
    }

    // One statement, in its own transaction unless the thread's transaction is open.
    std::optional<std::vector<Row>> query(const std::string& sql);
    std::optional<bool> update(const std::string& sql);

    // This queue's transaction open on the current thread, or nullptr.
    PendingTransaction* pending() const;

private:
    // Puts the marker of a top-level transaction on the current thread for its scope.
    class Marker {
    public:
        explicit Marker(PendingTransaction& transaction);
        ~Marker();
        Marker(const Marker&) = delete;
        Marker& operator=(const Marker&) = delete;
    };

    std::function<Database&()> open_;
    std::mutex mutex_;
};

} // namespace qw::model
