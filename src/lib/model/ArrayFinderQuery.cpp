/*
 * Filters an in-memory list of records by one field, in the manner of a chained query. where picks
 * the field; each comparison keeps the matching records and replaces the collection, so later
 * calls narrow what earlier ones left; order, first, last, to_a, count and each read the result.
 * Comparisons fold text values to underscore form unless case_sensitive is truthy, while contain
 * matches a regular expression. A query tied to a parent record with belongs_to can also build,
 * create and push records, setting a foreign key named after the parent's class. register_class
 * binds all of this, with its aliases, to ModelLayer::ArrayFinderQuery.
 */
#include "lib/model/ArrayFinderQuery.h"

#include <algorithm>
#include <memory>

#include "lib/model/Record.h"
#include "lib/support/core_ext/Regex.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Found by name, so register_class must have run before any query is constructed.
runtime::Class& query_class()
{
    return runtime::Runtime::instance().classNamed("ModelLayer::ArrayFinderQuery");
}

Symbol symbol_of(const Value& v)
{
    // Lets the field be given as a symbol or as text; anything else goes through its text form.
    return v.isSymbol() ? v.asSymbol() : Symbol(v.toText());
}

const Value& default_options()
{
    // Used when no options are given: texts are folded before comparing.
    static const Value options = Value::dictionary({ { Value::symbol("case_sensitive"), false } });
    return options;
}

Value case_flag(const Value& options)
{
    // Options that are given but are not a dictionary, or lack the key, yield nil, not the default
    // false.
    const Value& given = options.isNil() ? default_options() : options;
    if (!given.isDictionary())
        return Value();
    const Value* found = given.asDictionary().find(Value::symbol("case_sensitive"));
    return found ? *found : Value();
}

[[noreturn]] void raise_comparison(const Value& a, const Value& b)
{
    throw runtime::ArgumentError("comparison of " + a.classOf().name() + " with " + b.classOf().name() + " failed");
}

int ordered(const Value& a, const Value& b)
{
    // compare gives no order for values that cannot be ranked, such as a number and a text; that
    // raises an ArgumentError naming both classes.
    auto order = a.compare(b);
    if (!order)
        raise_comparison(a, b);
    return *order;
}

}

ArrayFinderQuery::ArrayFinderQuery(Value collection, Value field_name)
    : runtime::Object(query_class())
    , field_name_(std::move(field_name))
    , collection_(std::move(collection))
{
}

std::shared_ptr<ArrayFinderQuery> ArrayFinderQuery::make(Value collection, Value field_name)
{
    return std::make_shared<ArrayFinderQuery>(std::move(collection), std::move(field_name));
}

// Only changes which field later comparisons read; records dropped by earlier comparisons stay
// dropped.
ArrayFinderQuery& ArrayFinderQuery::where(Value field)
{
    field_name_ = std::move(field);
    return *this;
}

ArrayFinderQuery& ArrayFinderQuery::belongs_to(Value parent, runtime::Class* klass)
{
    related_object_ = std::move(parent);
    klass_ = klass;
    return *this;
}

Value ArrayFinderQuery::translate_case(const Value& value, const Value& case_sensitive)
{
    // Folds only text values, and only when the flag is false itself; numbers and other values
    // compare as they are.
    if (case_sensitive.isFalse() && value.isText())
        return Value(support::underscore(value.asText()));
    return value;
}

ArrayFinderQuery& ArrayFinderQuery::do_comparison(const Value& value, const Value& options, const Predicate& predicate)
{
    // The flag is read once and applied alike to the query value and to every record's value, so
    // both sides compare in the same form.
    const Value flag = case_flag(options);
    const Value query_value = translate_case(value, flag);
    Value kept = Value::list();
    // A collection that is not a list filters to an empty list.
    if (collection_.isList()) {
        const Symbol field = symbol_of(field_name_);
        for (const Value& record : collection_.asList()) {
            // Each record is sent the field name, so every record in the list must answer it.
            Value record_value = translate_case(record.send(field), flag);
            if (predicate(query_value, record_value))
                kept.asList().push(record);
        }
    }
    // Assigned only after the loop: if a predicate raises partway, the collection keeps all its
    // records. With five records, eq keeping three and then gt keeping one leaves a single record.
    collection_ = kept;
    return *this;
}

ArrayFinderQuery& ArrayFinderQuery::eq(const Value& value, const Value& options)
{
    return do_comparison(value, options, [](const Value& q, const Value& v) { return q == v; });
}

ArrayFinderQuery& ArrayFinderQuery::ne(const Value& value, const Value& options)
{
    return do_comparison(value, options, [](const Value& q, const Value& v) { return !(q == v); });
}

ArrayFinderQuery& ArrayFinderQuery::gt(const Value& value, const Value& options)
{
    // The record's value is compared to the query value, so gt keeps records whose field is
    // greater than the value given.
    return do_comparison(value, options, [](const Value& q, const Value& v) { return ordered(v, q) > 0; });
}

ArrayFinderQuery& ArrayFinderQuery::lt(const Value& value, const Value& options)
{
    return do_comparison(value, options, [](const Value& q, const Value& v) { return ordered(v, q) < 0; });
}

ArrayFinderQuery& ArrayFinderQuery::gte(const Value& value, const Value& options)
{
    return do_comparison(value, options, [](const Value& q, const Value& v) { return ordered(v, q) >= 0; });
}

ArrayFinderQuery& ArrayFinderQuery::lte(const Value& value, const Value& options)
{
    return do_comparison(value, options, [](const Value& q, const Value& v) { return ordered(v, q) <= 0; });
}

ArrayFinderQuery& ArrayFinderQuery::contain(const Value& pattern, const Value& options)
{
    if (!pattern.isText())
        throw runtime::TypeError("wrong argument type " + pattern.classOf().name() + " (expected Regexp)");
    // Case-insensitive unless case_sensitive is truthy; the default and non-dictionary options
    // both ignore case. The (?s) prefix lets a dot match line breaks too.
    const bool sensitive = case_flag(options).truthy();
    // Compiled before any record is tested: a bad pattern fails whatever the list holds.
    support::Regex regex("(?s)" + pattern.asText(), sensitive ? support::Regex::none : support::Regex::ignore_case);
    // The values are matched as they are stored: the pattern is never folded.
    Value no_folding = Value::dictionary({ { Value::symbol("case_sensitive"), true } });
    return do_comparison(pattern, no_folding, [&](const Value&, const Value& v) {
        // Records whose value is not text never match.
        return v.isText() && regex.search(v.asText());
    });
}

// Unlike the comparisons, returns the kept list rather than the query, keeps values unfolded and
// compares with ==; values that are not a list leave nothing.
Value ArrayFinderQuery::in(const Value& values)
{
    Value kept = Value::list();
    if (collection_.isList() && values.isList()) {
        const Symbol field = symbol_of(field_name_);
        for (const Value& record : collection_.asList()) {
            Value record_value = record.send(field);
            const auto& items = values.asList().items();
            if (std::any_of(items.begin(), items.end(), [&](const Value& item) { return item == record_value; }))
                kept.asList().push(record);
        }
    }
    collection_ = kept;
    return kept;
}

ArrayFinderQuery& ArrayFinderQuery::order(const Value& field, const Value& block)
{
    // Needs either a field or a block; with both, the block decides.
    if (block.isNil() && field.isNil())
        throw runtime::ArgumentError("you must supply a field name to sort unless you supply a block.");
    std::vector<Value> sorted = to_a().asList().items();
    if (!block.isNil()) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Value& a, const Value& b) {
            // The block is called with two records, and a negative number puts the first before
            // the second; any other answer keeps them as they are. The sort is stable, so equal
            // records keep their order.
            Value result = block.call({ a, b });
            return result.isNumber() && result.asFloat() < 0;
        });
    } else {
        const Symbol name = symbol_of(field);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Value& a, const Value& b) {
            // Records whose fields cannot be ranked raise, and the collection is left unsorted.
            auto order = a.send(name).compare(b.send(name));
            if (!order)
                raise_comparison(a, b);
            return *order < 0;
        });
    }
    collection_ = Value(std::make_shared<runtime::List>(std::move(sorted)));
    return *this;
}

Value ArrayFinderQuery::first(std::optional<std::int64_t> count)
{
    const Value records = to_a();
    const auto& items = records.asList().items();
    // Without a count the answer is one record or nil; with a count it is a list, so first(2) of
    // five records gives the first two and a zero or negative count gives an empty list.
    if (!count)
        return items.empty() ? Value() : items.front();
    Value taken = Value::list();
    for (std::size_t i = 0; i < items.size() && static_cast<std::int64_t>(i) < *count; ++i)
        taken.asList().push(items[i]);
    return taken;
}

Value ArrayFinderQuery::last(std::optional<std::int64_t> count)
{
    const Value records = to_a();
    const auto& items = records.asList().items();
    if (!count)
        return items.empty() ? Value() : items.back();
    // A negative count is treated as 0, so last(-1) is empty; last(2) of five records gives the
    // fourth and fifth.
    const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(0, *count));
    const std::size_t start = items.size() > n ? items.size() - n : 0;
    Value taken = Value::list();
    for (std::size_t i = start; i < items.size(); ++i)
        taken.asList().push(items[i]);
    return taken;
}

Value ArrayFinderQuery::to_a()
{
    return collection_.isList() ? collection_ : Value::list();
}

std::int64_t ArrayFinderQuery::count() const
{
    return collection_.isList() ? static_cast<std::int64_t>(collection_.asList().size()) : 0;
}

void ArrayFinderQuery::each(const std::function<void(const Value&)>& block)
{
    if (!block)
        throw runtime::ArgumentError("each requires a block");
    // Iterates a duplicate, so a block that changes the collection does not disturb the loop.
    Value records = to_a().dup();
    for (const Value& record : records.asList())
        block(record);
}

std::string ArrayFinderQuery::foreign_key() const
{
    // Named from the parent's class: a parent of class Author gives author_id.
    return support::underscore(related_object_.classOf().name()) + "_id";
}

void ArrayFinderQuery::require_parent() const
{
    // Both a parent and the class to build are needed; belongs_to sets them together.
    if (related_object_.isNil() || !klass_)
        throw runtime::ArgumentError("Creating on a relation requires the parent be saved first.");
}

Value ArrayFinderQuery::build(const Value& attributes)
{
    require_parent();
    // The attributes are duplicated, so the caller's dictionary is never changed; anything other
    // than a dictionary starts from an empty one.
    Value copy = attributes.isDictionary() ? attributes.dup() : Value::dictionary();
    // Always overrides a foreign key given among the attributes with the parent's id.
    copy.asDictionary().set(Value::symbol(foreign_key()), related_object_.send("id"));
    return klass_->self().send("new", { copy });
}

Value ArrayFinderQuery::create(const Value& attributes)
{
    Value record = build(attributes);
    // The answer of save is not checked: the record comes back whether it saved or not.
    record.send("save");
    return record;
}

Value ArrayFinderQuery::push(const Value& record)
{
    if (related_object_.isNil())
        throw runtime::ArgumentError("Adding to a relation requires its parent record.");
    // Sets the key through its setter, as author_id= for an Author parent, then saves the record;
    // if that save fails the parent is saved instead and its result returned.
    record.send(Symbol(foreign_key() + "="), { related_object_.send("id") });
    Value saved = record.send("save");
    if (!saved.truthy())
        return related_object_.send("save");
    return saved;
}

std::string ArrayFinderQuery::inspect() const
{
    return "#<ModelLayer::ArrayFinderQuery field=" + field_name_.inspect() + " count=" + std::to_string(count()) + ">";
}

void ArrayFinderQuery::register_class()
{
    auto& c = runtime::Runtime::instance().defineClass("ModelLayer::ArrayFinderQuery");
    // The allocator makes an empty query; initialize then fills in the field and the list.
    c.setAllocator([](runtime::Class&) { return std::make_shared<ArrayFinderQuery>(); });
    auto query = [](const Call& call) -> ArrayFinderQuery& { return call.selfAs<ArrayFinderQuery>(); };
    auto option = [](const Call& call) { return call.args.size() > 1 ? call.args[1] : Value(); };
    // new(field, ..., list) or new(list).
    c.define("initialize", [query](const Call& call) {
        ArrayFinderQuery& q = query(call);
        // With two or more arguments the first is the field and the last the list, and any between
        // are ignored; one argument is the list alone.
        if (call.args.size() >= 2) {
            q.field_name_ = call.args.front();
            q.collection_ = call.args.back();
        } else if (call.args.size() == 1) {
            q.collection_ = call.args.front();
        }
        return Value();
    });
    c.define("field_name", [query](const Call& call) { return query(call).field_name(); });
    c.define("field_name=", [query](const Call& call) {
        query(call).set_field_name(call.arg(0));
        // Returns the argument, as an assignment does.
        return call.args[0];
    });
    c.define("collection", [query](const Call& call) { return query(call).collection_; });
    c.define("related_object", [query](const Call& call) { return query(call).related_object(); });
    for (const char* name : { "and", "where" })
        c.define(name, [query](const Call& call) { return query(call).where(call.arg(0)).self(); });
    c.define("belongs_to", [query](const Call& call) {
        call.expectArguments(1, 2);
        // A second argument, when given and not nil, must be the class that build and create
        // instantiate.
        runtime::Class* klass = call.args.size() > 1 && !call.args[1].isNil() ? &call.args[1].as<runtime::Class>() : nullptr;
        return query(call).belongs_to(call.args[0], klass).self();
    });
    using Op = ArrayFinderQuery& (ArrayFinderQuery::*)(const Value&, const Value&);
    // Each operation is bound under every name in its list, so eq, == and equal all filter by
    // equality.
    const std::pair<Op, std::vector<const char*>> operators[] = {
        { &ArrayFinderQuery::eq, { "eq", "==", "equal" } },
        { &ArrayFinderQuery::ne, { "ne", "!=", "not_equal" } },
        { &ArrayFinderQuery::gt, { "gt", ">", "greater_than" } },
        { &ArrayFinderQuery::lt, { "lt", "<", "less_than" } },
        { &ArrayFinderQuery::gte, { "gte", ">=", "greater_than_or_equal" } },
        { &ArrayFinderQuery::lte, { "lte", "<=", "less_than_or_equal" } },
        { &ArrayFinderQuery::contain, { "contain", "contains", "like" } },
    };
    for (const auto& [op, names] : operators) {
        for (const char* name : names) {
            c.define(name, [query, option, op](const Call& call) {
                call.expectArguments(1, 2);
                // The optional second argument is the options; without it the default options
                // apply.
                return (query(call).*op)(call.args[0], option(call)).self();
            });
        }
    }
    c.define("in", [query](const Call& call) { return query(call).in(call.arg(0)); });
    c.define("do_comparison", [query](const Call& call) {
        call.expectArguments(2, 3);
        // Called as (value, predicate) or (value, options, predicate): the predicate is always
        // last, receives the query value and the record's value, and a truthy answer keeps the
        // record.
        Value options = call.args.size() > 2 ? call.args[1] : Value();
        Value predicate = call.args.back();
        return query(call)
            .do_comparison(call.args[0], options, [&](const Value& q, const Value& v) { return predicate.call({ q, v }).truthy(); })
            .self();
    });
    c.define("translate_case", [](const Call& call) {
        call.expectArguments(2);
        return translate_case(call.args[0], call.args[1]);
    });
    c.define("order", [query](const Call& call) {
        return query(call).order(call.args.empty() ? Value() : call.args[0], call.block).self();
    });
    // A missing or nil count makes first and last answer a single record instead of a list.
    auto count_arg = [](const Call& call) -> std::optional<std::int64_t> {
        if (call.args.empty() || call.args[0].isNil())
            return std::nullopt;
        return call.args[0].asInteger();
    };
    c.define("first", [query, count_arg](const Call& call) { return query(call).first(count_arg(call)); });
    c.define("last", [query, count_arg](const Call& call) { return query(call).last(count_arg(call)); });
    for (const char* name : { "all", "to_a" })
        c.define(name, [query](const Call& call) { return query(call).to_a(); });
    for (const char* name : { "length", "count" })
        c.define(name, [query](const Call& call) { return Value(query(call).count()); });
    c.define("each", [query](const Call& call) {
        if (call.block.isNil())
            throw runtime::ArgumentError("each requires a block");
        Value block = call.block;
        query(call).each([&](const Value& record) { block.call({ record }); });
        // Answers the whole collection after running the block over each record.
        return query(call).to_a();
    });
    // Called on a query, new builds a record for the parent without saving it; create also saves
    // it.
    c.define("new", [query](const Call& call) { return query(call).build(call.args.empty() ? Value() : call.args[0]); });
    c.define("create", [query](const Call& call) { return query(call).create(call.args.empty() ? Value() : call.args[0]); });
    for (const char* name : { "push", "<<" })
        c.define(name, [query](const Call& call) { return query(call).push(call.arg(0)); });
}

} // namespace qw::model
