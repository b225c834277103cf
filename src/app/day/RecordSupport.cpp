#include "app/day/RecordSupport.h"

#include "lib/model/Casts.h"
#include "runtime/ArgumentError.h"

namespace qw::app {

using runtime::Value;

runtime::Class& define_record_type(const char* name, std::initializer_list<std::pair<Value, Value>> columns,
    bool task_required)
{
    runtime::Class& record_class = model::ModelClass::define(name);
    auto& model = model::ModelClass::of(record_class);
    model.columns({ Value::dictionary(columns) });
    if (task_required)
        model.validate(Value::symbol("task"), Value::dictionary({ { Value::symbol("presence"), true } }));
    return record_class;
}

Value column_type(const char* type, Value default_value, bool index)
{
    Value options = Value::dictionary({ { Value::symbol("type"), Value::symbol(type) } });
    if (!default_value.isNil())
        options.asDictionary().set(Value::symbol("default"), std::move(default_value));
    if (index)
        options.asDictionary().set(Value::symbol("index"), true);
    return options;
}

std::int64_t integer_value(const Value& value)
{
    if (!value.isNumber() && !value.isText())
        return 0;
    try {
        return model::Casts::cast_to_integer(value).asInteger();
    } catch (const runtime::ArgumentError&) {
        return 0;  // too large for an integer
    }
}

} // namespace qw::app
