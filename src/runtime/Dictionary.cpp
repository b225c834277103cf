#include "runtime/Dictionary.h"

#include "runtime/Class.h"
#include "runtime/KeyError.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

Dictionary::Dictionary(const Dictionary& other)
    : std::enable_shared_from_this<Dictionary>()
    , entries_(other.entries_)
    , index_(other.index_)
    , defaultValue_(other.defaultValue_)
    , defaultBlock_(other.defaultBlock_)
    , subclass_(other.subclass_)
{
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

const Value* Dictionary::find(const Value& key) const
{
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

Value* Dictionary::find(const Value& key)
{
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

Value Dictionary::get(const Value& key)
{
    if (auto* v = find(key))
        return *v;
    if (!defaultBlock_.isNil()) {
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
    if (auto* v = find(key)) {
        *v = std::move(value);
        return;
    }
    if (key.isText())
        key = key.dup();
    index_.emplace(key, entries_.size());
    entries_.push_back({ std::move(key), std::move(value) });
}

// g++ 12 wrongly reports a moved Value's shared pointer as maybe uninitialized here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<Value> Dictionary::erase(const Value& key)
{
    auto it = index_.find(key);
    if (it == index_.end())
        return std::nullopt;
    auto position = it->second;
    std::optional<Value> removed(std::in_place, std::move(entries_[position].value));
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [k, i] : index_) {
        if (i > position)
            --i;
    }
    return removed;
}
#pragma GCC diagnostic pop

void Dictionary::clear()
{
    entries_.clear();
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
    defaultBlock_ = Value();
}

void Dictionary::setDefaultBlock(Value block)
{
    if (!block.isNil() && !block.isBlock())
        throw TypeError("wrong default type " + block.classOf().name() + " (expected Proc)");
    defaultBlock_ = std::move(block);
    defaultValue_ = Value();
}

}
