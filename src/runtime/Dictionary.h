#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {

class InstanceVariables;

// The language's dictionary: shared, mutable, in insertion order (replacing a value keeps
// the key's place). Keys match by `Value::eql` (1 and 1.0 are different keys); a text
// key is copied when stored, so changing the caller's text later does not move the entry.
// A dictionary may have a default value or a default block (called with the dictionary
// and the key), which `get` answers for a missing key; setting one clears the other.
class Dictionary : public std::enable_shared_from_this<Dictionary> {
public:
    struct Entry {
        Value key;
        Value value;
    };

    Dictionary();
    // A copy keeps the subclass and the fields; assigning leaves the fields alone.
    Dictionary(const Dictionary& other);
    ~Dictionary();
    Dictionary& operator=(const Dictionary& other);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(const Value& key) const { return position(key).has_value(); }
    const Value* find(const Value& key) const;
    Value* find(const Value& key);
    // The value for key, or the default (value or block) when the key is missing.
    Value get(const Value& key);
    // The value for key; KeyError "key not found: KEY" (the inspected key) when missing.
    const Value& fetch(const Value& key) const;
    void set(Value key, Value value);
    std::optional<Value> erase(const Value& key);
    void clear();

    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    std::vector<Value> keys() const;
    std::vector<Value> values() const;

    const Value& defaultValue() const { return defaultValue_; }
    void setDefaultValue(Value v);
    const Value& defaultBlock() const { return defaultBlock_; }
    void setDefaultBlock(Value block);

    // A subclass of the language's dictionary class that this one is an instance of, if any.
    Class* subclass() const { return subclass_; }
    void setSubclass(Class* c) { subclass_ = c; }

    // Instance variables of the dictionary, null until the first is set.
    const InstanceVariables* fields() const { return fields_.get(); }
    InstanceVariables& mutableFields();

private:
    // Up to this many entries a key is found by a linear search, which beats hashing for
    // the small dictionaries that records and options use; above it by the index.
    static constexpr std::size_t linear_limit = 8;
    bool indexed() const { return entries_.size() > linear_limit; }
    std::optional<std::size_t> position(const Value& key) const;

    std::vector<Entry> entries_;
    // Position of each key while the dictionary is larger than linear_limit; empty below.
    std::unordered_map<Value, std::size_t, ValueHash, ValueEql> index_;
    Value defaultValue_;
    Value defaultBlock_;
    Class* subclass_ = nullptr;
    std::unique_ptr<InstanceVariables> fields_;
};

}
