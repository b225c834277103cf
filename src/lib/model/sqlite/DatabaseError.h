#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::model {

// A statement or a transaction that SQLite refused, with SQLite's result code and message.
class DatabaseError : public runtime::StandardError {
public:
    // `reason` is SQLite's own message when `message` puts the statement in front of it.
    DatabaseError(std::string message, int code, std::string reason = {})
        : runtime::StandardError(message)
        , code_(code)
        , reason_(reason.empty() ? std::move(message) : std::move(reason))
    {
    }

    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const { return code_; }
    // SQLite's message alone, without the statement (which may hold the user's data).
    const std::string& reason() const { return reason_; }

private:
    int code_;
    std::string reason_;
};

} // namespace qw::model
