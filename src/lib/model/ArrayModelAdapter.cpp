/*
 * Keeps one ArrayModelAdapter per record class in a registry guarded by a mutex, and wires it into
 * the runtime. `include_into` creates the class's adapter and installs the class-level operations.
 * `register_module` installs the mixin's record-level operations. Class methods find their adapter
 * through the receiver class (`adapter_of`), and record methods through the receiver's own class
 * (`record_adapter`). A subclass therefore reaches only its own list, and gets ArgumentError if it
 * was never included. Finds and sorts answer ArrayFinderQuery objects over the stored list or a
 * filtered copy of it. Ids come from a per-class counter that `assign_id` and `increment_next_id`
 * move forward.
 */
#include "lib/model/ArrayModelAdapter.h"

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "lib/model/ArrayFinderQuery.h"
#include "lib/model/ArrayPersistence.h"
#include "lib/model/InclusionHook.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/Registration.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;
using runtime::Visibility;

namespace {

// Every access to the map below goes through this lock (`include_into`, `of`, `stores`).
std::mutex registry_mutex;
std::map<const runtime::Class*, std::unique_ptr<ArrayModelAdapter>>& registry()
{
    // Built on first use. No code here erases entries, so a reference answered by `of` stays valid
    // for the program's life.
    static std::map<const runtime::Class*, std::unique_ptr<ArrayModelAdapter>> adapters;
    return adapters;
}

// A number's integer part, a text's leading decimal digits (0 without any), 0 otherwise.
std::int64_t integer_of(const Value& v)
{
    // Floats are truncated toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN and infinities give
    // 0.
    if (v.isInteger())
        return v.asInteger();
    if (v.isFloat())
        return std::isfinite(v.asFloat()) ? static_cast<std::int64_t>(std::trunc(v.asFloat())) : 0;
    // Leading spaces and one sign are skipped, and digits are read up to the first non-digit: "
    // -42abc" gives -42, and "abc" gives 0.
    if (v.isText()) {
        const std::string& text = v.asText();
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        std::int64_t n = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            // Stops before n * 10 + 9 could pass INT64_MAX, so a very long digit run keeps only
            // the digits read so far.
            if (n > (INT64_MAX - 9) / 10)
                break;
            n = n * 10 + (text[i] - '0');
        }
        return negative ? -n : n;
    }
    return 0;
}

ArrayModelAdapter& adapter_of(const Call& call)
{
    return ArrayModelAdapter::of(call.self.as<runtime::Class>());
}

ArrayModelAdapter& record_adapter(const Call& call)
{
    return ArrayModelAdapter::of(call.self.as<runtime::Object>().objectClass());
}

// Upcast to the runtime's object base so the query can travel as a Value.
Value query_value(std::shared_ptr<ArrayFinderQuery> query)
{
    return Value(std::shared_ptr<runtime::Object>(std::move(query)));
}

void define_class_operations(runtime::Class& c)
{
    // Answers the live list itself, so anything appended to it is stored.
    c.defineClassMethod("collection", [](const Call& call) { return adapter_of(call).collection(); });
    for (const char* name : { "insert", "<<" })
        c.defineClassMethod(name, [](const Call& call) { return adapter_of(call).insert(call.arg(0)); });
    for (const char* name : { "length", "count" })
        c.defineClassMethod(name, [](const Call& call) { return Value(adapter_of(call).length()); });
    c.defineClassMethod("delete_all", [](const Call& call) {
        adapter_of(call).delete_all();
        return Value();
    });
    for (const char* name : { "find", "where" }) {
        // With neither an argument nor a block, nil reaches `find` and becomes id 0 through
        // `integer_of`.
        c.defineClassMethod(name, [](const Call& call) {
            return adapter_of(call).find(call.args.empty() ? Value() : call.args[0], call.block);
        });
    }
    c.defineClassMethod("find_by_id", [](const Call& call) { return adapter_of(call).find_by_id(call.arg(0)); });
    c.defineClassMethod("all", [](const Call& call) { return adapter_of(call).collection(); });
    c.defineClassMethod("order", [](const Call& call) {
        return adapter_of(call).order(call.args.empty() ? Value() : call.args[0], call.block);
    });
    c.defineClassMethod("_next_id", [](const Call& call) { return Value(adapter_of(call).next_id()); }, Visibility::Private);
    // Answers 1, the value the counter was just reset to.
    c.defineClassMethod("_reset_next_id", [](const Call& call) {
        adapter_of(call).reset_next_id();
        return Value(1);
    }, Visibility::Private);
    c.defineClassMethod("increment_next_id", [](const Call& call) {
        // Answers the counter after the step, e.g. counter 5 and id 8 give 9.
        adapter_of(call).increment_next_id(call.arg(0));
        return Value(adapter_of(call).next_id());
    }, Visibility::Private);
}

}

ArrayModelAdapter::ArrayModelAdapter(runtime::Class& record_class) : class_(&record_class), collection_(Value::list()) { }

runtime::Class& ArrayModelAdapter::define(std::string_view name, runtime::Class* superclass, bool validations)
{
    runtime::Class& record_class = ModelClass::define_record(name, superclass);
    include_into(record_class);
    if (validations)
        ModelClass::define_validation_operations(record_class);
    return record_class;
}

void ArrayModelAdapter::include_into(runtime::Class& record_class)
{
    // Runs the library registration before the lookups of ModelLayer::Model and
    // ModelLayer::ArrayModelAdapter below.
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    if (!record_class.hasAncestor(rt.moduleNamed("ModelLayer::Model")))
        ModelClass::make_record(record_class);
    ModelClass::of(record_class).set_storage(ModelClass::Storage::memory);
    {
        std::lock_guard lock(registry_mutex);
        auto& adapters = registry();
        // Including a class again keeps its existing adapter, so its records and counter survive;
        // the operations below are simply defined again.
        if (!adapters.contains(&record_class))
            adapters.emplace(&record_class, std::make_unique<ArrayModelAdapter>(record_class));
    }
    define_class_operations(record_class);
    ArrayPersistence::define_class_operations(record_class);
    rt.moduleNamed("ModelLayer::ArrayModelAdapter").appendFeatures(record_class);
}

ArrayModelAdapter& ArrayModelAdapter::of(runtime::Class& record_class)
{
    std::lock_guard lock(registry_mutex);
    auto& adapters = registry();
    if (auto found = adapters.find(&record_class); found != adapters.end())
        return *found->second;
    // Raised for any class never passed through `include_into`.
    throw runtime::ArgumentError(record_class.name() + " does not keep its records in memory");
}

bool ArrayModelAdapter::stores(const runtime::Class& record_class)
{
    std::lock_guard lock(registry_mutex);
    return registry().contains(&record_class);
}

const Value& ArrayModelAdapter::insert(const Value& record)
{
    // There is no duplicate check: pushing the same record twice stores it twice.
    collection_.asList().push(record);
    return collection_;
}

std::int64_t ArrayModelAdapter::length() const
{
    return static_cast<std::int64_t>(collection_.asList().size());
}

void ArrayModelAdapter::delete_all()
{
    // Each record is popped before `delete` is sent. If that delete reaches `do_delete`, its
    // search finds nothing left to erase, and the loop never walks a list that is changing under
    // it.
    ModelClass::of(*class_).bulk_update([&] {
        auto& items = collection_.asList().items();
        while (!items.empty()) {
            Value record = items.back();
            items.pop_back();
            record.send("delete");
        }
    });
    reset_next_id();
}

Value ArrayModelAdapter::find(const Value& argument, const Value& block)
{
    if (!block.isNil()) {
        Value kept = Value::list();
        // The kept records form a new list, so the answered query never narrows the store's own
        // list.
        for (const Value& record : collection_.asList().items()) {
            if (block.call({ record }).truthy())
                kept.asList().push(record);
        }
        return query_value(ArrayFinderQuery::make(kept));
    }
    if (argument.isSymbol() || argument.isText())
        return query_value(ArrayFinderQuery::make(collection_, argument.isSymbol() ? argument : Value::symbol(argument.asText())));
    // Any other argument is read as an integer: "7" and 7.9 both look for id 7. The first record
    // with an equal id wins.
    const Value id(integer_of(argument));
    for (const Value& record : collection_.asList()) {
        if (record.send("id") == id)
            return record;
    }
    return Value();
}

Value ArrayModelAdapter::find_by_id(const Value& id)
{
    // Unlike `find`, the id is not converted here; `eq` compares it as given.
    auto query = ArrayFinderQuery::make(collection_, Value::symbol("id"));
    return query->eq(id).first();
}

Value ArrayModelAdapter::order(const Value& field, const Value& block)
{
    // `order` replaces the query's list with a sorted new one, so the stored order stays as it is.
    auto query = ArrayFinderQuery::make(collection_);
    query->order(field, block);
    return query_value(std::move(query));
}

void ArrayModelAdapter::increment_next_id(const Value& id)
{
    // Counter 5 and id 3 give 6; counter 5 and id 10 give 11.
    next_id_ = std::max(next_id_, integer_of(id)) + 1;
}

void ArrayModelAdapter::assign_id(const Value& options)
{
    // Options that are no dictionary, such as nil, leave the options and the counter untouched.
    if (!options.isDictionary())
        return;
    auto& entries = options.asDictionary();
    const Value key = Value::symbol("id");
    const Value* given = entries.find(key);
    // A missing, nil or false id takes the counter's value. With counter 5 the record gets id 5,
    // and the line below moves the counter to max(5, 5) + 1 = 6. A given id 10 is kept, and the
    // counter becomes 11.
    if (!given || !given->truthy())
        entries.set(key, Value(next_id_));
    increment_next_id(*entries.find(key));
}

void ArrayModelAdapter::do_insert(const Value& record)
{
    insert(record);
}

void ArrayModelAdapter::do_delete(Record& record)
{
    auto& items = collection_.asList().items();
    for (auto it = items.begin(); it != items.end(); ++it) {
        // The record is matched by object identity, not by id. Only the first occurrence is
        // erased, and the notification is posted even when nothing was removed.
        if (it->isObject() && &it->asObject() == &record) {
            items.erase(it);
            break;
        }
    }
    record.issue_notification(Value::dictionary({ { Value::symbol("action"), Value("delete") } }));
}

void ArrayModelAdapter::add_to_store(const Value& record)
{
    insert(record);
    Record& stored = record.as<Record>();
    // The record is marked as already saved and unchanged, without running save hooks.
    stored.set_new_record(false);
    stored.set_dirty(false);
}

void ArrayModelAdapter::register_module()
{
    auto& rt = runtime::Runtime::instance();
    auto& array = rt.defineModule("ModelLayer::ArrayModelAdapter");
    // Ties `include_into` to the module's inclusion, so including the mixin sets up the class's
    // storage.
    run_on_include(array, include_into);
    array.define("adapter", [](const Call&) { return Value("Array Model Adapter"); });
    // Both this hook and `assign_id` give the construction options (first argument) an id from the
    // counter.
    array.define("before_initialize", [](const Call& call) {
        record_adapter(call).assign_id(call.arg(0));
        return Value();
    }, Visibility::Private);
    array.define("assign_id", [](const Call& call) {
        record_adapter(call).assign_id(call.arg(0));
        return Value();
    }, Visibility::Private);
    array.define("_next_id", [](const Call& call) { return Value(record_adapter(call).next_id()); }, Visibility::Private);
    array.define("increment_next_id", [](const Call& call) {
        record_adapter(call).increment_next_id(call.arg(0));
        return Value(record_adapter(call).next_id());
    });
    array.define("undelete", [](const Call& call) {
        // Appends the record again without a duplicate check, then posts the "add" notification.
        record_adapter(call).insert(call.self);
        call.selfAs<Record>().issue_notification(Value::dictionary({ { Value::symbol("action"), Value("add") } }));
        return Value();
    });
    array.define("collection", [](const Call& call) { return record_adapter(call).collection(); });
    array.define("add_to_store", [](const Call& call) {
        record_adapter(call).add_to_store(call.self);
        // Answers false after storing the record.
        return Value(false);
    });
    for (const char* name : { "length", "count" })
        array.define(name, [](const Call& call) { return Value(record_adapter(call).length()); });
    array.define("do_insert", [](const Call& call) {
        record_adapter(call).do_insert(call.self);
        return record_adapter(call).collection();
    }, Visibility::Private);
    // Answers true with no work: the stored records are the record objects themselves, so an
    // update has nothing to copy.
    array.define("do_update", [](const Call&) { return Value(true); }, Visibility::Private);
    array.define("do_delete", [](const Call& call) {
        record_adapter(call).do_delete(call.selfAs<Record>());
        return Value();
    }, Visibility::Private);
}

void ArrayModelAdapter::set_schema_version(const Value& version)
{
    // Stored as given; checking happens in the `schema_version` class method.
    schema_version_ = version;
}

} // namespace qw::model
