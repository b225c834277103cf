#pragma once

#include <stdexcept>
#include <string>

namespace qw::model {

// A statement or a transaction that SQLite refused, with SQLite's result code and message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(std::string message, int code) : std::runtime_error(std::move(message)), code_(code) { }

    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const { return code_; }

private:
    int code_;
};

} // namespace qw::model
