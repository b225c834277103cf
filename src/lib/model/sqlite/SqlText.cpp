/*
 * Builds SQLite statement texts by joining strings: names are quoted through identifier or
 * column_reference, and fragments and literals that callers have already written are spliced in as
 * they are. The joined helper writes every comma or AND list, so callers pass plain vectors and
 * get separators only between items.
 */
#include "lib/model/sqlite/SqlText.h"

namespace qw::model {

namespace {

// Writes each item through `write` and puts the separator only between neighbours: {a, b, c} with
// ", " gives "a, b, c". An empty range gives an empty text, so each caller decides what an empty
// list means.
template <typename Items, typename Write>
std::string joined(const Items& items, std::string_view separator, Write write)
{
    std::string text;
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            text += separator;
        first = false;
        text += write(item);
    }
    return text;
}

}

std::string SqlText::identifier(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

std::string SqlText::column_reference(std::string_view table, std::string_view column)
{
    return identifier(table) + "." + identifier(column);
}

// One pass that adds a second quote before each quote: it's becomes 'it''s'. Every other
// character, backslashes included, is copied unchanged, because a SQLite text literal has no other
// escape.
std::string SqlText::text_literal(std::string_view text)
{
    std::string literal = "'";
    for (char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    return literal + "'";
}

std::string SqlText::table_exists(std::string_view table)
{
    // sqlite_master lists the schema. The type filter keeps an index or view with the same name
    // from counting, so a row comes back only for a table.
    return "SELECT 1 FROM sqlite_master WHERE type='table' AND name=" + text_literal(table) + ";";
}

std::string SqlText::drop_table(std::string_view table)
{
    // Qualified with the main schema, so the drop reaches the file's own table and not a temporary
    // table of the same name.
    return "DROP TABLE IF EXISTS " + column_reference("main", table) + ";";
}

std::string SqlText::column_definition(std::string_view name, std::string_view sql_type,
    const std::vector<std::string>& words)
{
    return identifier(name) + " " + std::string(sql_type) + " "
        + joined(words, " ", [](const std::string& word) { return word; });
}

std::string SqlText::create_table(std::string_view table, const std::vector<std::string>& column_definitions)
{
    // The column definitions are already written (see column_definition) and are only joined here.
    // IF NOT EXISTS makes a call on an existing table do nothing.
    return "CREATE TABLE IF NOT EXISTS " + column_reference("main", table) + " ( "
        + joined(column_definitions, ", ", [](const std::string& column) { return column; }) + " );";
}

std::string SqlText::create_index(std::string_view table, const std::vector<std::string>& columns, bool unique,
    const std::optional<std::string>& index_name)
{
    // Without a name, table posts over {user_id, created_at} gives posts_user_id_idx, because only
    // the first column counts. An empty column list gives posts__idx.
    std::string name = index_name ? *index_name
                                  : std::string(table) + "_" + (columns.empty() ? std::string() : columns.front()) + "_idx";
    return std::string("CREATE ") + (unique ? "UNIQUE" : "") + " INDEX IF NOT EXISTS " + identifier(name) + " ON "
        + identifier(table) + " (" + joined(columns, ", ", identifier) + ");";
}

std::string SqlText::select(std::string_view select_list, std::string_view table,
    const std::optional<std::string>& joins, const std::optional<std::string>& options)
{
    // The select list is spliced raw. select("*", "posts", joins, "WHERE (...) LIMIT 1") gives
    // SELECT * FROM "posts" <joins> WHERE (...) LIMIT 1;
    std::string text = "SELECT " + std::string(select_list) + " FROM " + identifier(table);
    if (joins)
        text += " " + *joins;
    if (options)
        text += " " + *options;
    return text + ";";
}

std::string SqlText::insert(std::string_view table, const Assignments& values)
{
    // A row with no value to give (a record whose only column is its id) takes the
    // table's defaults: SQLite refuses an empty column list.
    if (values.empty())
        return "INSERT INTO " + identifier(table) + " DEFAULT VALUES;";
    // Both lists walk the same vector, so column i pairs with literal i:
    // {{"title","'a'"},{"n","2"}} gives INSERT INTO "t" ("title", "n") VALUES ('a', 2);
    return "INSERT INTO " + identifier(table) + " ("
        + joined(values, ", ", [](const auto& entry) { return identifier(entry.first); }) + ") VALUES ("
        + joined(values, ", ", [](const auto& entry) { return entry.second; }) + ");";
}

std::string SqlText::update(std::string_view id, std::string_view table, const Assignments& values)
{
    // update("7", "posts", {{"n","2"}}) gives UPDATE "posts" SET "n" = 2 WHERE ("posts"."id" = 7);
    return "UPDATE " + identifier(table) + " SET "
        + joined(values, ", ", [](const auto& entry) { return identifier(entry.first) + " = " + entry.second; })
        + " WHERE (" + column_reference(table, "id") + " = " + std::string(id) + ");";
}

std::string SqlText::delete_from(std::string_view table, const std::optional<std::string>& options)
{
    // Without options, the blank after the table name would be left behind. The loop trims all
    // trailing blanks, so both forms end right before ";", as in DELETE FROM "t";
    std::string text = "DELETE FROM " + identifier(table) + " " + options.value_or("");
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text + ";";
}

std::optional<std::string> SqlText::where(const std::vector<std::string>& conditions)
{
    // Answers nullopt rather than a bare "WHERE", so the result can be passed straight to select
    // or delete_from as an absent fragment.
    if (conditions.empty())
        return std::nullopt;
    return "WHERE " + joined(conditions, " AND ", [](const std::string& condition) { return "(" + condition + ")"; });
}

} // namespace qw::model
