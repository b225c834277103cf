#pragma once

#include <memory>

#include "lib/support/core_ext/Regex.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::support {

// A regular expression as a value of the object model (class Regexp), for the operations
// that take a pattern by name: `Regexp.new(source)` or `Regexp.new(source, true)` (or
// Regexp::IGNORECASE) for a pattern that ignores case. Two patterns are equal when their
// sources and flags are.
class RegexpObject final : public runtime::Object {
public:
    explicit RegexpObject(std::shared_ptr<const Regex> regex);

    const Regex& regex() const { return *regex_; }
    const std::shared_ptr<const Regex>& shared() const { return regex_; }

    bool equals(const runtime::Object& other) const override;
    std::size_t hashCode() const override;
    // "/source/", with "i" after it when the pattern ignores case.
    std::string inspect() const override;
    std::string toText() const override { return inspect(); }

    // Defines the class and its operations; part of the library's registration.
    static void register_class();

private:
    std::shared_ptr<const Regex> regex_;
};

runtime::Value regexpValue(std::shared_ptr<const Regex> regex);
// The pattern a Regexp value holds; null for any other value.
std::shared_ptr<const Regex> regexpFrom(const runtime::Value& v);

} // namespace qw::support
