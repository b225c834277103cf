/*
 * Builds a SQL query for a model class without changing the scope it starts from: each builder
 * (where, order, group, limit, select, joins, as_delete) answers a deep_clone with the loaded
 * results dropped. to_sql assembles a SELECT or a DELETE from the collected parts. execute and
 * rows run that statement through the adapter, while to_a loads records through the model class
 * once and caches them until reload. A null scope passes unchanged through every builder and
 * answers empty results: an empty list, no rows, a count of 0, and true from delete_all.
 */
#include "lib/model/SQLScope.h"

#include "lib/model/Join.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/SqlText.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

// Puts the separator between items only, never before the first; no items give empty text.
template <typename Items>
std::string joined(const Items& items, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? std::string(separator) : std::string()) + items[i];
    return text;
}

}

SQLScope::SQLScope(runtime::Class& model_class, std::shared_ptr<SQLDBAdapter> adapter, std::optional<Symbol> type)
    : model_class_(&model_class)
    , adapter_(std::move(adapter))
    , type_(type)
{
}

SQLScope SQLScope::null_scope()
{
    return SQLScope();
}

// Empty text when the scope has no model class.
std::string SQLScope::table_name() const
{
    return model_class_ ? ModelClass::of(*model_class_).table_name() : std::string();
}

// Copies every clause but not the loaded collection, so a refined scope loads its own records
// instead of reusing the cached ones.
SQLScope SQLScope::deep_clone() const
{
    SQLScope copy = *this;
    copy.loaded_ = false;
    copy.collection_ = Value();
    return copy;
}

SQLScope SQLScope::where(std::initializer_list<Value> clauses) const
{
    return where(runtime::Args(clauses.begin(), clauses.size()));
}

SQLScope SQLScope::where(runtime::Args clauses) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    for (const Value& clause : clauses) {
        // Text clauses are kept as raw SQL; other clauses are turned into conditions against this
        // scope's table by SQLCondition.
        if (clause.isText()) {
            copy.conditions_.emplace_back(clause.asText());
            continue;
        }
        for (auto& condition : SQLCondition::build_from_clause(Value(table_name()), clause))
            copy.conditions_.emplace_back(std::move(condition));
    }
    return copy;
}

SQLScope SQLScope::order(const Value& spec) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    // Earlier orders are kept and the new terms are appended, so order(:a).order(:b) gives ORDER
    // BY a, b.
    if (!copy.orders_)
        copy.orders_.emplace();
    std::vector<std::pair<Value, Value>> terms;
    if (spec.isDictionary()) {
        for (const auto& entry : spec.asDictionary())
            terms.emplace_back(entry.key, entry.value);
    } else {
        // A single key or each key of a list is ordered ascending, and repeats are dropped:
        // order([:name, :name]) gives one term.
        std::vector<Value> keys;
        if (spec.isList())
            keys = spec.asList().items();
        else if (!spec.isNil())
            keys.push_back(spec);
        for (const Value& key : keys) {
            bool seen = false;
            for (const auto& term : terms)
                seen = seen || term.first.eql(key);
            if (!seen)
                terms.emplace_back(key, Value::symbol("asc"));
        }
    }
    const std::string table = table_name();
    for (const auto& [key, direction] : terms) {
        // A text key is raw SQL kept as it is, and its direction is ignored. Any direction other
        // than :desc is ascending.
        if (key.isText()) {
            copy.orders_->push_back(key.asText());
            continue;
        }
        bool descending = direction.isSymbol() && direction.asSymbol() == Symbol("desc");
        copy.orders_->push_back(SqlText::column_reference(table, nameOrText(key)) + (descending ? " DESC" : " ASC"));
    }
    return copy;
}

SQLScope SQLScope::group(const Value& column) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    // Replaces any earlier group, since only one column is held.
    copy.group_ = SqlText::column_reference(table_name(), nameOrText(column));
    return copy;
}

SQLScope SQLScope::limit(const Value& count) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    // Held as given; limit_str writes its text after LIMIT.
    copy.limit_ = count;
    return copy;
}

SQLScope SQLScope::select(std::initializer_list<Value> args) const
{
    return select(runtime::Args(args.begin(), args.size()));
}

// A column from another table gets the alias table_field, so the row carries it under a key of its
// own. On posts, (authors, :name) gives the authors.name column AS authors_name.
std::string SQLScope::qualified(const std::string& table, const Value& field) const
{
    std::string term = SqlText::column_reference(table, nameOrText(field));
    if (table != table_name())
        term += " AS " + SqlText::identifier(table + "_" + nameOrText(field));
    return term;
}

SQLScope SQLScope::select(runtime::Args args) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    Value options;
    std::size_t positional = args.size();
    // A trailing dictionary is read as options, not as a field.
    if (!args.empty() && args.back().isDictionary()) {
        options = args.back();
        --positional;
    }
    auto option = [&](const char* name) {
        const Value* found = options.isDictionary() ? options.asDictionary().find(Value::symbol(name)) : nullptr;
        return found ? *found : Value();
    };
    const std::string table = option("table_name").truthy() ? nameOrText(option("table_name")) : table_name();
    Value field;
    // With add, the default selects (table.*) are kept and the field is added to them. Otherwise
    // the default selects become empty, so select(:name) selects name alone. Earlier selects_
    // entries stay in both cases.
    if (option("add").truthy()) {
        field = option("add");
        copy.default_selects_ = default_selects();
    } else {
        field = positional ? args[0] : Value();
        copy.default_selects_ = std::vector<std::string>();
    }
    // A symbol is qualified with the table, text is kept as raw SQL, and each field of a list is
    // qualified and, for another table, aliased. Other values add nothing.
    if (field.isSymbol()) {
        copy.selects_.push_back(SqlText::column_reference(table, field.asSymbol().name()));
    } else if (field.isText()) {
        copy.selects_.push_back(field.asText());
    } else if (field.isList()) {
        std::vector<std::string> terms;
        for (const Value& item : field.asList())
            terms.push_back(qualified(table, item));
        copy.selects_.push_back(joined(terms, ", "));
    }
    return copy;
}

SQLScope SQLScope::joins(std::initializer_list<Value> specs) const
{
    return joins(runtime::Args(specs.begin(), specs.size()));
}

SQLScope SQLScope::joins(runtime::Args specs) const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    for (const Value& spec : specs) {
        if (spec.isText())
            copy.joins_.emplace_back(spec.asText());
        else
            copy.add_join(normalize_join_args(spec));
    }
    return copy;
}

void SQLScope::add_join(const JoinArgs& args)
{
    // The association is looked up on the class named by the joining_class option, classified from
    // its name, or else on this scope's class. Nested arguments recurse, so a chain adds one Join
    // per level, outer first.
    runtime::Class* joining = model_class_;
    Value options = args.options.isDictionary() ? args.options : Value::dictionary();
    const Value* named = options.asDictionary().find(Value::symbol("joining_class"));
    if (named && named->truthy())
        joining = &runtime::Runtime::instance().classNamed(support::classify(nameOrText(*named)));
    const std::string name = nameOrText(args.name);
    auto column = ModelClass::of(*joining).column(Symbol(name));
    // Raises when the class has no column of that name, or when the column is no association.
    if (!column || !column->is_association())
        throw runtime::RuntimeError("cannot join " + name + " to " + joining->name() + ": " + joining->name()
            + " declares no association of that name");
    joins_.emplace_back(std::make_shared<Join>(column, *joining, options));
    if (args.nested)
        add_join(*args.nested);
}

// Only the first dictionary entry is read. {[a, opts] => rest} joins a with opts, then rest on
// class a. {a: :b} joins a, then b on class a. {a: opts} joins a with opts. A list [name, opts,
// nested] maps by position. Any other value is a name with empty options.
SQLScope::JoinArgs SQLScope::normalize_join_args(const Value& spec)
{
    if (spec.isDictionary() && !spec.asDictionary().empty()) {
        const auto& entry = spec.asDictionary().entries().front();
        const Value& key = entry.key;
        const Value& value = entry.value;
        if (key.isList() && !key.asList().empty()) {
            Value first = key.asList().items().front();
            auto nested = std::make_shared<JoinArgs>(normalize_join_args(value));
            // Ensures the nested options form a dictionary, so joining_class can be set on them.
            if (!nested->options.isDictionary())
                nested->options = Value::dictionary();
            nested->options.asDictionary().set(Value::symbol("joining_class"), first);
            return { first, key.asList().items().back(), nested };
        }
        if (value.isSymbol()) {
            auto nested = std::make_shared<JoinArgs>(normalize_join_args(value));
            if (!nested->options.isDictionary())
                nested->options = Value::dictionary();
            nested->options.asDictionary().set(Value::symbol("joining_class"), key);
            return { key, Value::dictionary(), nested };
        }
        return { key, value, nullptr };
    }
    if (spec.isList()) {
        const auto& items = spec.asList().items();
        JoinArgs args { items.size() > 0 ? items[0] : Value(), items.size() > 1 ? items[1] : Value(), nullptr };
        if (items.size() > 2 && !items[2].isNil())
            args.nested = std::make_shared<JoinArgs>(normalize_join_args(items[2]));
        return args;
    }
    return { spec, Value::dictionary(), nullptr };
}

// Join objects are rendered through to_sql_str and raw text joins are kept as they are, all
// separated by single spaces; no joins give nothing.
std::optional<std::string> SQLScope::joins_str() const
{
    if (joins_.empty())
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < joins_.size(); ++i) {
        if (i)
            text += " ";
        if (const auto* join = std::get_if<std::shared_ptr<Join>>(&joins_[i]))
            text += (*join)->to_sql_str();
        else
            text += std::get<std::string>(joins_[i]);
    }
    return text;
}

SQLScope SQLScope::as_delete() const
{
    if (is_null_scope())
        return *this;
    SQLScope copy = deep_clone();
    copy.type_ = Symbol("delete");
    return copy;
}

std::vector<std::string> SQLScope::default_selects() const
{
    // A plain select sets this to an empty list, so only the selected fields appear; while it is
    // unset the scope selects table.*.
    if (default_selects_)
        return *default_selects_;
    return { SqlText::identifier(table_name()) + ".*" };
}

std::string SQLScope::select_str() const
{
    std::vector<std::string> all = default_selects();
    all.insert(all.end(), selects_.begin(), selects_.end());
    return joined(all, ", ");
}

std::optional<std::string> SQLScope::order_str() const
{
    if (!orders_ || orders_->empty())
        return std::nullopt;
    return "ORDER BY " + joined(*orders_, ", ");
}

std::optional<std::string> SQLScope::group_str() const
{
    if (!group_)
        return std::nullopt;
    return "GROUP BY " + *group_;
}

std::optional<std::string> SQLScope::limit_str() const
{
    if (limit_.isNil())
        return std::nullopt;
    return "LIMIT " + limit_.toText();
}

std::optional<std::string> SQLScope::options_str() const
{
    std::vector<std::string> parts;
    // Clause order is WHERE, GROUP BY, ORDER BY, LIMIT; absent parts are skipped, and nothing is
    // answered when all parts are absent.
    for (const auto& part : { SQLCondition::to_sql_str(conditions_), group_str(), order_str(), limit_str() }) {
        if (part)
            parts.push_back(*part);
    }
    if (parts.empty())
        return std::nullopt;
    return joined(parts, " ");
}

std::string SQLScope::to_sql() const
{
    // A delete uses only the table and the options; selects and joins are left out.
    static const Symbol delete_type("delete");
    if (type_ == delete_type)
        return SqlText::delete_from(table_name(), options_str());
    return SqlText::select(select_str(), table_name(), joins_str(), options_str());
}

Value SQLScope::execute() const
{
    if (is_null_scope())
        return Value::list();
    // Runs with the scope's own type, so an as_delete scope runs as a delete statement.
    return adapter_->build_sql_context(*type_, to_sql()).execute();
}

std::optional<std::vector<Row>> SQLScope::rows() const
{
    if (is_null_scope())
        return std::vector<Row>();
    return adapter_->build_sql_context(*type_, to_sql()).rows();
}

Value SQLScope::do_select() const
{
    if (!model_class_)
        return Value::list();
    return ModelClass::of(*model_class_).do_select(*this);
}

const Value& SQLScope::reload()
{
    // Always queries again and replaces the cache, even when records are already loaded.
    collection_ = do_select();
    loaded_ = true;
    return collection_;
}

const Value& SQLScope::to_a()
{
    // Loads only on the first call; later calls answer the cached list until reload.
    if (!loaded_)
        reload();
    return collection_;
}

void SQLScope::each(const std::function<void(const Value&)>& block)
{
    // Loads the records if needed, then calls the block once per record in list order.
    Value records = to_a();
    for (const Value& record : records.asList())
        block(record);
}

Value SQLScope::first() const
{
    // Works on a limited copy, so this scope's cache stays untouched; answers nil when no record
    // is found.
    SQLScope one = limit(1).all();
    const Value& records = one.to_a();
    return records.asList().empty() ? Value() : records.asList()[0];
}

Value SQLScope::last() const
{
    if (is_null_scope())
        return Value();
    // Finds the greatest id through a replacing select of MAX(id) AS id, read back as a record's
    // id, then loads the record with that id under this scope's conditions. Answers nil for no row
    // or for a nil MAX, as on an empty table. Any order is ignored.
    SQLScope greatest = select({ Value("MAX(" + SqlText::column_reference(table_name(), "id") + ") AS id") });
    const Value& found = greatest.to_a();
    if (found.asList().empty())
        return Value();
    Value id = found.asList()[0].as<Record>().id();
    if (id.isNil())
        return Value();
    return where({ Value::dictionary({ { Value::symbol("id"), id } }) }).first();
}

std::int64_t SQLScope::count() const
{
    if (is_null_scope())
        return 0;
    // Selects COUNT(*) AS _sql_count in place of the default columns and reads the value from the
    // first record. A missing or non-integer count answers 0.
    Value records = select({ Value("COUNT(*) AS _sql_count") }).do_select();
    if (records.asList().empty())
        return 0;
    static const Symbol sql_count("_sql_count");
    Value counted = records.asList()[0].as<Record>().read_attribute(sql_count);
    return counted.isInteger() ? counted.asInteger() : 0;
}

bool SQLScope::delete_all() const
{
    if (is_null_scope())
        return true;
    // Runs a DELETE with this scope's conditions; answers true when the database accepted it.
    return as_delete().execute().truthy();
}

} // namespace qw::model
