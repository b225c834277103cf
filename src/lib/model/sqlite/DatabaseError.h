#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::model {

// A statement or a transaction that SQLite refused, with SQLite's result code and message.
class DatabaseError : public runtime::StandardError {
public:
    DatabaseError(std::string message, int code) : runtime::StandardError(std::move(message)), code_(code) { }

    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const { return code_; }

private:
    int code_;
};

} // namespace qw::model
