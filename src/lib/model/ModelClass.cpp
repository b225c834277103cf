#include "lib/model/ModelClass.h"

#include <map>
#include <mutex>

#include "lib/model/ModelErrors.h"
#include "lib/model/Record.h"
#include "lib/model/Registration.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/Store.h"
#include "lib/support/Inflector.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Method.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

std::mutex registry_mutex;
std::map<const runtime::Class*, std::unique_ptr<ModelClass>>& registry()
{
    static std::map<const runtime::Class*, std::unique_ptr<ModelClass>> classes;
    return classes;
}

std::string text_of(const Value& v)
{
    return v.isSymbol() ? v.asSymbol().name() : v.toText();
}

void define_hook_methods(runtime::Class& record_class, const std::string& action)
{
    for (const char* prefix : { "before_", "after_" }) {
        Symbol name(prefix + action);
        record_class.define(name, [name](const runtime::Call& call) {
            return call.selfAs<Record>().process_hook(name);
        });
    }
}

}

ModelClass::ModelClass(runtime::Class& record_class) : class_(&record_class) { }

runtime::Class& ModelClass::define(std::string_view name, runtime::Class* superclass)
{
    registerLibrary();
    auto& runtime = runtime::Runtime::instance();
    runtime::Class& record_class = runtime.defineClass(name, superclass);
    record_class.setAllocator([](runtime::Class& c) { return std::make_shared<Record>(c); });
    ModelClass& model_class = of(record_class);

    // The record mixin.
    record_class.include(runtime.moduleNamed("ModelLayer::Model"));
    if (!model_class.column(Symbol("id"))) {
        model_class.add_field(Symbol("id"), Value::symbol("integer"));
        for (const char* action : { "save", "delete", "destroy" })
            define_hook_methods(record_class, action);
    }
    // The persistence mixin, then the validations.
    record_class.include(runtime.moduleNamed("ModelLayer::DBHModelAdapter"));
    record_class.include(runtime.moduleNamed("ModelLayer::Validatable"));
    define_hook_methods(record_class, "validation");
    return record_class;
}

ModelClass& ModelClass::of(runtime::Class& record_class)
{
    std::unique_lock lock(registry_mutex);
    auto& classes = registry();
    if (auto found = classes.find(&record_class); found != classes.end())
        return *found->second;
    auto model_class = std::unique_ptr<ModelClass>(new ModelClass(record_class));
    if (runtime::Class* parent = record_class.superclass()) {
        if (auto inherited = classes.find(parent); inherited != classes.end())
            model_class->columns_ = inherited->second->columns_;
    }
    return *classes.emplace(&record_class, std::move(model_class)).first->second;
}

ModelClass& ModelClass::of(const Value& record_class)
{
    return of(record_class.as<runtime::Class>());
}

void ModelClass::columns(runtime::Args args)
{
    if (args.empty())
        return;
    const Value& first = args[0];
    if (first.isDictionary()) {
        for (const auto& entry : first.asDictionary()) {
            if (text_of(entry.key) == "description")
                throw runtime::ArgumentError(
                    "you cannot use `description' as a column name because of a conflict with Cocoa.");
            Symbol name(text_of(entry.key));
            if (entry.value.isSymbol() || entry.value.isText()) {
                add_field(name, entry.value);
            } else if (entry.value.isDictionary()) {
                Value type = entry.value.asDictionary().erase(Value::symbol("type")).value_or(Value());
                add_field(name, type, entry.value);
            } else {
                throw runtime::ArgumentError("arguments to `columns' must be a symbol, a hash, or a hash of hashes.");
            }
        }
    } else if (first.isText() || first.isSymbol()) {
        for (const Value& name : args)
            add_field(Symbol(text_of(name)), Value::symbol("string"));
    } else {
        throw runtime::ArgumentError(
            "arguments to `columns' must be a symbol, a hash, or a hash of hashes -- was " + first.toText() + ".");
    }
    if (!column(Symbol("id")))
        add_field(Symbol("id"), Value::symbol("integer"));
}

void ModelClass::add_field(Symbol name, Value type, Value options)
{
    if (options.isNil())
        options = Value::dictionary({ { Value::symbol("default"), Value() } });
    auto column = std::make_shared<Column>(class_, name, std::move(type), std::move(options));
    if (column->is_association())
        throw runtime::ArgumentError("association columns are not supported by this model layer: " + name.name());
    bool replaced = false;
    for (auto& existing : columns_) {
        if (existing->name() == name) {
            existing = column;
            replaced = true;
        }
    }
    if (!replaced)
        columns_.push_back(column);

    if (!class_->findMethod(name)) {
        class_->define(name, [name](const runtime::Call& call) { return call.selfAs<Record>().get_stored(name); });
    }
    class_->define(column->writer(), [name](const runtime::Call& call) {
        call.expectArguments(1);
        return call.selfAs<Record>().set_stored(name, call.args[0]);
    });
    generated_writers_.push_back(class_->ownMethod(column->writer()));
}

bool ModelClass::is_generated_writer(const runtime::Method* method) const
{
    for (const runtime::Method* writer : generated_writers_) {
        if (writer == method)
            return true;
    }
    return false;
}

std::vector<Symbol> ModelClass::column_names() const
{
    std::vector<Symbol> names;
    for (const auto& column : columns_)
        names.push_back(column->name());
    return names;
}

std::shared_ptr<Column> ModelClass::column(Symbol name) const
{
    for (const auto& column : columns_) {
        if (column->name() == name)
            return column;
    }
    return nullptr;
}

Value ModelClass::default_value(Symbol name) const
{
    auto found = column(name);
    return found ? found->default_value() : Value();
}

bool ModelClass::relation_column(Symbol name) const
{
    auto found = column(name);
    return found && found->is_relation();
}

bool ModelClass::bulk_update(const std::function<void()>& block)
{
    struct Restore {
        ModelClass& model_class;
        bool previous;
        ~Restore() { model_class.issue_notifications_ = previous; }
    } restore { *this, issue_notifications_ };
    issue_notifications_ = false;
    block();
    return true;
}

void ModelClass::validate(const Value& field, const Value& types)
{
    if (field.isNil() || text_of(field).empty())
        ModelErrors::raise_specification("field not present in validation call");
    if (!types.isDictionary() || types.asDictionary().empty())
        ModelErrors::raise_specification("validation type not present or not a hash");
    validations_.emplace_back(Symbol(text_of(field)), types);
}

Value ModelClass::create_record(const Value& attributes)
{
    return class_->newInstance({ attributes.isDictionary() ? attributes : Value::dictionary() });
}

Value ModelClass::read(const Value& attributes)
{
    Value record = create_record(attributes);
    auto& built = record.as<Record>();
    built.set_new_record(false);
    built.set_dirty(false);
    return record;
}

std::string ModelClass::table_name()
{
    if (!table_name_)
        table_name_ = support::underscore(support::pluralize(support::demodulize(class_->name())));
    return *table_name_;
}

std::shared_ptr<SQLDBAdapter> ModelClass::db_adapter() const
{
    auto store = Store::singleton();
    if (!store)
        throw runtime::NoMethodError("undefined method `db_adapter' for nil:NilClass", Value::symbol("db_adapter"));
    auto adapter = std::dynamic_pointer_cast<SQLDBAdapter>(store->db_adapter());
    if (!adapter)
        throw runtime::RuntimeError("the registered database adapter does not speak SQL");
    return adapter;
}

bool ModelClass::table_exists()
{
    return db_adapter()->table_exists(table_name());
}

void ModelClass::create_table(const Value& options)
{
    db_adapter()->create_table(table_name(), columns_, options.isDictionary() ? options : Value::dictionary());
}

Value ModelClass::transaction(const std::function<Value()>& work)
{
    return db_adapter()->transaction(work);
}

SQLScope ModelClass::unscoped()
{
    return SQLScope(*class_, db_adapter());
}

Value ModelClass::find_by_id(const Value& id)
{
    return where({ Value::dictionary({ { Value::symbol("id"), id } }) }).first();
}

Value ModelClass::do_select_attrs(const SQLScope& scope)
{
    auto rows = scope.rows();
    if (!rows)
        throw runtime::RuntimeError("Empty response from DB");
    auto adapter = db_adapter();
    Value result = Value::list();
    for (const Row& row : *rows) {
        Value attributes = Value::dictionary();
        for (const auto& [name, cell] : row) {
            std::shared_ptr<Column> declared;
            for (const auto& candidate : columns_) {
                if (candidate->name_text() == name)
                    declared = candidate;
            }
            Value value = SQLDBAdapter::cell_value(cell);
            if (declared)
                attributes.asDictionary().set(Value(declared->name()), adapter->from_db_type(declared->type(), value));
            else
                attributes.asDictionary().set(Value(Symbol(name)), std::move(value));
        }
        result.asList().push(std::move(attributes));
    }
    return result;
}

Value ModelClass::do_select(const SQLScope& scope)
{
    Value records = Value::list();
    Value rows = do_select_attrs(scope);
    for (const Value& attributes : rows.asList())
        records.asList().push(read(attributes));
    return records;
}

} // namespace qw::model
