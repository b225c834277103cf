#pragma once

#include <string>

#include "runtime/Value.h"

namespace qw::model {

// Values written into statement texts.
class SqlValue {
public:
    // A value of a row (INSERT and UPDATE): nil as NULL, numbers bare, true and false as
    // 1 and 0, a text as a text literal. Any other value raises TypeError.
    static std::string literal(const runtime::Value& value);
    // A single value of a condition: numbers bare, true and false as 1 and 0 and times as
    // whole seconds since 1970 (as they are stored), anything else as the text literal of
    // its text form (nil gives '').
    static std::string condition_literal(const runtime::Value& value);
};

} // namespace qw::model
