#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw::model {

// The texts of the statements the persistence adapter sends to SQLite. Identifiers are
// written in double quotes as they are (no doubling inside), keywords in upper case,
// and every statement ends with ";". Value literals come in already written.
class SqlText {
public:
    using Assignments = std::vector<std::pair<std::string, std::string>>;  // column, literal

    // "name"
    static std::string identifier(std::string_view name);
    // "table"."column"
    static std::string column_reference(std::string_view table, std::string_view column);
    // A text literal: single quotes around the text, every single quote in it doubled.
    static std::string text_literal(std::string_view text);

    // The query whose rows tell whether the table exists. The name is written as a
    // text literal, so it is compared with the table names only.
    static std::string table_exists(std::string_view table);
    static std::string drop_table(std::string_view table);
    // "name" type words..., as CREATE TABLE lists it; without words it ends in a blank.
    static std::string column_definition(std::string_view name, std::string_view sql_type,
        const std::vector<std::string>& words);
    static std::string create_table(std::string_view table, const std::vector<std::string>& column_definitions);
    // The index is named `index_name`, by default table_firstcolumn_idx.
    static std::string create_index(std::string_view table, const std::vector<std::string>& columns, bool unique,
        const std::optional<std::string>& index_name = std::nullopt);

    // SELECT from a scope's fragments; absent fragments are left out.
    static std::string select(std::string_view select_list, std::string_view table,
        const std::optional<std::string>& joins, const std::optional<std::string>& options);
    static std::string insert(std::string_view table, const Assignments& values);
    // The id is written as it stands: an empty id leaves nothing after the "=", and the
    // database refuses the statement.
    static std::string update(std::string_view id, std::string_view table, const Assignments& values);
    static std::string delete_from(std::string_view table, const std::optional<std::string>& options);

    // "WHERE (a) AND (b)" from the condition texts in order; nothing for no conditions.
    static std::optional<std::string> where(const std::vector<std::string>& conditions);
};

} // namespace qw::model
