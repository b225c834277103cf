/*
 * Implements the record object: an attribute dictionary in data_, new, dirty and deleted flags,
 * per-record hooks, validation messages and built relations. The typed front ends send by name, so
 * whichever mixed-in module answers first does the work. The mixin steps (initialize, set_stored,
 * save_without_transaction, model_delete, model_destroy) are what those modules reach by super.
 * Writes go through set_attr, which picks a custom writer or the stored table. set_stored casts to
 * the column type and marks the record dirty only on a real change. Save, delete and destroy each
 * run their body inside call_hooks.
 */
#include "lib/model/Record.h"

#include <cstdio>

#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/Casts.h"
#include "lib/model/CollectionRelation.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/InstanceRelation.h"
#include "lib/model/ModelClass.h"
#include "lib/model/ModelErrors.h"
#include "platform/foundation/NotificationCenter.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/Method.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

// Keys may arrive as symbols or as texts; both map to the same Symbol, so "title" and :title
// address one attribute.
Symbol key_symbol(const Value& key)
{
    return key.isSymbol() ? key.asSymbol() : Symbol(key.toText());
}

// Delete and destroy add an omit table to their options; working on a copy keeps the caller's
// dictionary as it was, and a non-dictionary becomes an empty one.
Value options_copy(const Value& options)
{
    return options.isDictionary() ? options.dup() : Value::dictionary();
}

}

// Reads the raw stored id, with no symbolize conversion and no reader method involved; nil when no
// id is stored.
Value Record::id() const
{
    static const Symbol key("id");
    return read_attribute(key);
}

// The model class is resolved once here, so model() never looks it up again; data_ is not yet a
// dictionary until initialize or the first set_stored creates it.
Record::Record(runtime::Class& record_class)
    : runtime::Object(record_class)
    , model_(&ModelClass::of(record_class))
    , messages_(Value::list())
{
}

bool Record::save(const Value& options)
{
    return self().send("save", { options }).truthy();
}

Value Record::delete_record(const Value& options)
{
    return self().send("delete", { options });
}

Value Record::destroy(const Value& options)
{
    return self().send("destroy", { options });
}

bool Record::valid()
{
    return self().send("valid?").truthy();
}

Value Record::get_attr(Symbol name) const
{
    return self().send(name);
}

// When the class's method for a column's writer is the model's generated one, the value goes
// straight to set_stored without a dispatch. A custom writer, for a column or not, is sent
// instead, and a name with no writer at all is stored directly. Example: set_attr(:title, "x")
// with the generated title= calls set_stored; a model that defines its own title= gets that method
// run.
Value Record::set_attr(Symbol name, const Value& value)
{
    auto column = model().column(name);
    // A name that is no column has no column object, so its writer is built as the name plus "=".
    Symbol writer = column ? column->writer() : Symbol(name.name() + "=");
    const runtime::Method* method = objectClass().findMethod(writer);
    // The generated writer of a column stores the value; any other writer is called.
    if (method && column && model().is_generated_writer(method))
        return set_stored(name, value);
    if (respondsTo(writer))
        return self().send(writer, { value });
    return set_stored(name, value);
}

// Raises AdapterNotFoundError unless the record answers adapter. before_initialize may see and
// change the options. Defaults are then added for columns not given, and every entry is assigned
// through set_attr so writers and casts apply. The record ends new and dirty whatever set_stored
// reported.
void Record::initialize(const Value& given)
{
    static const Symbol adapter("adapter");
    static const Symbol before_initialize("before_initialize");
    if (!respondsTo(adapter))
        ModelErrors::raise_adapter_not_found();
    if (!data_.isDictionary())
        data_ = Value::dictionary();
    Value options = given.isDictionary() ? given : Value::dictionary();
    if (respondsTo(before_initialize, true))
        self().send(before_initialize, { options });

    ModelClass& model_class = model();
    auto& entries = options.asDictionary();
    // A column counts as given under its text name only when some key is text, so {"title" => "x"}
    // keeps the title default from being added beside it.
    bool text_keys = false;
    for (const auto& entry : entries)
        text_keys = text_keys || entry.key.isText();
    for (const auto& column : model_class.column_list()) {
        Symbol name = column->name();
        // Relation columns never receive a default here.
        if (entries.contains(Value(name)) || (text_keys && entries.contains(Value(name.name())))
            || model_class.relation_column(name))
            continue;
        Value fallback = column->default_value();
        if (!fallback.isNil())
            entries.set(Value(name), fallback);
    }
    // The entries are taken into a vector first, so the loop does not walk the dictionary while
    // set_attr calls out to writers.
    std::vector<std::pair<Value, Value>> initial;
    initial.reserve(entries.size());
    for (const auto& entry : entries)
        initial.emplace_back(entry.key, entry.value);
    for (const auto& [key, value] : initial) {
        // Any falsy value, nil or false, is replaced by the class's default for that key; passing
        // false for a column that has a default stores the default.
        Value assigned = value.truthy() ? value : model_class.default_value(key_symbol(key));
        set_attr(key_symbol(key), assigned);
    }
    dirty_ = true;
    new_record_ = true;
}

// Missing and nil entries both read as nil. For a symbolize column, a stored text is answered as a
// symbol: "open" reads back as :open while the table still holds the text.
Value Record::get_stored(Symbol name) const
{
    const Value* stored = data_.isDictionary() ? data_.asDictionary().find(Value(name)) : nullptr;
    if (!stored || stored->isNil())
        return Value();
    auto column = model().column(name);
    if (column && column->symbolize())
        return stored->isSymbol() ? *stored : Value::symbol(stored->toText());
    return *stored;
}

// Non-relation columns are cast to their type; relations and non-columns are stored as given. An
// equal value leaves data_ and dirty_ untouched and answers nil. A different value is stored,
// marks the record dirty and answers true. Example: if "3" for an integer column holding 3 casts
// to 3, nothing changes and nil comes back.
Value Record::set_stored(Symbol name, const Value& value)
{
    if (!data_.isDictionary())
        data_ = Value::dictionary();
    ModelClass& model_class = model();
    Value cast = value;
    if (auto column = model_class.column(name); column && !column->is_relation())
        cast = Casts::cast_to_type(column->name_text(), column->type(), value);
    const Value* held = data_.asDictionary().find(Value(name));
    Value current = held ? *held : Value();
    if (cast == current)
        return Value();
    data_.asDictionary().set(Value(name), cast);
    dirty_ = true;
    return true;
}

// The entry exactly as stored, with no symbolize conversion; nil when absent or when data_ is no
// dictionary.
Value Record::read_attribute(Symbol key) const
{
    const Value* stored = data_.isDictionary() ? data_.asDictionary().find(Value(key)) : nullptr;
    return stored ? *stored : Value();
}

// Anything but a dictionary is ignored; entries go through set_attr one at a time, in the
// dictionary's order.
void Record::assign_attributes(const Value& attributes)
{
    if (!attributes.isDictionary())
        return;
    for (const auto& entry : attributes.asDictionary())
        set_attr(key_symbol(entry.key), entry.value);
}

// A deleted record is never saved again and answers false. Otherwise do_insert is sent for a new
// record and do_update for any other. Only a truthy result clears the new and dirty flags and
// posts "add" or "update". A falsy result leaves new_record_ set, so a later save tries the insert
// again.
Value Record::save_without_transaction(const Value& options)
{
    if (deleted_)
        return false;
    return call_hooks("save", [&]() -> Value {
        std::string action = "add";
        Value result;
        // The time stamps are written before the statement is built, so the row carries them.
        set_auto_date_field("updated_at");
        if (new_record_)
            set_auto_date_field("created_at");
        if (new_record_) {
            result = self().send("do_insert", { options });
        } else {
            result = self().send("do_update", { options });
            action = "update";
        }
        if (result.truthy()) {
            new_record_ = false;
            dirty_ = false;
            issue_notification(Value::dictionary({ { Value::symbol("action"), Value(action) } }));
        }
        return result;
    });
}

// An already deleted record answers nil without running hooks. model_identifier throws on a falsy
// id, so a record without an id cannot go through this path.
Value Record::model_delete(const Value& options)
{
    if (deleted_)
        return Value();
    return call_hooks("delete", [&]() -> Value {
        Value copy = options_copy(options);
        Value omit = copy.asDictionary().get(Value::symbol("omit_model_identifiers"));
        if (!omit.truthy()) {
            omit = Value::dictionary();
            copy.asDictionary().set(Value::symbol("omit_model_identifiers"), omit);
        }
        omit.asDictionary().set(Value(model_identifier()), self());
        // A DELETE that the database refused leaves the record as it was.
        if (self().send("do_delete").isFalse())
            return false;
        // Set only after the DELETE succeeded; from then on save_without_transaction refuses the
        // record.
        deleted_ = true;
        return true;
    });
}

// Always answers the record itself, whatever the hooks or the deletion returned, so the outcome
// shows only in deleted(). Each association's value is loaded, with an ArrayFinderQuery run into a
// list. Every associated record not yet in omit is destroyed or deleted as the column's dependent
// option says; any other option leaves it. The record itself is then deleted through
// delete_record, which dispatches "delete" by name.
Value Record::model_destroy(const Value& options)
{
    call_hooks("destroy", [&]() -> Value {
        Value copy = options_copy(options);
        Value omit = copy.asDictionary().get(Value::symbol("omit_model_identifiers"));
        if (!omit.truthy()) {
            omit = Value::dictionary();
            copy.asDictionary().set(Value::symbol("omit_model_identifiers"), omit);
        }
        omit.asDictionary().set(Value(model_identifier()), self());
        // The cascade over the associations whose `dependent` option says so; the visited
        // records in `omit` keep it from reaching one record twice.
        for (const auto& column : model().association_columns()) {
            Value value = get_attr(column->name());
            if (auto query = value.pointerAs<ArrayFinderQuery>())
                value = query->to_a();
            std::vector<Value> candidates;
            if (value.isList())
                candidates.assign(value.asList().begin(), value.asList().end());
            else if (!value.isNil())
                candidates.push_back(value);
            const Value dependent = column->option("dependent");
            for (const Value& candidate : candidates) {
                // Candidates are matched by class name plus id, so two objects loaded for the same
                // row count as one visit.
                if (omit.asDictionary().contains(candidate.send("model_identifier")))
                    continue;
                if (dependent == Value::symbol("destroy"))
                    candidate.send("destroy", { copy });
                else if (dependent == Value::symbol("delete"))
                    candidate.send("delete", { copy });
            }
        }
        return delete_record();
    });
    return self();
}

namespace {

// Raises ArgumentError unless name is an association of exactly the requested kind, e.g. "tags of
// Post is no association, not has_many". Otherwise the record's relation method is asked, with the
// column wrapped as a ColumnObject, and the caller casts the answer to its relation type.
Value relation_of(Record& record, Symbol name, std::string_view kind)
{
    auto column = record.model().column(name);
    if (!column || !column->is(kind)) {
        std::string actual = !column ? "no association" : column->is_association() ? "a " + column->type().toText() + " association" : "no association";
        throw runtime::ArgumentError(name.name() + " of " + record.objectClass().name() + " is " + actual + ", not " + std::string(kind));
    }
    return record.self().send("relation", { ColumnObject::wrap(column) });
}

}

CollectionRelation& Record::has_many(Symbol name)
{
    return relation_of(*this, name, "has_many").as<CollectionRelation>();
}

InstanceRelation& Record::belongs_to(Symbol name)
{
    return relation_of(*this, name, "belongs_to").as<InstanceRelation>();
}

InstanceRelation& Record::has_one(Symbol name)
{
    return relation_of(*this, name, "has_one").as<InstanceRelation>();
}

// Sends before_<action> with the record; only an exact false, not nil, stops the body. With no
// body the before result stands. after_<action> runs only on a truthy result, and that result is
// answered. Example: before_save answering nil still runs the body; a body answering false skips
// after_save and returns false.
Value Record::call_hooks(Symbol action, const std::function<Value()>& body)
{
    Value result = self().send(Symbol("before_" + action.name()), { self() });
    if (!result.isFalse() && body)
        result = body();
    if (result.truthy())
        self().send(Symbol("after_" + action.name()), { self() });
    return result;
}

// Answers nil with no effect when the record has no writer named field plus "=".
Value Record::set_auto_date_field(const std::string& field)
{
    Symbol writer(field + "=");
    if (!respondsTo(writer))
        return Value();
    return self().send(writer, { Value(runtime::Time::now()) });
}

// Runs the hooks under name in the order added, each given the record; the first one answering
// exactly false stops the rest and the answer is false. A name with no hooks answers true. The
// list is copied first, so a hook that adds hooks does not disturb the loop.
Value Record::process_hook(Symbol name)
{
    auto found = hooks_.find(name);
    if (found == hooks_.end())
        return true;
    std::vector<Value> hooks = found->second;
    bool result = true;
    for (const Value& hook : hooks) {
        if (!result)
            return false;
        if (hook.call({ self() }).isFalse())
            result = false;
    }
    return result;
}

// A fresh list on each call, so changing it never changes hooks_.
Value Record::hooks(Symbol name) const
{
    Value list = Value::list();
    if (auto found = hooks_.find(name); found != hooks_.end()) {
        for (const Value& hook : found->second)
            list.asList().push(hook);
    }
    return list;
}

void Record::add_hook(Symbol name, Value block)
{
    hooks_[name].push_back(std::move(block));
}

// Posts only when the model class has notifications on; the record is the sender and info carries
// the action.
void Record::issue_notification(const Value& info)
{
    if (!model().issue_notifications())
        return;
    platform::NotificationCenter::default_center().post("ModelLayerDataDidChangeNotification", self(), info);
}

// Only the attributes are deep copied, along with the three flags; the copy's hooks, messages,
// relations and destroy mark start empty.
std::shared_ptr<Record> Record::snapshot() const
{
    auto copy = std::make_shared<Record>(objectClass());
    copy->data_ = data_.isDictionary() ? data_.deepCopy() : Value::dictionary();
    copy->new_record_ = new_record_;
    copy->dirty_ = dirty_;
    copy->deleted_ = deleted_;
    return copy;
}

// Class name, then "#" and the id when one is stored, then the object's pointer as 16 hex digits.
// Two unsaved records of one class thus still get distinct texts.
std::string Record::object_identifier() const
{
    char address[32];
    std::snprintf(address, sizeof address, ":0x%016zx", reinterpret_cast<std::size_t>(this));
    Value key = id();
    return objectClass().name() + (key.isNil() ? std::string() : "#" + key.toText()) + address;
}

// Class name and id, e.g. "Post#7". Throws RuntimeError "Invalid" when the id is nil or false.
// Unlike object_identifier it names the row, not the object.
std::string Record::model_identifier() const
{
    Value key = id();
    if (!key.truthy())
        throw runtime::RuntimeError("Invalid");
    return objectClass().name() + "#" + key.toText();
}

// One "name: value" line per column, read through get_attr so reader methods apply; nil shows as
// nothing after the colon.
std::string Record::to_s() const
{
    std::string text;
    for (Symbol name : model().column_names()) {
        Value value = get_attr(name);
        text += name.name() + ": " + (value.isNil() ? std::string() : value.toText()) + "\n";
    }
    return text;
}

// Two different objects are equal only when both are records of the very same class (a subclass
// does not match) with the same non-nil id; a record without an id equals only itself.
bool Record::equals(const runtime::Object& other) const
{
    if (this == &other)
        return true;
    auto* record = dynamic_cast<const Record*>(&other);
    if (!record || &record->objectClass() != &objectClass())
        return false;
    Value key = id();
    return !key.isNil() && key == record->id();
}

// Matches equals: a record with an id hashes by the id mixed with its class's pointer, and one
// without an id falls back to the object's own hash.
std::size_t Record::hashCode() const
{
    Value key = id();
    return key.isNil() ? runtime::Object::hashCode() : key.hash() ^ std::hash<const void*>()(&objectClass());
}

} // namespace qw::model
