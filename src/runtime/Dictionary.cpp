/*
 * Stores key-value entries in insertion order in a vector and finds keys by linear search while
 * there are at most linear_limit entries. Past that, it uses a hash index from key to position
 * that set and erase keep in step with the vector. It also handles the default value or block for
 * missing keys and lazily creates the dictionary's instance variables.
 */
#include "runtime/Dictionary.h"

#include "runtime/Class.h"
#include "runtime/InstanceVariables.h"
#include "runtime/KeyError.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

// The enable_shared_from_this base starts fresh, so the copy is not tied to the original's owner.
// The fields are deep-copied, so the two dictionaries never share instance variables.
Dictionary::Dictionary(const Dictionary& other)
    : std::enable_shared_from_this<Dictionary>()
    , entries_(other.entries_)
    , index_(other.index_)
    , defaultValue_(other.defaultValue_)
    , defaultBlock_(other.defaultBlock_)
    , subclass_(other.subclass_)
    , fields_(other.fields_ ? std::make_unique<InstanceVariables>(*other.fields_) : nullptr)
{
}

Dictionary::Dictionary() = default;

Dictionary::~Dictionary() = default;

InstanceVariables& Dictionary::mutableFields()
{
    // Created on first write only, so a dictionary without instance variables holds no table.
    if (!fields_)
        fields_ = std::make_unique<InstanceVariables>();
    return *fields_;
}

Dictionary& Dictionary::operator=(const Dictionary& other)
{
    entries_ = other.entries_;
    index_ = other.index_;
    defaultValue_ = other.defaultValue_;
    defaultBlock_ = other.defaultBlock_;
    subclass_ = other.subclass_;
    return *this;
}

std::optional<std::size_t> Dictionary::position(const Value& key) const
{
    // At most linear_limit entries: compares each key with ValueEql in order, so the first match
    // in insertion order is found.
    if (!indexed()) {
        ValueEql eql;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (eql(entries_[i].key, key))
                return i;
        }
        return std::nullopt;
    }
    auto it = index_.find(key);
    if (it == index_.end())
        return std::nullopt;
    return it->second;
}

const Value* Dictionary::find(const Value& key) const
{
    auto found = position(key);
    return found ? &entries_[*found].value : nullptr;
}

Value* Dictionary::find(const Value& key)
{
    auto found = position(key);
    return found ? &entries_[*found].value : nullptr;
}

Value Dictionary::get(const Value& key)
{
    if (auto* v = find(key))
        return *v;
    if (!defaultBlock_.isNil()) {
        // The block receives the dictionary itself only when a shared_ptr owns it. Otherwise it
        // gets nil, which keeps shared_from_this from failing on an unowned dictionary.
        Value self = weak_from_this().lock() ? Value(shared_from_this()) : Value();
        return defaultBlock_.call({ self, key });
    }
    return defaultValue_;
}

const Value& Dictionary::fetch(const Value& key) const
{
    if (auto* v = find(key))
        return *v;
    throw KeyError("key not found: " + key.inspect(), key);
}

void Dictionary::set(Value key, Value value)
{
    // An existing key keeps its place and only its value changes.
    if (auto* v = find(key)) {
        *v = std::move(value);
        return;
    }
    if (key.isText())
        key = key.dup();
    entries_.push_back({ std::move(key), std::move(value) });
    // The ninth entry builds the index from all entries at once. From then on, each new entry adds
    // only its own position.
    if (entries_.size() == linear_limit + 1) {
        index_.reserve(entries_.size() * 2);
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_.emplace(entries_[i].key, i);
    } else if (indexed()) {
        index_.emplace(entries_.back().key, entries_.size() - 1);
    }
}

// g++ 12 wrongly reports a moved Value's shared pointer as maybe uninitialized here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<Value> Dictionary::erase(const Value& key)
{
    auto found = position(key);
    if (!found)
        return std::nullopt;
    auto at = *found;
    // The value is moved out before the entry is erased, so the caller gets it back.
    std::optional<Value> removed(std::in_place, std::move(entries_[at].value));
    // indexed() still sees the size from before the erase, so the index holds this key here.
    if (indexed())
        index_.erase(entries_[at].key);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Dropping from 9 to 8 entries discards the index. Otherwise, every later position shifts down
    // by one: erasing position 3 of 10 moves positions 4 to 9 to 3 to 8.
    if (!indexed()) {
        index_.clear();
    } else {
        for (auto& [k, i] : index_) {
            if (i > at)
                --i;
        }
    }
    return removed;
}
#pragma GCC diagnostic pop

void Dictionary::clear()
{
    entries_.clear();
    // The default value and default block survive a clear.
    index_.clear();
}

std::vector<Value> Dictionary::keys() const
{
    std::vector<Value> result;
    result.reserve(entries_.size());
    for (auto& e : entries_)
        result.push_back(e.key);
    return result;
}

std::vector<Value> Dictionary::values() const
{
    std::vector<Value> result;
    result.reserve(entries_.size());
    for (auto& e : entries_)
        result.push_back(e.value);
    return result;
}

void Dictionary::setDefaultValue(Value v)
{
    defaultValue_ = std::move(v);
    // Setting a value drops any block, so get never has to choose between the two.
    defaultBlock_ = Value();
}

void Dictionary::setDefaultBlock(Value block)
{
    // nil is accepted and leaves the dictionary with no default at all.
    if (!block.isNil() && !block.isBlock())
        throw TypeError("wrong default type " + block.classOf().name() + " (expected Proc)");
    defaultBlock_ = std::move(block);
    defaultValue_ = Value();
}

}
