#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace qw::model {

// One open connection to an SQLite file. The folder of the file is created when it is
// missing; a statement that finds the file locked by another connection retries for at
// most the busy timeout and then fails with DatabaseBusyError. The connection closes
// with the object.
class Database {
public:
    static constexpr std::chrono::milliseconds default_busy_timeout { 5000 };

    // Opens (and creates) the file; DatabaseOpenError naming the path when that fails.
    explicit Database(std::filesystem::path path, std::chrono::milliseconds busy_timeout = default_busy_timeout);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::chrono::milliseconds busy_timeout() const { return busy_timeout_; }
    // From now on a statement that finds the file locked waits at most this long.
    void set_busy_timeout(std::chrono::milliseconds timeout);
    sqlite3* handle() const { return db_; }

    // Runs statements that answer no rows; DatabaseError when SQLite refuses one.
    void exec(const std::string& sql);
    // The row id of the last row inserted on this connection.
    std::int64_t last_insert_rowid() const;
    // SQLite's message for the last failure on this connection.
    std::string error_message() const;

    // Raises for a result code that is a failure: DatabaseBusyError for a locked file,
    // DatabaseError otherwise, with SQLite's message and `context` in front of it.
    void check(int rc, std::string_view context = {}) const;
    // Raises the error of `check` for a failure code with a message already taken.
    // `reason` is SQLite's message alone, when `message` holds more.
    [[noreturn]] void raise(int rc, std::string message, std::string reason = {}) const;

    // Prepared statements kept for reuse by their text (see Statement): a statement in
    // use is taken out of the cache and put back, reset, when its use ends.
    sqlite3_stmt* take_prepared(std::string_view sql);
    void put_back(sqlite3_stmt* statement);

private:
    static constexpr std::size_t kept_statements = 64;

    std::filesystem::path path_;
    std::chrono::milliseconds busy_timeout_;
    sqlite3* db_ = nullptr;
    std::mutex cache_mutex_;
    std::unordered_multimap<std::string, sqlite3_stmt*> cache_;
};

} // namespace qw::model
