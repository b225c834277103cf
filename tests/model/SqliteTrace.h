/*
 * Hooks SQLite's statement trace on a Database's connection for this object's lifetime and
 * collects each traced statement's text, in order, into a vector that tests read or clear.
 */
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

#include "lib/model/sqlite/Database.h"

// Records the text of every statement a connection runs, in order.
class SqliteTrace {
public:
    explicit SqliteTrace(qw::model::Database& db) : db_(db)
    {
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &SqliteTrace::record, this);
    }
    // A zero mask and null callback turn tracing off, so the connection never calls record with a
    // destroyed object.
    ~SqliteTrace() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }

    const std::vector<std::string>& statements() const { return statements_; }
    void clear() { statements_.clear(); }

private:
    static int record(unsigned, void* context, void*, void* text)
    {
        static_cast<SqliteTrace*>(context)->statements_.emplace_back(static_cast<const char*>(text));
        return 0;
    }

    qw::model::Database& db_;
    std::vector<std::string> statements_;
};
