#include "app/DatabaseSetup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/Statement.h"
#include "platform/foundation/Log.h"

namespace qw::app {

namespace {

std::string text_cell(const model::Cell& cell)
{
    return model::SQLDBAdapter::cell_value(cell).toText();
}

// Logs and answers false when `path` exists and this process cannot write it.
bool writable(const std::filesystem::path& path, const char* what)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return true;
    if (::access(path.c_str(), W_OK) == 0)
        return true;
    platform::Log::write("The " + std::string(what) + " " + path.string() + " cannot be written ("
        + std::strerror(errno) + "); make it writable and start the program again");
    return false;
}

} // namespace

bool DatabaseSetup::checkWritable(const std::filesystem::path& database)
{
    bool ok = writable(database.parent_path(), "database folder");
    ok = writable(database, "database") && ok;
    for (const char* suffix : { "-wal", "-shm", "-journal" })
        ok = writable(database.string() + suffix, "database file") && ok;
    return ok;
}

std::string DatabaseSetup::unusable(const std::filesystem::path& database, const model::DatabaseError& failure)
{
    const std::string file = "The database " + database.string();
    const std::string untouched = "; it is left untouched. ";
    std::error_code error;
    const auto space = std::filesystem::space(database.parent_path(), error);
    const bool full = failure.code() == SQLITE_FULL || (!error && space.available == 0);
    switch (failure.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return file + " is in use by another program, which kept it locked for "
            + std::to_string(startup_busy_timeout.count() / 1000) + " seconds" + untouched
            + "Start the program again once the other program has let go of it";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return file + " is damaged (" + failure.reason() + ")" + untouched + "See the README for how to recover it";
    case SQLITE_FULL:
    case SQLITE_IOERR:
        if (full)
            return file + " cannot be used: the disk that holds it is full" + untouched
                + "Free some space on it and start the program again";
        return file + " cannot be used: the disk reported an input/output error (" + failure.reason() + ")" + untouched
            + "Check the disk and start the program again";
    default:
        return file + " cannot be used (" + failure.reason() + ")" + untouched + "Start the program again once this is mended";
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

bool DatabaseSetup::checkIntegrity(model::Database& db)
{
    std::vector<std::string> problems;
    try {
        model::Statement check(db, "PRAGMA quick_check;");
        while (check.step())
            problems.push_back(text_cell(check.row().begin()->second));
    } catch (const model::DatabaseError& failure) {
        platform::Log::write(unusable(db.path(), failure));
        return false;
    }
    if (problems == std::vector<std::string> { "ok" })
        return true;
    std::string message;
    for (const auto& problem : problems)
        message += (message.empty() ? "" : "; ") + problem;
    platform::Log::write("The database " + db.path().string() + " is damaged (" + message
        + "); it is left untouched. See the README for how to recover it");
    return false;
}

void DatabaseSetup::useWriteAheadLog(model::Database& db)
{
    try {
        model::Statement mode(db, "PRAGMA journal_mode=WAL;");
        if (!mode.step() || text_cell(mode.row().at("journal_mode")) != "wal") {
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
