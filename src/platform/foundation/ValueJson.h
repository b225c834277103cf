#pragma once

#include <cstddef>
#include <functional>

#include "platform/foundation/Json.h"
#include "runtime/Value.h"

namespace qw::platform {

// Converts between the object model's values and JSON, for what is stored as JSON (the
// user defaults). Kinds map one to one: nil and null, true, false, integers, floats,
// texts, lists and arrays, dictionaries and objects (in order). A symbol is stored as
// its text, as are symbol keys; nothing else can be stored.
class ValueJson {
public:
    // Why a value cannot be written as JSON.
    enum class Refusal {
        not_finite,  // a float that is NaN or infinite
        key_kind,  // a dictionary key that is neither text nor symbol
        value_kind,  // a range, time, object or block
        holds_itself,  // a list or dictionary that contains itself
        too_deep,  // lists and dictionaries nested deeper than `max_depth`
    };
    // Raises the caller's error for a refused value (the float, key or value refused, or
    // the container); it must not return.
    using Refuse = std::function<void(Refusal, const runtime::Value&)>;
    // Deep enough for any stored setting, shallow enough for the stack of the writers.
    static constexpr std::size_t max_depth = Json::max_depth;

    // The one conversion of the object model's values to JSON; every refusal goes to
    // `refuse`.
    static Json::Value to_json(const runtime::Value& value, const Refuse& refuse);
    // Throws std::invalid_argument for a value that JSON cannot hold: a range, an object,
    // a block, a float that is not finite, a dictionary key that is neither text nor
    // symbol, a list or dictionary that contains itself or one nested too deeply.
    static Json::Value to_json(const runtime::Value& value);
    // A new value; lists and dictionaries are new objects.
    static runtime::Value from_json(const Json::Value& json);
};

} // namespace qw::platform
