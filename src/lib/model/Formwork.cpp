/*
 * Builds form descriptions from a record's columns, writes submitted form data back, and registers
 * both as the ModelLayer::Formwork module. to_formwork sets the expose flag on the record and
 * collects the returnable columns. It makes one row per column from its type, current value and
 * formwork options, then sorts the rows into sections. from_formwork walks the same columns and
 * calls each setter. Including the module gives the class has_formwork_sections, whose dictionary
 * becomes the declared sections.
 */
#include "lib/model/Formwork.h"

#include "lib/model/Registration.h"
#include <string>

#include "lib/model/Column.h"
#include "lib/model/InclusionHook.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/Time.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Set by to_formwork and read by should_return, so from_formwork sees the flag from the last
// to_formwork call on the same record.
const Symbol expose_variable("@expose_auto_date_fields");

Value formwork_map()
{
    // Built once on first use, mapping column types to row types, for example :integer to :number
    // and :boolean to :check.
    static const Value map = [] {
        Value m = Value::dictionary();
        for (const auto& [column, row] : std::initializer_list<std::pair<const char*, const char*>> { { "string", "string" },
                 { "date", "date" }, { "time", "date" }, { "int", "number" }, { "integer", "number" }, { "float", "number" },
                 { "double", "number" }, { "bool", "check" }, { "boolean", "check" }, { "text", "text" } })
            m.asDictionary().set(Value::symbol(column), Value::symbol(row));
        return m;
    }();
    return map;
}

std::string type_of(Record& record, Symbol name)
{
    auto column = record.model().column(name);
    // Unknown columns and types that are neither symbol nor text give the empty string, which
    // matches no date type and no map entry.
    return column && (column->type().isSymbol() || column->type().isText()) ? nameOrText(column->type()) : std::string();
}

bool date_time(Record& record, Symbol name)
{
    const std::string type = type_of(record, name);
    return type == "date" || type == "time";
}

Value value_for(Record& record, Symbol name)
{
    Value value = record.get_attr(name);
    // Times of date or time columns go out as float seconds through to_f; from_formwork turns
    // numbers back into times with Time::at.
    if (!value.isNil() && date_time(record, name) && value.isTime())
        return Value(value.asTime().to_f());
    return value;
}

Value default_hash_for(Record& record, Symbol name, const Value& value)
{
    const std::string title = support::humanize(name.name());
    // An unmapped type gives a nil row type rather than an error.
    const Value* row_type = formwork_map().asDictionary().find(Value::symbol(type_of(record, name)));
    return Value::dictionary({ { Value::symbol("key"), Value(name) }, { Value::symbol("title"), Value(title) },
        { Value::symbol("type"), row_type ? *row_type : Value() }, { Value::symbol("placeholder"), Value(title) },
        { Value::symbol("value"), value } });
}

Value form_options(Record& record, Symbol name)
{
    auto column = record.model().column(name);
    Value options = column ? column->option("formwork") : Value();
    // An option that is not a dictionary counts as none.
    return options.isDictionary() ? options : Value();
}

Value combine_options(Record& record, Symbol name, const Value& row)
{
    Value options = form_options(record, name);
    if (options.isNil())
        return row;
    // The row is duplicated so that the column's options, which win on equal keys, leave it
    // untouched; a formwork option {type: :text} replaces the :string row type, for example.
    Value merged = row.dup();
    for (const auto& entry : options.asDictionary())
        merged.asDictionary().set(entry.key, entry.value);
    return merged;
}

Value rows_of(Value& section)
{
    Value rows = section.asDictionary().get(Value::symbol("rows"));
    // A section whose rows entry is missing or not a list gets a new empty list, stored in the
    // section before it is answered.
    if (!rows.isList()) {
        rows = Value::list();
        section.asDictionary().set(Value::symbol("rows"), rows);
    }
    return rows;
}

}

void Formwork::include_into(runtime::Class& record_class)
{
    registerLibrary();
    runtime::Runtime::instance().moduleNamed("ModelLayer::Formwork").appendFeatures(record_class);
    // Without an argument the declared sections are an empty dictionary; the defined instance
    // method answers the same captured value on every call.
    record_class.defineClassMethod("has_formwork_sections", [](const Call& call) {
        Value sections = call.args.empty() ? Value::dictionary() : call.args[0];
        call.self.as<runtime::Class>().define("formwork_sections", [sections](const Call&) { return sections; });
        return sections;
    });
}

bool Formwork::should_return(Record& record, const Value& column)
{
    const std::string name = nameOrText(column);
    const bool expose = record.instanceVariable(expose_variable).truthy();
    // id is never a form row; timestamps appear only when expose was set, and relation columns
    // never.
    if (name == "id" || (!expose && (name == "created_at" || name == "updated_at")))
        return false;
    auto found = record.model().column(Symbol(name));
    return !(found && found->is_relation());
}

Value Formwork::returnable_columns(Record& record)
{
    Value names = Value::list();
    for (const auto& column : record.model().column_list()) {
        if (should_return(record, Value(column->name())))
            names.asList().push(Value(column->name()));
    }
    return names;
}

Value Formwork::to_formwork(Record& record, const Value& title, bool expose, const Value& first_section_title)
{
    record.setInstanceVariable(expose_variable, Value(expose));
    // The default section comes first; a declared section with the key default replaces it.
    Value sections = Value::dictionary({ { Value::symbol("default"), Value::dictionary({ { Value::symbol("rows"), Value::list() } }) } });
    if (record.respondsTo("formwork_sections")) {
        Value declared = record.self().send("formwork_sections");
        if (declared.isDictionary()) {
            for (const auto& entry : declared.asDictionary()) {
                // The declared section objects themselves, given new rows on each call.
                Value section = entry.value.isDictionary() ? entry.value : Value::dictionary();
                section.asDictionary().set(Value::symbol("rows"), Value::list());
                // Text keys become symbols so that "extra" and :extra name one section.
                sections.asDictionary().set(entry.key.isText() ? Value::symbol(entry.key.asText()) : entry.key, section);
            }
        }
    }
    Value first = sections.asDictionary().get(Value::symbol("default"));
    // A title given by the declaration wins over first_section_title.
    if (!first.asDictionary().contains(Value::symbol("title")))
        first.asDictionary().set(Value::symbol("title"), first_section_title);
    const Value names = returnable_columns(record);
    for (const Value& name : names.asList()) {
        Symbol column = name.asSymbol();
        Value row = default_hash_for(record, column, value_for(record, column));
        Value options = form_options(record, column);
        const Value* section_name = options.isDictionary() ? options.asDictionary().find(Value::symbol("section")) : nullptr;
        // A column whose formwork option names a section goes there, and the section is created on
        // demand; a false or nil name sends the column to default.
        if (section_name && section_name->truthy()) {
            Value key = section_name->isText() ? Value::symbol(section_name->asText()) : *section_name;
            if (!sections.asDictionary().contains(key))
                sections.asDictionary().set(key, Value::dictionary({ { Value::symbol("rows"), Value::list() } }));
            Value section = sections.asDictionary().get(key);
            rows_of(section).asList().push(combine_options(record, column, row));
        } else {
            rows_of(first).asList().push(combine_options(record, column, row));
        }
    }
    Value form = Value::dictionary({ { Value::symbol("sections"), Value::list() }, { Value::symbol("title"), title } });
    // Sections are listed in the dictionary's iteration order, with their keys dropped.
    for (const auto& entry : sections.asDictionary())
        form.asDictionary().get(Value::symbol("sections")).asList().push(entry.value);
    return form;
}

void Formwork::from_formwork(Record& record, const Value& data)
{
    const Value names = returnable_columns(record);
    for (const Value& name : names.asList()) {
        Symbol column = name.asSymbol();
        Value value = data.isDictionary() ? data.asDictionary().get(Value(column)) : Value();
        // Numbers for date or time columns become Time values and are also written back into data,
        // so the caller's dictionary holds times afterwards.
        if (!value.isNil() && date_time(record, column) && value.isNumber()) {
            value = Value(runtime::Time::at(value.asFloat()));
            data.asDictionary().set(Value(column), value);
        }
        // Every returnable column's setter is called, with nil for a column absent from data.
        record.self().send(Symbol(column.name() + "="), { value });
    }
}

void Formwork::register_module()
{
    auto& formwork = runtime::Runtime::instance().defineModule("ModelLayer::Formwork");
    run_on_include(formwork, include_into);
    formwork.setConstant("FORMWORK_MAP", formwork_map());
    // The methods run on a record instance; each wrapper hands the record and the unpacked
    // arguments to the helpers above.
    auto record = [](const Call& call) -> Record& { return call.selfAs<Record>(); };
    formwork.define("to_formwork", [record](const Call& call) {
        call.expectArguments(0, 3);
        // Up to three arguments: title, expose flag (absent counts as false) and first section
        // title, with missing ones nil.
        return to_formwork(record(call), call.args.size() > 0 ? call.args[0] : Value(), call.args.size() > 1 && call.args[1].truthy(),
            call.args.size() > 2 ? call.args[2] : Value());
    });
    formwork.define("from_formwork!", [record](const Call& call) {
        from_formwork(record(call), call.arg(0));
        return call.args[0];
    });
    formwork.define("should_return?", [record](const Call& call) { return Value(should_return(record(call), call.arg(0))); });
    formwork.define("returnable_columns", [record](const Call& call) { return returnable_columns(record(call)); });
    formwork.define("default_hash_for", [record](const Call& call) {
        call.expectArguments(2);
        return default_hash_for(record(call), Symbol(nameOrText(call.args[0])), call.args[1]);
    });
    formwork.define("is_date_time?", [record](const Call& call) { return Value(date_time(record(call), Symbol(nameOrText(call.arg(0))))); });
    formwork.define("value_for", [record](const Call& call) { return value_for(record(call), Symbol(nameOrText(call.arg(0)))); });
    formwork.define("combine_options", [record](const Call& call) {
        call.expectArguments(2);
        return combine_options(record(call), Symbol(nameOrText(call.args[0])), call.args[1]);
    });
}

} // namespace qw::model
