/*
 * Writes the SQL text of table, index, INSERT and UPDATE statements from column declarations and
 * attribute dictionaries, and turns SQLite rows into the object model's lists of dictionaries.
 * create_table gets its statements from create_table_sql and runs them in order, stopping at the
 * first refusal. table_exists runs a select and looks at whether any row came back. Stored values
 * pass through to_db_type and from_db_type unchanged at this level.
 */
#include "lib/model/SQLDBAdapter.h"

#include "lib/model/Column.h"
#include "lib/model/EmptyResponseError.h"
#include "lib/model/sqlite/DatabaseError.h"
#include "lib/model/sqlite/SqlText.h"
#include "lib/model/sqlite/SqlValue.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

// Keeps the dictionary's order, so the columns of the INSERT or UPDATE follow the attribute order;
// each value is written as an SQL literal by SqlValue.
SqlText::Assignments literals(const Value& attributes)
{
    SqlText::Assignments values;
    for (const auto& entry : attributes.asDictionary())
        values.emplace_back(nameOrText(entry.key), SqlValue::literal(entry.value));
    return values;
}

// Answers nil when options is no dictionary (nil included) or lacks the symbol key, so callers can
// pass any options value unchecked.
Value option_of(const Value& options, const char* name)
{
    if (!options.isDictionary())
        return Value();
    const Value* found = options.asDictionary().find(Value::symbol(name));
    return found ? *found : Value();
}

}

bool SQLDBAdapter::table_exists(const std::string& table)
{
    Value rows = build_sql_context("select", SqlText::table_exists(table)).execute();
    // A non-list answer means the select could not run; an empty list means no table of that name.
    if (!rows.isList())
        throw EmptyResponseError(last_error());
    return !rows.asList().empty();
}

std::vector<SQLContext> SQLDBAdapter::create_table(const std::string& table, const Columns& columns, const Value& options)
{
    auto statements = create_table_sql(table, columns, options);
    for (const auto& statement : statements) {
        // Stops at the first refused statement, and the statements before it stay run. A result
        // code of 0 is reported as 1 (SQLITE_ERROR).
        if (!statement.execute().truthy())
            throw DatabaseError(last_error(), last_error_code() ? last_error_code() : 1);
    }
    return statements;
}

std::vector<SQLContext> SQLDBAdapter::create_table_sql(const std::string& table, const Columns& columns, const Value& options)
{
    std::vector<std::string> indexes;
    std::vector<std::string> definitions;
    // First pass: the id column gets not_null, primary_key and auto_increment set in its own
    // declaration's options, and its unique index goes to the front of the list, ahead of every
    // index added in the second pass.
    for (const auto& column : columns) {
        auto& column_options = column->options().asDictionary();
        if (column->name() == Symbol("id")) {
            for (const char* flag : { "not_null", "primary_key", "auto_increment" })
                column_options.set(Value::symbol(flag), true);
            indexes.insert(indexes.begin(),
                create_index_sql(table, Value("id"), Value::dictionary({ { Value::symbol("unique"), true } })));
        }
    }
    for (const auto& column : columns) {
        auto& column_options = column->options().asDictionary();
        const std::string name = column->name().name();
        // Association columns get no column definition. A belongs_to named author on table posts
        // adds an index on author_id, or, when polymorphic, one on (author_type, author_id) named
        // posts_author_idx.
        if (column->is_association()) {
            if (column->is("belongs_to")) {
                if (column->option("polymorphic").truthy())
                    indexes.push_back(create_index_sql(table, Value::list({ name + "_type", name + "_id" }),
                        Value::dictionary({ { Value::symbol("index_name"), table + "_" + name + "_idx" } })));
                else
                    indexes.push_back(create_index_sql(table, Value(name + "_id"), Value()));
            }
            continue;
        }
        // Writes an explicit false when not_null is unset, so every non-association declaration
        // carries the key after this call. Only truthy flags become words below.
        if (!column->option("not_null").truthy())
            column_options.set(Value::symbol("not_null"), false);
        std::vector<std::string> words;
        // The words follow the order of the keys in the column's options; truthy symbol keys other
        // than the three flags add no word.
        for (const auto& entry : column_options) {
            if (!entry.value.truthy() || !entry.key.isSymbol())
                continue;
            const std::string& key = entry.key.asSymbol().name();
            if (key == "not_null")
                words.emplace_back("NOT NULL");
            else if (key == "primary_key")
                words.emplace_back("PRIMARY KEY");
            else if (key == "auto_increment")
                words.emplace_back("AUTOINCREMENT");
        }
        definitions.push_back(SqlText::column_definition(name, db_column_type(column->type()), words));
        // The index option's value is passed as the index options, so index: {unique: true} gives
        // a unique index, while a plain true gives a non-unique one because option_of answers nil
        // for a non-dictionary.
        Value index = column->option("index");
        if (index.truthy())
            indexes.push_back(create_index_sql(table, Value(name), index));
    }

    std::vector<SQLContext> statements;
    // DROP TABLE goes first, so the CREATE TABLE that follows can run even when the table exists.
    if (option_of(options, "drop").truthy())
        statements.push_back(build_sql_context("drop_table", SqlText::drop_table(table)));
    statements.push_back(build_sql_context("create_table", SqlText::create_table(table, definitions)));
    for (auto& index : indexes)
        statements.push_back(build_sql_context("create_indexes", std::move(index)));
    return statements;
}

std::string SQLDBAdapter::create_index_sql(const std::string& table, const Value& columns, const Value& options)
{
    std::vector<std::string> names;
    // A list gives one index over several columns, in list order.
    if (columns.isList()) {
        for (const Value& column : columns.asList())
            names.push_back(nameOrText(column));
    } else {
        names.push_back(nameOrText(columns));
    }
    Value index_name = option_of(options, "index_name");
    // unique is tested with isTrue, index_name with truthy; a nil or false index_name passes no
    // name to SqlText.
    return SqlText::create_index(table, names, option_of(options, "unique").isTrue(),
        index_name.truthy() ? std::optional<std::string>(nameOrText(index_name)) : std::nullopt);
}

std::string SQLDBAdapter::to_insert_sql(const std::string& table, const Value& attributes)
{
    return SqlText::insert(table, literals(attributes));
}

std::string SQLDBAdapter::to_update_sql(const Value& id, const std::string& table, const Value& attributes)
{
    // A nil id is passed to SqlText::update as empty text.
    return SqlText::update(id.isNil() ? std::string() : id.toText(), table, literals(attributes));
}

// A blob becomes text holding its raw bytes; any other cell, such as SQL NULL, becomes nil.
Value SQLDBAdapter::cell_value(const Cell& cell)
{
    if (auto integer = std::get_if<std::int64_t>(&cell))
        return Value(*integer);
    if (auto real = std::get_if<double>(&cell))
        return Value(*real);
    if (auto text = std::get_if<std::string>(&cell))
        return Value(*text);
    if (auto blob = std::get_if<Blob>(&cell))
        return Value(std::string(blob->begin(), blob->end()));
    return Value();
}

// Missing rows, from a query that could not run, stay nil, which is distinct from the empty list
// answered for no rows. Each row becomes a dictionary keyed by column-name text.
Value SQLDBAdapter::rows_value(const std::optional<std::vector<Row>>& rows)
{
    if (!rows)
        return Value();
    Value list = Value::list();
    for (const Row& row : *rows) {
        Value entry = Value::dictionary();
        for (const auto& [column, cell] : row)
            entry.asDictionary().set(Value(column), cell_value(cell));
        list.asList().push(std::move(entry));
    }
    return list;
}

// Identity at this level, in both directions.
Value SQLDBAdapter::to_db_type(const Value&, const Value& value) const
{
    return value;
}

Value SQLDBAdapter::from_db_type(const Value&, const Value& value) const
{
    return value;
}

} // namespace qw::model
