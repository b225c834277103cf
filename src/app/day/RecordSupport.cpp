/*
 * Helpers shared by the day-model record classes. define_record_type creates a model class,
 * registers its column dictionary and, when asked, overrides `valid?` with a non-empty task check.
 * column_type builds the option dictionary that a column entry takes. integer_value reads a stored
 * value as an integer, falling back to 0.
 */
#include "app/day/RecordSupport.h"

#include "lib/model/Casts.h"
#include "lib/model/Record.h"
#include "runtime/Call.h"
#include "runtime/ArgumentError.h"

namespace qw::app {

using runtime::Value;

runtime::Class& define_record_type(const char* name, std::initializer_list<std::pair<Value, Value>> columns,
    bool task_required)
{
    runtime::Class& record_class = model::ModelClass::define(name);
    auto& model = model::ModelClass::of(record_class);
    model.columns({ Value::dictionary(columns) });
    if (task_required) {
        // The task text must not be empty; unlike the record layer's presence rule, which
        // trims first, a text of blanks is a text and is stored as typed.
        record_class.define("valid?", [](const runtime::Call& call) {
            // The inherited validation runs first and its answer is returned when the task passes,
            // so this check only adds a message and a false outcome on top of it.
            Value passed = call.super();
            auto& record = call.self.as<model::Record>();
            const Value task = record.get_attr("task");
            if (task.isText() && !task.asText().empty())
                return passed;
            record.messages().asList().push(Value::dictionary(
                { { Value::symbol("task"), Value("incorrect value supplied for task -- should be non-empty.") } }));
            record.outcome() = false;
            return Value(false);
        });
    }
    return record_class;
}

Value column_type(const char* type, Value default_value, bool index)
{
    Value options = Value::dictionary({ { Value::symbol("type"), Value::symbol(type) } });
    // A nil default is left out altogether, so column_type("integer") gives just {type: integer}
    // with no default key.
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
    // The cast can still throw for a text or number out of range; only ArgumentError is caught
    // here, anything else propagates.
    try {
        return model::Casts::cast_to_integer(value).asInteger();
    } catch (const runtime::ArgumentError&) {
        return 0;  // too large for an integer
    }
}

} // namespace qw::app
