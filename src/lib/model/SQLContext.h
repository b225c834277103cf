#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/model/sqlite/Row.h"

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::model {

class SQLDBAdapter;

// One statement ready to run: its kind (select, insert, update, delete, create_table,
// drop_table, create_indexes), its text and the adapter that runs it.
class SQLContext {
public:
    SQLContext(SQLDBAdapter& adapter, runtime::Symbol type, std::string sql)
        : adapter_(&adapter), type_(type), sql_(std::move(sql)) { }

    runtime::Symbol type() const { return type_; }
    const std::string& sql() const { return sql_; }
    bool is_select() const { return type_ == runtime::Symbol("select"); }

    // Runs the statement through the adapter, then writes its log line. A select answers
    // its rows (a list of dictionaries keyed by column name) or nil when the database
    // could not run it; any other kind true, or false when the database refused it; nil
    // when the thread's transaction is rolling back.
    runtime::Value execute() const;
    // A select's rows as they come from the database (nothing when it could not run);
    // writes the log line too.
    std::optional<std::vector<Row>> rows() const;

    // "<SQL: TEXT>"
    std::string to_s() const { return "<SQL: " + sql_ + ">"; }

private:
    SQLDBAdapter* adapter_;
    runtime::Symbol type_;
    std::string sql_;
};

} // namespace qw::model
