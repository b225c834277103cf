#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Args;
using runtime::Value;

// The object model's own text of a number: decimal, or in a base from 2 to 36 for an
// integer (ArgumentError "invalid radix N" otherwise).
std::string to_default_s(int64_t n, int base = 10);
std::string to_default_s(double d);
// The same for a number value, with the conversion's own arguments (an optional base
// for an integer, none for a float).
std::string to_default_s(const Value& number, Args args = {});

// A number's text in a named format: "phone" gives the phone text (options as for
// number_to_phone), every other format the plain text.
std::string to_formatted_s(const Value& number, std::string_view format = "default",
                           const Value& options = Value());

// `to_s` of a number: a symbol first argument names a format (the second argument, when
// given and true, holds its options); anything else is the default conversion.
std::string number_to_s(const Value& number, Args args = {});

// The phone text of a number or text, or nothing for nil and false. The options
// dictionary may use symbol or text keys: area_code, delimiter, extension, country_code.
// Options that are not a dictionary raise NoMethodError.
std::optional<std::string> number_to_phone(const Value& number, const Value& options = Value());

// A number's JSON text: its plain text.
inline std::string to_json(const Value& number) { return number_to_s(number); }

} // namespace qw::support
