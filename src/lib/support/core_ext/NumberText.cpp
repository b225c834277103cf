/*
 * Converts number values to text. The value forms check the value's kind and argument count, then
 * defer to the integer conversion with an optional base, to float formatting, or to the phone
 * formatter. number_to_s dispatches on a symbol first argument. The value form of number_to_phone
 * gathers keys from an options dictionary into PhoneOptions, then calls the text-based formatter.
 */
#include "lib/support/core_ext/NumberText.h"

#include <algorithm>

#include "lib/support/core_ext/HashKeys.h"
#include "lib/support/core_ext/NumberFormats.h"
#include "lib/support/core_ext/ObjectPredicates.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Symbol;

std::string to_default_s(int64_t n, int base)
{
    if (base < 2 || base > 36)
        throw runtime::ArgumentError("invalid radix " + std::to_string(base));
    if (n == 0)
        return "0";
    constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    bool negative = n < 0;
    // The magnitude is negated in unsigned arithmetic so that INT64_MIN works, where -n would
    // overflow.
    uint64_t magnitude = negative ? ~static_cast<uint64_t>(n) + 1 : static_cast<uint64_t>(n);
    std::string out;
    // Digits are produced least significant first, then reversed. For example, -255 in base 16
    // builds "ff-", which is reversed into "-ff".
    while (magnitude > 0) {
        out += digits[magnitude % static_cast<uint64_t>(base)];
        magnitude /= static_cast<uint64_t>(base);
    }
    if (negative)
        out += '-';
    std::reverse(out.begin(), out.end());
    return out;
}

std::string to_default_s(double d)
{
    return Value::formatFloat(d);
}

std::string to_default_s(const Value& number, Args args)
{
    // An integer takes at most one argument, the base. A float takes none. Any other kind raises
    // TypeError.
    if (number.isInteger()) {
        if (args.size() > 1)
            throw runtime::ArgumentError("wrong number of arguments (given " + std::to_string(args.size()) +
                                         ", expected 0..1)");
        return to_default_s(number.asInteger(), args.empty() ? 10 : static_cast<int>(args[0].asInteger()));
    }
    if (number.isFloat()) {
        if (!args.empty())
            throw runtime::ArgumentError("wrong number of arguments (given " + std::to_string(args.size()) +
                                         ", expected 0)");
        return to_default_s(number.asFloat());
    }
    throw runtime::TypeError("no implicit conversion of " + number.inspect() + " into Integer");
}

std::string to_formatted_s(const Value& number, std::string_view format, const Value& options)
{
    // A nil or false number yields an empty phone text.
    if (format == "phone")
        return number_to_phone(number, options).value_or("");
    return to_default_s(number);
}

std::string number_to_s(const Value& number, Args args)
{
    if (!args.empty() && args[0].isSymbol()) {
        // The options default to an empty dictionary when the second argument is missing or falsy.
        Value options = args.size() > 1 && args[1].truthy() ? args[1] : Value::dictionary();
        return to_formatted_s(number, args[0].asSymbol().name(), options);
    }
    return to_default_s(number, args);
}

std::optional<std::string> number_to_phone(const Value& number, const Value& options)
{
    // nil and false produce no text at all, rather than an empty string.
    if (!number.truthy())
        return std::nullopt;
    Value given = options.isNil() ? Value::dictionary() : options;
    if (!given.isDictionary())
        given.publicSend(Symbol("symbolize_keys"));
    // Symbolizing the keys lets "delimiter" and :delimiter both be found.
    auto symbolized = symbolize_keys(given.asDictionary());
    auto option = [&](const char* name) { return symbolized->get(Value::symbol(name)); };

    PhoneOptions phone;
    phone.areaCode = option("area_code").truthy();
    // Only a truthy delimiter is used. For extension and country code, any non-blank value is
    // used.
    if (Value delimiter = option("delimiter"); delimiter.truthy())
        phone.delimiter = delimiter.toText();
    if (Value extension = option("extension"); !blank(extension))
        phone.extension = extension.toText();
    if (Value countryCode = option("country_code"); !blank(countryCode))
        phone.countryCode = countryCode.toText();
    return number_to_phone(number.toText(), phone);
}

} // namespace qw::support
