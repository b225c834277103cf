/*
 * Converts texts to and from URL percent-encoding and byte data in a chosen encoding with ICU
 * converters, and reads colours from names or hexadecimal text. Every conversion goes from UTF-8
 * through UTF-16 units to the target encoding or back. The converters are set to stop on any
 * character they cannot convert, so failures surface instead of being replaced. encode answers
 * nothing on failure, while decode and utf16 raise ArgumentError.
 */
#include "lib/conveniences/StringHelpers.h"

#include <memory>
#include <vector>

#include <unicode/ucnv.h>

#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Cushion.h"
#include "lib/support/inflection/StringInflections.h"
#include "runtime/ArgumentError.h"

namespace qw::conveniences {

namespace {

constexpr std::int64_t nsUtf8 = 4;
constexpr std::int64_t cfUtf8 = 0x08000100;

std::string converterName(const Encoding& encoding)
{
    // No encoding given means UTF-8, and a text is used as the ICU converter name.
    if (std::holds_alternative<std::monostate>(encoding))
        return "UTF-8";
    if (const auto* number = std::get_if<std::int64_t>(&encoding)) {
        // Either integer code is taken as UTF-8; any other integer raises ArgumentError.
        if (*number == nsUtf8 || *number == cfUtf8)
            return "UTF-8";
        throw runtime::ArgumentError("unknown encoding " + std::to_string(*number));
    }
    return std::get<std::string>(encoding);
}

struct ConverterCloser {
    // Closes the ICU converter when the unique_ptr is destroyed, including on the throw paths
    // below.
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at a character or byte it cannot convert instead of replacing it.
Converter open(const Encoding& encoding)
{
    std::string name = converterName(encoding);
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    // An unknown name raises ArgumentError naming it.
    if (U_FAILURE(status) || !c)
        throw runtime::ArgumentError("unknown encoding " + name);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return c;
}

std::u16string utf16(std::string_view utf8)
{
    Converter c = open(Encoding {});
    // Each UTF-8 byte yields at most one UTF-16 unit, plus one unit for a terminator: "héllo" is 6
    // bytes and 5 units.
    std::u16string out(utf8.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        throw runtime::ArgumentError("invalid byte sequence in UTF-8");
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> encode(std::string_view text, const Encoding& encoding)
{
    Converter c = open(encoding);
    std::u16string units = utf16(text);
    // UCNV_GET_MAX_BYTES_FOR_STRING gives the worst-case size for these units in this encoding,
    // plus one byte for a terminator.
    std::string out(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(units.size(), ucnv_getMaxCharSize(c.get()))) + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
    // A character the encoding cannot hold answers nothing, which to_url_encoded and
    // to_encoded_data pass on.
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string decode(std::string_view bytes, const Encoding& encoding)
{
    Converter c = open(encoding);
    std::u16string units(bytes.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        throw runtime::ArgumentError("invalid byte sequence in " + converterName(encoding));
    units.resize(static_cast<size_t>(n));
    Converter utf8 = open(Encoding {});
    // Three UTF-8 bytes per UTF-16 unit covers every unit, since a surrogate pair takes two units
    // for four bytes.
    std::string out(units.size() * 3 + 1, '\0');
    status = U_ZERO_ERROR;
    n = ucnv_fromUChars(utf8.get(), out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status))
        throw runtime::ArgumentError("invalid byte sequence in " + converterName(encoding));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> to_url_encoded(std::string_view text, const Encoding& encoding, bool legacy)
{
    auto bytes = encode(text, encoding);
    if (!bytes)
        return std::nullopt;
    // In legacy mode these reserved characters are also kept: "a/b c" becomes a/b%20c, and without
    // legacy a%2Fb%20c.
    static constexpr std::string_view legal = "!*'();:@&=+$,/?#[]";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : *bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (unreserved(c) || (legacy && legal.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            // Every other byte becomes % and two upper-case hex digits: the byte 0xC3 gives %C3.
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

std::string to_url_decoded(std::string_view text, const Encoding& encoding, bool)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A % followed by two hex digits becomes one byte; a % without them is kept as it is, so
        // 100% stays 100%.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    // The collected bytes are read in the given encoding; bytes invalid in it raise ArgumentError.
    return decode(bytes, encoding);
}

std::optional<std::string> to_encoded_data(std::string_view text, const Encoding& encoding)
{
    return encode(text, encoding);
}

platform::Colour to_color(std::string_view text)
{
    // The text is first tried as a system colour name: light_gray becomes lightGrayColor.
    std::string name = support::camelize(text, support::FirstLetter::lower) + "Color";
    if (auto system = system_colour(name))
        return *system;

    std::string digits;
    // Otherwise every # is dropped, and the rest is read as three, six or eight digits.
    for (char c : text)
        if (c != '#')
            digits += c;
    std::vector<int> values;
    auto hexValue = [](std::string_view pair) {
        int v = 0;
        for (char c : pair)
            v = v * 16 + hexDigit(c);
        return v;
    };
    // Each of three digits stands for that digit doubled: f becomes 255 (15 × 17), so #f80 is 255,
    // 136, 0; a character that is not a hex digit is skipped.
    if (digits.size() == 3) {
        for (char c : digits)
            if (hexDigit(c) >= 0)
                values.push_back(hexDigit(c) * 17);
    } else if (digits.size() == 6 || digits.size() == 8) {
        // Pairs of hexadecimal digits, left to right without overlap; other characters skipped.
        for (size_t i = 0; i + 1 < digits.size();) {
            if (hexDigit(digits[i]) >= 0 && hexDigit(digits[i + 1]) >= 0) {
                values.push_back(hexValue(digits.substr(i, 2)));
                i += 2;
            } else {
                ++i;
            }
        }
    } else {
        throw runtime::ArgumentError("ArgumentError");
    }
    // Three values are red, green and blue; four are read as alpha first, then red, green and
    // blue, so 80ff0000 is red at alpha 128/255.
    if (values.size() == 3)
        return Cushion::rgb_color(values[0], values[1], values[2]);
    if (values.size() == 4)
        return platform::Colour::device(values[1] / 255.0, values[2] / 255.0, values[3] / 255.0, values[0] / 255.0);
    // Any other count of values, as when a digit is not hexadecimal, raises ArgumentError.
    throw runtime::ArgumentError("ArgumentError");
}

} // namespace qw::conveniences
