/*
 * Builds phone-number text and converts byte units. number_to_phone trims the input, regroups the
 * trailing ten (or seven) digits with one of two multiline patterns, then adds the country code
 * and extension around the result. The integer byte converters multiply with an overflow check.
 * The floating forms just multiply.
 */
#include "lib/support/core_ext/NumberFormats.h"

#include "runtime/RangeError.h"

#include "lib/support/core_ext/PatternText.h"
#include "lib/support/core_ext/TextBlank.h"

namespace qw::support {

namespace {

// "$" ends a line, as in the object model's patterns, not only the whole text.
const icu::RegexPattern& areaCodePattern()
{
    // Group one needs at least one digit, so the area-code form applies only when at least seven
    // digits come before the last four. For example, "1235551234" gives "(123) 555-1234".
    static const auto pattern = compilePattern(R"((\d{1,3})(\d{3})(\d{4}$))", UREGEX_MULTILINE);
    return *pattern;
}

const icu::RegexPattern& plainPattern()
{
    // Group one may be empty. For example, "5551234" matches with an empty first group and becomes
    // "-555-1234" before the leading delimiter is removed.
    static const auto pattern = compilePattern(R"((\d{0,3})(\d{3})(\d{4})$)", UREGEX_MULTILINE);
    return *pattern;
}

// Trims ASCII whitespace and NUL bytes from both ends.
std::string_view stripAscii(std::string_view text)
{
    constexpr std::string_view space = " \t\n\v\f\r";
    auto isSpace = [&](char c) { return c == '\0' || space.find(c) != std::string_view::npos; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Byte length of the first UTF-8 character, judged from its lead byte and capped at the text's
// size. A stray continuation byte counts as one byte.
size_t firstCharacterLength(std::string_view text)
{
    auto lead = static_cast<unsigned char>(text.front());
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size());
}

// Uses the compiler's overflow-checking multiply. For example, 8589934592 gigabytes is 2^63 bytes,
// one more than INT64_MAX, so it throws.
int64_t checkedTimes(int64_t n, int64_t unit)
{
    int64_t out;
    if (__builtin_mul_overflow(n, unit, &out))
        throw runtime::RangeError("byte count " + std::to_string(n) + " times " + std::to_string(unit) + " is out of the 64-bit range");
    return out;
}

} // namespace

std::string number_to_phone(std::string_view numberText, const PhoneOptions& options)
{
    std::string text(stripAscii(numberText));
    const std::string delimiter = options.delimiter.value_or("-");
    if (options.areaCode) {
        text = replaceAll(areaCodePattern(), text, [&](icu::RegexMatcher& m) {
            return "(" + groupText(m, 1) + ") " + groupText(m, 2) + delimiter + groupText(m, 3);
        });
    } else {
        text = replaceAll(plainPattern(), text, [&](icu::RegexMatcher& m) {
            return groupText(m, 1) + delimiter + groupText(m, 2) + delimiter + groupText(m, 3);
        });
        // Removes the delimiter left by an empty first group. Exactly one UTF-8 character is
        // removed from the front.
        if (!blank(delimiter) && text.starts_with(delimiter))
            text.erase(0, firstCharacterLength(text));
    }
    std::string result;
    // A blank country code is ignored. Country code "1" gives a "+1-" prefix with the default
    // delimiter.
    if (options.countryCode && !blank(*options.countryCode))
        result += "+" + *options.countryCode + delimiter;
    result += text;
    // A non-blank extension "42" appends " x 42".
    if (options.extension && !blank(*options.extension))
        result += " x " + *options.extension;
    return result;
}

int64_t bytes(int64_t n) { return n; }
int64_t kilobytes(int64_t n) { return checkedTimes(n, KILOBYTE); }
int64_t megabytes(int64_t n) { return checkedTimes(n, MEGABYTE); }
int64_t gigabytes(int64_t n) { return checkedTimes(n, GIGABYTE); }
int64_t terabytes(int64_t n) { return checkedTimes(n, TERABYTE); }
int64_t petabytes(int64_t n) { return checkedTimes(n, PETABYTE); }
int64_t exabytes(int64_t n) { return checkedTimes(n, EXABYTE); }
double bytes(double n) { return n; }
double kilobytes(double n) { return n * KILOBYTE; }
double megabytes(double n) { return n * MEGABYTE; }
double gigabytes(double n) { return n * GIGABYTE; }
double terabytes(double n) { return n * TERABYTE; }
double petabytes(double n) { return n * PETABYTE; }
// EXABYTE is cast to double explicitly. The double forms have no range check.
double exabytes(double n) { return n * static_cast<double>(EXABYTE); }

bool multiple_of(int64_t n, int64_t m)
{
    // -1 is answered directly, because INT64_MIN % -1 overflows. Every n is a multiple of -1.
    if (m != 0)
        return m == -1 || n % m == 0;
    return n == 0;
}

} // namespace qw::support
