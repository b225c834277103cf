#include "app/DatabaseSetup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "lib/model/DBHAdapter.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/Statement.h"
#include "platform/foundation/Log.h"

namespace qw::app {

namespace {

// Adds the sentence that says so when `path` exists and this process cannot write it.
void check_writable(const std::filesystem::path& path, const char* what, std::vector<std::string>& said)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return;
    if (::access(path.c_str(), W_OK) == 0)
        return;
    said.push_back("The " + std::string(what) + " " + path.string() + " cannot be written (" + std::strerror(errno)
        + "); make it writable and start the program again");
}

std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

} // namespace

std::vector<std::string> DatabaseSetup::unwritable(const std::filesystem::path& database)
{
    std::vector<std::string> said;
    check_writable(database.parent_path(), "database folder", said);
    check_writable(database, "database", said);
    for (const char* suffix : { "-wal", "-shm", "-journal" })
        check_writable(database.string() + suffix, "database file", said);
    return said;
}

DatabaseSetup::DatabaseSetup(model::DBHAdapter& adapter) : adapter_(adapter), before_(adapter.db_path()) { }

DatabaseSetup::Refusal DatabaseSetup::unusable(const std::filesystem::path& database, const model::DatabaseError& failure)
{
    const std::string file = "The database " + database.string();
    std::error_code error;
    const auto space = std::filesystem::space(database.parent_path(), error);
    const bool full = failure.code() == SQLITE_FULL || (!error && space.available == 0);
    switch (failure.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return { file + " is in use by another program, which kept it locked for "
                + std::to_string(startup_busy_timeout.count() / 1000) + " seconds",
            "Start the program again once the other program has let go of it" };
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return { file + " is damaged (" + failure.reason() + ")", "See the README for how to recover it" };
    case SQLITE_FULL:
    case SQLITE_IOERR:
        if (full)
            return { file + " cannot be used: the disk that holds it is full", "Free some space on it and start the program again" };
        return { file + " cannot be used: the disk reported an input/output error (" + failure.reason() + ")",
            "Check the disk and start the program again" };
    default:
        return { file + " cannot be used (" + failure.reason() + ")", "Start the program again once this is mended" };
    }
}

bool DatabaseSetup::outsideTheStatement(const model::DatabaseError& failure)
{
    switch (failure.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return true;
    default:
        return false;
    }
}

bool DatabaseSetup::checkIntegrity()
{
    std::vector<std::string> problems;
    try {
        model::Statement check(adapter_.db(), "PRAGMA quick_check;");
        while (check.step())
            problems.push_back(model::SQLDBAdapter::cell_text(check.row().begin()->second));
    } catch (const model::DatabaseError& failure) {
        refuse(unusable(before_.database(), failure));
        return false;
    }
    if (problems == std::vector<std::string> { "ok" })
        return true;
    std::string message;
    for (const auto& problem : problems)
        message += (message.empty() ? "" : "; ") + problem;
    refuse({ "The database " + before_.database().string() + " is damaged (" + message + ")",
        "See the README for how to recover it" });
    return false;
}

std::string DatabaseSetup::afterwards(const DatabaseFiles& before, const DatabaseFiles& after)
{
    const std::vector<std::string> changed = after.changedSince(before);
    if (changed.empty())
        return before.exists("") ? "it is left untouched" : "it was not created";
    return "SQLite changed " + listed(changed)
        + " on the way: keep the database and its -wal, -shm and -journal files together, they belong to each other";
}

std::string DatabaseSetup::said(const Refusal& refusal, const std::string& afterwards)
{
    return refusal.what + "; " + afterwards + (refusal.advice.empty() ? "" : ". " + refusal.advice);
}

std::string DatabaseSetup::giveUp()
{
    letGo();
    return said(refusal_, afterwards(before_, DatabaseFiles(before_.database())));
}

void DatabaseSetup::letGo()
{
    // Start-up committed nothing, so a checkpoint as the connection closes has nothing of
    // its own to copy; it would copy what an earlier run or another program left in a -wal
    // file that was there before, and change the database on a disk that may be full.
    adapter_.close(!before_.exists("-wal"));
    const DatabaseFiles left(before_.database());
    if ((left.exists("-wal") && !before_.exists("-wal")) || (left.exists("-shm") && !before_.exists("-shm")))
        removeWhatSQLiteLeft();
    // A database that start-up was to make holds nothing once its first transaction is
    // rolled back.
    const DatabaseFiles now(before_.database());
    if (!before_.exists("") && now.size("") == std::uintmax_t(0) && !now.exists("-wal") && !now.exists("-shm")
        && !now.exists("-journal")) {
        std::error_code ignored;
        std::filesystem::remove(before_.database(), ignored);
    }
}

// SQLite leaves the -wal and -shm files of a database in write-ahead-log mode beside it when
// its last connection cannot finish with them, as when the disk is too full for the -shm
// file's index. They hold nothing of start-up's, and can go while no other program has the
// database open. A connection in exclusive locking mode shows that: it keeps its index in
// memory instead of the -shm file, and its first read takes the whole file for itself, which
// it cannot while another connection has it open. Closing it removes the -wal file.
void DatabaseSetup::removeWhatSQLiteLeft()
{
    try {
        model::Database alone(before_.database(), std::chrono::milliseconds(0));
        if (before_.exists("-wal"))
            sqlite3_db_config(alone.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        alone.exec("PRAGMA locking_mode=EXCLUSIVE;");
        model::Statement(alone, "SELECT count(*) FROM sqlite_master;").step();
        if (!before_.exists("-shm")) {
            std::error_code ignored;
            std::filesystem::remove(before_.file("-shm"), ignored);
        }
    } catch (const model::DatabaseError&) {
        // Another program has the database open by now: the files are in its use.
    }
}

void DatabaseSetup::useWriteAheadLog(model::Database& db)
{
    try {
        model::Statement mode(db, "PRAGMA journal_mode=WAL;");
        if (!mode.step() || model::SQLDBAdapter::cell_text(mode.row().at("journal_mode")) != "wal") {
            platform::Log::write("The database stays out of write-ahead-log mode; polls may hold up saves");
            return;
        }
    } catch (const std::exception& error) {
        platform::Log::write(std::string("Cannot set the database's journal mode: ") + error.what());
        return;
    }
    try {
        db.exec("PRAGMA synchronous=NORMAL;");
    } catch (const std::exception& error) {
        platform::Log::write(std::string("Cannot set the database's synchronous mode: ") + error.what());
    }
}

} // namespace qw::app
