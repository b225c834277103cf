#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/support/inflection/Inflector.h"

// The text front ends of the inflector where they differ from it: a count for pluralize and
// the first letter's case for camelize. Every other front end is the inflector's operation
// of the same name (Inflector.h).
namespace qw::support {

// The text itself when the count equals 1, else its plural form.
std::string pluralize(std::string_view text, std::optional<double> count);

enum class FirstLetter { upper, lower };
std::string camelize(std::string_view text, FirstLetter first_letter);
std::string camelcase(std::string_view text, FirstLetter first_letter = FirstLetter::upper);
std::string titlecase(std::string_view text);

} // namespace qw::support
