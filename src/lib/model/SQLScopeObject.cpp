/*
 * Exposes SQLScope to the object model as the class ModelLayer::SQLScope. register_class defines
 * each operation as a lambda that finds the native scope inside the receiver with scope_of, calls
 * the matching SQLScope method and, for building operations, wraps the new scope in a fresh object
 * with wrap. Loading operations such as to_a, reload, each and map work on the receiver's own
 * scope, so the records they load stay cached in that object. Names the class does not define are
 * offered to the record class through method_missing.
 */
#include "lib/model/SQLScopeObject.h"

#include "lib/model/Record.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

runtime::Class& scope_class()
{
    // The class is looked up by name on every construction, so it relies on register_class having
    // defined it under this same name.
    return runtime::Runtime::instance().classNamed("ModelLayer::SQLScope");
}

SQLScope& scope_of(const Call& call)
{
    // The answer is a reference into the receiver, so loading records through it changes the
    // receiver's own cached state.
    return call.selfAs<SQLScopeObject>().scope();
}

}

SQLScopeObject::SQLScopeObject(SQLScope scope) : runtime::Object(scope_class()), scope_(std::move(scope)) { }

Value SQLScopeObject::wrap(SQLScope scope)
{
    return Value(std::make_shared<SQLScopeObject>(std::move(scope)));
}

void SQLScopeObject::register_class()
{
    auto& c = runtime::Runtime::instance().defineClass("ModelLayer::SQLScope");
    // where and joins hand over every argument of the call; order, limit and group take only the
    // first.
    c.define("where", [](const Call& call) { return wrap(scope_of(call).where(call.args)); });
    c.define("order", [](const Call& call) { return wrap(scope_of(call).order(call.arg(0))); });
    c.define("limit", [](const Call& call) { return wrap(scope_of(call).limit(call.arg(0))); });
    c.define("joins", [](const Call& call) { return wrap(scope_of(call).joins(call.args)); });
    c.define("joins_str", [](const Call& call) {
        auto text = scope_of(call).joins_str();
        // A scope without joins answers nil rather than an empty text.
        return text ? Value(*text) : Value();
    });
    c.define("group", [](const Call& call) { return wrap(scope_of(call).group(call.arg(0))); });
    c.define("select", [](const Call& call) { return wrap(scope_of(call).select(call.args)); });
    c.define("all", [](const Call& call) { return wrap(scope_of(call).all()); });
    c.define("deep_clone", [](const Call& call) { return wrap(scope_of(call).deep_clone()); });
    // Both answer the collection cached in the receiver's scope, so a second to_a runs no
    // statement, while reload queries again.
    c.define("to_a", [](const Call& call) { return scope_of(call).to_a(); });
    c.define("reload", [](const Call& call) { return scope_of(call).reload(); });
    c.define("loaded?", [](const Call& call) { return Value(scope_of(call).loaded()); });
    c.define("null_scope?", [](const Call& call) { return Value(scope_of(call).is_null_scope()); });
    c.define("each", [](const Call& call) {
        Value block = call.block;
        scope_of(call).each([&](const Value& record) { block.call({ record }); });
        // The answer is the whole record list rather than the block's results, so the caller can
        // go on from it.
        return scope_of(call).to_a();
    });
    c.define("map", [](const Call& call) {
        Value block = call.block;
        Value mapped = Value::list();
        // The block's results are collected in record order; unlike each, map answers them rather
        // than the records.
        scope_of(call).each([&](const Value& record) { mapped.asList().push(block.call({ record })); });
        return mapped;
    });
    c.define("first", [](const Call& call) { return scope_of(call).first(); });
    c.define("last", [](const Call& call) { return scope_of(call).last(); });
    c.define("count", [](const Call& call) { return Value(scope_of(call).count()); });
    c.define("empty?", [](const Call& call) { return Value(scope_of(call).empty()); });
    c.define("execute", [](const Call& call) { return scope_of(call).execute(); });
    c.define("to_sql", [](const Call& call) { return Value(scope_of(call).to_sql()); });
    c.define("table_name", [](const Call& call) { return Value(scope_of(call).table_name()); });
    c.define("model_class", [](const Call& call) {
        auto* model_class = scope_of(call).model_class();
        // nil when the scope has no record class.
        return model_class ? model_class->self() : Value();
    });
    // delete and delete_all run the same DELETE; both answer false when the database refused it.
    c.define("delete", [](const Call& call) { return Value(scope_of(call).delete_all()); });
    c.define("delete_all", [](const Call& call) { return Value(scope_of(call).delete_all()); });
    // Other names go to the record class's class-level operation, with a copy of the scope.
    c.define("method_missing", [](const Call& call) {
        // Argument 0 is the missing name and the rest are the caller's arguments: scope.active(3)
        // calls the class's active with a copy of the scope and 3.
        Symbol name = call.arg(0).asSymbol();
        auto* model_class = scope_of(call).model_class();
        if (model_class) {
            Value receiver = model_class->self();
            if (receiver.respondsTo(name)) {
                // A deep clone is sent, so whatever the class operation does with its scope leaves
                // the receiver's conditions and loaded records alone.
                std::vector<Value> args { wrap(scope_of(call).deep_clone()) };
                args.insert(args.end(), call.args.begin() + 1, call.args.end());
                return receiver.publicSend(name, runtime::Args(args));
            }
        }
        // Names the record class does not answer go to the inherited method_missing.
        return call.super();
    });
    c.define("respond_to_missing?", [](const Call& call) {
        auto* model_class = scope_of(call).model_class();
        // True for exactly the names method_missing forwards, so respond_to? agrees with it.
        if (model_class && model_class->self().respondsTo(call.arg(0).asSymbol()))
            return Value(true);
        return call.super();
    });
}

} // namespace qw::model
