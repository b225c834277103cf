#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace qw::model {

// The casts that turn a value assigned to a column into the canonical kind of the
// column's type. `field` names the column in error messages.
class Casts {
public:
    // The value cast for a column of that type (a symbol; a text type names no cast).
    // Nil stays nil except in a boolean column, where it is false. A type without a cast
    // raises ArgumentError "type FIELD : TYPE is not possible to cast.".
    static runtime::Value cast_to_type(std::string_view field, const runtime::Value& type, const runtime::Value& value);

    static runtime::Value cast_to_string(const runtime::Value& value);
    static runtime::Value cast_to_bool(std::string_view field, const runtime::Value& type, const runtime::Value& value);
    static runtime::Value cast_to_integer(const runtime::Value& value);
    static runtime::Value cast_to_float(const runtime::Value& value);
    static runtime::Value cast_to_array(const runtime::Value& value);
    // A text read as a date (the first date it names), whole seconds since 1970 as that
    // instant; a time and any other value unchanged.
    static runtime::Value cast_to_date(const runtime::Value& value);
    // A text read as JSON (JsonParserError when it is not); any other value unchanged.
    static runtime::Value cast_to_hash(const runtime::Value& value);
};

} // namespace qw::model
