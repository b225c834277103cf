#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "lib/support/core_ext/Regex.h"

namespace qw::support {

// One rule of the inflection store: a pattern and its replacement. The pattern is a
// regular expression or a plain text that matches its first literal occurrence.
struct InflectionRule {
    using Pattern = std::variant<std::shared_ptr<const Regex>, std::string>;

    Pattern pattern;
    std::string replacement;

    bool isText() const { return std::holds_alternative<std::string>(pattern); }
    // The pattern's source text (the literal text for a text rule).
    const std::string& source() const;
    // The text with the rule's first match replaced, or nullopt when the rule does not
    // match. A match whose replacement changes nothing still answers the text.
    std::optional<std::string> apply(std::string_view text) const;
};

// A regular expression for a rule, compiled once.
std::shared_ptr<const Regex> rx(std::string_view source, unsigned options = Regex::none);

} // namespace qw::support
