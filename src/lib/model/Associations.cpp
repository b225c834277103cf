/*
 * Defines the association operations by name on two runtime modules: the record mixin
 * ModelLayer::Model and the in-memory adapter ModelLayer::ArrayModelAdapter. The mixin's setters
 * check whether the record already points at the owner, then call rebuild_relation and write the
 * foreign key, or for polymorphic columns the owner's class name and id, into the record's stored
 * values. Reading goes through belongs_to_relation and _has_many_has_one_relation. On the
 * in-memory adapter these are a `find` on the related class or an ArrayFinderQuery limited to this
 * record. On the mixin, rebuild_relation and unload_relation do nothing.
 */
#include "lib/model/Associations.h"

#include <vector>

#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Args;
using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

Record& record(const Call& call)
{
    return call.selfAs<Record>();
}

// A column given as its descriptor or by name; NoMethodError when there is none.
std::shared_ptr<Column> column_of(const Call& call, const Value& given)
{
    // A ColumnObject wrapper yields its column directly; otherwise a symbol is looked up by its
    // name and any other value by its text, so :author and "author" find the same column. A nil
    // argument skips the lookup and raises the same NoMethodError as an unknown name.
    if (auto object = given.pointerAs<ColumnObject>())
        return object->column();
    auto found = given.isNil() ? nullptr : record(call).model().column(Symbol(given.isSymbol() ? given.asSymbol().name() : given.toText()));
    if (!found)
        throw runtime::NoMethodError("undefined method `name' for nil:NilClass", Value::symbol("name"));
    return found;
}

// Nil or false owners, and owners with no `id` method, give nil, which clears a foreign key when
// written.
Value id_of(const Value& owner)
{
    return owner.truthy() && owner.respondsTo("id") ? owner.send("id") : Value();
}

// Answers the list [class, id]. With no stored key it is [nil, nil] and the type column is not
// read. Otherwise the stored type text (empty when nil) goes through classify and is resolved by
// deep_const_get on the root object class.
Value polymorphic_pair(Record& r, const Column& column)
{
    Value id = r.get_stored(column.foreign_key());
    if (id.isNil())
        return Value::list({ Value(), Value() });
    Value type = r.get_stored(column.foreign_polymorphic_type());
    std::string name = support::classify(type.isNil() ? std::string() : type.toText());
    Value found = runtime::Runtime::instance().objectClass().self().send("deep_const_get", { Value(name) });
    return Value::list({ found, id });
}

// Stores the owner's class name, not a class object; polymorphic_pair turns it back into a class
// when reading. Answers the owner in both branches.
Value set_polymorphic(Record& r, const Column& column, const Value& owner)
{
    // A nil owner clears the type and the key.
    if (owner.isNil()) {
        r.set_stored(column.foreign_polymorphic_type(), Value());
        r.set_stored(column.foreign_key(), Value());
        return owner;
    }
    r.set_stored(column.foreign_polymorphic_type(), Value(owner.classOf().name()));
    r.set_stored(column.foreign_key(), id_of(owner));
    return owner;
}

// True only when three checks pass: the relation read through get_belongs_to_attr matches the
// owner, the polymorphic pair (if any) names the owner's class and id, and the stored key equals
// the owner's id. The first read runs the adapter's relation lookup, which on the in-memory
// adapter is a `find`.
bool synced(const Value& self, const std::shared_ptr<Column>& column, const Value& owner)
{
    Record& r = self.as<Record>();
    Value current = self.send("get_belongs_to_attr", { ColumnObject::wrap(column) });
    // A match is identity, equality of two truthy values, or both nil. For example, relation nil
    // with owner false is not a match, so setting false is never skipped.
    if (!(current.identical(owner) || (current.truthy() && owner.truthy() && current == owner)) && !(current.isNil() && owner.isNil()))
        return false;
    if (column->option("polymorphic").truthy()) {
        Value pair = polymorphic_pair(r, *column);
        if (!(pair.asList()[0] == (owner.isNil() ? Value() : owner.classOf().self()) && pair.asList()[1] == id_of(owner)))
            return false;
    }
    // Also catches a relation that already resolves to the owner while the stored key still holds
    // another id.
    return r.get_stored(column->foreign_key()) == id_of(owner);
}

void define_model_operations(runtime::Module& model)
{
    // The readers only forward to the relation operations an adapter supplies; has_many and
    // has_one share one.
    model.define("get_belongs_to_attr", [](const Call& call) { return call.self.send("belongs_to_relation", { call.arg(0) }); });
    for (const char* name : { "get_has_many_attr", "get_has_one_attr" })
        model.define(name, [](const Call& call) { return call.self.send("_has_many_has_one_relation", { call.arg(0) }); });
    model.define("set_belongs_to_attr", [](const Call& call) {
        call.expectArguments(2, 3);
        auto column = column_of(call, call.args[0]);
        const Value& owner = call.args[1];
        Value options = call.args.size() > 2 ? call.args[2] : Value();
        // Returning early leaves the dirty flag and the stored key untouched when nothing would
        // change.
        if (synced(call.self, column, owner))
            return owner;
        Record& r = record(call);
        r.set_dirty(true);
        Value set_inverse;
        // Only a dictionary of options can pass set_inverse on; otherwise rebuild_relation
        // receives set_inverse as nil.
        if (options.isDictionary())
            set_inverse = options.asDictionary().get(Value::symbol("set_inverse"));
        call.self.send("rebuild_relation",
            { ColumnObject::wrap(column), owner, Value::dictionary({ { Value::symbol("set_inverse"), set_inverse } }) });
        // The key is written after rebuild_relation, so the relation is rebuilt while the old key
        // is still stored.
        if (column->option("polymorphic").truthy())
            set_polymorphic(r, *column, owner);
        else
            r.set_stored(column->foreign_key(), id_of(owner));
        return owner;
    });
    model.define("belongs_to_synced?", [](const Call& call) {
        call.expectArguments(2);
        return Value(synced(call.self, column_of(call, call.args[0]), call.args[1]));
    });
    // Pushes only the candidates not already in the collection, matched by identity or equality,
    // yet answers every candidate given. Example: collection [a], arguments a and b gives
    // push_relation(column, b) and answers [a, b]. Only the current collection is checked, so a
    // candidate given twice is pushed twice. A current value that is neither a list nor a query
    // counts as empty.
    model.define("push_has_many_attr", [](const Call& call) {
        call.expectAtLeast(1);
        auto column = column_of(call, call.args[0]);
        Value current = call.self.send("get_has_many_attr", { ColumnObject::wrap(column) });
        std::vector<Value> current_items;
        if (current.isList())
            current_items = current.asList().items();
        else if (auto query = current.pointerAs<ArrayFinderQuery>())
            current_items = query->to_a().asList().items();
        std::vector<Value> args { ColumnObject::wrap(column) };
        Value given = Value::list();
        for (std::size_t i = 1; i < call.args.size(); ++i) {
            const Value& candidate = call.args[i];
            given.asList().push(candidate);
            bool contained = false;
            for (const Value& item : current_items)
                contained = contained || item.identical(candidate) || item == candidate;
            if (!contained)
                args.push_back(candidate);
        }
        call.self.send("push_relation", Args(args));
        return given;
    });
    model.define("set_has_many_attr", [](const Call& call) {
        call.expectAtLeast(1);
        auto column = column_of(call, call.args[0]);
        // unload_relation comes first so the duplicate check in push_has_many_attr runs against a
        // fresh read. Nothing here detaches members already present.
        call.self.send("unload_relation", { ColumnObject::wrap(column) });
        std::vector<Value> args { ColumnObject::wrap(column) };
        Value given = Value::list();
        for (std::size_t i = 1; i < call.args.size(); ++i) {
            args.push_back(call.args[i]);
            given.asList().push(call.args[i]);
        }
        call.self.send("push_has_many_attr", Args(args));
        return given;
    });
    model.define("set_has_one_attr", [](const Call& call) {
        call.expectArguments(2);
        auto column = column_of(call, call.args[0]);
        Value current = call.self.send("get_has_one_attr", { ColumnObject::wrap(column) });
        // Rebuilds only when the new owner is not the very same object; no key is written here.
        if (!(current.identical(call.args[1])))
            call.self.send("rebuild_relation", { ColumnObject::wrap(column), call.args[1] });
        return call.args[1];
    });
    model.define("get_polymorphic_attr", [](const Call& call) {
        return polymorphic_pair(record(call), *column_of(call, call.arg(0)));
    });
    model.define("polymorphic_attr_matches?", [](const Call& call) {
        call.expectArguments(2);
        Value pair = polymorphic_pair(record(call), *column_of(call, call.args[0]));
        const Value& owner = call.args[1];
        // A nil or false owner answers false even when the stored pair is [nil, nil].
        return Value(owner.truthy() && pair.asList()[0] == owner.classOf().self() && pair.asList()[1] == id_of(owner));
    });
    model.define("set_polymorphic_attr", [](const Call& call) {
        call.expectArguments(2);
        return set_polymorphic(record(call), *column_of(call, call.args[0]), call.args[1]);
    });
    model.define("foreign_column_name", [](const Call& call) {
        auto column = column_of(call, call.arg(0));
        // Polymorphic columns answer their truthy `as` option, else the column's own name; other
        // columns answer the foreign key.
        if (column->option("polymorphic").truthy())
            return column->option("as").truthy() ? column->option("as") : Value(column->name());
        return Value(column->foreign_key());
    });
    // No-ops on the mixin, so the setters above only write keys unless an adapter defines these.
    model.define("rebuild_relation", [](const Call&) { return Value(); });
    model.define("unload_relation", [](const Call&) { return Value(); });
}

void define_memory_operations(runtime::Module& array)
{
    array.define("belongs_to_relation", [](const Call& call) {
        auto column = column_of(call, call.arg(0));
        // A polymorphic column with no resolvable class answers nil without calling `find`.
        if (column->option("polymorphic").truthy()) {
            Value pair = polymorphic_pair(record(call), *column);
            if (pair.asList()[0].isNil())
                return Value();
            return pair.asList()[0].send("find", { pair.asList()[1] });
        }
        Value key = record(call).get_stored(column->foreign_key());
        // The stored key is handed to `find` as it is, nil included.
        return column->classify().self().send("find", { key });
    }, runtime::Visibility::Private);
    // Builds the has_many/has_one query: `find` on the related class with the inverse column's
    // foreign key, then limited to this record as owner and to its id. Without an inverse it
    // raises, e.g. "Comment declares no post association back to the comments of Post".
    auto relation = [](const Call& call) {
        auto column = column_of(call, call.arg(0));
        runtime::Class& related = column->classify();
        auto inverse = column->inverse_column();
        if (!inverse)
            throw runtime::RuntimeError(related.name() + " declares no " + column->inverse_name().name()
                + " association back to the " + column->name_text() + " of " + call.self.classOf().name());
        Value query = related.self().send("find", { Value(inverse->foreign_key()) });
        auto& q = query.as<ArrayFinderQuery>();
        q.belongs_to(call.self, &related);
        q.eq(call.self.send("id"));
        return query;
    };
    // Three private names share one reader, so has_many and has_one answer the same query.
    for (const char* name : { "_has_many_has_one_relation", "has_many_relation", "has_one_relation" })
        array.define(name, relation, runtime::Visibility::Private);
    // Adding to an in-memory collection attaches each record through the query.
    array.define("push_relation", [](const Call& call) {
        call.expectAtLeast(1);
        // The query is built once from the first argument, the column, and every later argument is
        // pushed through it; the answer lists what each push returned.
        Value query = call.self.send("_has_many_has_one_relation", { call.args[0] });
        Value results = Value::list();
        for (std::size_t i = 1; i < call.args.size(); ++i)
            results.asList().push(query.as<ArrayFinderQuery>().push(call.args[i]));
        return results;
    });
}

}

void Associations::register_operations()
{
    auto& rt = runtime::Runtime::instance();
    // The mixin operations go on ModelLayer::Model and the in-memory readers on
    // ModelLayer::ArrayModelAdapter; both modules are looked up by name.
    define_model_operations(rt.moduleNamed("ModelLayer::Model"));
    define_memory_operations(rt.moduleNamed("ModelLayer::ArrayModelAdapter"));
}

} // namespace qw::model
