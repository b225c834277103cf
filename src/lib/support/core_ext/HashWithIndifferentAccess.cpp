/*
 * Implements indifferent dictionaries as ordinary runtime Dictionaries tagged with the
 * CoreExt::HashWithIndifferentAccess class. It also provides free accessors that dispatch on that
 * tag. Keys pass through convert_key and values through convert_value on the way in. update is the
 * central merge that new_from_hash_copying_default, from_pairs, dup, merge and replace are built
 * on. The class object is created lazily on first use by is, make and the other callers.
 */
#include "lib/support/core_ext/HashWithIndifferentAccess.h"

#include "lib/support/core_ext/HashKeys.h"
#include "runtime/ArgumentError.h"
#include "runtime/KeyError.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::List;
using runtime::Runtime;

runtime::Class& HashWithIndifferentAccess::classObject()
{
    // A function-local static, so the module and class are defined only once, on first call. The
    // top-level constant is set only when it is not already defined, so an existing binding is
    // left alone.
    static runtime::Class& type = [] () -> runtime::Class& {
        Runtime& rt = Runtime::instance();
        rt.defineModule("CoreExt");
        runtime::Class& c = rt.defineClass("CoreExt::HashWithIndifferentAccess", &rt.classNamed("Hash"));
        if (!rt.constant("HashWithIndifferentAccess"))
            rt.setConstant("HashWithIndifferentAccess", c.self());
        return c;
    }();
    return type;
}

bool HashWithIndifferentAccess::is(const Dictionary& hash)
{
    // A plain dictionary has no subclass pointer. isSubclassOf also accepts subclasses of the
    // indifferent class.
    return hash.subclass() && hash.subclass()->isSubclassOf(classObject());
}

bool HashWithIndifferentAccess::is(const Value& value)
{
    return value.isDictionary() && is(value.asDictionary());
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::make()
{
    auto hash = std::make_shared<Dictionary>();
    hash->setSubclass(&classObject());
    return hash;
}

void HashWithIndifferentAccess::setBaseDefault(Dictionary& target, const Value& value)
{
    target.setDefaultValue(value);
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::new_from_hash_copying_default(Dictionary& hash)
{
    // update converts the source's keys and values. For an indifferent source, default_for with a
    // nil key gives the default, so a default block is evaluated once and its result stored as a
    // fixed value. For a plain source, only the default value is taken.
    auto result = make();
    update(*result, hash);
    setBaseDefault(*result, is(hash) ? default_for(hash) : hash.defaultValue());
    return result;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::from_pairs(Args arguments)
{
    auto plain = std::make_shared<Dictionary>();
    // Three call shapes are accepted: a single dictionary, a single list of pairs, or keys and
    // values alternating. Example: a list element [1,2,3] raises "invalid number of elements (3
    // for 1..2)", and a non-list element reports 1.
    if (arguments.size() == 1 && arguments[0].isDictionary()) {
        for (const auto& entry : arguments[0].asDictionary())
            plain->set(entry.key, entry.value);
    } else if (arguments.size() == 1 && arguments[0].isList()) {
        for (const auto& pair : arguments[0].asList()) {
            if (!pair.isList() || pair.asList().empty() || pair.asList().size() > 2)
                throw runtime::ArgumentError("invalid number of elements (" +
                                             std::to_string(pair.isList() ? pair.asList().size() : 1) +
                                             " for 1..2)");
            plain->set(pair.asList()[0], pair.asList().at(1));
        }
    } else {
        // With no arguments the count is even, and the result is empty. Three arguments raise.
        if (arguments.size() % 2 != 0)
            throw runtime::ArgumentError("odd number of arguments for Hash");
        for (size_t i = 0; i < arguments.size(); i += 2)
            plain->set(arguments[i], arguments[i + 1]);
    }
    // The pairs are collected into a plain dictionary first, so a repeated key keeps its last
    // value. update then converts everything at once.
    auto result = make();
    update(*result, *plain);
    return result;
}

Value HashWithIndifferentAccess::convert_key(const Value& key)
{
    // Only symbols change: :a becomes "a". Text, numbers and other keys stay as they are.
    return key.isSymbol() ? Value(key.asSymbol().name()) : key;
}

Value HashWithIndifferentAccess::convert_value(const Value& value)
{
    // A dictionary becomes nested_under_indifferent_access, which is the same object if it is
    // already indifferent. A list is rewritten element by element in place, so the caller's list
    // sees the converted elements too.
    if (value.isDictionary())
        return Value(nested_under_indifferent_access(value.asDictionary()));
    if (value.isList()) {
        for (auto& element : value.asList())
            element = convert_value(element);
    }
    return value;
}

void HashWithIndifferentAccess::store(Dictionary& hash, const Value& key, const Value& value)
{
    hash.set(convert_key(key), convert_value(value));
}

Value HashWithIndifferentAccess::default_for(Dictionary& hash, const Value& key)
{
    // get already tried the key as given. For a symbol key this looks up its text form, so get(h,
    // :a) finds an entry stored under "a". The default block receives the dictionary and the
    // converted key. With the nil default argument, the result is the block's answer for nil or
    // the default value.
    Value k = convert_key(key);
    if (key.isSymbol()) {
        if (const Value* stored = hash.find(k))
            return *stored;
    }
    if (!hash.defaultBlock().isNil())
        return hash.defaultBlock().call({Value(hash.shared_from_this()), k});
    return hash.defaultValue();
}

Value HashWithIndifferentAccess::get(Dictionary& hash, const Value& key)
{
    // A text key is found here directly; only misses reach default_for.
    if (const Value* stored = hash.find(key))
        return *stored;
    return default_for(hash, key);
}

bool HashWithIndifferentAccess::has_key(const Dictionary& hash, const Value& key)
{
    return hash.contains(convert_key(key));
}

Value HashWithIndifferentAccess::fetch(const Dictionary& hash, const Value& key, const std::optional<Value>& fallback)
{
    // The fallback counts as given whenever the optional is set, even when its value is nil. The
    // KeyError names the converted key.
    Value k = convert_key(key);
    if (const Value* stored = hash.find(k))
        return *stored;
    if (fallback)
        return *fallback;
    throw runtime::KeyError("key not found: " + k.inspect(), k);
}

std::vector<Value> HashWithIndifferentAccess::values_at(Dictionary& hash, Args keys)
{
    std::vector<Value> values;
    // A missing key gives the dictionary's default, not an error.
    for (const auto& key : keys)
        values.push_back(get(hash, convert_key(key)));
    return values;
}

std::optional<Value> HashWithIndifferentAccess::delete_key(Dictionary& hash, const Value& key)
{
    // Answers an empty optional when the key is absent.
    return hash.erase(convert_key(key));
}

Dictionary& HashWithIndifferentAccess::update(Dictionary& hash, Dictionary& other, const MergeBlock& block)
{
    // The pairs are copied first, so other may be the receiver itself. An indifferent other
    // already holds converted keys and values, so they are set directly, and the block runs only
    // when the key already exists.
    const std::vector<Dictionary::Entry> pairs = other.entries();
    if (is(other)) {
        for (const auto& [key, given] : pairs) {
            const Value* old = hash.find(key);
            hash.set(key, block && old ? block(key, *old, given) : given);
        }
        return hash;
    }
    // For a plain other, each key and value is converted through has_key, get and store. The block
    // receives the converted key and the receiver's current value.
    for (const auto& [key, given] : pairs) {
        Value value = given;
        if (block && has_key(hash, key))
            value = block(convert_key(key), get(hash, key), given);
        store(hash, key, value);
    }
    return hash;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::dup(Dictionary& hash)
{
    // The copy keeps the exact subclass. The default is resolved through default_for, so a default
    // block's answer for nil becomes a fixed default value.
    auto copy = std::make_shared<Dictionary>();
    copy->setSubclass(hash.subclass());
    update(*copy, hash);
    setBaseDefault(*copy, default_for(hash));
    return copy;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::merge(Dictionary& hash, Dictionary& other, const MergeBlock& block)
{
    auto copy = dup(hash);
    update(*copy, other, block);
    return copy;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::reverse_merge(Dictionary& hash, Dictionary& other)
{
    // The argument is made indifferent with its default, and then the receiver is merged in. The
    // receiver's values win, and the argument's keys keep their place in front.
    return merge(*new_from_hash_copying_default(other), hash);
}

Dictionary& HashWithIndifferentAccess::reverse_merge_bang(Dictionary& hash, Dictionary& other)
{
    // The merged result is built fully before replace clears the receiver.
    return replace(hash, *reverse_merge(hash, other));
}

Dictionary& HashWithIndifferentAccess::replace(Dictionary& hash, Dictionary& other)
{
    // The converted copy is made before clear(), so replace(h, h) still works from h's old pairs.
    auto converted = new_from_hash_copying_default(other);
    hash.clear();
    for (const auto& entry : converted->entries())
        hash.set(entry.key, entry.value);
    hash.setDefaultValue(converted->defaultValue());
    return hash;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::to_hash(Dictionary& hash)
{
    // The result has no subclass, so it is a plain Dictionary. Its keys stay text, and its default
    // is resolved once through default_for.
    auto plain = std::make_shared<Dictionary>();
    plain->setDefaultValue(default_for(hash));
    for (const auto& entry : hash.entries())
        plain->set(entry.key, entry.value);
    return plain;
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::symbolize_keys(Dictionary& hash)
{
    // Symbolizing happens on the plain copy. On an indifferent dictionary, the symbols would be
    // turned back into text.
    return support::symbolize_keys(*to_hash(hash));
}

std::shared_ptr<Dictionary> HashWithIndifferentAccess::deep_symbolize_keys(Dictionary& hash)
{
    return support::deep_symbolize_keys(*to_hash(hash));
}

std::shared_ptr<Dictionary> with_indifferent_access(Dictionary& hash)
{
    // A copy is made in both branches, so the caller never shares the receiver.
    if (HashWithIndifferentAccess::is(hash))
        return HashWithIndifferentAccess::dup(hash);
    return HashWithIndifferentAccess::new_from_hash_copying_default(hash);
}

std::shared_ptr<Dictionary> nested_under_indifferent_access(Dictionary& hash)
{
    // Answers the same object, so later changes through either reference are seen by both. This
    // requires the dictionary to be owned by a shared_ptr.
    if (HashWithIndifferentAccess::is(hash))
        return hash.shared_from_this();
    return HashWithIndifferentAccess::new_from_hash_copying_default(hash);
}

bool hash_has_key(const Dictionary& hash, const Value& key)
{
    // These helpers are what HashSubsets uses, so a single code path serves both kinds of
    // dictionary.
    return HashWithIndifferentAccess::is(hash) ? HashWithIndifferentAccess::has_key(hash, key) : hash.contains(key);
}

Value hash_get(Dictionary& hash, const Value& key)
{
    return HashWithIndifferentAccess::is(hash) ? HashWithIndifferentAccess::get(hash, key) : hash.get(key);
}

void hash_store(Dictionary& hash, const Value& key, const Value& value)
{
    if (HashWithIndifferentAccess::is(hash))
        HashWithIndifferentAccess::store(hash, key, value);
    else
        hash.set(key, value);
}

std::optional<Value> hash_delete(Dictionary& hash, const Value& key)
{
    return HashWithIndifferentAccess::is(hash) ? HashWithIndifferentAccess::delete_key(hash, key) : hash.erase(key);
}

std::shared_ptr<Dictionary> new_hash_like(const Dictionary& hash)
{
    // Only the class is copied; the default value and default block are not.
    auto result = std::make_shared<Dictionary>();
    result->setSubclass(hash.subclass());
    return result;
}

} // namespace qw::support
