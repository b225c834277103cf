#pragma once

#include "platform/Json.h"
#include "runtime/Value.h"

namespace qw::platform {

// Converts between the object model's values and JSON, for what is stored as JSON (the
// user defaults). Kinds map one to one: nil and null, true, false, integers, floats,
// texts, lists and arrays, dictionaries and objects (in order). A symbol is stored as
// its text, as are symbol keys; nothing else can be stored.
class ValueJson {
public:
    // Throws std::invalid_argument for a value that JSON cannot hold: a range, an object,
    // a block, a float that is not finite, a dictionary key that is neither text nor
    // symbol, or a list or dictionary that contains itself.
    static Json::Value to_json(const runtime::Value& value);
    // A new value; lists and dictionaries are new objects.
    static runtime::Value from_json(const Json::Value& json);
};

} // namespace qw::platform
