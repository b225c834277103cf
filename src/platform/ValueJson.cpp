/*
 * Converts runtime values to JSON and back. `to_json` hands a fresh stack of open container
 * addresses to the recursive `convert`, which maps each value kind to JSON. It pushes a list or
 * dictionary before converting its children and pops it afterwards, so only containers on the
 * current path count as open. `from_json` recurses the other way and builds a new list or
 * dictionary for every array or object it meets. Kinds JSON cannot hold, and binary JSON, raise
 * `std::invalid_argument`.
 */
#include "platform/ValueJson.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Dictionary.h"
#include "runtime/List.h"

namespace qw::platform {

namespace {

using runtime::Value;

// `open` holds the address of every list or dictionary between the root and `value`. The same
// container reached twice along sibling paths is accepted, because it is popped before the second
// visit. Only a container nested inside itself is refused.
Json::Value convert(const Value& value, std::vector<const void*>& open)
{
    // Throws before pushing, so a refused container never lands on the stack.
    auto enter = [&open](const void* container) {
        if (std::find(open.begin(), open.end(), container) != open.end())
            throw std::invalid_argument("cannot store a list or dictionary that contains itself");
        open.push_back(container);
    };
    switch (value.kind()) {
    case Value::Kind::Nil:
        return nullptr;
    case Value::Kind::True:
        return true;
    case Value::Kind::False:
        return false;
    case Value::Kind::Integer:
        return value.asInteger();
    case Value::Kind::Float: {
        const double number = value.asFloat();
        // NaN and the infinities have no JSON literal, so they are refused rather than written.
        if (!std::isfinite(number))
            throw std::invalid_argument("cannot store the float " + value.inspect());
        return number;
    }
    case Value::Kind::Text:
        return value.asText();
    case Value::Kind::Symbol:
        // A symbol becomes plain text, so reading it back gives text, not a symbol.
        return value.toText();
    case Value::Kind::List: {
        const runtime::List& list = value.asList();
        enter(&list);
        Json::Value array = Json::Value::array();
        for (const Value& item : list)
            array.push_back(convert(item, open));
        // Pops the entry pushed by `enter` above. If a child throws, the stack keeps stale
        // entries, but it belongs to one `to_json` call and is then dropped.
        open.pop_back();
        return array;
    }
    case Value::Kind::Dictionary: {
        const runtime::Dictionary& dictionary = value.asDictionary();
        enter(&dictionary);
        Json::Value object = Json::Value::object();
        for (const auto& entry : dictionary) {
            if (!entry.key.isText() && !entry.key.isSymbol())
                throw std::invalid_argument("cannot store the dictionary key " + entry.key.inspect());
            // A text key and a symbol key with the same text land on one JSON key, and the later
            // entry in the dictionary's order overwrites the earlier one.
            object[entry.key.toText()] = convert(entry.value, open);
        }
        open.pop_back();
        return object;
    }
    // These kinds leave the switch and reach the throw below.
    case Value::Kind::Range:
    case Value::Kind::Time:
    case Value::Kind::Object:
    case Value::Kind::Block:
        break;
    }
    throw std::invalid_argument("cannot store " + value.inspect());
}

} // namespace

Json::Value ValueJson::to_json(const runtime::Value& value)
{
    // A new stack per call, so no state is shared between conversions.
    std::vector<const void*> open;
    return convert(value, open);
}

runtime::Value ValueJson::from_json(const Json::Value& json)
{
    switch (json.type()) {
    case Json::Value::value_t::null:
    // A discarded JSON value reads as nil, the same as null.
    case Json::Value::value_t::discarded:
        return Value();
    case Json::Value::value_t::boolean:
        return Value(json.get<bool>());
    case Json::Value::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case Json::Value::value_t::number_unsigned: {
        const auto number = json.get<std::uint64_t>();
        // Beyond the integer range only a float can come close.
        if (number > static_cast<std::uint64_t>(INT64_MAX))
            return Value(static_cast<double>(number));
        // For example, 2^63 − 1 stays an integer, while 2^63 turns into the float
        // 9.223372036854775808e18.
        return Value(static_cast<std::int64_t>(number));
    }
    case Json::Value::value_t::number_float:
        return Value(json.get<double>());
    case Json::Value::value_t::string:
        return Value(json.get<std::string>());
    case Json::Value::value_t::array: {
        // Each array yields a new list, filled in element order.
        auto list = std::make_shared<runtime::List>();
        for (const auto& item : json)
            list->push(from_json(item));
        return Value(std::move(list));
    }
    case Json::Value::value_t::object: {
        auto dictionary = std::make_shared<runtime::Dictionary>();
        // Keys arrive as text, so a symbol key stored by `to_json` comes back as text.
        for (const auto& item : json.items())
            dictionary->set(Value(item.key()), from_json(item.value()));
        return Value(std::move(dictionary));
    }
    // Binary data leaves the switch and reaches the throw.
    case Json::Value::value_t::binary:
        break;
    }
    throw std::invalid_argument("cannot read binary JSON data as a value");
}

} // namespace qw::platform
