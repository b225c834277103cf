/*
 * Wraps one prepared statement borrowed from the Database: the constructor takes it from the
 * connection and the destructor puts it back, so it lives only for its scope. step advances it and
 * turns failure codes into errors through check. row copies the current columns into a Row, each
 * according to its storage type.
 */
#include "lib/model/sqlite/Statement.h"

#include <sqlite3.h>

#include "lib/model/sqlite/Database.h"

namespace qw::model {

Statement::Statement(Database& db, std::string_view sql) : db_(db), stmt_(db.take_prepared(sql)) { }

Statement::~Statement()
{
    db_.put_back(stmt_);
}

bool Statement::step()
{
    if (!stmt_)  // empty text: nothing to run
        return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset answers the failure's specific code (a constraint rather than an error).
    db_.check(sqlite3_reset(stmt_), sqlite3_sql(stmt_));
    // Reached only when reset's code passed check; then the step's own code is checked, and false
    // is returned only if neither call raises.
    db_.check(rc, sqlite3_sql(stmt_));
    return false;
}

Row Statement::row() const
{
    Row row;
    int count = sqlite3_column_count(stmt_);
    row.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Cell cell;
        // A NULL column matches no case, so it keeps the default-constructed cell.
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
            break;
        case SQLITE_FLOAT:
            cell = sqlite3_column_double(stmt_, i);
            break;
        case SQLITE_TEXT: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            // The byte count is read after sqlite3_column_text, so it gives the length of that
            // text, embedded zero bytes included.
            cell = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
            break;
        }
        case SQLITE_BLOB: {
            auto bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
            cell = Blob(bytes, bytes + sqlite3_column_bytes(stmt_, i));
            break;
        }
        default:
            break;
        }
        row.add(sqlite3_column_name(stmt_, i), std::move(cell));
    }
    return row;
}

} // namespace qw::model
