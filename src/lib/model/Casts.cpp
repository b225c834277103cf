/*
 * Converts a raw value to a column's type, named by a symbol such as :integer or :date.
 * cast_to_type picks the conversion by type group and refuses unknown types with an ArgumentError.
 * Text is read for a leading number, a "true" word, a date or JSON, depending on the type. Values
 * with no conversion raise NoMethodError for to_i or to_f.
 */
#include "lib/model/Casts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lib/conveniences/Json.h"
#include "lib/model/DateParser.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

std::string type_name(const Value& type)
{
    return type.isSymbol() ? type.asSymbol().name() : type.toText();
}

[[noreturn]] void refuse(std::string_view field, const Value& type)
{
    // Message example: "type age : foo is not possible to cast."
    throw runtime::ArgumentError("type " + std::string(field) + " : " + type_name(type) + " is not possible to cast.");
}

[[noreturn]] void no_conversion(const char* method, const Value& value)
{
    throw runtime::NoMethodError("undefined method `" + std::string(method) + "' for "
            + runtime::Runtime::instance().describeReceiver(value),
        Value::symbol(method));
}

// Only symbols can match, so a type given as the text "string" is refused.
bool is_type(const Value& type, std::initializer_list<Symbol> names)
{
    if (!type.isSymbol())
        return false;
    for (Symbol name : names) {
        if (type.asSymbol() == name)
            return true;
    }
    return false;
}

// Each group of names maps to one conversion; belongs_to_type joins the text group and
// belongs_to_id joins the integer group.
const Symbol string_type("string"), text_type("text"), belongs_to_type("belongs_to_type"), boolean_type("boolean"),
    bool_type("bool"), int_type("int"), integer_type("integer"), belongs_to_id_type("belongs_to_id"),
    float_type("float"), double_type("double"), array_type("array"), hash_type("hash"),
    date_type("date"), time_type("time"), datetime_type("datetime");

// The leading number of a text as its integer conversion reads it: white space, a sign,
// digits (with single underscores between them); 0 when there is none.
std::int64_t leading_integer(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    while (i < text.size()) {
        char c = text[i];
        // An underscore is skipped only between two digits: "1_000" gives 1000, "1__0" gives 1,
        // and "_1" gives 0.
        if (c == '_' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) && i > 0
            && std::isdigit(static_cast<unsigned char>(text[i - 1]))) {
            ++i;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        int digit = c - '0';
        // value * 10 + digit stays within INT64_MAX exactly when value <= (INT64_MAX - digit) /
        // 10. So "9223372036854775807" passes and "9223372036854775808" raises, even with a minus
        // sign.
        if (value > (INT64_MAX - digit) / 10)
            throw runtime::ArgumentError("the number in " + Value(text).inspect() + " is too big for an integer column");
        value = value * 10 + digit;
        ++i;
    }
    return negative ? -value : value;
}

double leading_float(const std::string& text)
{
    const char* start = text.c_str();
    while (*start && std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    // Hexadecimal, infinities and NaN are not numbers of this conversion.
    std::string digits;
    const char* p = start;
    if (*p == '+' || *p == '-')
        digits += *p++;
    bool any = false;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        digits += *p++, any = true;
    // A period counts only when a digit follows, so "3." gives 3 and ".5" gives 0.5.
    if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))) {
        digits += *p++;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            digits += *p++, any = true;
    }
    // The exponent is kept only when digits follow it: "2e" gives 2 and "2e+3" gives 2000. A bare
    // sign gives 0.0.
    if (any && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += *q++;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                exponent += *q++;
            digits += exponent;
        }
    }
    return any ? std::strtod(digits.c_str(), nullptr) : 0.0;
}

}

Value Casts::cast_to_type(std::string_view field, const Value& type, const Value& value)
{
    const bool boolean = is_type(type, { boolean_type, bool_type });
    // Nil passes through before the type is checked, so a nil value with an unknown type is
    // returned rather than refused. For booleans, nil becomes false.
    if (value.isNil() && !boolean)
        return value;
    if (is_type(type, { string_type, text_type, belongs_to_type }))
        return cast_to_string(value);
    if (boolean)
        return cast_to_bool(field, type, value);
    if (is_type(type, { int_type, integer_type, belongs_to_id_type }))
        return cast_to_integer(value);
    if (is_type(type, { float_type, double_type }))
        return cast_to_float(value);
    if (is_type(type, { array_type }))
        return cast_to_array(value);
    if (is_type(type, { hash_type }))
        return cast_to_hash(value);
    if (is_type(type, { date_type, time_type, datetime_type }))
        return cast_to_date(value);
    refuse(field, type);
}

Value Casts::cast_to_string(const Value& value)
{
    if (value.isText())
        return value;
    // Symbols give their bare name; every other value gives its toText.
    if (value.isSymbol())
        return Value(value.asSymbol().name());
    return Value(value.toText());
}

Value Casts::cast_to_bool(std::string_view field, const Value& type, const Value& value)
{
    if (value.isNil())
        return false;
    if (value.isBoolean())
        return value;
    if (value.isInteger())
        return value.asInteger() != 0;
    // Only the first four characters of each line are compared: "TRUE" and "no\ntrueish" are true,
    // " true" is false. Floats and symbols fall through and are refused.
    if (value.isText()) {
        // "^true" without regard to case, where ^ is the start of any line.
        const std::string& text = value.asText();
        for (std::size_t start = 0; start <= text.size();) {
            if (text.size() - start >= 4) {
                std::string word = text.substr(start, 4);
                for (char& c : word)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (word == "true")
                    return true;
            }
            std::size_t line_end = text.find_first_of("\r\n", start);
            if (line_end == std::string::npos)
                break;
            // After "\r\n" the next pass starts at the "\n", shorter than four characters to that
            // point, and then moves past it.
            start = line_end + 1;
        }
        return false;
    }
    refuse(field, type);
}

Value Casts::cast_to_integer(const Value& value)
{
    if (value.isInteger())
        return value;
    if (value.isFloat()) {
        double d = value.asFloat();
        // 9.2e18 lies just below INT64_MAX (about 9.22e18), so the truncation always fits; NaN and
        // infinities are refused. Truncation goes toward zero: -2.7 gives -2.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw runtime::ArgumentError(Value::formatFloat(d) + " cannot be stored in an integer column");
        return static_cast<std::int64_t>(std::trunc(d));
    }
    if (value.isText())
        return leading_integer(value.asText());
    if (value.isTime())  // whole seconds since 1970, rounded down
        return value.asTime().to_i();
    no_conversion("to_i", value);
}

Value Casts::cast_to_float(const Value& value)
{
    if (value.isFloat())
        return value;
    if (value.isInteger())
        return static_cast<double>(value.asInteger());
    if (value.isText())
        return leading_float(value.asText());
    if (value.isTime())
        return value.asTime().to_f();
    no_conversion("to_f", value);
}

Value Casts::cast_to_date(const Value& value)
{
    // Integers are read as whole seconds since 1970 and become UTC times. Every other value, times
    // included, is returned unchanged.
    if (value.isText())
        return Value(DateParser::parse_date(value.asText()));
    if (value.isInteger())
        return Value(runtime::Time::from_nanoseconds(value.asInteger() * runtime::Time::nanoseconds_per_second,
            runtime::Time::Kind::Utc));
    return value;
}

Value Casts::cast_to_hash(const Value& value)
{
    if (!value.isText())
        return value;
    // Only text is parsed as JSON; dictionaries and every other value are returned unchanged.
    return conveniences::Json::parse(value);
}

Value Casts::cast_to_array(const Value& value)
{
    if (value.isList())
        return value;
    // Reached only by a direct call, since cast_to_type returns nil before dispatching. A
    // dictionary becomes a list of [key, value] pairs in its iteration order, and a single value
    // is wrapped in a one-item list.
    if (value.isNil())
        return Value::list();
    if (value.isDictionary()) {
        Value pairs = Value::list();
        for (const auto& entry : value.asDictionary())
            pairs.asList().push(Value::list({ entry.key, entry.value }));
        return pairs;
    }
    return Value::list({ value });
}

} // namespace qw::model
