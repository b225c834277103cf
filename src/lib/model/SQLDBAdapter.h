#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/model/BaseDBAdapter.h"
#include "lib/model/SQLContext.h"
#include "lib/model/sqlite/Row.h"

namespace qw::model {

class Column;

// An adapter that speaks SQL: it writes the text of every statement from its arguments
// and runs statements through `execute_sql`, which a concrete adapter provides.
class SQLDBAdapter : public BaseDBAdapter {
public:
    using Columns = std::vector<std::shared_ptr<Column>>;

    // Runs one statement (see SQLContext::execute for the answers).
    virtual runtime::Value execute_sql(const SQLContext& context) = 0;
    // Runs a query and answers its rows as they come from the database (nothing when it
    // could not be prepared), without writing the log line. A query that fails while its
    // rows are read raises EmptyResponseError after rolling the transaction back.
    virtual std::optional<std::vector<Row>> select_rows(const SQLContext& context) = 0;
    // Rows as the object model holds them: a list of dictionaries keyed by column name;
    // nil for nothing.
    static runtime::Value rows_value(const std::optional<std::vector<Row>>& rows);
    static runtime::Value cell_value(const Cell& cell);
    // The same value as text.
    static std::string cell_text(const Cell& cell) { return cell_value(cell).toText(); }
    // The message of the last statement the database refused on this thread's work.
    virtual std::string last_error() const = 0;
    // SQLite's primary result code of that refusal (SQLITE_FULL, SQLITE_BUSY, ...);
    // SQLITE_ERROR where the adapter keeps none.
    virtual int last_error_code() const { return 1; }

    // Runs the work inside a transaction (joining the thread's open one) and answers its
    // value; an error rolls the transaction back and is raised again.
    virtual runtime::Value transaction(const std::function<runtime::Value()>& work) = 0;
    // Rolls back the transaction open on this thread, if any: its further statements are
    // skipped and it ends with TransactionRolledBack instead of committing.
    virtual void rollback_open_transaction() = 0;

    SQLContext build_sql_context(runtime::Symbol type, std::string sql) { return SQLContext(*this, type, std::move(sql)); }

    // Whether the database holds a table of that name. RuntimeError "Empty response from
    // DB" when the check cannot run.
    bool table_exists(const std::string& table);
    // Runs the statements of create_table_sql in order. A statement the database
    // refuses raises DatabaseError with the database's message and result code.
    std::vector<SQLContext> create_table(const std::string& table, const Columns& columns,
        const runtime::Value& options = runtime::Value());
    // [DROP TABLE when `drop` is set,] CREATE TABLE, then one CREATE INDEX per index: the
    // unique index of `id`, the index of each `index` column, of each belongs_to. Marks
    // `not_null` (and, for `id`, the key flags) in the declarations' options.
    std::vector<SQLContext> create_table_sql(const std::string& table, const Columns& columns,
        const runtime::Value& options = runtime::Value());
    // CREATE INDEX over one column or a list of them; options `unique`, `index_name`.
    static std::string create_index_sql(const std::string& table, const runtime::Value& columns,
        const runtime::Value& options);

    // INSERT and UPDATE of an attribute dictionary (column name to stored value, in
    // order); the UPDATE selects the row by id.
    static std::string to_insert_sql(const std::string& table, const runtime::Value& attributes);
    static std::string to_update_sql(const runtime::Value& id, const std::string& table, const runtime::Value& attributes);

    // The stored form of a value of a column type, and back.
    virtual runtime::Value to_db_type(const runtime::Value& type, const runtime::Value& value) const;
    virtual runtime::Value from_db_type(const runtime::Value& type, const runtime::Value& value) const;
    // The SQL type of a column type.
    virtual std::string db_column_type(const runtime::Value& type) const = 0;

protected:
    using BaseDBAdapter::BaseDBAdapter;
};

} // namespace qw::model
