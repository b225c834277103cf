#pragma once

#include <memory>
#include <string_view>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Args;
using runtime::Value;

// Nil-safe calls. `try_` answers nil for a nil receiver and for a receiver that does not
// answer the named operation publicly; with no arguments and a block it yields the
// receiver. `try_bang` sends whether the receiver answers or not (NoMethodError), and
// raises ArgumentError "no method name given" without a name or block.
Value try_(const Value& receiver, Args args, const Value& block = Value());
Value try_bang(const Value& receiver, Args args, const Value& block = Value());

// Emptiness: nil, false, empty collections and texts of white space only are blank;
// numbers and true are not; other values are blank when they answer `empty?` with true.
bool blank(const Value& value);
bool blank(std::string_view text);
inline bool blank(const char* text) { return blank(std::string_view(text)); }
bool present(const Value& value);
// The value when it is present, else nil.
Value presence(const Value& value);

// Copies: nil, booleans, symbols and numbers are not duplicable and stay themselves;
// lists and dictionaries are copied with their elements deep-copied (a dictionary keeps
// its class and default); any other value is `dup`ed.
bool duplicable(const Value& value);
Value deep_dup(const Value& value);

// Whether the value answers `acts_like_TYPE?` (the duck types time, date and string).
bool acts_like(const Value& value, const Value& duckType);

// Whether the collection includes the value (asked through the collection's
// `include?`); ArgumentError "The parameter passed to #in? must respond to #include?"
// when it has none.
bool in(const Value& value, const Value& collection);

// An object's instance variables: names without the "@" to values, and the names with it.
Value instance_values(const Value& value);
Value instance_variable_names(const Value& value);

} // namespace qw::support
