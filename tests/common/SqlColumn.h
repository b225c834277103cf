#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "lib/model/sqlite/Database.h"

namespace qw::testing {

// The first column of every row of a query ("NULL" for a null), read with a connection
// of its own to the database file.
inline std::vector<std::string> first_column(const std::filesystem::path& file, const std::string& sql)
{
    model::Database db(file);
    std::vector<std::string> values;
    sqlite3_exec(db.handle(), sql.c_str(),
        [](void* out, int, char** cells, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(cells[0] ? cells[0] : "NULL");
            return 0;
        },
        &values, nullptr);
    return values;
}

} // namespace qw::testing
