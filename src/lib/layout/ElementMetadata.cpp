/*
 * Keeps one dictionary per object in a process-wide table keyed by the object's address. Each
 * entry holds a weak reference that confirms the address still belongs to the same object. of()
 * finds or makes the dictionary, appendId and idOf write and read the trellis_ids list inside it,
 * and liveEntries sweeps before counting.
 */
#include "lib/layout/ElementMetadata.h"

#include <unordered_map>

#include "runtime/ArgumentError.h"
#include "runtime/Object.h"

namespace qw::layout {

using runtime::Value;

namespace {

struct Entry {
    // Weak, so the table never keeps an element alive. Comparing its lock with the caller's
    // pointer tells a reused address apart from the original object.
    std::weak_ptr<runtime::Object> owner;
    Value dictionary;
};

struct Table {
    std::unordered_map<const runtime::Object*, Entry> entries;
    // The entry count at which adding a new key triggers a sweep first.
    std::size_t sweepAt = 64;

    void sweep()
    {
        std::erase_if(entries, [](const auto& item) { return item.second.owner.expired(); });
        // The next threshold is twice the survivors, but at least 64. For example, 100 live
        // entries after a sweep put the next sweep at 200.
        sweepAt = std::max<std::size_t>(64, entries.size() * 2);
    }
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

Value ElementMetadata::of(const Value& element)
{
    if (!element.isObject())
        throw runtime::ArgumentError("no layout metadata for " + element.inspect() + ": not an object");
    std::shared_ptr<runtime::Object> object = element.objectPointer();
    Table& t = table();
    auto it = t.entries.find(object.get());
    if (it != t.entries.end() && it->second.owner.lock() == object)
        return it->second.dictionary;
    // Sweeps only when a new key is about to be added; a stale entry at this address is
    // overwritten below instead.
    if (it == t.entries.end() && t.entries.size() >= t.sweepAt)
        t.sweep();
    Entry entry {object, Value::dictionary()};
    Value dictionary = entry.dictionary;
    // insert_or_assign replaces a dead object's entry at a reused address with a fresh, empty
    // dictionary.
    t.entries.insert_or_assign(object.get(), std::move(entry));
    return dictionary;
}

void ElementMetadata::appendId(const Value& element, const Value& id)
{
    runtime::Dictionary& meta = of(element).asDictionary();
    Value key = Value::symbol("trellis_ids");
    Value ids = meta.get(key);
    // A missing key or any falsy value gets a new list stored in the dictionary before the push.
    if (!ids.truthy()) {
        ids = Value::list();
        meta.set(key, ids);
    }
    ids.asList().push(id);
}

Value ElementMetadata::idOf(const Value& element)
{
    Value ids = of(element).asDictionary().get(Value::symbol("trellis_ids"));
    if (!ids.isList() || ids.asList().empty())
        return Value();
    return ids.asList().items().back();
}

std::size_t ElementMetadata::liveEntries()
{
    Table& t = table();
    t.sweep();
    return t.entries.size();
}

} // namespace qw::layout
