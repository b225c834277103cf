/*
 * Builds and caches the relation objects behind a record's belongs_to, has_one and has_many
 * columns, and saves a record's loaded associated records as part of its own save. Each relation
 * gets a scope-maker closure that holds the owner only weakly and computes its query when called,
 * from the owner's id or foreign key at that moment. The two save helpers save dirty loaded
 * records inside the transaction already open, defer destroying marked records to a one-shot
 * after_save hook, and roll back the open transaction when any associated save fails. run_save and
 * note_save share a thread-local journal: the outermost save installs it, each record saved inside
 * it notes its id and flags, and those are put back if the save fails or throws.
 * register_operations exposes all of this as methods of the ModelLayer::SQLModelAdapter module.
 */
#include "lib/model/SQLAssociations.h"

#include <vector>

#include "lib/model/CollectionRelation.h"
#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/InstanceRelation.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/SQLDBAdapter.h"
#include "lib/model/sqlite/TransactionRolledBack.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Args;
using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// The state of every record saved within one top-level save, to give back when the save
// fails.
struct SaveJournal {
    // One record's in-memory state as it was before its first save under the journal; the record
    // is held weakly, so the journal never keeps it alive.
    struct Entry {
        std::weak_ptr<runtime::Object> record;
        Value id;
        bool new_record;
        bool dirty;
    };
    std::vector<Entry> entries;

    // Puts back only in-memory state (id, new-record and dirty flags); undoing rows is left to the
    // transaction rollback.
    void restore()
    {
        for (const Entry& entry : entries) {
            // Records already destroyed by the time of the restore are skipped.
            auto object = entry.record.lock();
            if (!object)
                continue;
            auto& record = static_cast<Record&>(*object);
            record.set_stored(Symbol("id"), entry.id);
            record.set_new_record(entry.new_record);
            record.set_dirty(entry.dirty);
        }
    }
};

// Non-null only while an outermost run_save is on this thread's stack; nested saves on the same
// thread find it and add to the same journal.
thread_local SaveJournal* running_save = nullptr;

// Accepts a ColumnObject, nil, or anything nameOrText turns into a column name; nil gives null.
std::shared_ptr<Column> column_of(Record& record, const Value& given)
{
    if (auto object = given.pointerAs<ColumnObject>())
        return object->column();
    if (given.isNil())
        return nullptr;
    return record.model().column(Symbol(nameOrText(given)));
}

std::shared_ptr<Column> existing_column(Record& record, const Value& given)
{
    auto column = column_of(record, given);
    // A missing column is reported as a NoMethodError for `name`, as if the name had been read
    // from nil.
    if (!column)
        throw runtime::NoMethodError("undefined method `name' for nil:NilClass", Value::symbol("name"));
    return column;
}

// The record's column lines without its associations (reading those would load them).
std::string plain_text(Record& record)
{
    std::string text;
    for (const auto& column : record.model().column_list()) {
        if (column->is_association())
            continue;
        Value value = record.get_stored(column->name());
        text += column->name_text() + ": " + (value.isNil() ? std::string() : value.toText()) + "\n";
    }
    return text;
}

Value id_dictionary(const Value& id)
{
    return Value::dictionary({ { Value::symbol("id"), id } });
}

// The scope is recomputed on every call, so changing the foreign key changes what the next load
// finds; a dead owner yields a null scope.
AbstractRelation::ScopeMaker belongs_to_scope(Record& record, const std::shared_ptr<Column>& column)
{
    std::weak_ptr<runtime::Object> owner = record.weak_from_this();
    return [owner, column]() {
        auto held = owner.lock();
        if (!held)
            return SQLScope::null_scope();
        Value self(held);
        runtime::Class* associated = nullptr;
        Value id;
        if (column->option("polymorphic").truthy()) {
            // get_polymorphic_attr returns a pair of class and id; when the first element is not
            // an object, no class is known and the scope is null.
            Value pair = self.send("get_polymorphic_attr", { Value(column->name()) });
            if (pair.asList()[0].isObject())
                associated = &pair.asList()[0].as<runtime::Class>();
            id = pair.asList()[1];
        } else {
            associated = &column->classify();
            id = static_cast<Record&>(*held).get_stored(column->foreign_key());
        }
        if (id.isNil() || !associated)
            return SQLScope::null_scope();
        // For example, a foreign key of 7 gives where(id: 7) on the associated class; a nil key
        // gave a null scope above.
        return ModelClass::of(*associated).where({ id_dictionary(id) });
    };
}

// The associated class and the scope maker of a has_many or has_one column.
std::pair<runtime::Class*, AbstractRelation::ScopeMaker> has_scope(Record& record, const std::shared_ptr<Column>& column)
{
    runtime::Class& associated = column->classify();
    // The base scope is built once, here, and captured by value in the maker, so conditions are
    // fixed at relation creation.
    SQLScope start = ModelClass::of(associated).default_scope();
    Value conditions = column->option("conditions");
    if (conditions.truthy())
        start = start.where({ conditions });
    std::shared_ptr<Column> inverse;
    std::string inverse_table;
    Value through = column->option("through");
    // With through, the query joins the through association and filters on the key that points
    // back at the owner in the through model's table, e.g. has_many :comments, through: :posts
    // filters posts.<its foreign key> = owner id.
    if (through.truthy()) {
        auto through_column = record.model().column(Symbol(nameOrText(through)));
        if (!through_column || !through_column->is_association())
            throw runtime::ArgumentError(record.objectClass().name() + " declares no association " + nameOrText(through)
                + " for " + column->name_text() + " to go through");
        start = start.joins({ Value::symbol(nameOrText(through)) });
        inverse = through_column->inverse_column();
        inverse_table = ModelClass::of(through_column->classify()).table_name();
    } else {
        inverse = column->inverse_column();
        inverse_table = ModelClass::of(associated).table_name();
    }
    // Without an inverse column there is no key to filter on, so the relation cannot be built at
    // all.
    if (!inverse)
        throw runtime::RuntimeError("inverse_column not found for " + plain_text(record) + " column " + column->name_text());
    std::weak_ptr<runtime::Object> owner = record.weak_from_this();
    auto maker = [owner, column, inverse, inverse_table, start]() {
        auto held = owner.lock();
        Value id = held ? static_cast<Record&>(*held).id() : Value();
        // An unsaved owner (nil id) or a dead one gets an empty limit(0) query rather than a null
        // scope.
        if (id.isNil())
            return start.limit(0);
        // A polymorphic inverse also filters on the type column, matched against the owner's class
        // name.
        if (inverse->option("polymorphic").truthy()) {
            return start.where({ Value::dictionary({ { Value(column->foreign_polymorphic_type()), Value(held->objectClass().name()) },
                { Value(column->foreign_key()), id } }) });
        }
        // The key is nested under the table name so the filter stays unambiguous when the through
        // join brings in other tables.
        Value key = Value::dictionary({ { Value(inverse_table), Value(inverse->foreign_key()) } });
        return start.where({ Value::dictionary({ { key, id } }) });
    };
    return { &associated, maker };
}

AbstractRelation& relation_object(Record& record, const Value& given)
{
    auto column = existing_column(record, given);
    // relation() yields nil for a column that is no association, which is reported here as an
    // ArgumentError.
    Value relation = SQLAssociations::relation(record, column);
    if (relation.isNil())
        throw runtime::ArgumentError(column->name_text() + " of " + record.objectClass().name() + " is no association");
    return relation.as<AbstractRelation>();
}

// Checks that the relation is of the kind the caller needs; the error names the column's actual
// association type.
template <typename Relation>
Relation& relation_as(Record& record, const Value& given)
{
    AbstractRelation& relation = relation_object(record, given);
    auto* typed = dynamic_cast<Relation*>(&relation);
    if (!typed)
        throw runtime::ArgumentError(relation.column()->name_text() + " of " + record.objectClass().name() + " is a "
            + relation.column()->type().toText() + " association");
    return *typed;
}

// Keeps only the set_inverse option; anything else, or a non-dictionary, gives an empty
// dictionary.
Value set_inverse_only(const Value& options)
{
    Value sliced = Value::dictionary();
    if (options.isDictionary()) {
        if (const Value* found = options.asDictionary().find(Value::symbol("set_inverse")))
            sliced.asDictionary().set(Value::symbol("set_inverse"), *found);
    }
    return sliced;
}

// omit_object_ids is a dictionary keyed by record identity numbers; the records it lists are not
// saved by the helpers below.
bool omitted(const Value& options, const Value& record)
{
    if (!options.isDictionary())
        return false;
    Value omit = options.asDictionary().get(Value::symbol("omit_object_ids"));
    return omit.isDictionary() && omit.asDictionary().contains(Value(static_cast<std::int64_t>(record.identity())));
}

// A failed associated save: the owner's save fails with it, all of it rolled back.
bool refuse(Record& record)
{
    // Rolling back the open transaction undoes everything the enclosing save has written so far;
    // the false it returns makes the owner's save fail.
    record.model().db_adapter()->rollback_open_transaction();
    return false;
}

// An after-save hook that runs once, then lets go of what it holds.
void add_once_hook(Record& record, std::function<void()> work)
{
    // The work sits in a shared slot that is moved out and cleared before it runs, so a repeated
    // after_save does nothing and the captured records are released.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    record.add_hook(Symbol("after_save"), Value::block([pending](Args) {
        if (*pending) {
            auto run = std::move(*pending);
            *pending = nullptr;
            run();
        }
        return Value();
    }));
}

}

Value SQLAssociations::relation(Record& record, const std::shared_ptr<Column>& column)
{
    auto& relations = record.relations();
    // Cached relations are reused; a cached nil is not truthy, so a non-association column is
    // looked up afresh each time.
    if (auto found = relations.find(column->name()); found != relations.end() && found->second.truthy())
        return found->second;
    Value built;
    if (column->is("belongs_to")) {
        // A polymorphic belongs_to gets no fixed class, since the class comes from each record's
        // type column.
        runtime::Class* associated = column->option("polymorphic").truthy() ? nullptr : &column->classify();
        built = Value(std::make_shared<InstanceRelation>(record, column, associated, belongs_to_scope(record, column)));
    } else if (column->is("has_one")) {
        auto [associated, maker] = has_scope(record, column);
        built = Value(std::make_shared<InstanceRelation>(record, column, associated, maker));
    } else if (column->is("has_many")) {
        auto [associated, maker] = has_scope(record, column);
        built = Value(std::make_shared<CollectionRelation>(record, column, associated, maker));
    }
    relations[column->name()] = built;
    return built;
}

// Uses loaded_instance, not instance, so an association never read is skipped without a query.
bool SQLAssociations::save_loaded_belongs_to(const Value& self, const Value& options)
{
    Record& record = self.as<Record>();
    if (!record.model().has_associations())
        return true;
    for (const auto& column : record.model().association_columns("belongs_to")) {
        Value loaded = relation_as<InstanceRelation>(record, ColumnObject::wrap(column)).loaded_instance();
        if (loaded.isNil())
            continue;
        Record& associated = loaded.as<Record>();
        // A persisted record marked for destroy is not saved; it is destroyed once the owner has
        // saved, and then the owner's association is set to nil.
        if (!associated.new_record() && associated.destroy_mark().truthy()) {
            std::weak_ptr<runtime::Object> owner = record.weak_from_this();
            Symbol name = column->name();
            add_once_hook(record, [owner, loaded, name]() {
                loaded.send("destroy");
                if (auto held = owner.lock())
                    Value(held).send("set_belongs_to_attr", { Value(name), Value() });
            });
            continue;
        }
        if (!associated.dirty())
            continue;
        // save_without_transaction keeps the associated save inside the owner's transaction, so a
        // failure can still be rolled back by refuse; omitted records are skipped but still
        // re-assigned below.
        if (!omitted(options, loaded) && !loaded.send("save_without_transaction", { options }).truthy())
            return refuse(record);
        // The saved record is assigned to the owner again after its save.
        self.send("set_belongs_to_attr", { ColumnObject::wrap(column), loaded });
    }
    return true;
}

bool SQLAssociations::save_loaded_has_many_has_one(const Value& self, const Value& options)
{
    Record& record = self.as<Record>();
    if (!record.model().has_associations())
        return true;
    std::vector<std::shared_ptr<Column>> columns = record.model().association_columns("has_many");
    // A name declared both has_many and has_one keeps only the has_one column, which is moved
    // after the has_many columns.
    for (const auto& one : record.model().association_columns("has_one")) {
        std::erase_if(columns, [&](const std::shared_ptr<Column>& c) { return c->name() == one->name(); });
        columns.push_back(one);
    }
    for (const auto& column : columns) {
        // Through associations are not saved from here.
        if (column->option("through").truthy())
            continue;
        Value loaded = self.send("get_loaded_attr", { ColumnObject::wrap(column) });
        std::vector<Value> records;
        // has_many yields a list of loaded records, has_one a single record or nil.
        if (loaded.isList())
            records = loaded.asList().items();
        else if (!loaded.isNil())
            records.push_back(loaded);
        for (const Value& associated_value : records) {
            Record& associated = associated_value.as<Record>();
            if (!associated.new_record() && associated.destroy_mark().truthy()) {
                std::weak_ptr<runtime::Object> owner = record.weak_from_this();
                std::shared_ptr<Column> held = column;
                // If the owner is gone by the time the hook runs, only the destroy happens.
                add_once_hook(record, [owner, associated_value, held]() {
                    associated_value.send("destroy");
                    auto live = owner.lock();
                    if (!live)
                        return;
                    Record& owner_record = static_cast<Record&>(*live);
                    if (held->is("has_many"))
                        owner_record.has_many(held->name()).remove(associated_value);
                    else
                        owner_record.set_stored(held->name(), Value());
                });
                continue;
            }
            if (!associated.dirty())
                continue;
            {
                // The record points back at its owner, which holds it: a weak link.
                AbstractRelation::InverseScope inverse;
                // The back reference is set before the save, so the associated record is saved
                // pointing at this owner.
                associated_value.send("set_belongs_to_attr", { Value(column->inverse_name()), self });
            }
            if (!omitted(options, associated_value) && !associated_value.send("save_without_transaction", { options }).truthy())
                return refuse(record);
        }
    }
    return true;
}

// A nested call just runs the save, so only the outermost call owns the journal and decides on a
// restore.
Value SQLAssociations::run_save(const std::function<Value()>& save)
{
    if (running_save)
        return save();
    SaveJournal journal;
    running_save = &journal;
    // Clears the thread-local pointer on every exit path, thrown exceptions included, so a later
    // save starts a fresh journal.
    struct Reset {
        ~Reset() { running_save = nullptr; }
    } reset;
    Value result;
    try {
        result = save();
    } catch (const TransactionRolledBack&) {
        journal.restore();
        throw;
    } catch (...) {
        journal.restore();
        throw;
    }
    // A save that returns a falsy value without throwing is restored too.
    if (!result.truthy())
        journal.restore();
    return result;
}

void SQLAssociations::note_save(Record& record)
{
    if (!running_save)
        return;
    // Only the first snapshot of a record counts, so a record saved twice is restored to its state
    // before the first save.
    for (const auto& entry : running_save->entries) {
        if (entry.record.lock().get() == &record)
            return;
    }
    // Outside run_save nothing is recorded.
    running_save->entries.push_back({ record.weak_from_this(), record.id(), record.new_record(), record.dirty() });
}

void SQLAssociations::register_operations()
{
    auto& sql = runtime::Runtime::instance().moduleNamed("ModelLayer::SQLModelAdapter");
    auto record = [](const Call& call) -> Record& { return call.selfAs<Record>(); };
    // Yields nil, rather than an error, for nil or for a name that matches no column.
    sql.define("relation", [record](const Call& call) {
        auto column = column_of(record(call), call.arg(0));
        return column ? relation(record(call), column) : Value();
    }, runtime::Visibility::Private);
    // Copies the cache as it stands, including nil entries and relations not yet loaded.
    sql.define("_relations", [record](const Call& call) {
        Value table = Value::dictionary();
        for (const auto& [name, relation] : record(call).relations())
            table.asDictionary().set(Value(name), relation);
        return table;
    }, runtime::Visibility::Private);
    sql.define("get_belongs_to_attr", [record](const Call& call) {
        return relation_as<InstanceRelation>(record(call), call.arg(0)).instance();
    });
    sql.define("get_has_one_attr", [record](const Call& call) {
        return relation_as<InstanceRelation>(record(call), call.arg(0)).instance();
    });
    sql.define("get_has_many_attr", [record](const Call& call) {
        return relation_as<CollectionRelation>(record(call), call.arg(0)).to_a();
    });
    // Returns what is already loaded (a list for has_many, an instance otherwise) without
    // querying.
    sql.define("get_loaded_attr", [record](const Call& call) {
        AbstractRelation& relation = relation_object(record(call), call.arg(0));
        if (auto* many = dynamic_cast<CollectionRelation*>(&relation))
            return many->loaded_records();
        return static_cast<InstanceRelation&>(relation).loaded_instance();
    });
    sql.define("rebuild_relation", [record](const Call& call) {
        // Takes the column, the new record, and optional options from which only set_inverse is
        // passed on.
        call.expectArguments(2, 3);
        auto column = existing_column(record(call), call.args[0]);
        AbstractRelation& relation = relation_object(record(call), call.args[0]);
        Value options = set_inverse_only(call.args.size() > 2 ? call.args[2] : Value());
        if (auto* many = dynamic_cast<CollectionRelation*>(&relation)) {
            // For has_many a nil is ignored, since nil is not pushed into a collection.
            if (!call.args[1].isNil())
                many->push({ call.args[1] }, options);
        } else {
            // A nil owner empties the relation: the association reads nil, not the old owner.
            static_cast<InstanceRelation&>(relation).set_instance(call.args[1], options);
        }
        // Relations that go through this column are reloaded, since their results depend on it.
        return call.self.send("reload_through_relations", { ColumnObject::wrap(column) });
    });
    sql.define("reload_through_relations", [record](const Call& call) {
        auto column = existing_column(record(call), call.arg(0));
        Value reloaded = Value::list();
        for (const auto& candidate : record(call).model().column_list()) {
            Value through = candidate->option("through");
            // The match is by name against the through option of every column of the model.
            if (through.truthy() && nameOrText(through) == column->name_text())
                reloaded.asList().push(call.self.send("reload_relation", { ColumnObject::wrap(candidate) }));
        }
        return reloaded;
    });
    sql.define("unload_relation", [record](const Call& call) { return relation_object(record(call), call.arg(0)).unload(); });
    sql.define("reload_relation", [record](const Call& call) { return relation_object(record(call), call.arg(0)).reload(); });
    sql.define("push_relation", [record](const Call& call) {
        call.expectAtLeast(1);
        AbstractRelation& relation = relation_object(record(call), call.args[0]);
        auto* many = dynamic_cast<CollectionRelation*>(&relation);
        if (!many)
            throw runtime::NoMethodError("undefined method `push' for " + relation.inspect(), Value::symbol("push"));
        // Every argument after the column is pushed; the call returns the relation's self, so
        // pushes can be chained.
        return many->push(std::vector<Value>(call.args.begin() + 1, call.args.end())).self();
    });
    // Takes the record out of a has_many collection, as `delete` does; no row changes.
    sql.define("pop_relation", [record](const Call& call) {
        call.expectArguments(2);
        AbstractRelation& relation = relation_object(record(call), call.args[0]);
        auto* many = dynamic_cast<CollectionRelation*>(&relation);
        if (!many)
            throw runtime::NoMethodError("undefined method `pop' for " + relation.inspect(), Value::symbol("pop"));
        return many->remove(call.args[1]);
    });
    sql.define("save_loaded_belongs_to_relations", [](const Call& call) {
        // The options argument is optional and is nil when absent; the boolean result becomes a
        // runtime value.
        return Value(save_loaded_belongs_to(call.self, call.args.empty() ? Value() : call.args[0]));
    });
    sql.define("save_loaded_has_many_has_one_relations", [](const Call& call) {
        return Value(save_loaded_has_many_has_one(call.self, call.args.empty() ? Value() : call.args[0]));
    });
}

} // namespace qw::model
