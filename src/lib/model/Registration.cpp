/*
 * Registers the model layer in the runtime once: the namespace and error classes, the
 * ModelLayer::Model module, the SQL adapter module chain, the Validatable module and the
 * date-reading text operations. Then each other component's classes and modules follow. A save on
 * an SQL record opens a transaction and sends save_without_transaction. That call marks the record
 * as visited, then reaches the Model version by super, which runs the save hooks and sends
 * do_insert or do_update. A statement the database refused is logged, rolls the transaction back
 * and makes the save answer false.
 */
#include "lib/model/Registration.h"

#include <mutex>

#include "lib/conveniences/DateMatchObject.h"
#include "lib/conveniences/Registration.h"
#include "lib/model/AbstractRelation.h"
#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/ArrayPersistence.h"
#include "lib/model/Associations.h"
#include "lib/model/AttributeSavepoints.h"
#include "lib/model/Casts.h"
#include "lib/model/CollectionRelation.h"
#include "lib/model/CoreExtensions.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/DateParser.h"
#include "lib/model/Formwork.h"
#include "lib/model/Inheritance.h"
#include "lib/model/InputHelpers.h"
#include "lib/model/InstanceRelation.h"
#include "lib/model/JoinObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/ModelErrors.h"
#include "lib/model/Record.h"
#include "lib/model/RefusedSaveLog.h"
#include "lib/model/SQLAssociations.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/SqlText.h"
#include "lib/model/sqlite/TransactionRolledBack.h"
#include "lib/model/SQLite3Adapter.h"
#include "lib/model/SQLScopeObject.h"
#include "lib/support/core_ext/Regex.h"
#include "lib/support/core_ext/RegexpObject.h"
#include "platform/dates/TimeZoneObject.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Exception.h"
#include "runtime/List.h"
#include "runtime/Module.h"
#include "runtime/NoMethodError.h"
#include "runtime/Range.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;
using runtime::Visibility;

namespace {

// A missing optional argument reads as nil, so save and save(options) reach the same code.
Value arg_or_nil(const Call& call, std::size_t i)
{
    return i < call.args.size() ? call.args[i] : Value();
}

Symbol symbol_of(const Value& v)
{
    return v.isSymbol() ? v.asSymbol() : Symbol(v.toText());
}

// Every Model method treats its receiver as a Record.
Record& record(const Call& call)
{
    return call.selfAs<Record>();
}

// The record's values for a statement: each database column (every column that is no
// association) in declaration order, in its stored form.
Value typed_attributes(Record& r, SQLDBAdapter& adapter)
{
    // Values are read through get_attr, so reader methods apply, and pass through the adapter's
    // to_db_type for their column type. The dictionary thus holds what the statement writes, not
    // what the record answers.
    Value attributes = Value::dictionary();
    for (const auto& column : r.model().column_list()) {
        if (column->is_association())
            continue;
        attributes.asDictionary().set(Value(column->name()),
            adapter.to_db_type(column->type(), r.get_attr(column->name())));
    }
    return attributes;
}

// A statement of a save that the database refused (false; nothing means it was skipped
// because the transaction is rolling back already).
void report_refused(Record& r, SQLDBAdapter& adapter, const Value& done)
{
    // Only an explicit false is logged; nil, the skipped case, is not.
    if (done.isFalse())
        RefusedSaveLog::report(r.model().record_class().name(), adapter.last_error());
}

std::string delete_sql(Record& r)
{
    // Builds a scope on id equal to the record's id and renders a DELETE from that scope's table
    // with its conditions.
    SQLScope row = r.model().where({ Value::dictionary({ { Value::symbol("id"), r.id() } }) });
    return SqlText::delete_from(row.table_name(), row.options_str());
}

void register_model(runtime::Runtime& rt)
{
    auto& model = rt.defineModule("ModelLayer::Model");
    // Takes zero or one argument; a missing options argument becomes nil, which Record::initialize
    // treats as an empty dictionary.
    model.define("initialize", [](const Call& call) {
        call.expectArguments(0, 1);
        record(call).initialize(arg_or_nil(call, 0));
        return Value(true);
    });
    model.define("_get_attr", [](const Call& call) { return record(call).get_stored(symbol_of(call.arg(0))); });
    model.define("_set_attr", [](const Call& call) {
        call.expectArguments(2);
        return record(call).set_stored(symbol_of(call.args[0]), call.args[1]);
    });
    model.define("get_attr", [](const Call& call) { return record(call).get_attr(symbol_of(call.arg(0))); });
    model.define("set_attr", [](const Call& call) {
        call.expectArguments(2);
        return record(call).set_attr(symbol_of(call.args[0]), call.args[1]);
    });
    model.define("read_attribute", [](const Call& call) { return record(call).read_attribute(symbol_of(call.arg(0))); });
    // Checks the raw key as given, so here "title" and :title differ, unlike the accessors that go
    // through symbol_of.
    model.define("_attr_present?", [](const Call& call) {
        return Value(record(call).attributes().asDictionary().contains(call.arg(0)));
    });
    model.define("attributes", [](const Call& call) { return record(call).attributes(); });
    // Answers its argument, as an assignment does, not the record.
    model.define("attributes=", [](const Call& call) {
        record(call).assign_attributes(call.arg(0));
        return call.args[0];
    });
    // Saves by sending "save", so hooks, the validation gate and the adapter's transaction all
    // apply; answers save's result.
    model.define("update_attributes", [](const Call& call) {
        record(call).assign_attributes(call.arg(0));
        return call.self.send("save");
    });
    model.define("new_record?", [](const Call& call) { return Value(record(call).new_record()); });
    model.define("dirty?", [](const Call& call) { return Value(record(call).dirty()); });
    model.define("set_dirty", [](const Call& call) {
        record(call).set_dirty(true);
        return Value(true);
    });
    // A record without an id answers 0.
    model.define("to_i", [](const Call& call) {
        Value id = record(call).id();
        return id.isNil() ? Value(0) : Value(id.asInteger());
    });
    // No transaction here; the SQL adapter's save wraps one when that module answers first.
    model.define("save", [](const Call& call) { return call.self.send("save_without_transaction", { arg_or_nil(call, 0) }); });
    // Any falsy save result, nil included, raises RecordNotSaved.
    model.define("save!", [](const Call& call) {
        Value saved = call.self.send("save", { arg_or_nil(call, 0) });
        if (!saved.truthy())
            ModelErrors::raise_record_not_saved();
        return saved;
    });
    model.define("save_without_transaction",
        [](const Call& call) { return record(call).save_without_transaction(arg_or_nil(call, 0)); });
    model.define("delete", [](const Call& call) { return record(call).model_delete(arg_or_nil(call, 0)); });
    model.define("destroy", [](const Call& call) { return record(call).model_destroy(arg_or_nil(call, 0)); });
    model.define("add_hook", [](const Call& call) {
        call.expectArguments(1, 2);
        // A second argument is the hook; otherwise the call's block is used.
        Value block = call.args.size() > 1 ? call.args[1] : call.block;
        record(call).add_hook(symbol_of(call.args[0]), block);
        return Value(true);
    });
    model.define("hooks", [](const Call& call) { return record(call).hooks(symbol_of(call.arg(0))); });
    // Joins both names with an underscore: call_hook(:before, :save) sends before_save with the
    // record as argument.
    model.define("call_hook", [](const Call& call) {
        call.expectArguments(2);
        return call.self.send(Symbol(symbol_of(call.args[0]).name() + "_" + symbol_of(call.args[1]).name()), { call.self });
    });
    model.define("_destroy", [](const Call& call) { return record(call).destroy_mark(); });
    model.define("_destroy=", [](const Call& call) {
        record(call).destroy_mark() = call.arg(0);
        return call.args[0];
    });
    model.define("destroy?", [](const Call& call) { return Value(record(call).destroy_mark().truthy()); });
    model.define("process_hook", [](const Call& call) { return record(call).process_hook(symbol_of(call.arg(0))); });
    // Without a block only the before and after hooks run, and the before hook's result is
    // answered.
    model.define("call_hooks", [](const Call& call) {
        Value block = call.block;
        return record(call).call_hooks(symbol_of(call.arg(0)),
            block.isNil() ? std::function<Value()>() : std::function<Value()>([block] { return block.call(); }));
    });
    model.define("issue_notification", [](const Call& call) {
        record(call).issue_notification(call.arg(0));
        return Value();
    });
    // Casts with the column's type, or a nil type for a name that is no column.
    model.define("cast_to_type", [](const Call& call) {
        call.expectArguments(2);
        Symbol field = symbol_of(call.args[0]);
        auto column = record(call).model().column(field);
        return Casts::cast_to_type(field.name(), column ? column->type() : Value(), call.args[1]);
    });
    model.define("object_identifier", [](const Call& call) { return Value(record(call).object_identifier()); });
    model.define("model_identifier", [](const Call& call) { return Value(record(call).model_identifier()); });
    model.define("to_s", [](const Call& call) { return Value(record(call).to_s()); });
    // The class's column queries, asked through a record.
    for (const char* name : { "column?", "column", "columns", "column_type", "_column_hashes", "relation_column?",
             "virtual_polymorphic_relation_column?", "has_relation?", "column_as" }) {
        // Each lambda captures its own name and sends it to the record's class object with the
        // call's arguments unchanged: record.column_type(:title) answers the class's
        // column_type(:title).
        Symbol forwarded(name);
        model.define(forwarded, [forwarded](const Call& call) {
            return call.self.as<runtime::Object>().objectClass().self().send(forwarded, call.args);
        });
    }
    // An unknown column raises the same NoMethodError that calling options on nil would.
    model.define("options", [](const Call& call) {
        auto column = record(call).model().column(symbol_of(call.arg(0)));
        if (!column)
            throw runtime::NoMethodError("undefined method `options' for nil:NilClass", Value::symbol("options"));
        return column->options();
    });
    model.define("inspect", [](const Call& call) { return Value(record(call).object_identifier()); });
    // Stored keys that are not columns (a count's _sql_count) read by name.
    model.define("method_missing", [](const Call& call) {
        // Only reader names, those not ending in "=", are served, and only for keys present in
        // data_, such as a stored :_sql_count; everything else goes to super.
        Symbol name = symbol_of(call.arg(0));
        const std::string& text = name.name();
        // The empty check guards back() on an empty name.
        if (!text.empty() && text.back() != '=') {
            const Value& data = record(call).attributes();
            if (data.isDictionary() && data.asDictionary().contains(Value(name)))
                return record(call).read_attribute(name);
        }
        return call.super();
    });
    // Mirrors method_missing, so respondsTo agrees with what method_missing will answer.
    model.define("respond_to_missing?", [](const Call& call) {
        Symbol name = symbol_of(call.arg(0));
        const Value& data = record(call).attributes();
        if (!name.name().empty() && name.name().back() != '=' && data.isDictionary()
            && data.asDictionary().contains(Value(name)))
            return Value(true);
        return call.super();
    });
}

// The modules nest by include: DBH includes SQLite3, which includes SQL, which includes Base.
// Every method defined on SQL below is therefore found through all of them.
void register_sql_model_adapter(runtime::Runtime& rt)
{
    rt.defineModule("ModelLayer::BaseModelAdapter");
    auto& sql = rt.defineModule("ModelLayer::SQLModelAdapter");
    sql.include(rt.moduleNamed("ModelLayer::BaseModelAdapter"));
    auto& sqlite = rt.defineModule("ModelLayer::SQLite3ModelAdapter");
    sqlite.include(sql);
    auto& dbh = rt.defineModule("ModelLayer::DBHModelAdapter");
    dbh.include(sqlite);

    // The record is its own adapter, which satisfies the adapter check in Record::initialize.
    sql.define("adapter", [](const Call& call) { return call.self; });
    // A private no-op, so initialize finds a before_initialize to send.
    sql.define("before_initialize", [](const Call&) { return Value(); }, Visibility::Private);
    // The whole save in one transaction. A statement the database refused rolls the
    // transaction back; the save then answers false.
    sql.define("save", [](const Call& call) {
        Value options = arg_or_nil(call, 0);
        Value self = call.self;
        // A rolled-back transaction surfaces as TransactionRolledBack and becomes a plain false
        // answer.
        try {
            return SQLAssociations::run_save([&] {
                return record(call).model().transaction([&] { return self.send("save_without_transaction", { options }); });
            });
        } catch (const TransactionRolledBack&) {
            return Value(false);
        }
    });
    // Works on a copy of the options and adds the record's runtime identity to omit_object_ids,
    // keeping the caller's options unchanged. The save is noted with SQLAssociations before the
    // copy goes by super to the Model step. From there the copy travels down to do_insert and
    // do_update, whose association saves receive it.
    sql.define("save_without_transaction", [](const Call& call) {
        Value options = arg_or_nil(call, 0);
        Value copy = options.isDictionary() ? options.dup() : Value::dictionary();
        Value omit = copy.asDictionary().get(Value::symbol("omit_object_ids"));
        if (!omit.truthy()) {
            omit = Value::dictionary();
            copy.asDictionary().set(Value::symbol("omit_object_ids"), omit);
        }
        omit.asDictionary().set(Value(static_cast<std::int64_t>(call.self.identity())), true);
        SQLAssociations::note_save(record(call));
        return call.super({ copy });
    });
    // Loaded belongs_to records are saved before the row; if that fails nothing is inserted and
    // the answer is false. After the INSERT the new row id is written through id=. The answer is
    // the outcome of saving the loaded has_many and has_one records.
    sql.define("do_insert", [](const Call& call) {
        Record& r = record(call);
        const Value options = arg_or_nil(call, 0);
        if (!SQLAssociations::save_loaded_belongs_to(call.self, options))
            return Value(false);
        auto adapter = r.model().db_adapter();
        Value attributes = typed_attributes(r, *adapter);
        // Dropping a nil id lets the table assign the row id; an id that is set is written as
        // given.
        if (attributes.asDictionary().get(Value::symbol("id")).isNil())
            attributes.asDictionary().erase(Value::symbol("id"));
        std::string sql_text = SQLDBAdapter::to_insert_sql(r.model().table_name(), attributes);
        if (Value done = adapter->build_sql_context("insert", sql_text).execute(); !done.truthy()) {
            report_refused(r, *adapter, done);
            // A refused INSERT rolls back the whole open transaction, taking earlier statements of
            // this save with it.
            adapter->rollback_open_transaction();
            return Value(false);
        }
        // Only the SQLite adapter reports the inserted row id here; with any other adapter this
        // raises after the row is written.
        auto sqlite = std::dynamic_pointer_cast<SQLite3Adapter>(adapter);
        if (!sqlite)
            throw runtime::RuntimeError("the database adapter cannot tell the id of an inserted row");
        call.self.send("id=", { sqlite->last_insert_row_id() });
        return Value(SQLAssociations::save_loaded_has_many_has_one(call.self, options));
    });
    sql.define("do_update", [](const Call& call) {
        Record& r = record(call);
        const Value options = arg_or_nil(call, 0);
        if (!SQLAssociations::save_loaded_belongs_to(call.self, options))
            return Value(false);
        auto adapter = r.model().db_adapter();
        Value attributes = typed_attributes(r, *adapter);
        // The id stays out of the written columns and goes to to_update_sql separately.
        attributes.asDictionary().erase(Value::symbol("id"));
        // A record whose only column is its id has nothing of its own to write.
        if (attributes.asDictionary().empty())
            return Value(SQLAssociations::save_loaded_has_many_has_one(call.self, options));
        std::string sql_text = SQLDBAdapter::to_update_sql(r.id(), r.model().table_name(), attributes);
        if (Value done = adapter->build_sql_context("update", sql_text).execute(); !done.truthy()) {
            report_refused(r, *adapter, done);
            adapter->rollback_open_transaction();
            return Value(false);
        }
        return Value(SQLAssociations::save_loaded_has_many_has_one(call.self, options));
    });
    // The DELETE of the record's row. Answers false when the database refused it (the
    // record then stays undeleted and nothing is posted); a row already gone is a success.
    sql.define("do_delete", [](const Call& call) {
        Record& r = record(call);
        auto adapter = r.model().db_adapter();
        // A refused DELETE rolls back the open transaction and answers false, with no
        // notification.
        if (!adapter->build_sql_context("delete", delete_sql(r)).execute().truthy()) {
            adapter->rollback_open_transaction();
            return Value(false);
        }
        // The delete notification is posted here, on success only; model_delete posts none of its
        // own.
        r.issue_notification(Value::dictionary({ { Value::symbol("action"), Value("delete") } }));
        return Value(true);
    });
    sql.define("destroy", [](const Call& call) {
        try {
            // The whole destroy, cascade included, runs in one transaction. On rollback the record
            // itself is answered, the same answer a successful destroy gives.
            return record(call).model().transaction([&] { return call.super(); });
        } catch (const TransactionRolledBack&) {
            return call.self;
        }
    });
    // Renders the statement without running it; unlike do_insert, a nil id stays among the
    // columns.
    sql.define("insert_sql", [](const Call& call) {
        Record& r = record(call);
        return Value(SQLDBAdapter::to_insert_sql(r.model().table_name(), typed_attributes(r, *r.model().db_adapter())));
    });
    // Renders the UPDATE the same way do_update would build it, without running it.
    sql.define("update_sql", [](const Call& call) {
        Record& r = record(call);
        Value attributes = typed_attributes(r, *r.model().db_adapter());
        attributes.asDictionary().erase(Value::symbol("id"));
        return Value(SQLDBAdapter::to_update_sql(r.id(), r.model().table_name(), attributes));
    });
    sql.define("delete_sql", [](const Call& call) { return Value(delete_sql(record(call))); });
}

// The outcome of one rule's types on the record's current value.
bool validate_one(const Value& self, Symbol field, const Value& types)
{
    bool result = true;
    // Each type of the rule must have a validate_<type> method, or ValidationSpecificationError is
    // raised, even after an earlier type failed. Once one type fails, later validators are not
    // sent, so a rule yields at most one message. Example: {presence: true, length: 1..5} on nil
    // adds the presence message and skips length.
    for (const auto& [type, setting] : types.asDictionary()) {
        Symbol method("validate_" + symbol_of(type).name());
        if (!self.respondsTo(method, true))
            ModelErrors::raise_specification("unknown validation type :" + symbol_of(type).name());
        Value value = self.as<Record>().get_attr(field);
        if (value.isText()) {
            // Leading and trailing whitespace is stripped before each check, so "  " is judged as
            // ""; the stored value is untouched.
            static const support::Regex blanks("\\A\\s+|\\s+\\z");
            value = Value(blanks.gsub(value.asText(), ""));
        }
        if (result)
            result = self.send(method, { Value(field), value, setting }).truthy();
    }
    return result;
}

// Each message is a one-entry dictionary from field to text, so one field can appear in several
// entries.
void add_message(Record& r, Symbol field, std::string text)
{
    r.messages().asList().push(Value::dictionary({ { Value(field), Value(std::move(text)) } }));
}

void register_validatable(runtime::Runtime& rt)
{
    auto& validatable = rt.defineModule("ModelLayer::Validatable");
    // Both classes raise as RuntimeError subclasses.
    rt.defineClass("ModelLayer::Validatable::ValidationSpecificationError", &runtime::RuntimeError::classObject());
    rt.defineClass("ModelLayer::Validatable::RecordInvalid", &runtime::RuntimeError::classObject());

    // The gate in front of the writes: a record that fails its validations, or whose
    // before_validation hook answers false, is not written.
    auto gate = [](const Call& call) {
        // A validate option that is exactly false skips the check. Otherwise a falsy answer from
        // the validation hooks or valid? returns false before super, so no statement is built.
        Value options = arg_or_nil(call, 0);
        if (options.isDictionary() && options.asDictionary().get(Value::symbol("validate")).isFalse())
            return call.super();
        Value self = call.self;
        Value passed = record(call).call_hooks("validation", [&] { return self.send("valid?"); });
        if (!passed.truthy())
            return Value(false);
        return call.super();
    };
    validatable.define("do_insert", gate);
    validatable.define("do_update", gate);
    // Clears the messages, sets the outcome to true and runs every rule of the class. The outcome
    // turns false at the first failing rule and stays false, while later rules still add their
    // messages. The answer is the outcome, not the hooks' result. If before_validation answers
    // false, the rules do not run and the outcome of the previous run is answered.
    validatable.define("valid?", [](const Call& call) {
        Record& r = record(call);
        Value self = call.self;
        r.call_hooks("validation", [&] {
            r.messages() = Value::list();
            r.outcome() = true;
            for (const auto& [field, types] : r.model().validations()) {
                bool passed = validate_one(self, field, types);
                if (r.outcome().isTrue())
                    r.outcome() = passed;
            }
            return Value(true);
        });
        return r.outcome();
    });
    // Checks a candidate value against the rules of one field, without the hooks and
    // without touching the outcome of valid?; a text candidate is trimmed in place.
    validatable.define("validate_for", [](const Call& call) {
        // Unlike validate_one, a type with no validate_ method is skipped rather than raised. The
        // messages are reset here, so afterwards they hold only this check's messages.
        call.expectArguments(2);
        Record& r = record(call);
        Symbol field = symbol_of(call.args[0]);
        Value value = call.args[1];
        r.messages() = Value::list();
        bool result = true;
        for (const auto& [rule_field, types] : r.model().validations()) {
            if (rule_field != field)
                continue;
            for (const auto& [type, setting] : types.asDictionary()) {
                Symbol method("validate_" + symbol_of(type).name());
                if (!call.self.respondsTo(method, true))
                    continue;
                if (value.isText()) {
                    static const support::Regex blanks("\\A\\s+|\\s+\\z");
                    value.mutableText() = blanks.gsub(value.asText(), "");
                }
                if (result)
                    result = call.self.send(method, { Value(field), value, setting }).truthy();
            }
        }
        return Value(result);
    });
    validatable.define("save!", [](const Call& call) {
        // A failed valid? raises RecordInvalid before any save is tried.
        if (!call.self.send("valid?").truthy())
            ModelErrors::raise_record_invalid();
        return call.self.send("save");
    });
    validatable.define("error_messages", [](const Call& call) { return record(call).messages(); });
    // Collects the texts for one field from every message entry, in the order they were added.
    validatable.define("error_messages_for", [](const Call& call) {
        Symbol field = symbol_of(call.arg(0));
        Value texts = Value::list();
        for (const Value& entry : record(call).messages().asList()) {
            if (const Value* text = entry.asDictionary().find(Value(field)))
                texts.asList().push(*text);
        }
        return texts;
    });
    // Numbers always pass, and other non-text values fail without a message. nil always fails.
    // With a boolean setting, text fails when its emptiness equals the setting: true demands
    // non-empty and false demands empty. Any other setting lets every text pass. Example: setting
    // true with "" fails with "should be non-empty.".
    validatable.define("validate_presence", [](const Call& call) {
        call.expectArguments(3);
        Symbol field = symbol_of(call.args[0]);
        const Value& value = call.args[1];
        const Value& setting = call.args[2];
        if (value.isNumber())
            return Value(true);
        if (!value.isNil() && !value.isText())
            return Value(false);
        bool fails = value.isNil();
        if (!fails && setting.isBoolean())
            fails = value.asText().empty() == setting.isTrue();
        if (!fails)
            return Value(true);
        std::string word = setting.isTrue() ? "non-empty" : setting.isFalse() ? "empty" : "present";
        add_message(record(call), field, "incorrect value supplied for " + field.name() + " -- should be " + word + ".");
        return Value(false);
    });
    validatable.define("validate_length", [](const Call& call) {
        call.expectArguments(3);
        Symbol field = symbol_of(call.args[0]);
        const Value& value = call.args[1];
        const Value& setting = call.args[2];
        // A non-text, non-nil value fails without a message; nil fails with one.
        if (!value.isNil() && !value.isText())
            return Value(false);
        // Bounds come from a range's ends or a list's first and last elements, both inclusive:
        // 2..4 and [2, 4] both accept 2 to 4 characters.
        Value least = setting.isRange() ? setting.asRange().begin() : setting.asList().at(0);
        Value greatest = setting.isRange() ? setting.asRange().end() : setting.asList().at(-1);
        if (!value.isNil()) {
            std::int64_t length = 0;
            // Counts UTF-8 characters: each byte that is not a continuation byte starts one, so
            // "né" has length 2 though it takes 3 bytes.
            for (unsigned char c : value.asText())
                length += (c & 0xC0) != 0x80;
            if (length >= least.asInteger() && length <= greatest.asInteger())
                return Value(true);
        }
        add_message(record(call), field, "incorrect value supplied for " + field.name() + " -- should be between "
                + least.toText() + " and " + greatest.toText() + " characters long.");
        return Value(false);
    });
    validatable.define("validate_email", [](const Call& call) {
        call.expectArguments(3);
        Symbol field = symbol_of(call.args[0]);
        const Value& value = call.args[1];
        // Non-text values other than nil pass; nil and text that does not match fail with a
        // message.
        if (!value.isNil() && !value.isText())
            return Value(true);
        static const support::Regex email("\\A[^@\\s]+@(?:[-a-z0-9]+\\.)+[a-z]{2,}\\n?\\z", support::Regex::ignore_case);
        if (value.isText() && email.search(value.asText()))
            return Value(true);
        add_message(record(call), field, field.name() + " does not appear to be an email address.");
        return Value(false);
    });
    validatable.define("validate_format", [](const Call& call) {
        call.expectArguments(3);
        Symbol field = symbol_of(call.args[0]);
        const Value& value = call.args[1];
        // nil fails with a message, while any other non-text value raises the NoMethodError that
        // calling match on it would raise.
        if (!value.isNil() && !value.isText())
            throw runtime::NoMethodError("undefined method `match' for " + runtime::Runtime::instance().describeReceiver(value), Value::symbol("match"));
        if (value.isText()) {
            // A pattern setting is used as it is; a text setting is compiled as a pattern.
            auto pattern = support::regexpFrom(call.args[2]);
            if (!pattern)
                pattern = std::make_shared<const support::Regex>(call.args[2].toText());
            if (pattern->search(value.asText()))
                return Value(true);
        }
        add_message(record(call), field, field.name() + " does not appear to be in the proper format.");
        return Value(false);
    });
}

// The text operations that read dates; they replace the conveniences' operations of the
// same names.
void register_text_dates(runtime::Runtime& rt)
{
    // These String operations replace the conveniences' ones of the same names.
    auto& string = rt.classNamed("String");
    string.define("to_date", [](const Call& call) { return Value(DateParser::parse_date(call.self.asText())); });
    string.define("to_timezone", [](const Call& call) {
        auto zone = DateParser::parse_time_zone(call.self.asText());
        return zone ? platform::timeZoneValue(*zone) : Value();
    });
    string.define("to_duration", [](const Call& call) { return Value(DateParser::parse_duration(call.self.asText())); });

    auto& parser = rt.defineModule("DateParser");
    // Defines each DateParser class method twice, under its name and under the name plus ":", so
    // both spellings reach one function.
    auto function = [&parser](const std::string& name, runtime::MethodFunction fn) {
        parser.defineClassMethod(Symbol(name), fn);
        parser.defineClassMethod(Symbol(name + ":"), std::move(fn));
    };
    // Requires exactly one argument and hands back a reference to its text.
    auto text = [](const Call& call) -> const std::string& {
        call.expectArguments(1);
        return call.args[0].asText();
    };
    function("detect", [text](const Call& call) { return conveniences::DateMatchObject::wrap_all(DateParser::detect(text(call))); });
    function("match", [text](const Call& call) { return conveniences::DateMatchObject::wrap_all(DateParser::match(text(call))); });
    function("parse_date", [text](const Call& call) { return Value(DateParser::parse_date(text(call))); });
    function("parse_time_zone", [text](const Call& call) {
        auto zone = DateParser::parse_time_zone(text(call));
        return zone ? platform::timeZoneValue(*zone) : Value();
    });
    function("parse_duration", [text](const Call& call) { return Value(DateParser::parse_duration(text(call))); });
}

}

void registerLibrary()
{
    static std::once_flag once;
    // call_once runs the body a single time; other callers, concurrent or later, return only after
    // it has finished.
    std::call_once(once, [] {
        // The conveniences come first so that register_text_dates, run later, replaces their
        // String operations.
        conveniences::registerLibrary();
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("ModelLayer");
        for (const char* error : { "ModelLayer::PersistFileError", "ModelLayer::RelationIsNilError",
                 "ModelLayer::AdapterNotFoundError", "ModelLayer::RecordNotSaved" })
            rt.defineClass(error, &runtime::Exception::classObject());
        rt.setConstant("ModelLayer::VERSION", Value("0.3.1"));
        register_model(rt);
        ColumnObject::register_class();
        JoinObject::register_class();
        register_sql_model_adapter(rt);
        // Validatable is registered after the SQL adapter modules whose do_insert and do_update
        // its gate reaches by super.
        register_validatable(rt);
        SQLScopeObject::register_class();
        register_text_dates(rt);
        ArrayFinderQuery::register_class();
        ArrayModelAdapter::register_module();
        ArrayPersistence::register_operations();
        register_core_extensions();
        AbstractRelation::register_class();
        InstanceRelation::register_class();
        CollectionRelation::register_class();
        Associations::register_operations();
        SQLAssociations::register_operations();
        AttributeSavepoints::register_module();
        Formwork::register_module();
        InputHelpers::register_module();
        Inheritance::register_module();
    });
}

} // namespace qw::model
