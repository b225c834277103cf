#pragma once

#include <string_view>

#include "lib/model/sqlite/Row.h"

struct sqlite3_stmt;

namespace qw::model {

class Database;

// One prepared statement on a connection, finalized with the object.
class Statement {
public:
    // Prepares the text; DatabaseError with SQLite's message when it cannot be prepared
    // (a syntax error, a missing table or column).
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Advances: true while a row is available, false once the statement is done.
    // DatabaseError (or DatabaseBusyError) when the step fails.
    bool step();
    // The current row.
    Row row() const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace qw::model
