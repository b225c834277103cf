/*
 * Implements the has_many relation: a strongly held list of records in `collection_`, always a
 * RelationArray once set here except for a through-loaded list, plus weak back links to records
 * pushed while an InverseScope is active. Reads go through `collection()`, which calls
 * `maybe_reload` and creates an empty RelationArray when none exists. `to_a` then appends the live
 * back links that are not already in the list. A process-wide map from list address to weak
 * relation, guarded by a mutex, lets RelationArray methods find their relation. `register_class`
 * exposes all of this to the runtime as ModelLayer::CollectionRelation and its Array subclass
 * RelationArray.
 */
#include "lib/model/CollectionRelation.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Value;

namespace {

runtime::Class& collection_relation_class()
{
    return runtime::Runtime::instance().classNamed("ModelLayer::CollectionRelation");
}

runtime::Class& relation_array_class()
{
    return runtime::Runtime::instance().classNamed("ModelLayer::CollectionRelation::RelationArray");
}

// The relation of each RelationArray list.
std::mutex arrays_mutex;
// Keys are raw list addresses and values are weak, so the map never keeps a relation alive;
// expired entries are pruned only inside `build_array`.
std::unordered_map<const runtime::List*, std::weak_ptr<CollectionRelation>>& arrays()
{
    static std::unordered_map<const runtime::List*, std::weak_ptr<CollectionRelation>> lists;
    return lists;
}

// True unless the options are a dictionary whose `set_inverse` entry is false. For example, no
// options gives true and `{set_inverse: false}` gives false.
bool inverse_wanted(const Value& options)
{
    if (!options.isDictionary())
        return true;
    const Value* found = options.asDictionary().find(Value::symbol("set_inverse"));
    return !(found && found->isFalse());
}

// Identity is checked first, so a record matches itself even when `==` would say otherwise.
bool same(const Value& a, const Value& b)
{
    return a.identical(b) || a == b;
}

}

CollectionRelation::CollectionRelation(Record& owner, std::shared_ptr<Column> column, runtime::Class* associated_class,
    ScopeMaker scope)
    : AbstractRelation(collection_relation_class(), owner, std::move(column), associated_class, std::move(scope))
{
    // Until `reload` or `set_collection` sets this, `loaded_records` answers an empty list.
    loaded_ = false;
}

// Null for a non-list, for a list never registered, and for a list whose relation has expired,
// because `lock` then yields null.
std::shared_ptr<CollectionRelation> CollectionRelation::of_list(const Value& list)
{
    if (!list.isList())
        return nullptr;
    std::lock_guard lock(arrays_mutex);
    auto found = arrays().find(&list.asList());
    return found == arrays().end() ? nullptr : found->second.lock();
}

Value CollectionRelation::build_array(const std::shared_ptr<CollectionRelation>& relation, const std::vector<Value>& records)
{
    auto list = std::make_shared<runtime::List>(records);
    list->setSubclass(&relation_array_class());
    std::lock_guard lock(arrays_mutex);
    auto& lists = arrays();
    // Pruning only drops entries whose relation has expired. When every relation is still alive,
    // the map keeps growing past 256.
    if (lists.size() >= 256)
        std::erase_if(lists, [](const auto& entry) { return entry.second.expired(); });
    // A new list at an address reused from a freed list overwrites the older entry.
    lists[list.get()] = relation;
    return Value(list);
}

Value CollectionRelation::collection()
{
    maybe_reload();
    // An empty RelationArray is stored so that `push` and `remove` always have a list to change in
    // place.
    if (!collection_.isList())
        collection_ = build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()));
    return collection_;
}

// Drops expired links from `back_links_` in place. Returns the live records that are not identical
// to an item of `collection_`, which is read as it stands without loading.
std::vector<Value> CollectionRelation::live_back_links()
{
    std::vector<Value> live;
    std::erase_if(back_links_, [](const std::weak_ptr<runtime::Object>& link) { return link.expired(); });
    for (const auto& link : back_links_) {
        Value record(link.lock());
        const auto& items = collection_.isList() ? collection_.asList().items() : std::vector<Value>();
        if (std::none_of(items.begin(), items.end(), [&](const Value& item) { return item.identical(record); }))
            live.push_back(record);
    }
    return live;
}

// With no extra records, the relation's own list is returned, so changes to it reach the relation.
// Otherwise a fresh RelationArray is built, and changing it does not touch `collection_`. For
// example, with `[a, b]` and a live back link to `c`, the result is a new `[a, b, c]`.
Value CollectionRelation::to_a()
{
    Value list = collection();
    std::vector<Value> extra = live_back_links();
    if (extra.empty())
        return list;
    std::vector<Value> merged = list.asList().items();
    merged.insert(merged.end(), extra.begin(), extra.end());
    return build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()), merged);
}

std::int64_t CollectionRelation::count()
{
    // Counts through `to_a`, so live back links are included.
    return static_cast<std::int64_t>(to_a().asList().size());
}

Value CollectionRelation::first()
{
    Value records = to_a();
    return records.asList().empty() ? Value() : records.asList()[0];
}

void CollectionRelation::each(const std::function<void(const Value&)>& block)
{
    // The copy lets the block push or remove records without disturbing the iteration.
    Value records = to_a().dup();
    for (const Value& record : records.asList())
        block(record);
}

Value CollectionRelation::loaded_records()
{
    // Skips `collection()` so that reading never triggers a load.
    if (!loaded_)
        return Value::list();
    return to_a();
}

bool CollectionRelation::includes(const Value& record)
{
    Value list = to_a();
    const auto& items = list.asList().items();
    return std::any_of(items.begin(), items.end(), [&](const Value& item) { return same(item, record); });
}

// An empty `records` does nothing, not even the through reload. The through check fails on the
// first record, before any change is made.
CollectionRelation& CollectionRelation::push(const std::vector<Value>& records, const Value& options)
{
    Value through = column_->option("through");
    for (const Value& record : records) {
        if (through_list_)
            throw runtime::ArgumentError("cannot add to " + column_->name_text() + ": its records were loaded through "
                + through.toText() + "; add them there");
        if (inverse_wanted(options))
            set_inverse_association(record);
        // Ensures `collection_` is a list, and may reload, before its items are referenced.
        collection();
        auto& items = collection_.asList().items();
        bool held = std::any_of(items.begin(), items.end(), [&](const Value& item) { return same(item, record); });
        auto weak = std::find_if(back_links_.begin(), back_links_.end(), [&](const std::weak_ptr<runtime::Object>& link) {
            auto live = link.lock();
            return live && same(Value(live), record);
        });
        // While an InverseScope is active, a new object record is only linked weakly, once.
        // Otherwise a record not already held becomes a strong entry, and any weak link to it is
        // dropped so it is not listed twice. A record already held changes nothing either way.
        if (InverseScope::active()) {
            if (!held && weak == back_links_.end() && record.isObject())
                back_links_.push_back(record.objectPointer());
        } else if (!held) {
            if (weak != back_links_.end())
                back_links_.erase(weak);
            items.push_back(record);
        }
        // Sent once per record, including records that were already held.
        owner_record().self().send("reload_through_relations", { ColumnObject::wrap(column_) });
    }
    return *this;
}

Value CollectionRelation::build(const Value& attributes)
{
    // Any attribute value other than a dictionary is replaced by an empty dictionary.
    Value record = associated_class_->self().send("new", { attributes.isDictionary() ? attributes : Value::dictionary() });
    build_from_instance(record);
    // `push` runs with no options, so the inverse is set.
    push({ record });
    return record;
}

Value CollectionRelation::create(const Value& attributes)
{
    Value record = build(attributes);
    // The record is returned; the result of `save` is discarded.
    record.send("save");
    return record;
}

Value CollectionRelation::remove(const Value& record)
{
    collection();
    auto& items = collection_.asList().items();
    // The count includes expired links, so a drop in either vector shows that the record was
    // present. For example, 3 items plus 1 link gives 4 before; removing one item leaves 3, and
    // the record is returned.
    const std::size_t before = items.size() + back_links_.size();
    std::erase_if(items, [&](const Value& item) { return same(item, record); });
    std::erase_if(back_links_, [&](const std::weak_ptr<runtime::Object>& link) {
        auto live = link.lock();
        return live && same(Value(live), record);
    });
    return items.size() + back_links_.size() < before ? record : Value();
}

// Filters `to_a`, so surviving back-linked records become strong entries of the new list. Lists
// handed out earlier keep their old contents.
Value CollectionRelation::reject(const std::function<bool(const Value&)>& block)
{
    std::vector<Value> kept;
    const Value records = to_a();
    for (const Value& record : records.asList().items()) {
        if (!block(record))
            kept.push_back(record);
    }
    back_links_.clear();
    collection_ = build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()), kept);
    return collection_;
}

void CollectionRelation::set_collection(const Value& records, const Value& options)
{
    // Anything other than a list is taken as no records.
    std::vector<Value> items = records.isList() ? records.asList().items() : std::vector<Value>();
    // Inverses are set before the collection is replaced.
    if (inverse_wanted(options)) {
        for (const Value& record : items)
            set_inverse_association(record);
    }
    loaded_ = true;
    through_list_ = false;
    back_links_.clear();
    collection_ = build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()), items);
}

Value CollectionRelation::unload()
{
    Value previous = to_a();
    AbstractRelation::unload();
    back_links_.clear();
    through_list_ = false;
    collection_ = build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()));
    return previous;
}

Value CollectionRelation::reload()
{
    // Without its owner the relation cannot tell which records are its own.
    owner_record();
    // Cleared so that the through path or the scoped query below decides the contents.
    collection_ = Value();
    through_list_ = false;
    Value through = column_->option("through");
    if (through.truthy()) {
        Value through_relation = owner_record().self().send("relation", { through });
        auto* relation = through_relation.isObject() ? dynamic_cast<CollectionRelation*>(&through_relation.asObject()) : nullptr;
        // Only a reply that is neither nil nor an object raises. An object that is not a
        // CollectionRelation falls through to the scoped query.
        if (!relation && !through_relation.isNil() && !through_relation.isObject())
            throw runtime::ArgumentError("the through association " + through.toText() + " is no association");
        // Uses the through relation only if it is already loaded; it is never loaded from here.
        if (relation && relation->loaded() && associated_class_) {
            runtime::Symbol name = ModelClass::foreign_association(*associated_class_);
            Value list = Value::list();
            const Value members = relation->to_a();
            for (const Value& member : members.asList()) {
                // Each member is asked for the associated class's foreign association, and nil
                // answers are dropped.
                Value through_record = member.send(name);
                if (!through_record.isNil())
                    list.asList().push(through_record);
            }
            // The gathered list is a plain list that is not registered as a RelationArray. An
            // empty result falls back to the scoped query.
            if (!list.asList().empty()) {
                collection_ = list;
                through_list_ = true;
            }
        }
    }
    if (!collection_.isList()) {
        // `rows` comes from the scope given at construction, run as a query.
        Value rows = scoped().to_a();
        collection_ = build_array(std::static_pointer_cast<CollectionRelation>(shared_from_this()), rows.asList().items());
    }
    loaded_ = true;
    return collection_;
}

void CollectionRelation::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("ModelLayer::CollectionRelation", &rt.classNamed("ModelLayer::AbstractRelation"));
    auto self = [](const Call& call) -> CollectionRelation& { return call.selfAs<CollectionRelation>(); };
    c.define("to_a", [self](const Call& call) { return self(call).to_a(); });
    c.define("count", [self](const Call& call) { return Value(self(call).count()); });
    c.define("first", [self](const Call& call) { return self(call).first(); });
    c.define("loaded", [self](const Call& call) { return self(call).loaded_records(); });
    // Answers `to_a` after the block has run, so any records the block added or removed are
    // reflected.
    c.define("each", [self](const Call& call) {
        Value block = call.block;
        self(call).each([&](const Value& record) { block.call({ record }); });
        return self(call).to_a();
    });
    c.define("push", [self](const Call& call) {
        std::vector<Value> records(call.args.begin(), call.args.end());
        Value options;
        // A trailing dictionary argument is always taken as options, never as a record.
        if (!records.empty() && records.back().isDictionary()) {
            options = records.back();
            records.pop_back();
        }
        // Answers the relation object, not its list.
        return self(call).push(records, options).self();
    });
    c.define("build", [self](const Call& call) { return self(call).build(call.args.empty() ? Value() : call.args[0]); });
    c.define("delete", [self](const Call& call) { return self(call).remove(call.arg(0)); });
    c.define("reject!", [self](const Call& call) {
        Value block = call.block;
        return self(call).reject([&](const Value& record) { return block.call({ record }).truthy(); });
    });
    c.define("collection", [self](const Call& call) { return self(call).collection(); }, runtime::Visibility::Private);
    // Both names share the same body, take one or two arguments, and answer the resulting records.
    for (const char* name : { "set_collection", "collection=" }) {
        c.define(name, [self](const Call& call) {
            call.expectArguments(1, 2);
            self(call).set_collection(call.args[0], call.args.size() > 1 ? call.args[1] : Value());
            return self(call).to_a();
        }, runtime::Visibility::Private);
    }

    auto& array = rt.defineClass("ModelLayer::CollectionRelation::RelationArray", &rt.classNamed("Array"));
    // Raises for a list with no registered or live relation.
    auto relation_of = [](const Call& call) -> CollectionRelation& {
        auto relation = of_list(call.self);
        if (!relation)
            throw runtime::ArgumentError("this list belongs to no association");
        return *relation;
    };
    // A new list of the relation holding the given records in order.
    array.defineClassMethod("build", [](const Call& call) {
        // Takes the relation and an optional list of records; nil means an empty list.
        call.expectArguments(1, 2);
        const Value& relation = call.args[0];
        auto* owner = relation.isObject() ? dynamic_cast<CollectionRelation*>(&relation.asObject()) : nullptr;
        if (!owner)
            throw runtime::ArgumentError("a relation list belongs to a has_many relation, not " + relation.inspect());
        const Value records = call.args.size() > 1 ? call.args[1] : Value();
        if (!records.isNil() && !records.isList())
            throw runtime::ArgumentError("a relation list is built from a list of records, not " + records.inspect());
        return build_array(std::static_pointer_cast<CollectionRelation>(owner->shared_from_this()),
            records.isList() ? records.asList().items() : std::vector<Value>());
    });
    // The list's own append; adding goes through the relation (`<<`).
    array.define("push", [](const Call& call) { return call.super(); }, runtime::Visibility::Private);
    // These go through the relation's `push`, so inverses are set and through associations reload.
    // They answer the relation, not the list.
    for (const char* name : { "push_instance", "<<" })
        array.define(name, [relation_of](const Call& call) { return relation_of(call).push({ call.arg(0) }).self(); });
    // Appends straight to the list, with no inverse, no duplicate check and no reload.
    array.define("collection_push", [](const Call& call) {
        call.self.asList().push(call.arg(0));
        return call.self;
    });
    array.define("build", [relation_of](const Call& call) { return relation_of(call).build(call.args.empty() ? Value() : call.args[0]); });
    array.define("create", [relation_of](const Call& call) { return relation_of(call).create(call.args.empty() ? Value() : call.args[0]); });
}

} // namespace qw::model
