/*
 * Builds the SQL text of one JOIN between an association's table and the joining class's table.
 * Keys are chosen by association kind. The foreign key column is on the joining side for
 * belongs_to and on the joined side otherwise, and it comes from the association's inverse. The ON
 * text is the `on` option when given, else the key condition, an optional polymorphic type
 * condition and any `conditions` on the joined table, combined with AND. `select` adds the joined
 * table's stored columns to a copy of a scope.
 */
#include "lib/model/Join.h"

#include <vector>

#include "lib/model/Column.h"
#include "lib/model/ModelClass.h"
#include "lib/model/SQLScope.h"
#include "lib/model/sqlite/SQLCondition.h"
#include "lib/model/sqlite/SqlText.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Value;

Join::Join(std::shared_ptr<Column> column, runtime::Class& joining_class, Value options)
    : column_(std::move(column))
    , joining_class_(&joining_class)
    , options_(options.isDictionary() ? std::move(options) : Value::dictionary())
{
}

Value Join::option(const char* name) const
{
    // A missing option answers nil, which `type` and `on_str` treat as false.
    const Value* found = options_.asDictionary().find(Value::symbol(name));
    return found ? *found : Value();
}

runtime::Class& Join::joined_class() const
{
    return column_->classify();
}

std::string Join::joined_table_name() const
{
    return ModelClass::of(joined_class()).table_name();
}

std::string Join::joining_table_name() const
{
    return ModelClass::of(*joining_class_).table_name();
}

std::shared_ptr<Column> Join::inverse() const
{
    // has_many and has_one joins need the associated class's matching association back to this
    // one. Without it the error names the column, the joining class and the inverse name that was
    // looked for.
    auto found = column_->inverse_column();
    if (!found)
        throw runtime::RuntimeError("cannot join " + column_->name_text() + " of " + joining_class_->name() + ": "
            + joined_class().name() + " declares no " + column_->inverse_name().name() + " association back to it");
    return found;
}

std::string Join::joined_table_key() const
{
    // belongs_to: the joined table's primary key matches the joining table's foreign key. Other
    // kinds take both keys from the inverse belongs_to.
    if (column_->is("belongs_to"))
        return column_->primary_key().name();
    return inverse()->foreign_key().name();
}

std::string Join::joining_table_key() const
{
    if (column_->is("belongs_to"))
        return column_->foreign_key().name();
    return inverse()->primary_key().name();
}

std::string Join::joined_table_type() const
{
    // The type column name comes from the association column, and `build_on_str` uses it only for
    // polymorphic columns.
    return column_->foreign_polymorphic_type().name();
}

std::string Join::type() const
{
    return option("outer").truthy() ? "LEFT OUTER JOIN" : "INNER JOIN";
}

std::string Join::on_str() const
{
    Value on = option("on");
    if (on.truthy())
        return on.isText() ? on.asText() : on.toText();
    return build_on_str();
}

std::string Join::build_on_str() const
{
    const std::string joined = joined_table_name();
    std::vector<std::string> parts;
    parts.push_back(SqlText::column_reference(joined, joined_table_key()) + " = "
        + SqlText::column_reference(joining_table_name(), joining_table_key()));
    if (column_->option("polymorphic").truthy())
        parts.push_back(SqlText::column_reference(joined, joined_table_type()) + " = " + SqlText::text_literal(joining_class_->name()));
    Value conditions = option("conditions");
    if (conditions.truthy()) {
        // Conditions are built against the joined table's name, so they qualify the joined table's
        // columns.
        for (const SQLCondition& condition : SQLCondition::build_from_clause(Value(joined), conditions))
            parts.push_back(condition.to_sql_str());
    }
    std::string text;
    // Parts are joined with " AND ", and a single part gets no separator.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? " AND " : "") + parts[i];
    return text;
}

std::string Join::to_sql_str() const
{
    return type() + " " + SqlText::identifier(joined_table_name()) + " ON (" + on_str() + ")";
}

SQLScope Join::select(const SQLScope& scope) const
{
    // The joined table's own columns: an association has no column in the table.
    Value names = Value::list();
    // Only columns that are not associations are listed, since associations have no column in the
    // table. The `table_name` entry qualifies them by the joined table.
    for (const auto& column : ModelClass::of(joined_class()).column_list()) {
        if (!column->is_association())
            names.asList().push(Value(column->name()));
    }
    return scope.select({ names, Value::dictionary({ { Value::symbol("table_name"), Value(joined_table_name()) } }) });
}

} // namespace qw::model
