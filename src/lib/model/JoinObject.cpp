/*
 * Exposes Join to the object model as ModelLayer::Join. Instances are allocated as JoinObject
 * without a Join. The private `initialize` checks that the first argument is a column descriptor
 * and the second a class, then builds the Join with the optional options. Every other operation
 * delegates through `join()`, which raises ArgumentError until then. Key and type names come back
 * as symbols, while table names and SQL pieces come back as text.
 */
#include "lib/model/JoinObject.h"

#include "lib/model/ColumnObject.h"
#include "lib/model/SQLScopeObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

JoinObject::JoinObject(runtime::Class& join_class) : runtime::Object(join_class) { }

Join& JoinObject::join() const
{
    // Allocated objects start without a join, and one whose `initialize` failed stays that way.
    if (!join_)
        throw runtime::ArgumentError("this join was made without its column and joining class");
    return *join_;
}

void JoinObject::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("ModelLayer::Join");
    // Makes every allocation of the class a JoinObject, so the operations' `selfAs<JoinObject>`
    // finds one.
    c.setAllocator([](runtime::Class& cls) -> std::shared_ptr<runtime::Object> { return std::make_shared<JoinObject>(cls); });
    // Shared accessor for the operations. It raises through `join()` when no join was built.
    auto join = [](const Call& call) -> Join& { return call.selfAs<JoinObject>().join(); };
    c.define("initialize", [](const Call& call) {
        // Takes two or three arguments. A third argument becomes the options, and any
        // non-dictionary turns into an empty one in the Join constructor.
        call.expectArguments(2, 3);
        const Value& column = call.args[0];
        const Value& joining = call.args[1];
        // Both type checks run before anything is built. A bad argument raises TypeError with the
        // value's inspection, and no join is set.
        if (!column.isObject() || !dynamic_cast<ColumnObject*>(&column.asObject()))
            throw runtime::TypeError("a join follows an association column, not " + column.inspect());
        if (!joining.isObject() || !dynamic_cast<runtime::Class*>(&joining.asObject()))
            throw runtime::TypeError("a join's joining class must be a class, not " + joining.inspect());
        call.selfAs<JoinObject>().set_join(std::make_shared<Join>(column.as<ColumnObject>().column(),
            joining.as<runtime::Class>(), call.args.size() > 2 ? call.args[2] : Value()));
        return Value();
    }, runtime::Visibility::Private);
    c.define("column", [join](const Call& call) { return ColumnObject::wrap(join(call).column()); });
    c.define("joining_class", [join](const Call& call) { return join(call).joining_class().self(); });
    c.define("options", [join](const Call& call) { return join(call).options(); });
    c.define("joined_class", [join](const Call& call) { return join(call).joined_class().self(); });
    c.define("joined_table_name", [join](const Call& call) { return Value(join(call).joined_table_name()); });
    c.define("joining_table_name", [join](const Call& call) { return Value(join(call).joining_table_name()); });
    // Key and type column names are answered as symbols, unlike the table names above them.
    c.define("joined_table_key", [join](const Call& call) { return Value(Symbol(join(call).joined_table_key())); });
    c.define("joining_table_key", [join](const Call& call) { return Value(Symbol(join(call).joining_table_key())); });
    c.define("joined_table_type", [join](const Call& call) { return Value(Symbol(join(call).joined_table_type())); });
    c.define("type", [join](const Call& call) { return Value(join(call).type()); });
    c.define("on_str", [join](const Call& call) { return Value(join(call).on_str()); });
    c.define("build_on_str", [join](const Call& call) { return Value(join(call).build_on_str()); });
    c.define("to_sql_str", [join](const Call& call) { return Value(join(call).to_sql_str()); });
    c.define("select", [join](const Call& call) {
        const Value& scope = call.arg(0);
        // Only a query scope object is accepted. The answer wraps the copy made by `Join::select`
        // in a new scope object.
        if (!scope.isObject() || !dynamic_cast<SQLScopeObject*>(&scope.asObject()))
            throw runtime::TypeError("a join selects from a query scope, not " + scope.inspect());
        return SQLScopeObject::wrap(join(call).select(scope.as<SQLScopeObject>().scope()));
    });
}

} // namespace qw::model
