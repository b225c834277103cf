/*
 * Implements the dynamic Value type, a variant over nil, booleans, 64-bit integers, doubles,
 * shared strings, symbols, lists, dictionaries, ranges, times, objects and blocks. Typed accessors
 * either return the payload or raise TypeError. The payload is reached by reference, so Values
 * that share a container all see changes made through any of them. equals, eql, hash, identical,
 * identity and compare decide how values match, key and sort. The arithmetic operators check
 * integer overflow, use floor semantics, and send the operator as a method when the left side
 * isn't a number. inspect and hash share one thread-local set that stops recursion on cyclic
 * containers.
 */
#include "runtime/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cxxabi.h>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NoMethodError.h"
#include "runtime/Object.h"
#include "runtime/RangeError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"
#include "runtime/ZeroDivisionError.h"

namespace qw::runtime {

namespace {

// Containers being inspected on this thread, so that a list holding itself is written
// as "[...]" instead of recursing for ever.
thread_local std::unordered_set<const void*> inspecting;

// Marks a container as being visited for the guard's lifetime. insert's second result records
// whether this guard added the pointer, so only the guard that added it erases it. A nested guard
// on the same container reports recursive().
class InspectGuard {
public:
    explicit InspectGuard(const void* p) : p_(p), entered_(inspecting.insert(p).second) { }
    ~InspectGuard()
    {
        if (entered_)
            inspecting.erase(p_);
    }
    bool recursive() const { return !entered_; }

private:
    const void* p_;
    bool entered_;
};

// Formats an address as 0x followed by 16 zero-padded hex digits; inspect uses it for blocks.
std::string hexIdentity(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016zx", reinterpret_cast<std::uintptr_t>(p));
    return buf;
}

// Bytes of 0x80 and above count as identifier characters, so UTF-8 names pass as plain without
// being decoded.
bool isIdentifierStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isIdentifierChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// A plain identifier, optionally ending in "?" or "!" (and "=" when allowed).
bool isPlainName(std::string_view s, bool allowSetter)
{
    if (s.empty() || !isIdentifierStart(static_cast<unsigned char>(s[0])))
        return false;
    std::size_t i = 1;
    while (i < s.size() && isIdentifierChar(static_cast<unsigned char>(s[i])))
        ++i;
    // Every character was an identifier character, e.g. "size".
    if (i == s.size())
        return true;
    // Exactly one character remains: "empty?" and "save!" pass, "x=" passes only with allowSetter,
    // and "a?b" falls through to false.
    if (i + 1 == s.size())
        return s[i] == '?' || s[i] == '!' || (allowSetter && s[i] == '=');
    return false;
}

// Operator spellings that may appear bare after a colon; "+@" and "-@" are the unary forms.
bool isOperatorName(std::string_view s)
{
    static const std::unordered_set<std::string_view> operators = { "+", "-", "*", "/", "%", "**", "==", "===", "!=", "<", "<=",
        ">", ">=", "<=>", "<<", ">>", "!", "[]", "[]=", "=~", "!~", "+@", "-@", "~", "&", "|", "^", "`" };
    return operators.contains(s);
}

// Decides whether a symbol can be shown unquoted after a colon; anything else is quoted by
// inspectSymbol.
bool isPlainSymbol(std::string_view s)
{
    if (isPlainName(s, true) || isOperatorName(s))
        return true;
    // After "@@" a plain non-setter name starting with a letter or underscore is required, e.g.
    // "@@count".
    if (s.starts_with("@@"))
        return isPlainName(s.substr(2), false) && std::isalpha(static_cast<unsigned char>(s[2])) | (s[2] == '_');
    // A single "@" or "$" prefix: "@x" passes, while "@1x" and a lone "@" fail.
    if (s.starts_with("@") || s.starts_with("$"))
        return s.size() > 1 && isPlainName(s.substr(1), false) && !std::isdigit(static_cast<unsigned char>(s[1]));
    return false;
}

// Renders a string as a double-quoted literal, decoding it as UTF-8 with ICU so printable
// multibyte characters are kept as they are.
std::string inspectText(std::string_view s)
{
    std::string out = "\"";
    std::int32_t i = 0;
    auto length = static_cast<std::int32_t>(s.size());
    auto bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    char buf[16];
    while (i < length) {
        std::int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past one code point, or past an ill-formed sequence with c set negative.
        U8_NEXT(bytes, i, length, c);
        // Each byte of an ill-formed sequence is written as \xNN, so no input byte is dropped.
        if (c < 0) {
            for (std::int32_t j = start; j < i; ++j) {
                std::snprintf(buf, sizeof buf, "\\x%02X", bytes[j]);
                out += buf;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\f': out += "\\f"; continue;
        case '\v': out += "\\v"; continue;
        case '\b': out += "\\b"; continue;
        case '\a': out += "\\a"; continue;
        case 0x1B: out += "\\e"; continue;
        // '#' is escaped only before '{', '$' or '@': "#x" stays as it is, but "#{" becomes "\#{".
        case '#':
            if (i < length && (s[i] == '{' || s[i] == '$' || s[i] == '@'))
                out += "\\#";
            else
                out += '#';
            continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !u_isprint(c))) {
            std::snprintf(buf, sizeof buf, c > 0xFFFF ? "\\u{%X}" : "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        } else {
            // Printable characters are appended as their original bytes, not re-encoded.
            out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    out += '"';
    return out;
}

std::string inspectSymbol(const std::string& name)
{
    // Plain symbols print as ":name"; the rest are quoted, e.g. :"foo bar".
    return isPlainSymbol(name) ? ":" + name : ":" + inspectText(name);
}

// Gives the name used in TypeError messages: nil, true and false by value, everything else by
// class name.
std::string conversionName(const Value& v)
{
    if (v.isNil())
        return "nil";
    if (v.isTrue())
        return "true";
    if (v.isFalse())
        return "false";
    return v.classOf().name();
}

bool integerEqualsFloat(std::int64_t i, double d)
{
    // NaN and infinities never equal an integer; 3 equals 3.0, but not 3.5.
    return std::isfinite(d) && static_cast<long double>(i) == static_cast<long double>(d);
}

int sign(long double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Folds h into seed in an order-sensitive way, so a list's hash depends on element order.
std::size_t mix(std::size_t seed, std::size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Produces messages such as "String can't be coerced into Integer" when a number's operand isn't
// numeric.
[[noreturn]] void raiseCoercion(const Value& other, const Value& number)
{
    throw TypeError(conversionName(other) + " can't be coerced into " + number.classOf().name());
}

// copies maps each source payload's address to its copy. Shared containers therefore stay shared
// in the result, and cycles are rebuilt rather than recursed into forever.
Value deepCopyOf(const Value& v, std::unordered_map<const void*, Value>& copies)
{
    // Only strings, lists and dictionaries are copied; every other kind returns the same Value, so
    // ranges, objects and blocks stay shared.
    const void* identity = nullptr;
    if (v.isText())
        identity = &v.asText();
    else if (v.isList())
        identity = &v.asList();
    else if (v.isDictionary())
        identity = &v.asDictionary();
    else
        return v;
    if (auto it = copies.find(identity); it != copies.end())
        return it->second;
    if (v.isText()) {
        Value copy = v.dup();
        copies.emplace(identity, copy);
        return copy;
    }
    if (v.isList()) {
        auto list = std::make_shared<List>();
        list->setSubclass(v.asList().subclass());
        // Fields are assigned as they are, not deep-copied.
        if (auto* fields = v.asList().fields())
            list->mutableFields() = *fields;
        Value copy(list);
        // The copy is registered before its items are copied, so an item that refers back to this
        // list finds the copy.
        copies.emplace(identity, copy);
        for (auto& item : v.asList())
            list->push(deepCopyOf(item, copies));
        return copy;
    }
    auto& original = v.asDictionary();
    auto dict = std::make_shared<Dictionary>();
    dict->setSubclass(original.subclass());
    if (auto* fields = original.fields())
        dict->mutableFields() = *fields;
    // A default block stays shared; otherwise the default value is deep-copied.
    if (!original.defaultBlock().isNil())
        dict->setDefaultBlock(original.defaultBlock());
    else
        dict->setDefaultValue(deepCopyOf(original.defaultValue(), copies));
    Value copy(dict);
    // The copy is registered before any entries are copied, for the same cycle reason as lists.
    copies.emplace(identity, copy);
    for (auto& e : original)
        dict->set(deepCopyOf(e.key, copies), deepCopyOf(e.value, copies));
    return copy;
}

}

void raiseIntegerRange(std::string_view detail) { throw RangeError(std::string(detail)); }

Value::Value(std::shared_ptr<List> list) : data_(std::move(list)) { }
Value::Value(std::shared_ptr<Dictionary> dictionary) : data_(std::move(dictionary)) { }
Value::Value(std::shared_ptr<const Range> range) : data_(std::move(range)) { }
Value::Value(std::shared_ptr<Block> block) : data_(std::move(block)) { }
// A null pointer leaves data_ default-constructed at index 0, which kind() reads as Nil.
Value::Value(std::shared_ptr<Object> object)
{
    if (object)
        data_ = std::move(object);
}

// The items are copied into a fresh vector owned by a new List.
Value Value::list(std::initializer_list<Value> items) { return Value(std::make_shared<List>(std::vector<Value>(items))); }

Value Value::dictionary(std::initializer_list<std::pair<Value, Value>> entries)
{
    auto dict = std::make_shared<Dictionary>();
    for (auto& [k, v] : entries)
        dict->set(k, v);
    return Value(std::move(dict));
}

Value Value::range(Value begin, Value end, bool exclusive)
{
    return Value(std::make_shared<const Range>(std::move(begin), std::move(end), exclusive));
}

Value Value::block(std::function<Value(Args)> fn, int arity) { return Value(std::make_shared<Block>(std::move(fn), arity)); }

// Maps the variant index to Kind, so these cases must follow the variant's declared order. Index 1
// holds both booleans, split by value, and any index past 10 counts as Block.
Value::Kind Value::kind() const
{
    switch (data_.index()) {
    case 0: return Kind::Nil;
    case 1: return std::get<bool>(data_) ? Kind::True : Kind::False;
    case 2: return Kind::Integer;
    case 3: return Kind::Float;
    case 4: return Kind::Text;
    case 5: return Kind::Symbol;
    case 6: return Kind::List;
    case 7: return Kind::Dictionary;
    case 8: return Kind::Range;
    case 9: return Kind::Time;
    case 10: return Kind::Object;
    default: return Kind::Block;
    }
}

void Value::raiseConversion(std::string_view into) const
{
    throw TypeError("no implicit conversion of " + conversionName(*this) + " into " + std::string(into));
}

// Builds a message from a C++ type name: the name is demangled and only the part after the last
// "::" is kept, e.g. qw::runtime::Range gives "Range". If demangling fails, the raw text is used.
void Value::raiseObjectConversion(const char* mangledTypeName) const
{
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free; freeing null does nothing.
    char* demangled = abi::__cxa_demangle(mangledTypeName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangledTypeName;
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    throw TypeError("wrong argument type " + conversionName(*this) + " (expected " + name + ")");
}

bool Value::asBoolean() const
{
    if (!isBoolean())
        raiseConversion("Boolean");
    return std::get<bool>(data_);
}

std::int64_t Value::asInteger() const
{
    if (!isInteger())
        raiseConversion("Integer");
    return std::get<std::int64_t>(data_);
}

double Value::asFloat() const
{
    if (isFloat())
        return std::get<double>(data_);
    // Integers are accepted and widened, so asFloat works for any number.
    if (isInteger())
        return static_cast<double>(std::get<std::int64_t>(data_));
    raiseConversion("Float");
}

const std::string& Value::asText() const { return mutableText(); }

// The string sits behind a shared_ptr, so edits through this reference reach every Value sharing
// it.
std::string& Value::mutableText() const
{
    if (!isText())
        raiseConversion("String");
    return *std::get<std::shared_ptr<std::string>>(data_);
}

Symbol Value::asSymbol() const
{
    if (!isSymbol())
        raiseConversion("Symbol");
    return std::get<Symbol>(data_);
}

List& Value::asList() const
{
    if (!isList())
        raiseConversion("Array");
    return *std::get<std::shared_ptr<List>>(data_);
}

Dictionary& Value::asDictionary() const
{
    if (!isDictionary())
        raiseConversion("Hash");
    return *std::get<std::shared_ptr<Dictionary>>(data_);
}

const Range& Value::asRange() const
{
    if (!isRange())
        raiseConversion("Range");
    return *std::get<std::shared_ptr<const Range>>(data_);
}

const Time& Value::asTime() const
{
    if (!isTime())
        raiseConversion("Time");
    return std::get<Time>(data_);
}

Block& Value::asBlock() const
{
    if (!isBlock())
        raiseConversion("Proc");
    return *std::get<std::shared_ptr<Block>>(data_);
}

Object& Value::asObject() const
{
    if (!isObject())
        raiseConversion("Object");
    return *std::get<std::shared_ptr<Object>>(data_);
}

std::shared_ptr<Object> Value::objectPointer() const
{
    return isObject() ? std::get<std::shared_ptr<Object>>(data_) : nullptr;
}

// Loose equality: integers and floats compare by value across kinds, containers compare element by
// element, and objects decide for themselves.
bool Value::equals(const Value& other) const
{
    if (isInteger() && other.isFloat())
        return integerEqualsFloat(asInteger(), other.asFloat());
    if (isFloat() && other.isInteger())
        return integerEqualsFloat(other.asInteger(), asFloat());
    // Past the mixed-number cases, different alternatives are never equal; a string never equals a
    // symbol.
    if (data_.index() != other.data_.index())
        return false;
    switch (kind()) {
    case Kind::Nil: return true;
    // true and false share one alternative of the variant.
    case Kind::True:
    case Kind::False: return kind() == other.kind();
    case Kind::Integer: return asInteger() == other.asInteger();
    // NaN is unequal to itself here, as with plain doubles.
    case Kind::Float: return asFloat() == other.asFloat();
    case Kind::Text: return asText() == other.asText();
    case Kind::Symbol: return asSymbol() == other.asSymbol();
    case Kind::List: {
        auto& a = asList();
        auto& b = other.asList();
        // The same payload short-circuits, which also ends the comparison of a list with itself.
        if (&a == &b)
            return true;
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }
    case Kind::Dictionary: {
        auto& a = asDictionary();
        auto& b = other.asDictionary();
        if (&a == &b)
            return true;
        if (a.size() != b.size())
            return false;
        // Each key of a is looked up in b. With equal sizes, this makes the result independent of
        // insertion order.
        for (auto& e : a) {
            auto* v = b.find(e.key);
            if (!v || !(*v == e.value))
                return false;
        }
        return true;
    }
    case Kind::Range: {
        auto& a = asRange();
        auto& b = other.asRange();
        return a.exclusive() == b.exclusive() && a.begin() == b.begin() && a.end() == b.end();
    }
    case Kind::Time: return asTime() == other.asTime();
    case Kind::Object: return asObject().equals(other.asObject());
    case Kind::Block: return &asBlock() == &other.asBlock();
    }
    return false;
}

// Stricter equality for keys: there is no integer/float crossover, so 1 eql 1.0 is false. List,
// dictionary and range parts are compared with eql recursively, and other kinds fall back to
// equals.
bool Value::eql(const Value& other) const
{
    if (data_.index() != other.data_.index())
        return false;
    switch (kind()) {
    case Kind::List: {
        auto& a = asList();
        auto& b = other.asList();
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!a[i].eql(b[i]))
                return false;
        }
        return true;
    }
    case Kind::Dictionary: {
        auto& a = asDictionary();
        auto& b = other.asDictionary();
        if (a.size() != b.size())
            return false;
        for (auto& e : a) {
            auto* v = b.find(e.key);
            if (!v || !v->eql(e.value))
                return false;
        }
        return true;
    }
    case Kind::Range: {
        auto& a = asRange();
        auto& b = other.asRange();
        return a.exclusive() == b.exclusive() && a.begin().eql(b.begin()) && a.end().eql(b.end());
    }
    default: return equals(other);
    }
}

std::size_t Value::hash() const
{
    switch (kind()) {
    case Kind::Nil: return 0x6e696cULL;
    case Kind::True: return 0x74727565ULL;
    case Kind::False: return 0x66616c7365ULL;
    case Kind::Integer: return std::hash<std::int64_t>()(asInteger());
    case Kind::Float: {
        double d = asFloat();
        // -0.0 is hashed as 0.0 because the two compare equal.
        return mix(0xf10a7, std::hash<double>()(d == 0 ? 0.0 : d));
    }
    case Kind::Text: return std::hash<std::string_view>()(asText());
    case Kind::Symbol: return mix(0x5e3b01, std::hash<Symbol>()(asSymbol()));
    case Kind::List: {
        InspectGuard guard(&asList());
        std::size_t h = 0x11575;
        // A list reached again while it is still being hashed contributes only its seed, which
        // ends recursion on cycles.
        if (guard.recursive())
            return h;
        for (auto& item : asList())
            h = mix(h, item.hash());
        return h;
    }
    case Kind::Dictionary: {
        InspectGuard guard(&asDictionary());
        std::size_t h = 0xd1c7;
        if (guard.recursive())
            return h;
        // Entries are summed rather than mixed in sequence.
        for (auto& e : asDictionary())
            h += mix(e.key.hash(), e.value.hash());  // independent of order, as equality is
        return h;
    }
    case Kind::Range: {
        auto& r = asRange();
        // Exclusivity is mixed in last, so 1..2 and 1...2 hash differently.
        return mix(mix(r.begin().hash(), r.end().hash()), r.exclusive());
    }
    case Kind::Time: return mix(0x71e, asTime().hash());
    case Kind::Object: return asObject().hashCode();
    case Kind::Block: return std::hash<const void*>()(&asBlock());
    }
    return 0;
}

// Heap kinds compare by address. Floats compare bit patterns, so 0.0 and -0.0 differ and a NaN
// matches its own bits. Nil, booleans, integers, symbols and times use equals.
bool Value::identical(const Value& other) const
{
    if (data_.index() != other.data_.index())
        return false;
    switch (kind()) {
    case Kind::Text: return &asText() == &other.asText();
    case Kind::List: return &asList() == &other.asList();
    case Kind::Dictionary: return &asDictionary() == &other.asDictionary();
    case Kind::Range: return &asRange() == &other.asRange();
    case Kind::Object: return &asObject() == &other.asObject();
    case Kind::Block: return &asBlock() == &other.asBlock();
    case Kind::Float: return std::bit_cast<std::uint64_t>(asFloat()) == std::bit_cast<std::uint64_t>(other.asFloat());
    default: return equals(other);
    }
}

// Produces a number per value: fixed numbers for nil, true and false, and 2n+1 for integers (5
// gives 11). Floats give their bit pattern, and symbols their id shifted left 8 bits with 0x0c in
// the low bits. Heap kinds give their payload address.
std::uintptr_t Value::identity() const
{
    switch (kind()) {
    case Kind::Nil: return 8;
    case Kind::True: return 20;
    case Kind::False: return 0;
    case Kind::Integer: return static_cast<std::uintptr_t>(asInteger()) * 2 + 1;
    case Kind::Float: return std::bit_cast<std::uintptr_t>(asFloat());
    case Kind::Symbol: return (static_cast<std::uintptr_t>(asSymbol().id()) << 8) | 0x0c;
    // Times give their nanosecond count, so equal times share an identity.
    case Kind::Time: return static_cast<std::uintptr_t>(asTime().nanoseconds_since_epoch());
    case Kind::Text: return reinterpret_cast<std::uintptr_t>(&asText());
    case Kind::List: return reinterpret_cast<std::uintptr_t>(&asList());
    case Kind::Dictionary: return reinterpret_cast<std::uintptr_t>(&asDictionary());
    case Kind::Range: return reinterpret_cast<std::uintptr_t>(&asRange());
    case Kind::Object: return reinterpret_cast<std::uintptr_t>(&asObject());
    case Kind::Block: return reinterpret_cast<std::uintptr_t>(&asBlock());
    }
    return 0;
}

// Three-way comparison giving -1, 0 or 1, or nullopt when the values can't be ordered.
std::optional<int> Value::compare(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        if (isInteger() && other.isInteger())
            return asInteger() < other.asInteger() ? -1 : asInteger() > other.asInteger() ? 1 : 0;
        // Mixed integer and float operands are widened to long double: 2 against 2.5 gives
        // sign(-0.5) = -1, and any NaN gives nullopt.
        long double a = isInteger() ? static_cast<long double>(asInteger()) : asFloat();
        long double b = other.isInteger() ? static_cast<long double>(other.asInteger()) : other.asFloat();
        if (std::isnan(a) || std::isnan(b))
            return std::nullopt;
        return sign(a - b);
    }
    if (isText() && other.isText()) {
        int c = asText().compare(other.asText());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (isSymbol() && other.isSymbol()) {
        // Symbols are ordered by name bytes, not by id.
        int c = asSymbol().name().compare(other.asSymbol().name());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (isTime() && other.isTime())
        return asTime() < other.asTime() ? -1 : asTime() > other.asTime() ? 1 : 0;
    if (isList() && other.isList()) {
        auto& a = asList();
        auto& b = other.asList();
        // Lexicographic: the first unequal or unorderable pair decides, so [1, "a"] against [1, 2]
        // is nullopt. On a common prefix the shorter list sorts first, so [1, 2] < [1, 2, 3].
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            auto c = a[i].compare(b[i]);
            if (!c || *c != 0)
                return c;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // Other kinds give 0 only when equal, for example two equal ranges, and nullopt otherwise.
    if (equals(other))
        return 0;
    return std::nullopt;
}

namespace {

template <typename IntOp, typename FloatOp>
Value arithmetic(const Value& a, const Value& b, const char* name, IntOp intOp, FloatOp floatOp)
{
    // A non-numeric left operand handles the operator as a method call, passing b.
    if (!a.isNumber())
        return a.send(name, { b });
    if (!b.isNumber())
        raiseCoercion(b, a);
    // Only integer with integer stays integer; any float widens both sides through asFloat, so 1 +
    // 2.5 is 3.5.
    if (a.isInteger() && b.isInteger())
        return intOp(a.asInteger(), b.asInteger());
    return Value(floatOp(a.asFloat(), b.asFloat()));
}

[[noreturn]] void overflow(std::int64_t a, const char* op, std::int64_t b)
{
    throw RangeError("integer overflow: " + std::to_string(a) + " " + op + " " + std::to_string(b));
}

// Rounds toward negative infinity: -7 / 2 truncates to -3, then the nonzero remainder with mixed
// signs lowers it to -4. INT64_MIN / -1 has no int64 result and raises.
std::int64_t floorDivide(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw ZeroDivisionError("divided by 0");
    if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
        overflow(a, "/", b);
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floorModulo(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw ZeroDivisionError("divided by 0");
    // Anything mod -1 is 0. Returning early also avoids evaluating INT64_MIN % -1, which overflows
    // in C++.
    if (b == -1)
        return 0;
    std::int64_t r = a % b;
    // The result takes the divisor's sign: -7 % 2 is -1 in C++ and becomes 1, and 7 % -2 becomes
    // -1.
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

}

Value operator+(const Value& a, const Value& b)
{
    // A string requires a string on the right; anything else raises "no implicit conversion of X
    // into String".
    if (a.isText()) {
        if (!b.isText())
            b.raiseConversion("String");
        return Value(a.asText() + b.asText());
    }
    // Builds a new list from a copy of a's items followed by b's; a non-list right side raises
    // through asList.
    if (a.isList()) {
        auto items = a.asList().items();
        auto& more = b.asList().items();
        items.insert(items.end(), more.begin(), more.end());
        return Value(std::make_shared<List>(std::move(items)));
    }
    return arithmetic(
        a, b, "+",
        [&](std::int64_t x, std::int64_t y) {
            std::int64_t r;
            // The GCC/Clang builtin reports overflow instead of wrapping, giving e.g. "integer
            // overflow: 9223372036854775807 + 1".
            if (__builtin_add_overflow(x, y, &r))
                overflow(x, "+", y);
            return Value(r);
        },
        [](double x, double y) { return x + y; });
}

Value operator-(const Value& a, const Value& b)
{
    return arithmetic(
        a, b, "-",
        [&](std::int64_t x, std::int64_t y) {
            std::int64_t r;
            if (__builtin_sub_overflow(x, y, &r))
                overflow(x, "-", y);
            return Value(r);
        },
        [](double x, double y) { return x - y; });
}

Value operator*(const Value& a, const Value& b)
{
    return arithmetic(
        a, b, "*",
        [&](std::int64_t x, std::int64_t y) {
            std::int64_t r;
            if (__builtin_mul_overflow(x, y, &r))
                overflow(x, "*", y);
            return Value(r);
        },
        [](double x, double y) { return x * y; });
}

Value operator/(const Value& a, const Value& b)
{
    // Float division by zero isn't checked and yields IEEE infinity or NaN, whereas integer
    // division by zero raises ZeroDivisionError.
    return arithmetic(
        a, b, "/", [](std::int64_t x, std::int64_t y) { return Value(floorDivide(x, y)); },
        [](double x, double y) { return x / y; });
}

Value operator%(const Value& a, const Value& b)
{
    return arithmetic(
        a, b, "%", [](std::int64_t x, std::int64_t y) { return Value(floorModulo(x, y)); },
        [](double x, double y) {
            // fmod keeps the dividend's sign, and the adjustment gives floor semantics like the
            // integer case: fmod(-7.5, 2) is -1.5, which becomes 0.5.
            double r = std::fmod(x, y);
            if (r != 0 && ((r < 0) != (y < 0)))
                r += y;
            return r;
        });
}

Value Value::operator-() const
{
    if (isInteger()) {
        // Negating INT64_MIN has no int64 result, so it raises RangeError.
        if (asInteger() == std::numeric_limits<std::int64_t>::min())
            throw RangeError("integer overflow: -(" + std::to_string(asInteger()) + ")");
        return Value(-asInteger());
    }
    if (isFloat())
        return Value(-asFloat());
    // Non-numbers handle unary minus as the "-@" method.
    return send("-@");
}

std::string Value::formatFloat(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-Infinity" : "Infinity";
    if (d == 0)
        return std::signbit(d) ? "-0.0" : "0.0";
    char buf[64];
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // double.
    auto result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(result.ptr - buf));
    std::string out;
    if (s.front() == '-') {
        out += '-';
        s.remove_prefix(1);
    }
    // Collects the mantissa digits without the point: "1.2345e+03" gives digits "12345" and
    // exponent 3.
    auto e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    // The '+' is skipped because from_chars rejects it; '-' parses normally.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exponent);
    int point = exponent + 1;  // digits before the decimal point
    auto count = static_cast<int>(digits.size());
    // Scientific form for magnitudes of 1e16 and above or below 1e-4: 1e16 prints "1.0e+16", 1e-5
    // prints "1.0e-05", and 1e-4 stays "0.0001".
    if (point > 16 || point < -3) {
        out += digits[0];
        out += '.';
        out += count > 1 ? digits.substr(1) : "0";
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= count) {
        out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

// Plain, user-facing text: nil is empty and strings are unquoted, while lists, dictionaries and
// blocks fall back to inspect.
std::string Value::toText() const
{
    switch (kind()) {
    case Kind::Nil: return "";
    case Kind::True: return "true";
    case Kind::False: return "false";
    case Kind::Integer: return std::to_string(asInteger());
    case Kind::Float: return formatFloat(asFloat());
    case Kind::Text: return asText();
    case Kind::Symbol: return asSymbol().name();
    case Kind::Range: {
        auto& r = asRange();
        return r.begin().toText() + (r.exclusive() ? "..." : "..") + r.end().toText();
    }
    case Kind::Time: {
        auto& t = asTime();
        // UTC times end in "UTC"; others end in a numeric offset via %z.
        return t.strftime(t.is_utc() ? "%Y-%m-%d %H:%M:%S UTC" : "%Y-%m-%d %H:%M:%S %z");
    }
    case Kind::Object: {
        // Objects answer through their to_s method. A non-string result falls back to Object's own
        // toText, called non-virtually.
        Value text = send("to_s");
        return text.isText() ? text.asText() : asObject().Object::toText();
    }
    default: return inspect();
    }
}

std::string Value::inspect() const
{
    switch (kind()) {
    case Kind::Nil: return "nil";
    case Kind::Text: return inspectText(asText());
    case Kind::Symbol: return inspectSymbol(asSymbol().name());
    case Kind::List: {
        InspectGuard guard(&asList());
        if (guard.recursive())
            return "[...]";
        std::string out = "[";
        bool first = true;
        for (auto& item : asList()) {
            if (!first)
                out += ", ";
            first = false;
            out += item.inspect();
        }
        return out + "]";
    }
    case Kind::Dictionary: {
        InspectGuard guard(&asDictionary());
        if (guard.recursive())
            return "{...}";
        std::string out = "{";
        bool first = true;
        for (auto& e : asDictionary()) {
            if (!first)
                out += ", ";
            first = false;
            // Symbol keys with plain names print as "name: value", and other symbol keys are
            // quoted, e.g. {"a b": 1}. Non-symbol keys use "key => value".
            if (e.key.isSymbol()) {
                const auto& name = e.key.asSymbol().name();
                out += isPlainName(name, false) ? name : inspectText(name);
                out += ": ";
            } else {
                out += e.key.inspect() + " => ";
            }
            out += e.value.inspect();
        }
        return out + "}";
    }
    case Kind::Range: {
        auto& r = asRange();
        // Both ends nil are spelled out, since dropping both would leave only the dots. A single
        // nil end is omitted, e.g. "1.." or "..5".
        if (r.begin().isNil() && r.end().isNil())
            return r.exclusive() ? "nil...nil" : "nil..nil";
        return (r.begin().isNil() ? "" : r.begin().inspect()) + (r.exclusive() ? "..." : "..")
            + (r.end().isNil() ? "" : r.end().inspect());
    }
    case Kind::Object: {
        Value text = send("inspect");
        // A non-string result of the object's inspect is converted with toText.
        return text.isText() ? text.asText() : text.toText();
    }
    case Kind::Time: {
        auto& t = asTime();
        std::string fraction;
        if (t.nsec() != 0) {
            // Trailing zeros are trimmed from the nine-digit fraction: 500000000 ns prints ".5",
            // and whole seconds print no fraction.
            fraction = t.strftime(".%9N");
            while (fraction.back() == '0')
                fraction.pop_back();
        }
        return t.strftime("%Y-%m-%d %H:%M:%S") + fraction + (t.is_utc() ? " UTC" : t.strftime(" %z"));
    }
    case Kind::Block: return "#<Proc:" + hexIdentity(&asBlock()) + ">";
    // Booleans, integers and floats share toText's form.
    default: return toText();
    }
}

// Shallow copy: a new string, a List or Dictionary copy-constructed from the old one, or the
// object's duplicate(). Elements still share their payloads, and other kinds return the same
// Value.
Value Value::dup() const
{
    switch (kind()) {
    case Kind::Text: return Value(asText());
    case Kind::List: return Value(std::make_shared<List>(asList()));
    case Kind::Dictionary: return Value(std::make_shared<Dictionary>(asDictionary()));
    case Kind::Object: return Value(asObject().duplicate());
    default: return *this;
    }
}

Value Value::deepCopy() const
{
    // A fresh memo per call, so sharing is preserved only within one deep copy.
    std::unordered_map<const void*, Value> copies;
    return deepCopyOf(*this, copies);
}

Value Value::send(Symbol name, Args args, const Value& block) const
{
    // All method dispatch goes through the Runtime singleton.
    return Runtime::instance().send(*this, name, args, block);
}

Value Value::send(Symbol name, std::initializer_list<Value> args, const Value& block) const
{
    return Runtime::instance().send(*this, name, Args(args.begin(), args.size()), block);
}

Value Value::publicSend(Symbol name, Args args, const Value& block) const
{
    // Differs from send only by passing true as the final argument to Runtime::send.
    return Runtime::instance().send(*this, name, args, block, true);
}

Value Value::publicSend(Symbol name, std::initializer_list<Value> args, const Value& block) const
{
    return Runtime::instance().send(*this, name, Args(args.begin(), args.size()), block, true);
}

bool Value::respondsTo(Symbol name, bool includePrivate) const
{
    return Runtime::instance().respondsTo(*this, name, includePrivate);
}

Value Value::call(Args args, const Value& block) const
{
    // Blocks are invoked directly; anything else is sent "call", so objects with a call method
    // work too.
    if (isBlock())
        return asBlock().call(args, block);
    // The symbol is constructed once, on the first non-block call.
    static const Symbol callName("call");
    return send(callName, args, block);
}

Value Value::call(std::initializer_list<Value> args, const Value& block) const
{
    return call(Args(args.begin(), args.size()), block);
}

// Class lookup is delegated to the runtime, which covers built-in kinds as well as objects.
Class& Value::classOf() const { return Runtime::instance().classOf(*this); }

}
