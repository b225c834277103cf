/*
 * Wraps a shared Column in a runtime object of class ModelLayer::Model::Column and defines that
 * class's readers, each of which delegates to the wrapped Column. `wrap` records the object weakly
 * in the Column itself, so repeated wraps return the same object while it lives, and a new one
 * after it is freed.
 */
#include "lib/model/ColumnObject.h"

#include <string>

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Value;

namespace {

Column& column_of(const Call& call)
{
    return *call.selfAs<ColumnObject>().column();
}

}

ColumnObject::ColumnObject(std::shared_ptr<Column> column)
    : runtime::Object(runtime::Runtime::instance().classNamed("ModelLayer::Model::Column"))
    , column_(std::move(column))
{
}

// Nil for a null column. The weak back-reference means the Column never keeps its object alive.
Value ColumnObject::wrap(const std::shared_ptr<Column>& column)
{
    if (!column)
        return Value();
    if (auto existing = column->object().lock())
        return existing->self();
    auto object = std::make_shared<ColumnObject>(column);
    column->object() = object;
    return Value(std::shared_ptr<runtime::Object>(object));
}

void ColumnObject::register_class()
{
    auto& c = runtime::Runtime::instance().defineClass("ModelLayer::Model::Column");
    c.define("name", [](const Call& call) { return Value(column_of(call).name()); });
    c.define("owner", [](const Call& call) {
        runtime::Class* owner = column_of(call).owner();
        return owner ? owner->self() : Value();
    });
    c.define("type", [](const Call& call) { return column_of(call).type(); });
    c.define("options", [](const Call& call) { return column_of(call).options(); });
    // Every option name gets a plain reader except `foreign_key`, which is defined below to answer
    // the derived key rather than the raw option.
    for (std::string_view option : Column::option_names) {
        if (option == "foreign_key")
            continue;
        // The name is copied into a string owned by the closure.
        std::string name(option);
        c.define(name, [name](const Call& call) { return column_of(call).option(name); });
    }
    c.define("class_name", [](const Call& call) { return Value(column_of(call).class_name()); });
    c.define("primary_key", [](const Call& call) { return Value(column_of(call).primary_key()); });
    c.define("foreign_name", [](const Call& call) { return Value(column_of(call).foreign_name()); });
    c.define("foreign_key", [](const Call& call) { return Value(column_of(call).foreign_key()); });
    c.define("foreign_polymorphic_type", [](const Call& call) { return Value(column_of(call).foreign_polymorphic_type()); });
    c.define("classify", [](const Call& call) { return column_of(call).classify().self(); });
    c.define("class_const_get", [](const Call& call) { return column_of(call).class_const_get().self(); });
    c.define("through_class", [](const Call& call) { return column_of(call).through_class().self(); });
    c.define("inverse_name", [](const Call& call) { return Value(column_of(call).inverse_name()); });
    // Wrapped, so a column with no inverse answers nil.
    c.define("inverse_column", [](const Call& call) { return wrap(column_of(call).inverse_column()); });
    c.define("inverse_foreign_key", [](const Call& call) { return Value(column_of(call).inverse_foreign_key()); });
}

} // namespace qw::model
