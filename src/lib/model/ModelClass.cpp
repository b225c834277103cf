/*
 * Keeps the per-class model data of record classes and defines their class-level operations. `of`
 * makes a ModelClass lazily for each runtime class, keeps it in a process-wide registry under a
 * mutex, and starts it with its superclass's columns. Columns from `columns`, `has_many`,
 * `has_one` and `belongs_to` all go through `add_field`, which stores them in the family list and
 * defines readers and writers. `define` builds an SQL-backed class on top of `make_record` and
 * joins single-table families. `do_select_attrs` turns result rows into attribute dictionaries
 * converted by column type, and `read` turns each one into a record of the class the row names.
 */
#include "lib/model/ModelClass.h"

#include <map>
#include <mutex>

#include "lib/model/ColumnObject.h"
#include "lib/model/EmptyResponseError.h"
#include "lib/model/ModelErrors.h"
#include "lib/model/Record.h"
#include "lib/model/Registration.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/SQLScopeObject.h"
#include "lib/model/Store.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Method.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

// Serializes lookups and insertions in the registry. Entries are owned through unique_ptr and
// never removed here, so references handed out by `of` stay valid.
std::mutex registry_mutex;
std::map<const runtime::Class*, std::unique_ptr<ModelClass>>& registry()
{
    static std::map<const runtime::Class*, std::unique_ptr<ModelClass>> classes;
    return classes;
}

// For the action "save" this defines `before_save` and `after_save`. Each runs `process_hook` with
// its own name on the record.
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

namespace {

// Operations are class methods, so `self` is the record class.
ModelClass& model_of(const runtime::Call& call)
{
    return ModelClass::of(call.self);
}

Value symbol_list(const std::vector<Symbol>& names)
{
    Value list = Value::list();
    for (Symbol name : names)
        list.asList().push(Value(name));
    return list;
}

// A column given by name or as its descriptor object; null when there is none.
std::shared_ptr<Column> column_arg(const runtime::Call& call, const Value& given)
{
    if (auto object = given.pointerAs<ColumnObject>())
        return object->column();
    if (given.isNil())
        return nullptr;
    return model_of(call).column(Symbol(nameOrText(given)));
}

// A column that must exist: asking a name that is no column for its type fails as asking
// nil would.
std::shared_ptr<Column> existing_column(const runtime::Call& call, const Value& given, const char* asked)
{
    auto column = column_arg(call, given);
    if (!column)
        throw runtime::NoMethodError(std::string("undefined method `") + asked + "' for nil:NilClass", Value::symbol(asked));
    return column;
}

// Keys are column names and values are descriptor objects. `add_field` keeps names unique, so no
// entry overwrites another.
Value column_table(const std::vector<std::shared_ptr<Column>>& columns)
{
    Value table = Value::dictionary();
    for (const auto& column : columns)
        table.asDictionary().set(Value(column->name()), ColumnObject::wrap(column));
    return table;
}

// The class-level operations of the record mixin that look at the column table.
void define_column_operations(runtime::Class& c)
{
    using runtime::Call;
    c.defineClassMethod("column", [](const Call& call) {
        call.expectArguments(1);
        // A descriptor argument comes back unchanged, and a name is looked up.
        if (call.args[0].pointerAs<ColumnObject>())
            return call.args[0];
        return ColumnObject::wrap(column_arg(call, call.args[0]));
    });
    c.defineClassMethod("_column_hashes", [](const Call& call) { return column_table(model_of(call).column_list()); });
    c.defineClassMethod("_columns", [](const Call& call) {
        Value list = Value::list();
        for (const auto& column : model_of(call).column_list())
            list.asList().push(ColumnObject::wrap(column));
        return list;
    });
    c.defineClassMethod("association_columns", [](const Call& call) {
        return column_table(model_of(call).association_columns());
    });
    // Defines `has_many_columns`, `has_one_columns` and `belongs_to_columns`, each filtering the
    // association columns by kind.
    for (const char* kind : { "has_many", "has_one", "belongs_to" }) {
        std::string name = kind;
        c.defineClassMethod(name + "_columns", [name](const Call& call) {
            return column_table(model_of(call).association_columns(name));
        });
    }
    c.defineClassMethod("relation_column?", [](const Call& call) {
        return Value(existing_column(call, call.arg(0), "type")->is_relation());
    });
    c.defineClassMethod("virtual_polymorphic_relation_column?", [](const Call& call) {
        return Value(existing_column(call, call.arg(0), "type")->is_association());
    });
    c.defineClassMethod("has_relation?", [](const Call& call) {
        // Unlike the two predicates above, nil answers false here instead of raising. An unknown
        // name still raises.
        if (call.arg(0).isNil())
            return Value(false);
        return Value(existing_column(call, call.arg(0), "type")->is_association());
    });
    c.defineClassMethod("column_as", [](const Call& call) {
        auto given = existing_column(call, call.arg(0), "name");
        // Answers the column whose `as` option names the given column.
        return ColumnObject::wrap(model_of(call).column_as(*given));
    });
    c.defineClassMethod("_issue_notifications", [](const Call& call) {
        return Value(model_of(call).issue_notifications());
    });
    c.defineClassMethod("_issue_notifications=", [](const Call& call) {
        // Only true itself turns notifications on; any other value turns them off.
        model_of(call).set_issue_notifications(call.arg(0).isTrue());
        return call.arg(0);
    });
    c.defineClassMethod("issue_notification", [](const Call& call) {
        call.expectArguments(2);
        // A first argument that is not a record is ignored.
        if (auto record = call.args[0].pointerAs<Record>())
            record->issue_notification(call.args[1]);
        return Value();
    });
}

// The class-level operations of the record mixin, whatever keeps the records.
void define_record_operations(runtime::Class& c)
{
    using runtime::Call;
    define_column_operations(c);
    c.defineClassMethod("columns", [](const Call& call) {
        // Without arguments it lists the column names as symbols; with arguments it declares
        // columns.
        if (call.args.empty())
            return symbol_list(model_of(call).column_names());
        model_of(call).columns(call.args);
        return Value();
    });
    c.defineClassMethod("column?", [](const Call& call) {
        return Value(model_of(call).column(Symbol(nameOrText(call.arg(0)))) != nullptr);
    });
    c.defineClassMethod("column_type", [](const Call& call) {
        auto column = model_of(call).column(Symbol(nameOrText(call.arg(0))));
        // Mirrors calling `type` on nil for an unknown name.
        if (!column)
            throw runtime::NoMethodError("undefined method `type' for nil:NilClass", Value::symbol("type"));
        return column->type();
    });
    c.defineClassMethod("default", [](const Call& call) { return model_of(call).default_value(Symbol(nameOrText(call.arg(0)))); });
    c.defineClassMethod("has_many", [](const Call& call) {
        call.expectArguments(1, 2);
        model_of(call).has_many(call.args[0], call.args.size() > 1 ? call.args[1] : Value());
        return Value();
    });
    c.defineClassMethod("has_one", [](const Call& call) {
        call.expectArguments(1, 2);
        model_of(call).has_one(call.args[0], call.args.size() > 1 ? call.args[1] : Value());
        return Value();
    });
    c.defineClassMethod("belongs_to", [](const Call& call) {
        call.expectArguments(1, 2);
        model_of(call).belongs_to(call.args[0], call.args.size() > 1 ? call.args[1] : Value());
        return Value();
    });
    // Goes through `create_record`, so attributes with an `inheritance_type` build a record of the
    // named class.
    c.defineClassMethod("new", [](const Call& call) { return model_of(call).create_record(call.args.empty() ? Value() : call.args[0]); });
    c.defineClassMethod("read", [](const Call& call) { return model_of(call).read(call.arg(0)); });
    c.defineClassMethod("create", [](const Call& call) { return model_of(call).create(call.args.empty() ? Value() : call.args[0]); });
    c.defineClassMethod("create!", [](const Call& call) {
        return model_of(call).create_bang(call.args.empty() ? Value() : call.args[0]);
    });
    c.defineClassMethod("first", [](const Call& call) {
        // These load every record and take one end of the list. The SQL operations define their
        // own `first`, `last` and `empty?` after these.
        Value records = model_of(call).all_records();
        return records.asList().empty() ? Value() : records.asList().items().front();
    });
    c.defineClassMethod("last", [](const Call& call) {
        Value records = model_of(call).all_records();
        return records.asList().empty() ? Value() : records.asList().items().back();
    });
    c.defineClassMethod("empty?", [](const Call& call) { return Value(model_of(call).all_records().asList().empty()); });
    c.defineClassMethod("each", [](const Call& call) {
        if (call.block.isNil())
            throw runtime::ArgumentError("each requires a block");
        Value block = call.block;
        model_of(call).each([&](const Value& record) { block.call({ record }); });
        return call.self;
    });
    c.defineClassMethod("destroy_all", [](const Call& call) {
        model_of(call).destroy_all();
        return Value();
    });
    c.defineClassMethod("bulk_update", [](const Call& call) {
        Value block = call.block;
        // Notifications stay off while the block runs, and the block is optional.
        return Value(model_of(call).bulk_update([&] {
            if (!block.isNil())
                block.call();
        }));
    });
}

// The class-level operations of the SQL model adapter; they replace the record mixin's
// `first`, `last` and `empty?`.
void define_sql_operations(runtime::Class& c)
{
    using runtime::Call;
    c.defineClassMethod("table_name", [](const Call& call) { return Value(model_of(call).table_name()); });
    c.defineClassMethod("table_name=", [](const Call& call) {
        model_of(call).set_table_name(nameOrText(call.arg(0)));
        return call.args[0];
    });
    c.defineClassMethod("table_exists?", [](const Call& call) { return Value(model_of(call).table_exists()); });
    c.defineClassMethod("create_table", [](const Call& call) {
        model_of(call).create_table(call.args.empty() ? Value() : call.args[0]);
        return Value(true);
    });
    c.defineClassMethod("unscoped", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).unscoped()); });
    c.defineClassMethod("default_scope", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope()); });
    // `scoped` is the same as `default_scope`, so both carry a single-table subclass's filter.
    c.defineClassMethod("scoped", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope()); });
    c.defineClassMethod("all", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope().all()); });
    c.defineClassMethod("where", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope().where(call.args)); });
    c.defineClassMethod("order", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).order(call.arg(0))); });
    c.defineClassMethod("limit", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).limit(call.arg(0))); });
    c.defineClassMethod("joins", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope().joins(call.args)); });
    c.defineClassMethod("select", [](const Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope().select(call.args)); });
    // `find` with a single number answers a record or nil. Any other arguments answer a scope
    // object.
    c.defineClassMethod("find", [](const Call& call) {
        auto found = model_of(call).find(call.args);
        if (auto* scope = std::get_if<SQLScope>(&found))
            return SQLScopeObject::wrap(std::move(*scope));
        return std::get<Value>(found);
    });
    c.defineClassMethod("do_select", [](const Call& call) {
        return model_of(call).do_select(call.arg(0).as<SQLScopeObject>().scope());
    });
    c.defineClassMethod("do_select_attrs", [](const Call& call) {
        return model_of(call).do_select_attrs(call.arg(0).as<SQLScopeObject>().scope());
    });
    c.defineClassMethod("first", [](const Call& call) { return model_of(call).first(); });
    c.defineClassMethod("last", [](const Call& call) { return model_of(call).last(); });
    c.defineClassMethod("count", [](const Call& call) { return Value(model_of(call).count()); });
    c.defineClassMethod("length", [](const Call& call) { return Value(model_of(call).count()); });
    c.defineClassMethod("empty?", [](const Call& call) { return Value(model_of(call).empty()); });
    c.defineClassMethod("find_by_id", [](const Call& call) { return model_of(call).find_by_id(call.arg(0)); });
    c.defineClassMethod("delete_all", [](const Call& call) { return Value(model_of(call).delete_all()); });
    c.defineClassMethod("transaction", [](const Call& call) {
        Value block = call.block;
        // A missing block runs an empty unit of work that answers nil.
        return model_of(call).transaction([&] { return block.isNil() ? Value() : block.call(); });
    });
    c.defineClassMethod("foreign_association", [](const Call& call) {
        // Answers the association name derived from the given class.
        return Value(ModelClass::foreign_association(call.arg(0).as<runtime::Class>()));
    });
}

}

// `validate` and `validates` are one operation. The rules default to an empty dictionary, which
// `validate` then rejects. It also includes Validatable and adds `before_validation` and
// `after_validation`.
void ModelClass::define_validation_operations(runtime::Class& c)
{
    using runtime::Call;
    auto validate = [](const Call& call) {
        call.expectArguments(1, 2);
        model_of(call).validate(call.args[0], call.args.size() > 1 ? call.args[1] : Value::dictionary());
        return Value();
    };
    c.defineClassMethod("validate", validate);
    c.defineClassMethod("validates", validate);
    c.include(runtime::Runtime::instance().moduleNamed("ModelLayer::Validatable"));
    define_hook_methods(c, "validation");
}

runtime::Class& ModelClass::define_record(std::string_view name, runtime::Class* superclass)
{
    registerLibrary();
    runtime::Class& record_class = runtime::Runtime::instance().defineClass(name, superclass);
    // `make_record` runs on the new class, so the defined class already has the record operations
    // and the `id` column.
    make_record(record_class);
    return record_class;
}

void ModelClass::make_record(runtime::Class& record_class)
{
    registerLibrary();
    // The allocator makes every instance a Record, which the instance methods below rely on
    // through `selfAs<Record>`.
    record_class.setAllocator([](runtime::Class& c) { return std::make_shared<Record>(c); });
    ModelClass& model_class = of(record_class);
    define_record_operations(record_class);
    record_class.include(runtime::Runtime::instance().moduleNamed("ModelLayer::Model"));
    // A subclass whose parent was registered inherits the parent's columns in `of`, so it already
    // has `id`. It then skips both the column and the save, delete and destroy hooks, which it
    // inherits as methods instead.
    if (!model_class.column(Symbol("id"))) {
        model_class.add_field(Symbol("id"), Value::symbol("integer"));
        for (const char* action : { "save", "delete", "destroy" })
            define_hook_methods(record_class, action);
    }
}

runtime::Class& ModelClass::define(std::string_view name, runtime::Class* superclass)
{
    runtime::Class& record_class = define_record(name, superclass);
    ModelClass& model_class = of(record_class);
    // Storage must be SQL before any association is declared, because `define_association_methods`
    // adds the `_relation` and `loaded_` readers only for SQL storage.
    model_class.storage_ = Storage::sql;
    define_sql_operations(record_class);
    record_class.include(runtime::Runtime::instance().moduleNamed("ModelLayer::DBHModelAdapter"));
    define_validation_operations(record_class);
    // A subclass in a single-table family reads and writes its base's table, limited to
    // its own rows, and shares the base's columns and notification switch.
    if (superclass && !model_class.sti_base_) {
        ModelClass& parent = of(*superclass);
        // A grandchild finds the base through its parent's `sti_base_`, which `define` set on the
        // parent, so families work at any depth. A subclass defined before the base included the
        // mixin is never joined. The base's table name is fixed at this point.
        if (ModelClass* base = parent.sti_base_) {
            model_class.sti_base_ = base;
            model_class.family_ = base;
            model_class.table_name_ = base->table_name();
            record_class.defineClassMethod("default_scope",
                [](const runtime::Call& call) { return SQLScopeObject::wrap(model_of(call).default_scope()); });
        }
    }
    return record_class;
}

void ModelClass::make_inheritance_base()
{
    // Idempotent, and a subclass already in a family never becomes a base of its own.
    if (sti_base_)
        return;
    sti_base_ = this;
    class_->defineClassMethod("inheritance_type", [](const runtime::Call& call) {
        return Value(call.self.as<runtime::Class>().name());
    });
    // The instance reader is defined before the column is declared. `add_field` defines a reader
    // only when the class finds no method of that name, so this class-name reader stays and only
    // the writer is generated.
    class_->define("inheritance_type", [](const runtime::Call& call) {
        return Value(call.self.as<runtime::Object>().objectClass().name());
    });
    columns({ Value::dictionary({ { Value::symbol("inheritance_type"), Value::symbol("string") } }) });
}

SQLScope ModelClass::default_scope()
{
    SQLScope scope = unscoped();
    // The base itself is not filtered, so it sees every row of the family. A subclass, say Car
    // under Vehicle, only sees rows with `inheritance_type` "Car", which excludes rows of its own
    // subclasses.
    if (sti_base_ && sti_base_ != this)
        scope = scope.where({ Value::dictionary({ { Value::symbol("inheritance_type"), Value(class_->name()) } }) });
    return scope;
}

runtime::Class& ModelClass::class_for_row(const Value& attributes)
{
    // Classes outside a family, non-dictionary attributes and rows without a true type name all
    // become records of this class.
    if (!sti_base_ || !attributes.isDictionary())
        return *class_;
    const Value* named = attributes.asDictionary().find(Value::symbol("inheritance_type"));
    if (!named || !named->truthy())
        return *class_;
    const std::string name = nameOrText(*named);
    auto found = runtime::Runtime::instance().constant(name);
    auto* named_class = found && found->isObject() ? dynamic_cast<runtime::Class*>(&found->asObject()) : nullptr;
    // The name must resolve to a class constant that is a subclass of the family base. Otherwise
    // the error names the row's id, or nil, the table and the class name.
    if (!named_class || !named_class->isSubclassOf(sti_base_->record_class())) {
        const Value* id = attributes.asDictionary().find(Value::symbol("id"));
        throw runtime::RuntimeError("the row " + (id ? id->inspect() : std::string("nil")) + " of " + table_name()
            + " names the class " + Value(name).inspect() + ", which is no " + sti_base_->record_class().name());
    }
    return *named_class;
}

ModelClass& ModelClass::of(runtime::Class& record_class)
{
    std::unique_lock lock(registry_mutex);
    auto& classes = registry();
    if (auto found = classes.find(&record_class); found != classes.end())
        return *found->second;
    auto model_class = std::unique_ptr<ModelClass>(new ModelClass(record_class));
    // Columns are copied only when the parent was already registered. The copy shares the Column
    // objects, but columns added to the parent later do not reach this class.
    if (runtime::Class* parent = record_class.superclass()) {
        if (auto inherited = classes.find(parent); inherited != classes.end())
        {
            model_class->columns_ = inherited->second->columns_;
            model_class->has_associations_ = inherited->second->has_associations_;
        }
    }
    // The lock is held through creation, so two threads asking for a new class get the same
    // ModelClass.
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
    // Each entry maps a name either to a type or to an options dictionary. From an options
    // dictionary the `type` entry is taken out, for example body: {type: :text, default: ""} gives
    // a text column with options {default: ""}.
    if (first.isDictionary()) {
        for (const auto& entry : first.asDictionary()) {
            if (nameOrText(entry.key) == "description")
                throw runtime::ArgumentError(
                    "you cannot use `description' as a column name because of a conflict with Cocoa.");
            Symbol name(nameOrText(entry.key));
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
        // Bare names all become string columns.
        for (const Value& name : args)
            add_field(Symbol(nameOrText(name)), Value::symbol("string"));
    } else {
        throw runtime::ArgumentError(
            "arguments to `columns' must be a symbol, a hash, or a hash of hashes -- was " + first.toText() + ".");
    }
    // Every declaration ensures an integer `id` column exists.
    if (!column(Symbol("id")))
        add_field(Symbol("id"), Value::symbol("integer"));
}

void ModelClass::add_field(Symbol name, Value type, Value options)
{
    // Without options, a column gets a nil `default`.
    if (options.isNil())
        options = Value::dictionary({ { Value::symbol("default"), Value() } });
    auto column = std::make_shared<Column>(class_, name, std::move(type), std::move(options));
    bool replaced = false;
    // A column with an existing name replaces the old one in place, keeping its position.
    // Otherwise it is appended to the family list.
    for (auto& existing : family().columns_) {
        if (existing->name() == name) {
            existing = column;
            replaced = true;
        }
    }
    if (!replaced)
        family().columns_.push_back(column);

    if (column->is_association()) {
        define_association_methods(column);
        return;
    }
    // An existing method of the same name, such as the class-name reader of `inheritance_type`, is
    // kept.
    if (!class_->findMethod(name)) {
        class_->define(name, [name](const runtime::Call& call) { return call.selfAs<Record>().get_stored(name); });
    }
    // The writer is always defined again. It is recorded so that `is_generated_writer` can tell it
    // from a writer defined elsewhere.
    class_->define(column->writer(), [name](const runtime::Call& call) {
        call.expectArguments(1);
        return call.selfAs<Record>().set_stored(name, call.args[0]);
    });
    family().generated_writers_.push_back(class_->ownMethod(column->writer()));
}

void ModelClass::define_association_methods(const std::shared_ptr<Column>& column)
{
    family().has_associations_ = true;
    const Symbol name = column->name();
    const std::string kind = column->is("has_many") ? "has_many" : column->is("has_one") ? "has_one" : "belongs_to";
    // The methods hold the column weakly, so they do not keep a replaced column alive.
    std::weak_ptr<Column> held = column;
    auto descriptor = [held]() { return ColumnObject::wrap(held.lock()); };
    const Symbol reader("get_" + kind + "_attr");
    // The reader passes the descriptor to `get_has_many_attr`, `get_has_one_attr` or
    // `get_belongs_to_attr`.
    class_->define(name, [reader, descriptor](const runtime::Call& call) { return call.self.send(reader, { descriptor() }); });
    if (kind == "has_many") {
        class_->define(column->writer(), [descriptor](const runtime::Call& call) {
            call.expectArguments(1);
            std::vector<Value> args { descriptor() };
            // A list is spread into separate arguments and nil adds none. For example, assigning
            // [a, b] sends `set_has_many_attr(descriptor, a, b)`.
            if (call.args[0].isList())
                args.insert(args.end(), call.args[0].asList().begin(), call.args[0].asList().end());
            else if (!call.args[0].isNil())
                args.push_back(call.args[0]);
            call.self.send("set_has_many_attr", runtime::Args(args));
            return call.args[0];
        });
    } else {
        const Symbol writer(kind == "has_one" ? "set_has_one_attr" : "set_belongs_to_attr");
        class_->define(column->writer(), [writer, descriptor](const runtime::Call& call) {
            call.expectArguments(1);
            call.self.send(writer, { descriptor(), call.args[0] });
            return call.args[0];
        });
    }
    if (storage_ == Storage::sql) {
        class_->define(Symbol(name.name() + "_relation"),
            [descriptor](const runtime::Call& call) { return call.self.send("relation", { descriptor() }); });
        class_->define(Symbol("loaded_" + name.name()),
            [descriptor](const runtime::Call& call) { return call.self.send("get_loaded_attr", { descriptor() }); });
    }
    // belongs_to also stores its foreign key, and for a polymorphic association the type column
    // too. Both go through `add_field` as plain columns.
    if (kind == "belongs_to") {
        if (column->option("polymorphic").truthy())
            add_field(column->foreign_polymorphic_type(), Value::symbol("belongs_to_type"));
        add_field(column->foreign_key(), Value::symbol("belongs_to_id"));
    }
}

void ModelClass::has_many(const Value& name, const Value& options)
{
    if (!name.isSymbol() && !name.isText())
        throw runtime::ArgumentError("arguments to has_many must be a symbol or string.");
    add_field(Symbol(nameOrText(name)), Value::symbol("has_many"), options.isDictionary() ? options : Value::dictionary());
}

void ModelClass::has_one(const Value& name, const Value& options)
{
    if (!name.isSymbol() && !name.isText())
        throw runtime::ArgumentError("arguments to has_one must be a symbol or string.");
    add_field(Symbol(nameOrText(name)), Value::symbol("has_one"), options.isDictionary() ? options : Value::dictionary());
}

void ModelClass::belongs_to(const Value& name, const Value& options)
{
    // Unlike `has_many` and `has_one`, the name is not type-checked here.
    add_field(Symbol(nameOrText(name)), Value::symbol("belongs_to"), options.isDictionary() ? options : Value::dictionary());
}

bool ModelClass::is_generated_writer(const runtime::Method* method) const
{
    // Compares method identity, so a redefined method with the same name does not match.
    for (const runtime::Method* writer : family().generated_writers_) {
        if (writer == method)
            return true;
    }
    return false;
}

std::vector<Symbol> ModelClass::column_names() const
{
    std::vector<Symbol> names;
    for (const auto& column : family().columns_)
        names.push_back(column->name());
    return names;
}

std::shared_ptr<Column> ModelClass::column(Symbol name) const
{
    for (const auto& column : family().columns_) {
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

std::vector<std::shared_ptr<Column>> ModelClass::association_columns(std::string_view kind) const
{
    std::vector<std::shared_ptr<Column>> found;
    for (const auto& column : family().columns_) {
        if (column->is_association() && (kind.empty() || column->is(kind)))
            found.push_back(column);
    }
    return found;
}

std::shared_ptr<Column> ModelClass::column_as(const Column& given) const
{
    const Value name(given.name());
    for (const auto& column : family().columns_) {
        if (column->option("as") == name)
            return column;
    }
    return nullptr;
}

bool ModelClass::bulk_update(const std::function<void()>& block)
{
    struct Restore {
        ModelClass& model_class;
        bool previous;
        // The destructor restores the switch even when the block throws. A nested call therefore
        // restores the outer call's off state instead of turning notifications back on.
        ~Restore() { model_class.family().issue_notifications_ = previous; }
    } restore { *this, family().issue_notifications_ };
    family().issue_notifications_ = false;
    block();
    return true;
}

void ModelClass::validate(const Value& field, const Value& types)
{
    // The rule is kept on this class itself, not on the family, in declaration order.
    if (field.isNil() || nameOrText(field).empty())
        ModelErrors::raise_specification("field not present in validation call");
    if (!types.isDictionary() || types.asDictionary().empty())
        ModelErrors::raise_specification("validation type not present or not a hash");
    validations_.emplace_back(Symbol(nameOrText(field)), types);
}

Value ModelClass::create_record(const Value& attributes)
{
    // The record's class is chosen by the row's `inheritance_type`. Non-dictionary attributes
    // become an empty dictionary.
    return class_for_row(attributes).newInstance({ attributes.isDictionary() ? attributes : Value::dictionary() });
}

Value ModelClass::read(const Value& attributes)
{
    Value record = create_record(attributes);
    auto& built = record.as<Record>();
    // A record read from storage is marked stored and unchanged.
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
    // Memory-backed classes have no adapter. A missing store raises as calling `db_adapter` on nil
    // would, and a store whose adapter is not SQL raises RuntimeError.
    if (storage_ == Storage::memory)
        throw runtime::RuntimeError(class_->name() + " keeps its records in memory: it has no SQL table or database adapter");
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
    // Creates the table with the family's columns, so a base's table includes columns declared on
    // subclasses.
    db_adapter()->create_table(table_name(), family().columns_, options.isDictionary() ? options : Value::dictionary());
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

std::variant<Value, SQLScope> ModelClass::find(runtime::Args args)
{
    // Only a single number is treated as an id. Anything else builds a filtered scope.
    if (args.size() == 1 && args[0].isNumber())
        return find_by_id(args[0]);
    return default_scope().where(args);
}

Value ModelClass::all_records()
{
    if (storage_ == Storage::sql)
        return all();
    // A memory-backed class must answer a list from its own `all`.
    Value records = class_->self().send("all");
    if (!records.isList())
        throw runtime::TypeError("`all' of " + class_->name() + " answered no list");
    return records;
}

void ModelClass::each(const std::function<void(const Value&)>& block)
{
    if (!block)
        throw runtime::ArgumentError("each requires a block");
    // Iterates over the result of `dup` on the record list.
    Value records = all_records().dup();
    for (const Value& record : records.asList())
        block(record);
}

Value ModelClass::create(const Value& attributes)
{
    Value record = create_record(attributes);
    // The record is answered whether or not saving succeeded. `create!` raises instead when `save`
    // answers false.
    record.as<Record>().save();
    return record;
}

Value ModelClass::create_bang(const Value& attributes)
{
    Value record = create_record(attributes);
    if (!record.as<Record>().save())
        ModelErrors::raise_record_not_saved();
    return record;
}

void ModelClass::destroy_all()
{
    // Ids are collected first. Each record is then found again by id with notifications off, and
    // records that are no longer found are skipped.
    std::vector<Value> ids;
    Value records = all_records();
    for (const Value& record : records.asList())
        ids.push_back(record.as<Record>().id());
    bulk_update([&] {
        for (const Value& id : ids) {
            Value record = class_->self().send("find_by_id", { id });
            if (!record.isNil())
                record.as<Record>().destroy();
        }
    });
}

Symbol ModelClass::foreign_association(const runtime::Class& record_class)
{
    // Blog::Author gives `author`.
    return Symbol(support::underscore(support::demodulize(record_class.name())));
}

Value ModelClass::do_select_attrs(const SQLScope& scope)
{
    auto rows = scope.rows();
    // A null result raises EmptyResponseError with the adapter's last error.
    if (!rows)
        throw EmptyResponseError(db_adapter()->last_error());
    auto adapter = db_adapter();
    Value result = Value::list();
    // Every row of one statement has the same columns: look their declarations up once.
    std::vector<std::shared_ptr<Column>> declared;
    std::vector<Value> keys;
    for (const Row& row : *rows) {
        // Declarations are looked up again only when the row width changes. A later candidate with
        // the same name wins, since the search does not stop at a match.
        if (declared.size() != row.size()) {
            declared.clear();
            keys.clear();
            for (const auto& [name, cell] : row) {
                std::shared_ptr<Column> found;
                for (const auto& candidate : family().columns_) {
                    if (candidate->name_text() == name)
                        found = candidate;
                }
                keys.emplace_back(found ? found->name() : Symbol(name));
                declared.push_back(std::move(found));
            }
        }
        Value attributes = Value::dictionary();
        std::size_t i = 0;
        for (const auto& [name, cell] : row) {
            Value value = SQLDBAdapter::cell_value(cell);
            // A declared column keys its value by the column's symbol and converts it by type. An
            // undeclared cell keeps its raw value under its own name, for example an extra
            // selected `count`.
            if (declared[i])
                attributes.asDictionary().set(keys[i], adapter->from_db_type(declared[i]->type(), value));
            else
                attributes.asDictionary().set(keys[i], std::move(value));
            ++i;
        }
        result.asList().push(std::move(attributes));
    }
    return result;
}

Value ModelClass::do_select(const SQLScope& scope)
{
    Value records = Value::list();
    Value rows = do_select_attrs(scope);
    // Each row becomes a stored, clean record of the class it names.
    for (const Value& attributes : rows.asList())
        records.asList().push(read(attributes));
    return records;
}

} // namespace qw::model
