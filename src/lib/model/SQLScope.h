#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/model/sqlite/Row.h"
#include "lib/model/sqlite/SQLCondition.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Join;
class SQLDBAdapter;

// A chainable description of one statement over the table of one record class. Building
// operations answer new scopes and leave the receiver unchanged. A scope loads its
// records once, at its first use, and keeps them until `reload`; `count` runs a COUNT
// statement every time. A null scope (no type) stands for no rows and never changes.
class SQLScope {
public:
    SQLScope(runtime::Class& model_class, std::shared_ptr<SQLDBAdapter> adapter,
        std::optional<runtime::Symbol> type = runtime::Symbol("select"));
    static SQLScope null_scope();

    runtime::Class* model_class() const { return model_class_; }
    const std::vector<SQLCondition::Entry>& conditions() const { return conditions_; }
    std::string table_name() const;
    bool loaded() const { return loaded_; }
    bool is_null_scope() const { return !type_; }

    SQLScope deep_clone() const;
    SQLScope all() const { return deep_clone(); }

    // Each clause is a dictionary of column to value (see SQLCondition) or a raw SQL text.
    SQLScope where(std::initializer_list<runtime::Value> clauses) const;
    SQLScope where(runtime::Args clauses) const;
    // A column (symbol or text), a list of them, or a dictionary of column to direction
    // (:desc for descending). A text key is written as it stands.
    SQLScope order(const runtime::Value& spec) const;
    SQLScope group(const runtime::Value& column) const;
    SQLScope limit(const runtime::Value& count) const;
    // A field (symbol, text or list) with optional options {table_name:, add:}.
    SQLScope select(runtime::Args args) const;
    SQLScope select(std::initializer_list<runtime::Value> args) const;
    // Joins along association columns: a name (symbol), {name => options},
    // {name => nested}, {[name, options] => nested}, or a raw SQL text. A nested name is
    // a column of the class that the outer name classifies to. RuntimeError naming both
    // when a name is no association of its class.
    SQLScope joins(runtime::Args specs) const;
    SQLScope joins(std::initializer_list<runtime::Value> specs) const;
    // One join specification as (name, options, nested specification or nothing).
    struct JoinArgs {
        runtime::Value name;
        runtime::Value options;
        std::shared_ptr<JoinArgs> nested;
    };
    static JoinArgs normalize_join_args(const runtime::Value& spec);
    // The same scope as a DELETE of the rows it matches.
    SQLScope as_delete() const;

    // The records, loaded by one statement at the first call and kept.
    const runtime::Value& to_a();
    const runtime::Value& reload();
    void each(const std::function<void(const runtime::Value&)>& block);
    runtime::Value first() const;
    // The matching record with the greatest id, whatever the order; nil when none.
    runtime::Value last() const;
    std::int64_t count() const;
    bool empty() const { return count() == 0; }
    // Runs the DELETE of the matched rows: true, or false when the database refused it.
    bool delete_all() const;

    runtime::Value do_select() const;
    runtime::Value execute() const;
    // The rows of a select scope as they come from the database; nothing when the
    // statement failed.
    std::optional<std::vector<Row>> rows() const;
    std::string to_sql() const;

    std::string select_str() const;
    std::optional<std::string> joins_str() const;
    std::optional<std::string> options_str() const;
    std::optional<std::string> order_str() const;
    std::optional<std::string> group_str() const;
    std::optional<std::string> limit_str() const;

private:
    SQLScope() = default;
    std::vector<std::string> default_selects() const;
    std::string qualified(const std::string& table, const runtime::Value& field) const;
    void add_join(const JoinArgs& args);

    runtime::Class* model_class_ = nullptr;
    std::shared_ptr<SQLDBAdapter> adapter_;
    std::optional<runtime::Symbol> type_;
    bool loaded_ = false;
    runtime::Value collection_;
    std::vector<SQLCondition::Entry> conditions_;
    std::vector<std::variant<std::shared_ptr<Join>, std::string>> joins_;
    std::optional<std::vector<std::string>> default_selects_;
    std::vector<std::string> selects_;
    std::optional<std::vector<std::string>> orders_;
    std::optional<std::string> group_;
    runtime::Value limit_;
};

} // namespace qw::model
