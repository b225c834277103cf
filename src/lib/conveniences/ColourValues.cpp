/*
 * Builds platform::Colour values from runtime values: lists of 0-255 components, 24-bit integers,
 * colour names and "#" hexadecimal text, each with an optional opacity. colour_of dispatches on
 * the value's kind to uicolor, colour_from_integer, colour_from_name or colour_from_text. Names
 * are looked up in a cache, then the system-colour table, then the CSS table exposed as
 * css_colors; CSS results go into a process-wide cache guarded by one mutex, which
 * css_colors_cache_size and css_colors_cache read under the same lock.
 */
#include "lib/conveniences/ColourValues.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "lib/conveniences/CssColourTable.h"
#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/SystemColourTable.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::conveniences {

using runtime::Symbol;

namespace {

[[noreturn]] void undefinedOperation(std::string_view name, const Value& receiver)
{
    // Raises the error a missing method would, naming the operation and the receiver, so a bad
    // component reads as a failed call of that operation.
    throw runtime::NoMethodError("undefined method `" + std::string(name) + "' for " +
                                     runtime::Runtime::instance().describeReceiver(receiver),
                                 Value::symbol(name));
}

double component(const runtime::List& list, size_t index)
{
    // A missing component reads as nil and so fails like a non-number; numbers are scaled from
    // 0-255 to 0-1, so 255 gives 1.0.
    Value v = index < list.size() ? list[index] : Value();
    if (!v.isNumber())
        undefinedOperation("/", v);
    return v.asFloat() / 255.0;
}

// The opacity as a float (`to_f`); nothing for nil and false, which mean "none given".
std::optional<double> opacityOf(const Value& opacity)
{
    if (!opacity.truthy())
        return std::nullopt;
    if (opacity.isNumber())
        return opacity.asFloat();
    // Text is read by strtod, so text with no leading number gives 0.
    if (opacity.isText())
        return std::strtod(opacity.asText().c_str(), nullptr);
    undefinedOperation("to_f", opacity);
}

// The leading hexadecimal digits of a text (after optional white space, a sign and a
// "0x"), reduced to their low 24 bits, as the integer reading of a colour text does.
int64_t hexPrefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t low = 0;
    bool previousDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) {
            // An underscore is skipped only between two hexadecimal digits; any other non-digit
            // ends the reading.
            if (c == '_' && previousDigit && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                previousDigit = false;
                continue;
            }
            break;
        }
        // Only the last six digits survive: "1abcdef" ends as 0xabcdef.
        low = ((low << 4) | static_cast<uint32_t>(digit)) & 0xFFFFFF;
        previousDigit = true;
    }
    // A negative value is taken modulo 2^24: "-1" gives 0xFFFFFF.
    return negative ? static_cast<int64_t>((0x1000000 - low) & 0xFFFFFF) : low;
}

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// In order of first use; a handful of entries, so a linear search is enough.
std::vector<std::pair<Symbol, Colour>>& cache()
{
    static std::vector<std::pair<Symbol, Colour>> colours;
    return colours;
}

Colour fromComponents(const SystemColourComponents& c)
{
    return Colour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

Colour uicolor(std::initializer_list<double> components, std::optional<double> opacity)
{
    auto list = std::make_shared<runtime::List>();
    for (double c : components)
        list->push(c);
    return uicolor(*list, opacity ? Value(*opacity) : Value());
}

Colour uicolor(const runtime::List& components, const Value& opacity)
{
    double red = component(components, 0);
    double green = component(components, 1);
    double blue = component(components, 2);
    // A truthy fourth list element wins over the opacity argument.
    Value alpha = components.size() > 3 && components[3].truthy() ? components[3] : opacity;
    return Colour(red, green, blue, opacityOf(alpha).value_or(1.0));
}

Colour colour_from_integer(int64_t rgb, std::optional<double> opacity)
{
    // Bits above the low 24 are masked away, so 0x1FF0000 reads as pure red.
    double red = static_cast<double>((rgb & 0xFF0000) >> 16) / 255.0;
    double green = static_cast<double>((rgb & 0x00FF00) >> 8) / 255.0;
    double blue = static_cast<double>(rgb & 0x0000FF) / 255.0;
    return Colour(red, green, blue, opacity.value_or(1.0));
}

Colour colour_from_name(Symbol name, std::optional<double> opacity)
{
    std::optional<Colour> colour;
    {
        std::lock_guard lock(cacheMutex());
        for (const auto& [cachedName, cached] : cache())
            if (cachedName == name) {
                colour = cached;
                break;
            }
    }
    // System colours are rebuilt from their table on every call and never cached; only CSS names
    // go into the cache.
    if (!colour) {
        if (const SystemColour* system = findSystemColour(name.name())) {
            colour = fromComponents(system->components);
        } else {
            Value rgb = Garnish::look_in(Value(name), css_colors());
            colour = colour_from_integer(rgb.asInteger());
            std::lock_guard lock(cacheMutex());
            // The lock was released during the lookup, so another thread may have added the same
            // name meanwhile; checking again keeps each name in the cache once.
            bool present = false;
            for (const auto& entry : cache())
                present = present || entry.first == name;
            if (!present)
                cache().emplace_back(name, *colour);
        }
    }
    // Opacity is applied after caching, so one cache entry serves every opacity.
    return colour_with_opacity(*colour, opacity);
}

std::optional<Colour> colour_from_text(std::string_view text, std::optional<double> opacity)
{
    // Text without a leading # is not a colour text and gives nothing.
    if (!text.starts_with('#'))
        return std::nullopt;
    std::string_view digits = text.substr(1);
    std::vector<std::string_view> characters;
    for (size_t i = 0; i < digits.size();) {
        size_t length = 1;
        // UTF-8 continuation bytes are grouped with their lead byte, so the count below is of
        // characters, not bytes.
        while (i + length < digits.size() && (static_cast<unsigned char>(digits[i + length]) & 0xC0) == 0x80)
            ++length;
        characters.push_back(digits.substr(i, length));
        i += length;
    }
    // Three characters are the short form: "#abc" doubles to "aabbcc", read as 0xAABBCC.
    if (characters.size() == 3) {
        std::string doubled;
        for (auto c : characters)
            doubled.append(c).append(c);
        return colour_from_integer(hexPrefix(doubled), opacity);
    }
    return colour_from_integer(hexPrefix(digits), opacity);
}

Colour colour_with_opacity(const Colour& colour, std::optional<double> opacity)
{
    return opacity ? colour.with_alpha(*opacity) : colour;
}

std::optional<Colour> colour_of(const Value& value, const Value& opacity)
{
    switch (value.kind()) {
    case Value::Kind::List:
        // A list keeps the raw opacity value because uicolor weighs it against the list's fourth
        // element.
        return uicolor(value.asList(), opacity);
    case Value::Kind::Integer:
        return colour_from_integer(value.asInteger(), opacityOf(opacity));
    case Value::Kind::Symbol:
        return colour_from_name(value.asSymbol(), opacityOf(opacity));
    case Value::Kind::Text:
        return colour_from_text(value.asText(), opacityOf(opacity));
    default:
        throw runtime::TypeError("no colour for " + value.inspect());
    }
}

std::optional<Colour> system_colour(std::string_view operation)
{
    if (const SystemColour* system = findSystemColourByOperation(operation))
        return fromComponents(system->components);
    return std::nullopt;
}

Dictionary& css_colors()
{
    // Built once, on first call: each CSS name as a symbol mapped to its integer RGB value.
    static const Value table = [] {
        Value t = Value::dictionary();
        for (const auto& colour : cssColours())
            t.asDictionary().set(Value::symbol(colour.name), Value(static_cast<int64_t>(colour.rgb)));
        return t;
    }();
    return table.asDictionary();
}

Dictionary& nscolors()
{
    static const Value table = [] {
        Value t = Value::dictionary();
        for (const auto& colour : systemColours())
            t.asDictionary().set(Value::symbol(colour.name), Value::symbol(colour.operation));
        return t;
    }();
    return table.asDictionary();
}

size_t css_colors_cache_size()
{
    std::lock_guard lock(cacheMutex());
    return cache().size();
}

std::vector<std::pair<Symbol, Colour>> css_colors_cache()
{
    std::lock_guard lock(cacheMutex());
    // Returns a copy taken under the lock, so the caller can read it while other threads add
    // names.
    return cache();
}

} // namespace qw::conveniences
