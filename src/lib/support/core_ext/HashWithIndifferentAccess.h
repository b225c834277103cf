#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::support {

using runtime::Args;
using runtime::Dictionary;
using runtime::Value;

// A dictionary in which a symbol key and the text of the same name reach one entry:
// symbol keys are stored as text, and dictionaries stored in it become indifferent too.
// An indifferent dictionary is a runtime Dictionary whose class is
// CoreExt::HashWithIndifferentAccess (also named HashWithIndifferentAccess at the top);
// these operations are its own, the others are the plain dictionary's.
class HashWithIndifferentAccess {
public:
    using MergeBlock = std::function<Value(const Value& key, const Value& old, const Value& given)>;

    static runtime::Class& classObject();
    static bool is(const Dictionary& hash);
    static bool is(const Value& value);

    // An empty indifferent dictionary.
    static std::shared_ptr<Dictionary> make();
    // The pairs of a dictionary converted, with its default value (a default block of the
    // argument is not carried over; an indifferent argument gives its default for nil).
    static std::shared_ptr<Dictionary> new_from_hash_copying_default(Dictionary& hash);
    // The class-level `[]`: keys and values given as a dictionary, a list of pairs or in turn.
    static std::shared_ptr<Dictionary> from_pairs(Args arguments);

    // A symbol key becomes its text; any other key stays.
    static Value convert_key(const Value& key);
    // A dictionary becomes an indifferent one (itself when it is one already); the
    // dictionary elements of a list become indifferent, in the list itself.
    static Value convert_value(const Value& value);

    static void store(Dictionary& hash, const Value& key, const Value& value);
    // `[]`: the stored value, else the default for the key (a missing symbol finds the
    // entry under its text; the default block is given the text form of the key).
    static Value get(Dictionary& hash, const Value& key);
    static Value default_for(Dictionary& hash, const Value& key = Value());
    static bool has_key(const Dictionary& hash, const Value& key);
    // KeyError "key not found: KEY" when missing and no fallback is given.
    static Value fetch(const Dictionary& hash, const Value& key, const std::optional<Value>& fallback = std::nullopt);
    static std::vector<Value> values_at(Dictionary& hash, Args keys);
    static std::optional<Value> delete_key(Dictionary& hash, const Value& key);
    // Merges another dictionary in; with a block, the block decides the value of a key
    // that both have. Answers the receiver.
    static Dictionary& update(Dictionary& hash, Dictionary& other, const MergeBlock& block = {});

    static std::shared_ptr<Dictionary> dup(Dictionary& hash);
    static std::shared_ptr<Dictionary> merge(Dictionary& hash, Dictionary& other, const MergeBlock& block = {});
    // The receiver's values win; the argument's keys come first and its default is kept.
    static std::shared_ptr<Dictionary> reverse_merge(Dictionary& hash, Dictionary& other);
    static Dictionary& reverse_merge_bang(Dictionary& hash, Dictionary& other);
    // The receiver then holds the argument's converted pairs and default value.
    static Dictionary& replace(Dictionary& hash, Dictionary& other);

    static std::shared_ptr<Dictionary> to_hash(Dictionary& hash);
    static std::shared_ptr<Dictionary> symbolize_keys(Dictionary& hash);
    static std::shared_ptr<Dictionary> deep_symbolize_keys(Dictionary& hash);
    static std::shared_ptr<Dictionary> stringify_keys(Dictionary& hash) { return dup(hash); }
    static Dictionary& stringify_keys_bang(Dictionary& hash) { return hash; }

private:
    static void setBaseDefault(Dictionary& target, const Value& value);
};

// A plain dictionary made indifferent (a copy); an indifferent one gives a copy too.
std::shared_ptr<Dictionary> with_indifferent_access(Dictionary& hash);
// The same for a plain dictionary; an indifferent one gives itself.
std::shared_ptr<Dictionary> nested_under_indifferent_access(Dictionary& hash);

// Access that honours the dictionary's own key rule (indifferent or plain).
bool hash_has_key(const Dictionary& hash, const Value& key);
Value hash_get(Dictionary& hash, const Value& key);
void hash_store(Dictionary& hash, const Value& key, const Value& value);
std::optional<Value> hash_delete(Dictionary& hash, const Value& key);
// An empty dictionary of the same class as the argument, without default.
std::shared_ptr<Dictionary> new_hash_like(const Dictionary& hash);

} // namespace qw::support
