/*
 * Applies one inflection rule whose pattern is either literal text or a shared compiled
 * expression. A literal replaces only its first occurrence, expanding the replacement against a
 * match that holds just the literal, while an expression uses its own trySub. Both forms answer
 * nullopt when nothing matches.
 */
#include "lib/support/inflection/InflectionRule.h"

namespace qw::support {

const std::string& InflectionRule::source() const
{
    if (const auto* text = std::get_if<std::string>(&pattern))
        return *text;
    return std::get<std::shared_ptr<const Regex>>(pattern)->source();
}

std::optional<std::string> InflectionRule::apply(std::string_view text) const
{
    if (const auto* literal = std::get_if<std::string>(&pattern)) {
        const auto at = text.find(*literal);
        if (at == std::string_view::npos)
            return std::nullopt;
        std::string out(text.substr(0, at));
        out += Regex::expand(replacement, Regex::Match({ *literal }));
        out += text.substr(at + literal->size());
        return out;
    }
    return std::get<std::shared_ptr<const Regex>>(pattern)->trySub(text, replacement);
}

// Rules built with rx hold the compiled expression through a shared pointer, so copies of a rule
// share it.
std::shared_ptr<const Regex> rx(std::string_view source, unsigned options)
{
    return std::make_shared<const Regex>(source, options);
}

} // namespace qw::support
