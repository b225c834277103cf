#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

#include "runtime/Symbol.h"
#include "runtime/Time.h"

namespace qw::runtime {

class Block;
class Class;
class Dictionary;
class List;
class Object;
class Range;
class Value;

// The arguments of a call: a view of values that the caller keeps alive for the call.
using Args = std::span<const Value>;

// A value of the object model. Nil, true, false, integers, floats and symbols are
// immediate; texts, lists and dictionaries are shared, mutable objects with identity
// (copying a Value copies the reference; `dup` copies the object); ranges are immutable;
// times are values; objects (including classes and modules) and blocks are references.
//
// Equality (`==`) is the language's: 1 == 1.0, 1 != "1", a symbol is not its text, lists
// and dictionaries compare by contents, objects by `Object::equals`. Dictionary keys use
// the stricter `eql` (1 and 1.0 are different keys) with `hash`.
class Value {
public:
    enum class Kind { Nil, True, False, Integer, Float, Text, Symbol, List, Dictionary, Range, Time, Object, Block };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : data_(b) { }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t>)
    Value(T i) : data_(checkedInteger(i)) { }
    Value(double d) : data_(d) { }
    Value(float d) : data_(static_cast<double>(d)) { }
    Value(const char* text) : Value(std::string(text)) { }
    Value(std::string_view text) : Value(std::string(text)) { }
    Value(std::string text) : data_(std::make_shared<std::string>(std::move(text))) { }
    Value(Symbol s) : data_(s) { }
    Value(std::shared_ptr<List> list);
    Value(std::shared_ptr<Dictionary> dictionary);
    Value(std::shared_ptr<const Range> range);
    Value(const Time& time) : data_(time) { }
    Value(std::shared_ptr<Block> block);
    template <std::derived_from<Object> T>
    Value(std::shared_ptr<T> object) : Value(std::shared_ptr<Object>(std::move(object))) { }
    Value(std::shared_ptr<Object> object);
    // A pointer that is not a text would silently become `true`.
    template <typename T>
    Value(T*) = delete;

    // Builders.
    static Value symbol(std::string_view name) { return Value(Symbol(name)); }
    static Value list(std::initializer_list<Value> items = {});
    static Value dictionary(std::initializer_list<std::pair<Value, Value>> entries = {});
    static Value range(Value begin, Value end, bool exclusive = false);
    // A block taking the call's arguments; `arity` is its number of parameters (-1: any).
    static Value block(std::function<Value(Args)> fn, int arity = -1);

    Kind kind() const;
    bool isNil() const { return std::holds_alternative<std::monostate>(data_); }
    bool isTrue() const { return data_.index() == 1 && std::get<bool>(data_); }
    bool isFalse() const { return data_.index() == 1 && !std::get<bool>(data_); }
    bool isBoolean() const { return std::holds_alternative<bool>(data_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(data_); }
    bool isFloat() const { return std::holds_alternative<double>(data_); }
    bool isNumber() const { return isInteger() || isFloat(); }
    bool isText() const { return std::holds_alternative<std::shared_ptr<std::string>>(data_); }
    bool isSymbol() const { return std::holds_alternative<Symbol>(data_); }
    bool isList() const { return std::holds_alternative<std::shared_ptr<List>>(data_); }
    bool isDictionary() const { return std::holds_alternative<std::shared_ptr<Dictionary>>(data_); }
    bool isRange() const { return std::holds_alternative<std::shared_ptr<const Range>>(data_); }
    bool isTime() const { return std::holds_alternative<Time>(data_); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(data_); }
    bool isBlock() const { return std::holds_alternative<std::shared_ptr<Block>>(data_); }
    // Only nil and false are false.
    bool truthy() const { return !isNil() && !isFalse(); }

    // Typed access. A value of another kind raises TypeError
    // ("no implicit conversion of String into Integer").
    bool asBoolean() const;
    std::int64_t asInteger() const;
    double asFloat() const;  // a float, or an integer converted
    const std::string& asText() const;
    std::string& mutableText() const;  // the shared text itself
    Symbol asSymbol() const;
    List& asList() const;
    Dictionary& asDictionary() const;
    const Range& asRange() const;
    const Time& asTime() const;
    Block& asBlock() const;
    Object& asObject() const;
    std::shared_ptr<Object> objectPointer() const;  // null unless an object
    // The object as a C++ type; TypeError when it is not one.
    template <typename T>
    T& as() const;
    template <typename T>
    std::shared_ptr<T> pointerAs() const;  // null when not a T

    // The language's equality, its strict form for dictionary keys, and its hash.
    friend bool operator==(const Value& a, const Value& b) { return a.equals(b); }
    bool equals(const Value& other) const;
    bool eql(const Value& other) const;
    std::size_t hash() const;
    bool identical(const Value& other) const;  // same object (or same immediate value)
    // The identity of a reference (its address), or a number derived from an immediate.
    std::uintptr_t identity() const;

    // Ordering of numbers (mixed), texts, symbols, times and lists; nothing when not comparable.
    std::optional<int> compare(const Value& other) const;
    // Arithmetic on integers (overflow raises RangeError) and floats; `+` also joins texts
    // and lists. Integer division floors, as does the sign of `%` (it follows the divisor).
    friend Value operator+(const Value& a, const Value& b);
    friend Value operator-(const Value& a, const Value& b);
    friend Value operator*(const Value& a, const Value& b);
    friend Value operator/(const Value& a, const Value& b);
    friend Value operator%(const Value& a, const Value& b);
    Value operator-() const;

    // The language's `to_s` and `inspect` texts (objects answer them by dispatch).
    std::string toText() const;
    std::string inspect() const;
    // The one rule for writing floats: shortest round-trip digits, ".0" on whole numbers,
    // fixed notation for 1e-4 <= |x| < 1e16, otherwise "1.0e+16" / "1.0e-05".
    static std::string formatFloat(double d);

    // Copies: `dup` copies a text, list or dictionary (not its elements) and an object's
    // fields; immediates, ranges and blocks are returned as they are. `deepCopy` also
    // copies the texts, lists and dictionaries inside, keeping shared parts shared.
    Value dup() const;
    Value deepCopy() const;

    // Dispatch by name (see Runtime.h): `send` reaches private operations, `publicSend`
    // does not; `respondsTo` answers for public and protected operations.
    Value send(Symbol name, Args args = {}, const Value& block = Value()) const;
    Value send(Symbol name, std::initializer_list<Value> args, const Value& block = Value()) const;
    Value publicSend(Symbol name, Args args = {}, const Value& block = Value()) const;
    Value publicSend(Symbol name, std::initializer_list<Value> args, const Value& block = Value()) const;
    bool respondsTo(Symbol name, bool includePrivate = false) const;
    // Calls a block, or sends `call` to any other value (nil raises NoMethodError).
    Value call(Args args = {}, const Value& block = Value()) const;
    Value call(std::initializer_list<Value> args, const Value& block = Value()) const;
    // The class of the value in the object model.
    Class& classOf() const;

private:
    template <typename T>
    static std::int64_t checkedInteger(T i);
    [[noreturn]] void raiseConversion(std::string_view into) const;
    [[noreturn]] void raiseObjectConversion(const char* mangledTypeName) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::shared_ptr<std::string>, Symbol, std::shared_ptr<List>,
        std::shared_ptr<Dictionary>, std::shared_ptr<const Range>, Time, std::shared_ptr<Object>, std::shared_ptr<Block>>
        data_;
};

[[noreturn]] void raiseIntegerRange(std::string_view detail);

template <typename T>
std::int64_t Value::checkedInteger(T i)
{
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
        if (i > static_cast<std::make_unsigned_t<std::int64_t>>(INT64_MAX))
            raiseIntegerRange("integer " + std::to_string(i) + " too big for a 64-bit integer");
    }
    return static_cast<std::int64_t>(i);
}

template <typename T>
std::shared_ptr<T> Value::pointerAs() const
{
    if (!isObject())
        return nullptr;
    return std::dynamic_pointer_cast<T>(std::get<std::shared_ptr<Object>>(data_));
}

template <typename T>
T& Value::as() const
{
    if (auto* object = std::get_if<std::shared_ptr<Object>>(&data_)) {
        if (auto* p = dynamic_cast<T*>(object->get()))
            return *p;
    }
    raiseObjectConversion(typeid(T).name());
}

struct ValueHash {
    std::size_t operator()(const Value& v) const { return v.hash(); }
};
struct ValueEql {
    bool operator()(const Value& a, const Value& b) const { return a.eql(b); }
};

// Shorthand for Value::symbol, for code that names many symbols.
inline Value sym(std::string_view name) { return Value::symbol(name); }
// A symbol's name, or any other value as text: for names that may be given either way.
inline std::string nameOrText(const Value& v) { return v.isSymbol() ? v.asSymbol().name() : v.toText(); }

}

#include "runtime/Block.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Range.h"
