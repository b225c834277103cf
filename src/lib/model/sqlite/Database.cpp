/*
 * Wraps one sqlite3 connection. The constructor creates the file's folder, opens the file
 * read-write (creating it) and sets the busy timeout; check and raise turn SQLite result codes
 * into DatabaseBusyError or DatabaseError. take_prepared and put_back keep a cache of prepared
 * statements keyed by their SQL text: a statement leaves the cache while in use, so two users of
 * one text never share a statement, and it comes back reset with its bindings cleared. The
 * destructor finalizes the cached statements before closing the connection.
 */
#include "lib/model/sqlite/Database.h"

#include <sqlite3.h>

#include <system_error>

#include "lib/model/sqlite/DatabaseBusyError.h"
#include "lib/model/sqlite/DatabaseOpenError.h"
#include "platform/foundation/FileLocations.h"

namespace qw::model {

Database::Database(std::filesystem::path path, std::chrono::milliseconds busy_timeout)
    : path_(std::move(path))
    , busy_timeout_(busy_timeout)
{
    if (path_.has_parent_path()) {
        std::error_code error;
        if (!platform::FileLocations::create_folder(path_.parent_path(), error))
            throw DatabaseOpenError(path_, "cannot create its folder: " + error.message(), SQLITE_CANTOPEN);
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the more precise message and must be
        // closed; without a handle only the code's generic text is left.
        std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseOpenError(path_, reason, rc);
    }
    // Extended codes are turned off, so codes from this connection are primary ones; raise still
    // masks them.
    sqlite3_extended_result_codes(db_, 0);
    // The milliseconds are narrowed to int, the type SQLite takes.
    sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
}

Database::~Database()
{
    // Closing never fails for a connection whose statements are all finalized; the
    // statements of this layer are RAII objects that end before the connection.
    for (auto& [sql, statement] : cache_)
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

void Database::set_busy_timeout(std::chrono::milliseconds timeout)
{
    busy_timeout_ = timeout;
    sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
}

sqlite3_stmt* Database::take_prepared(std::string_view sql)
{
    {
        std::lock_guard lock(cache_mutex_);
        // The cache is a multimap, so several statements with the same text can wait in it; any
        // one of them is taken.
        if (auto found = cache_.find(std::string(sql)); found != cache_.end()) {
            sqlite3_stmt* statement = found->second;
            cache_.erase(found);
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    // Preparing runs outside the lock; the persistent flag tells SQLite the statement is meant to
    // be kept and reused.
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
        nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        // check throws for this failure code, so a statement that failed to prepare is never
        // returned.
        check(rc, sql);
    }
    return statement;
}

void Database::put_back(sqlite3_stmt* statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::lock_guard lock(cache_mutex_);
    // At 64 kept statements all of them are finalized and the cache starts empty again before this
    // one is added, so it never holds more than 64.
    if (cache_.size() >= kept_statements) {
        for (auto& [sql, kept] : cache_)
            sqlite3_finalize(kept);
        cache_.clear();
    }
    // The key is the text SQLite kept when preparing, the same text take_prepared looked up.
    cache_.emplace(sqlite3_sql(statement), statement);
}

void Database::exec(const std::string& sql)
{
    check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

std::int64_t Database::last_insert_rowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

std::string Database::error_message() const
{
    return sqlite3_errmsg(db_);
}

void Database::check(int rc, std::string_view context) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    std::string reason = error_message();
    std::string message = context.empty() ? reason : std::string(context) + ": " + reason;
    raise(rc, std::move(message), std::move(reason));
}

void Database::raise(int rc, std::string message, std::string reason) const
{
    // Masking keeps the low byte: an extended code such as SQLITE_BUSY_SNAPSHOT (517) gives 5,
    // SQLITE_BUSY.
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DatabaseBusyError(message + " (" + path_.string() + ")", primary, std::move(reason));
    throw DatabaseError(std::move(message), primary, std::move(reason));
}

} // namespace qw::model
