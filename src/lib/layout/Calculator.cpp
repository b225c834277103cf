/*
 * Parses percentage texts into a factor and a constant, and memoises them for the whole process.
 * `scan` strips spaces and looks the key up in a static table; when the key is absent it builds a
 * Calculator, whose constructor splits the text at the first '%' and reads each side with
 * `leadingNumber`. `memo` exposes the table as a runtime dictionary. The table only grows: no
 * entry is ever removed.
 */
#include "lib/layout/Calculator.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Value;

namespace {

std::map<std::string, std::shared_ptr<Calculator>, std::less<>>& table()
{
    static std::map<std::string, std::shared_ptr<Calculator>, std::less<>> entries;
    return entries;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Answers the index just past the run of digits that starts at `at`, or `at` itself when no digit
// is there.
std::size_t digitsFrom(std::string_view text, std::size_t at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

} // namespace

runtime::Class& Calculator::classObject()
{
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        return rt.defineClass("Trellis::Calculator");
    }();
    return type;
}

double Calculator::leadingNumber(std::string_view piece)
{
    std::size_t start = 0;
    while (start < piece.size() && std::isspace(static_cast<unsigned char>(piece[start])))
        ++start;
    std::size_t at = start;
    if (at < piece.size() && (piece[at] == '+' || piece[at] == '-'))
        ++at;
    std::size_t digitsEnd = digitsFrom(piece, at);
    // With no digit after the optional sign there is no number, so "-x" and ".5" both read 0.
    if (digitsEnd == at)
        return 0.0;
    std::size_t end = digitsEnd;
    // A fraction is taken only when a digit follows the point, so "10." reads as 10 and stops
    // before the point.
    if (end + 1 < piece.size() && piece[end] == '.' && isDigit(piece[end + 1]))
        end = digitsFrom(piece, end + 1);
    if (end < piece.size() && (piece[end] == 'e' || piece[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < piece.size() && (piece[exponent] == '+' || piece[exponent] == '-'))
            ++exponent;
        std::size_t exponentEnd = digitsFrom(piece, exponent);
        // An exponent marker with no digits after it, as in "2e" or "2e+", is left out of the
        // number.
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    // Only a plain decimal number reaches strtod, so it reads exactly that.
    std::string number(piece.substr(start, end - start));
    return std::strtod(number.c_str(), nullptr);
}

Calculator::Calculator(runtime::Class& cls, std::string_view text)
    : runtime::Object(cls)
{
    std::size_t percent = text.find('%');
    if (percent == std::string_view::npos) {
        m_factor = Value(0);
        m_constant = Value(leadingNumber(text));
    } else {
        // For example, "50%-10" reads 50 on the left, giving factor 0.5, and -10 on the right. A
        // lone "%" gives factor 0 and constant 0.
        m_factor = Value(leadingNumber(text.substr(0, percent)) / 100.0);
        m_constant = Value(leadingNumber(text.substr(percent + 1)));
    }
}

std::shared_ptr<Calculator> Calculator::scan(std::string_view text)
{
    // Only the space character is dropped, not other white space, so "50% - 10" and "50%-10" share
    // one entry.
    std::string key;
    for (char c : text)
        if (c != ' ')
            key += c;
    auto& entries = table();
    auto it = entries.find(key);
    if (it != entries.end())
        return it->second;
    // The stripped key, not the raw text, is what gets parsed and stored.
    auto made = std::make_shared<Calculator>(classObject(), key);
    entries.emplace(key, made);
    return made;
}

Value Calculator::memo()
{
    Value dictionary = Value::dictionary();
    for (const auto& [text, calculator] : table())
        dictionary.asDictionary().set(Value(text), Value(calculator));
    return dictionary;
}

} // namespace qw::layout
