#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::model {

// One term of a WHERE clause: a column of a table compared with a value by an operator.
// Operators (symbols): = and eq, != ne not_eq not_in, > >= < <=, like, between and
// in_range. A condition that cannot be written (an unknown operator, or a value that
// does not fit the operator) raises ArgumentError: no condition is ever left out of a
// statement, so a DELETE never matches more rows than it asks for.
class SQLCondition {
public:
    SQLCondition(runtime::Value table, std::string column, runtime::Value value,
        std::optional<runtime::Symbol> op = std::nullopt);

    // The conditions of one clause, a dictionary of column to value, in its order. A key
    // that is a dictionary {table => column} qualifies the column with that table; a
    // value that is a dictionary {operator => operand} gives the operator (only its first
    // entry counts).
    static std::vector<SQLCondition> build_from_clause(const runtime::Value& table, const runtime::Value& clause);

    // The text of the condition.
    std::string to_sql_str() const;

    // A scope's conditions: condition objects and raw SQL texts.
    using Entry = std::variant<SQLCondition, std::string>;
    // "WHERE (a) AND (b)" in list order (raw texts as they are); nothing for no entries.
    static std::optional<std::string> to_sql_str(const std::vector<Entry>& entries);

private:
    runtime::Value table_;
    std::string column_;
    runtime::Value value_;
    runtime::Symbol op_;
};

} // namespace qw::model
