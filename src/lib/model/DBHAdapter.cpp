/*
 * Runs every statement of the SQLite adapter through its TransactionQueue over a connection opened
 * lazily under a mutex, and keeps the last SQLite error for callers. Selects and updates go
 * through top_level, which joins the open transaction or begins one. A busy error there stamps
 * held_until_; for two seconds afterwards, lone selects read committed data directly and new
 * transactions try without waiting, unless a LockWait lives. select_rows turns other
 * DatabaseErrors into EmptyResponseError.
 */
#include "lib/model/DBHAdapter.h"

#include <sqlite3.h>

#include "lib/model/EmptyResponseError.h"
#include "lib/model/sqlite/DatabaseBusyError.h"
#include "platform/foundation/FileLocations.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

namespace qw::model {

using runtime::Value;

// The queue reaches the connection through db(), so the file is opened at the queue's first need
// rather than here.
DBHAdapter::DBHAdapter(std::string name, Value options, std::chrono::milliseconds busy_timeout)
    : SQLite3Adapter(std::move(options))
    , name_(std::move(name))
    , busy_timeout_(busy_timeout)
    , queue_([this]() -> Database& { return db(); })
{
}

std::shared_ptr<DBHAdapter> DBHAdapter::create(std::string name, Value options, std::chrono::milliseconds busy_timeout)
{
    std::shared_ptr<DBHAdapter> adapter(new DBHAdapter(std::move(name), std::move(options), busy_timeout));
    adapter->register_with_store();
    const Value* reset = adapter->options().asDictionary().find(Value::symbol("reset"));
    // Removal errors, a missing file among them, are ignored.
    if (reset && reset->truthy()) {
        std::error_code ignored;
        std::filesystem::remove(adapter->db_path(), ignored);
    }
    adapter->register_with_store();
    return adapter;
}

std::filesystem::path DBHAdapter::db_path() const
{
    std::string relative = name_;
    // Leading slashes are stripped because joining an absolute path would discard the Application
    // Support folder: "/x.db" becomes Application Support/x.db.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    return platform::FileLocations::application_support() / relative;
}

Database& DBHAdapter::db()
{
    // The mutex keeps two threads from both opening the file on the first call.
    std::lock_guard lock(open_mutex_);
    if (!db_)
        db_ = std::make_unique<Database>(db_path(), busy_timeout_);
    return *db_;
}

void DBHAdapter::close(bool checkpoint)
{
    std::lock_guard lock(open_mutex_);
    // The flag is set on the live handle before the Database is destroyed, since closing is when
    // SQLite would checkpoint.
    if (db_ && !checkpoint)
        sqlite3_db_config(db_->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();
}

void DBHAdapter::set_busy_timeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(open_mutex_);
    busy_timeout_ = timeout;
    if (db_)
        db_->set_busy_timeout(timeout);
}

std::optional<std::vector<Row>> DBHAdapter::select_rows(const SQLContext& context)
{
    auto select = [&] {
        PendingTransaction& open = *queue_.pending();
        auto rows = open.query(context.sql());
        // Errors met while a rollback is underway are not recorded, so the error that caused the
        // rollback stays in last_error_.
        if (!rows && !open.rolling_back()) {
            last_error_ = open.last_error();
            last_error_code_ = open.last_error_code();
        }
        return rows;
    };
    // Lone means no transaction of the queue is open; a select inside one must stay inside it.
    const bool lone = queue_.pending() == nullptr;
    try {
        // Another program holds the file for writing: a lone select reads what is
        // committed instead of failing, so that screens still show the stored tasks.
        // Write-ahead logging lets it; a file in another journal mode stays busy. For a
        // moment after the lock was met, lone selects read at once.
        if (lone && std::chrono::steady_clock::now() < held_until_.load()) {
            auto rows = queue_.read(select);
            // A direct read that fails for a reason other than the lock is final; a failure on the
            // lock falls through to a normal transaction.
            if (rows || (last_error_code_ != SQLITE_BUSY && last_error_code_ != SQLITE_LOCKED))
                return rows;
        }
        try {
            return top_level(select);
        } catch (const DatabaseBusyError& held) {
            // Inside an open transaction the busy error belongs to the caller's transaction and
            // passes on.
            if (!lone)
                throw;
            auto rows = queue_.read(select);
            // When even the direct read meets the lock, the original busy error is raised.
            if (!rows && (last_error_code_ == SQLITE_BUSY || last_error_code_ == SQLITE_LOCKED))
                throw held;
            return rows;
        }
    } catch (const DatabaseBusyError&) {
        // Busy errors pass on unchanged rather than being reported as an empty response.
        throw;
    } catch (const DatabaseError& failure) {
        // A row step failed; the transaction is rolled back already.
        last_error_ = failure.reason();
        last_error_code_ = failure.code();
        throw EmptyResponseError(last_error_);
    }
}

Value DBHAdapter::execute_sql(const SQLContext& context)
{
    if (context.is_select())
        return rows_value(select_rows(context));
    // An update whose result holds false records the statement's error; an empty result answers
    // nil.
    return top_level([&]() -> Value {
        PendingTransaction& open = *queue_.pending();
        auto done = open.update(context.sql());
        if (done == false) {
            last_error_ = open.last_error();
            last_error_code_ = open.last_error_code();
        }
        return done ? Value(*done) : Value();
    });
}

Value DBHAdapter::transaction(const std::function<Value()>& work)
{
    return top_level(work);
}

template <typename Work>
auto DBHAdapter::top_level(Work&& work) -> decltype(work())
{
    if (queue_.pending())
        return queue_.run(work);
    // Another program held the file a moment ago: a transaction tries once without waiting,
    // so that a row of writes and reads does not wait out the lock again and again.
    const bool held = lock_waits_.load() == 0 && std::chrono::steady_clock::now() < held_until_.load();
    if (held)
        db().set_busy_timeout(std::chrono::milliseconds(0));
    // The destructor restores the configured timeout on every exit, a thrown error included.
    struct Restore {
        DBHAdapter& adapter;
        bool held;
        ~Restore()
        {
            if (held)
                adapter.db().set_busy_timeout(adapter.busy_timeout_);
        }
    } restore { *this, held };
    try {
        return queue_.run(work);
    } catch (const DatabaseBusyError&) {
        held_until_ = std::chrono::steady_clock::now() + held_read_period;
        throw;
    }
}

DBHAdapter::LockWait::LockWait(DBHAdapter& adapter) : adapter_(adapter)
{
    // A counter rather than a flag, so overlapping LockWaits keep transactions waiting until the
    // last one ends.
    ++adapter_.lock_waits_;
}

DBHAdapter::LockWait::~LockWait()
{
    --adapter_.lock_waits_;
}

void DBHAdapter::rollback_open_transaction()
{
    if (PendingTransaction* open = queue_.pending())
        open->rollback();
}

std::string DBHAdapter::last_error() const
{
    return last_error_;
}

} // namespace qw::model
