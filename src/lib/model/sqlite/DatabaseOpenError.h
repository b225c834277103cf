#pragma once

#include <filesystem>
#include <string>

#include "lib/model/sqlite/DatabaseError.h"

namespace qw::model {

// The database file could not be opened (or its folder not created); the message names
// the path.
class DatabaseOpenError : public DatabaseError {
public:
    DatabaseOpenError(const std::filesystem::path& path, const std::string& reason, int code)
        : DatabaseError("could not open the database " + path.string() + ": " + reason, code)
        , path_(path)
        , reason_(reason)
    {
    }

    const std::filesystem::path& path() const { return path_; }
    // Why it could not be opened, without the path.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

} // namespace qw::model
