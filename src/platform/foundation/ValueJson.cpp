/*
 * Converts runtime values to JSON and back. A file-local Writer walks a value recursively, maps
 * each kind to its JSON counterpart, and hands any value it cannot store to a caller-given Refuse
 * handler, which must throw. Writer also keeps a stack of the lists and dictionaries it is inside,
 * so a container that holds itself, or nesting beyond max_depth, is refused instead of recursing
 * without end. The one-argument to_json turns each refusal into std::invalid_argument, and
 * from_json builds fresh values recursively.
 */
#include "platform/foundation/ValueJson.h"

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

class Writer {
public:
    explicit Writer(const ValueJson::Refuse& refuse) : refuse_(refuse) { }

    Json::Value write(const Value& value)
    {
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
            // NaN and infinities have no JSON spelling; refuse never returns, so such a number is
            // never stored.
            if (!std::isfinite(number))
                refuse(ValueJson::Refusal::not_finite, value);
            return number;
        }
        case Value::Kind::Text:
            return value.asText();
        // Only the name is kept, so from_json reads it back as a text, not a symbol.
        case Value::Kind::Symbol:
            return value.asSymbol().name();
        case Value::Kind::List: {
            Open open(*this, value);
            Json::Value array = Json::Value::array();
            for (const Value& item : value.asList())
                array.push_back(write(item));
            return array;
        }
        case Value::Kind::Dictionary: {
            Open open(*this, value);
            Json::Value object = Json::Value::object();
            for (const auto& entry : value.asDictionary()) {
                if (!entry.key.isText() && !entry.key.isSymbol())
                    refuse(ValueJson::Refusal::key_kind, entry.key);
                // A text key and a symbol key with the same spelling land on one JSON key, and the
                // later entry's value replaces the earlier one.
                object[entry.key.isText() ? entry.key.asText() : entry.key.asSymbol().name()] = write(entry.value);
            }
            return object;
        }
        case Value::Kind::Range:
        case Value::Kind::Time:
        case Value::Kind::Object:
        case Value::Kind::Block:
            break;
        }
        // Reached for a range, time, object or block, which leave the switch by its break.
        refuse(ValueJson::Refusal::value_kind, value);
    }

private:
    // Marked noreturn so write() needs no value after its calls; the throw keeps that promise when
    // a handler returns.
    [[noreturn]] void refuse(ValueJson::Refusal why, const Value& what) const
    {
        refuse_(why, what);
        throw std::logic_error("a JSON refusal handler returned");
    }

    // A container being written: refused when it is already open further up, or when
    // too many are open.
    struct Open {
        Open(Writer& w, const Value& container) : writer(w)
        {
            // Depth is checked first: once max_depth containers are open, the next one is refused.
            if (writer.open_.size() >= ValueJson::max_depth)
                writer.refuse(ValueJson::Refusal::too_deep, container);
            // Identity is the address of the shared list or dictionary, not of the Value, so two
            // Values for one container count as the same.
            const void* id = container.isList() ? static_cast<const void*>(&container.asList())
                                                : static_cast<const void*>(&container.asDictionary());
            // Only containers on the current path are searched. A list holding the same sublist
            // twice, side by side, is written twice, while a holding b holding a finds a and is
            // refused.
            if (std::find(writer.open_.begin(), writer.open_.end(), id) != writer.open_.end())
                writer.refuse(ValueJson::Refusal::holds_itself, container);
            writer.open_.push_back(id);
        }
        // Popping on destruction keeps the stack matched to the path even when writing a child
        // throws.
        ~Open() { writer.open_.pop_back(); }
        Writer& writer;
    };

    const ValueJson::Refuse& refuse_;
    std::vector<const void*> open_;
};

} // namespace

Json::Value ValueJson::to_json(const runtime::Value& value, const Refuse& refuse)
{
    return Writer(refuse).write(value);
}

Json::Value ValueJson::to_json(const runtime::Value& value)
{
    // Each refusal kind gets its own message; value_kind breaks out to the general message after
    // the switch.
    return to_json(value, [](Refusal why, const Value& what) {
        switch (why) {
        case Refusal::not_finite:
            throw std::invalid_argument("cannot store the float " + what.inspect());
        case Refusal::key_kind:
            throw std::invalid_argument("cannot store the dictionary key " + what.inspect());
        case Refusal::holds_itself:
            throw std::invalid_argument("cannot store a list or dictionary that contains itself");
        case Refusal::too_deep:
            throw std::invalid_argument("cannot store lists and dictionaries nested more than "
                + std::to_string(max_depth) + " levels deep");
        case Refusal::value_kind:
            break;
        }
        throw std::invalid_argument("cannot store " + what.inspect());
    });
}

runtime::Value ValueJson::from_json(const Json::Value& json)
{
    switch (json.type()) {
    case Json::Value::value_t::null:
    case Json::Value::value_t::discarded:
        return Value();
    case Json::Value::value_t::boolean:
        return Value(json.get<bool>());
    case Json::Value::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case Json::Value::value_t::number_unsigned: {
        // For example 18446744073709551615 is above INT64_MAX and becomes the float
        // 18446744073709551616, the nearest double, while 42 stays an integer.
        const auto number = json.get<std::uint64_t>();
        // Beyond the integer range only a float can come close.
        if (number > static_cast<std::uint64_t>(INT64_MAX))
            return Value(static_cast<double>(number));
        return Value(static_cast<std::int64_t>(number));
    }
    case Json::Value::value_t::number_float:
        return Value(json.get<double>());
    case Json::Value::value_t::string:
        return Value(json.get<std::string>());
    case Json::Value::value_t::array: {
        auto list = std::make_shared<runtime::List>();
        for (const auto& item : json)
            list->push(from_json(item));
        return Value(std::move(list));
    }
    case Json::Value::value_t::object: {
        auto dictionary = std::make_shared<runtime::Dictionary>();
        // Keys always become texts, so a dictionary written with symbol keys reads back with text
        // keys.
        for (const auto& item : json.items())
            dictionary->set(Value(item.key()), from_json(item.value()));
        return Value(std::move(dictionary));
    }
    case Json::Value::value_t::binary:
        break;
    }
    throw std::invalid_argument("cannot read binary JSON data as a value");
}

} // namespace qw::platform
