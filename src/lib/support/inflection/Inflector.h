#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/support/inflection/Inflections.h"

// The English inflector: names into one another (class names and table names, attribute
// names and labels, underscores and camel case) and numbers into ordinals. Every rule comes
// from the process-wide store `Inflections::instance()`. No operation changes its argument.
namespace qw::support {

// The rule store, or the result of a block called with it.
Inflections& inflections();
template<std::invocable<Inflections&> Block>
decltype(auto) inflections(Block&& block)
{
    return std::forward<Block>(block)(inflections());
}

// The first matching plural or singular rule applied, unless the last word (lower-cased)
// is uncountable. A rule that matches ends the search even when it changes nothing.
std::string pluralize(std::string_view word);
std::string singularize(std::string_view word);

// "key_val" to "KeyVal" ("keyVal" with a small first letter); "/" becomes "::".
std::string camelize(std::string_view term, bool uppercase_first_letter = true);
// "KeyVal" to "key_val"; "::" becomes "/", "-" becomes "_".
std::string underscore(std::string_view camel_cased_word);
// "author_id" to "Author", "ui_element" to "UI element".
std::string humanize(std::string_view lower_case_and_underscored_word);
// The humanized underscored word with every word capitalized.
std::string titleize(std::string_view word);
// The class name's table: underscored, then pluralized.
std::string tableize(std::string_view class_name);
// The table's class name: schema prefix dropped, singularized, camelized.
std::string classify(std::string_view table_name);
std::string dasherize(std::string_view underscored_word);
// The last segment of a "::" path, and everything before it.
std::string demodulize(std::string_view path);
std::string deconstantize(std::string_view path);
// "Admin::UserSession" to "user_session_id" ("user_sessionid" without the underscore).
std::string foreign_key(std::string_view class_name, bool separate_class_name_and_id_with_underscore = true);

// The ordinal suffix "st", "nd", "rd" or "th" of the number's absolute value, a fraction
// cut off; a text counts by the integer its leading digits spell (0 when there are none).
std::string ordinal_of_integer(long long number);
std::string ordinal(double number);
std::string ordinal(std::string_view number);
template<std::integral Integer>
std::string ordinal(Integer number)
{
    return ordinal_of_integer(static_cast<long long>(number));
}

// The number's text followed by its ordinal suffix: 1 to "1st", -11 to "-11th", 2.5 to
// "2.5nd".
std::string ordinalize(std::string_view number);
std::string ordinalize(double number);
template<std::integral Integer>
std::string ordinalize(Integer number)
{
    return std::to_string(number) + ordinal(number);
}

// The pattern text that matches a constant path and its trailing segments:
// "Foo::Bar::Baz" gives "Foo(::Bar(::Baz)?)?".
std::string const_regexp(std::string_view camel_cased_word);

} // namespace qw::support
