/*
 * Turns a failed save into a reason in plain words. The SQLite result code comes from the raised
 * DatabaseError when there is one, and otherwise from the store adapter's last error. Each code is
 * mapped to a short phrase, and an input/output error is told apart as a full disk by the free
 * space in the database's folder.
 */
#include "app/day/SaveFailure.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "lib/model/DBHAdapter.h"
#include "lib/model/Store.h"
#include "lib/model/sqlite/DatabaseError.h"

namespace qw::app {

namespace {

std::shared_ptr<model::DBHAdapter> adapter()
{
    auto store = model::Store::singleton();
    // With no store, or an adapter that is no DBHAdapter, this gives nullptr; failureCode then
    // answers 0 and the default reason is used.
    return store ? std::dynamic_pointer_cast<model::DBHAdapter>(store->db_adapter()) : nullptr;
}

int failureCode(const std::exception* failure)
{
    if (auto* database = dynamic_cast<const model::DatabaseError*>(failure))
        return database->code();
    auto database = adapter();
    return database ? database->last_error_code() : 0;
}

// SQLite reports some writes that find no room as input/output errors.
bool diskFull()
{
    auto database = adapter();
    if (!database)
        return false;
    std::error_code error;
    const auto space = std::filesystem::space(database->db_path().parent_path(), error);
    // A failed space query counts as not full, so the reason falls back to a disk error.
    return !error && space.available == 0;
}

} // namespace

std::string saveFailureReason(const std::exception* failure)
{
    switch (failureCode(failure)) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the database is in use by another program";
    case SQLITE_IOERR:
        return diskFull() ? "the disk is full" : "the disk reported an error";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return "the database cannot be written";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "the database file is damaged";
    default:
        return "the store refused it";
    }
}

} // namespace qw::app
