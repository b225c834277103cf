/*
 * Maps the count and first-letter options onto the inflector's operations; camelcase and titlecase
 * are plain aliases.
 */
#include "lib/support/inflection/StringInflections.h"

namespace qw::support {

std::string pluralize(std::string_view text, std::optional<double> count)
{
    // Only a count exactly equal to 1 keeps the text; 1.5 or 0 pluralizes.
    if (count && *count == 1)
        return std::string(text);
    return pluralize(text);
}

std::string camelize(std::string_view text, FirstLetter first_letter)
{
    return camelize(text, first_letter == FirstLetter::upper);
}

std::string camelcase(std::string_view text, FirstLetter first_letter)
{
    return camelize(text, first_letter);
}

std::string titlecase(std::string_view text)
{
    return titleize(text);
}

} // namespace qw::support
