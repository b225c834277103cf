/*
 * Turns where clauses into SQL text. build_from_clause reads a hash of column to value into one
 * SQLCondition per key; the member to_sql_str writes one condition from its operator and value;
 * the static to_sql_str gathers raw texts and conditions, in their order, and hands them to
 * SqlText::where. Values are written through SqlValue::condition_literal and column names through
 * SqlText::column_reference. Any shape the code cannot write raises ArgumentError naming the
 * condition.
 */
#include "lib/model/sqlite/SQLCondition.h"

#include "lib/model/sqlite/SqlText.h"
#include "lib/model/sqlite/SqlValue.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Range.h"

namespace qw::model {

using runtime::ArgumentError;
using runtime::Symbol;
using runtime::Value;

namespace {

std::string name_text(const Value& v)
{
    // A symbol is used by its name, any other value by its text form.
    return v.isSymbol() ? v.asSymbol().name() : v.toText();
}

std::string bare(const Value& v)
{
    return SqlValue::condition_literal(v);
}

bool is_one_of(Symbol op, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (op == Symbol(name))
            return true;
    }
    return false;
}

}

SQLCondition::SQLCondition(Value table, std::string column, Value value, std::optional<Symbol> op)
    : table_(std::move(table))
    , column_(std::move(column))
    , value_(std::move(value))
    , op_(op.value_or(Symbol("=")))
{
}

std::vector<SQLCondition> SQLCondition::build_from_clause(const Value& table, const Value& clause)
{
    std::vector<SQLCondition> conditions;
    if (!clause.isDictionary())
        throw ArgumentError("a condition clause must be a hash of column to value, was " + clause.inspect());
    for (const auto& [key, value] : clause.asDictionary()) {
        Value on_table = table;
        Value column = key;
        // A key that is a hash names the table and the column by its first entry, so a key mapping
        // posts to title makes a condition on title of the table posts; any further entries are
        // ignored.
        if (key.isDictionary()) {
            if (key.asDictionary().empty())
                throw ArgumentError("an empty hash names no column in a condition");
            const auto& first = key.asDictionary().entries().front();
            on_table = first.key;
            column = first.value;
        }
        // A value that is a hash gives the operator as its first key and the operand as that key's
        // value; any further entries are ignored.
        if (value.isDictionary()) {
            if (value.asDictionary().empty())
                throw ArgumentError("no operator given for the condition on " + name_text(column));
            const auto& first = value.asDictionary().entries().front();
            // A nil or false key leaves the default operator =.
            if (!first.key.truthy()) {
                conditions.emplace_back(on_table, name_text(column), first.value);
            } else if (first.key.isSymbol()) {
                conditions.emplace_back(on_table, name_text(column), first.value, first.key.asSymbol());
            } else {
                throw ArgumentError("unknown operator " + first.key.inspect() + " in the condition on "
                    + SqlText::column_reference(name_text(on_table), name_text(column)));
            }
        } else {
            conditions.emplace_back(on_table, name_text(column), value);
        }
    }
    return conditions;
}

std::string SQLCondition::to_sql_str() const
{
    const std::string column = SqlText::column_reference(name_text(table_), column_);
    // refuse always throws; its text return type only lets it stand where a text is expected.
    auto refuse = [&](const std::string& why) -> std::string {
        throw ArgumentError("cannot write the condition " + column + " :" + op_.name() + " " + value_.inspect() + ": " + why);
    };

    // The value list of a list or a range; a range gives its least and greatest member.
    std::vector<std::string> list;
    if (value_.isList()) {
        for (const Value& item : value_.asList())
            list.push_back(bare(item));
    } else if (value_.isRange()) {
        const auto& range = value_.asRange();
        Value least = range.begin();
        Value greatest = range.end();
        if (least.isNil() || greatest.isNil())
            refuse("a range with an open end");
        // An exclusive range drops its end: 1...5 gives the values 1 and 4, written as BETWEEN 1
        // AND 4.
        if (range.exclusive()) {
            if (!greatest.isInteger())
                refuse("an exclusive range of values that are not integers has no greatest member");
            greatest = Value(greatest.asInteger() - 1);
        }
        auto order = least.compare(greatest);
        // Ends that do not compare are refused, and so is a reversed range such as 5..1.
        if (!order || *order > 0)
            refuse("the range is empty");
        list = { bare(least), bare(greatest) };
    }
    const bool many = value_.isList() || value_.isRange();
    auto joined = [&] {
        std::string text;
        for (std::size_t i = 0; i < list.size(); ++i)
            text += (i ? ", " : "") + list[i];
        return text;
    };

    if (is_one_of(op_, { "=", "eq" })) {
        // A nil value becomes IS NULL, since = NULL matches no row in SQL.
        if (value_.isNil())
            return column + " IS NULL";
        if (value_.isList())
            return column + " IN (" + joined() + ")";
        if (value_.isRange())
            refuse("use :between for a range");
        return column + " = " + SqlValue::condition_literal(value_);
    }
    if (is_one_of(op_, { "!=", "ne", "not_eq", "not_in" })) {
        if (value_.isNil())
            return column + " IS NOT NULL";
        if (value_.isList())
            return column + " NOT IN (" + joined() + ")";
        if (value_.isRange())
            refuse("a range has no single value");
        return column + " <> " + SqlValue::condition_literal(value_);
    }
    for (const char* comparison : { ">", ">=", "<", "<=", "like" }) {
        if (op_ == Symbol(comparison)) {
            if (many)
                refuse("a list or a range has no single value");
            // Only like is written as a different word; the other operators are written as their
            // symbols.
            std::string word = op_ == Symbol("like") ? "LIKE" : comparison;
            return column + " " + word + " " + SqlValue::condition_literal(value_);
        }
    }
    if (is_one_of(op_, { "between", "in_range" })) {
        if (!many)
            refuse("between needs a list or a range");
        if (list.empty())
            refuse("the list is empty");
        // A list gives its first and last items, not its least and greatest: [3, 9, 5] writes
        // BETWEEN 3 AND 5.
        return column + " BETWEEN " + list.front() + " AND " + list.back();
    }
    // Reached for any operator not handled above.
    throw ArgumentError("unknown operator :" + op_.name() + " in the condition on " + column);
}

std::optional<std::string> SQLCondition::to_sql_str(const std::vector<Entry>& entries)
{
    std::vector<std::string> texts;
    for (const auto& entry : entries) {
        // A raw text entry goes in as it stands; every other entry is a condition and is written
        // here.
        if (const auto* text = std::get_if<std::string>(&entry))
            texts.push_back(*text);
        else
            texts.push_back(std::get<SQLCondition>(entry).to_sql_str());
    }
    // How the texts are combined, and what an empty list gives, is left to SqlText::where.
    return SqlText::where(texts);
}

} // namespace qw::model
