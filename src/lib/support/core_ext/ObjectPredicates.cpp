/*
 * Holds the object model's general predicates and helpers. try_ and try_bang call an operation by
 * name on any non-nil receiver, or yield the receiver to a block. blank answers built-in kinds
 * directly, then falls back to empty? and truthiness, and present and presence build on it.
 * deep_dup copies lists and dictionaries recursively and calls dup only on duplicable values. The
 * remaining functions query a value's operations or instance variables.
 */
#include "lib/support/core_ext/ObjectPredicates.h"

#include "lib/support/core_ext/EnumerableHelpers.h"
#include "lib/support/core_ext/HashSubsets.h"
#include "lib/support/core_ext/TextBlank.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Object.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Dictionary;
using runtime::List;
using runtime::Symbol;

namespace {

// Accepts a symbol or a text. Any other value, nil included, raises TypeError.
Symbol operationName(const Value& name)
{
    if (name.isSymbol())
        return name.asSymbol();
    if (name.isText())
        return Symbol(name.asText());
    throw runtime::TypeError(name.inspect() + " is not a symbol nor a string");
}

} // namespace

// Without arguments and without a block, the name is nil, so operationName raises TypeError.
Value try_(const Value& receiver, Args args, const Value& block)
{
    if (receiver.isNil())
        return Value();
    if (args.empty() && !block.isNil())
        return block.call({receiver});
    Value name = args.empty() ? Value() : args[0];
    // An operation the receiver does not answer gives nil rather than raising.
    if (!receiver.respondsTo(operationName(name)))
        return Value();
    return receiver.publicSend(operationName(name), args.subspan(1), block);
}

// Unlike try_, there is no respondsTo check, so errors from the call propagate.
Value try_bang(const Value& receiver, Args args, const Value& block)
{
    if (receiver.isNil())
        return Value();
    if (args.empty() && !block.isNil())
        return block.call({receiver});
    if (args.empty())
        throw runtime::ArgumentError("no method name given");
    return receiver.publicSend(operationName(args[0]), args.subspan(1), block);
}

bool blank(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Nil:
    case Value::Kind::False:
        return true;
    case Value::Kind::True:
    case Value::Kind::Integer:
    case Value::Kind::Float:
        return false;
    case Value::Kind::Text:
        return blank(std::string_view(value.asText()));
    case Value::Kind::List:
        return value.asList().empty();
    case Value::Kind::Dictionary:
        return value.asDictionary().empty();
    default:
        break;
    }
    // Kinds without a fixed rule use empty? when they answer it, and otherwise fall back to
    // falsiness.
    static const Symbol empty("empty?");
    if (value.respondsTo(empty))
        return value.send(empty).truthy();
    return !value.truthy();
}

bool present(const Value& value)
{
    return !blank(value);
}

Value presence(const Value& value)
{
    return present(value) ? value : Value();
}

// Nil, booleans, symbols, integers and floats are answered as not duplicable. deep_dup returns
// them as they are.
bool duplicable(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Nil:
    case Value::Kind::True:
    case Value::Kind::False:
    case Value::Kind::Symbol:
    case Value::Kind::Integer:
    case Value::Kind::Float:
        return false;
    default:
        return true;
    }
}

Value deep_dup(const Value& value)
{
    if (value.isList()) {
        auto copy = std::make_shared<List>();
        for (const auto& element : value.asList())
            copy->push(deep_dup(element));
        return Value(copy);
    }
    if (value.isDictionary()) {
        const Dictionary& hash = value.asDictionary();
        // dup_hash supplies the copy's structure. Each entry is then set under a deep-copied key
        // with a deep-copied value, iterating over a snapshot vector of the source entries.
        auto copy = dup_hash(hash);
        for (const auto& [key, element] : std::vector(hash.entries())) {
            Value keyCopy = deep_dup(key);
            copy->set(std::move(keyCopy), deep_dup(element));
        }
        return Value(copy);
    }
    return duplicable(value) ? value.dup() : value;
}

bool acts_like(const Value& value, const Value& duckType)
{
    // For example, duck type "time" checks for acts_like_time?.
    return value.respondsTo(Symbol("acts_like_" + duckType.toText() + "?"));
}

bool in(const Value& value, const Value& collection)
{
    // Ranges, lists, dictionaries and texts are checked through includes without sending include?.
    if (collection.isRange() || collection.isList() || collection.isDictionary() || collection.isText())
        return includes(collection, value);
    try {
        return collection.send(Symbol("include?"), {value}).truthy();
    } catch (const runtime::NoMethodError&) {
        throw runtime::ArgumentError("The parameter passed to #in? must respond to #include?");
    }
}

Value instance_values(const Value& value)
{
    auto result = std::make_shared<Dictionary>();
    if (auto object = value.objectPointer())
        for (const auto& [name, v] : object->instanceVariables())
            result->set(Value(name.name().substr(1)), v);
    return Value(result);
}

Value instance_variable_names(const Value& value)
{
    auto result = std::make_shared<List>();
    if (auto object = value.objectPointer())
        for (const auto& entry : object->instanceVariables())
            result->push(Value(entry.first.name()));
    return Value(result);
}

} // namespace qw::support
