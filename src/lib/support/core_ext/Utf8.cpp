/*
 * Converts between UTF-8 texts and either ICU strings or code-point arrays, and maps case with
 * ICU's root locale. toCodePoints and length decode the same way, each malformed sequence as one
 * U+FFFD, so a position found in one agrees with a count from the other. fromCodePoints writes
 * U+FFFD for code points that cannot be encoded.
 */
#include "lib/support/core_ext/Utf8.h"

#include <unicode/locid.h>
#include <unicode/utf8.h>

namespace qw::support::utf8 {

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string fromUnicode(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::u32string toCodePoints(std::string_view text)
{
    std::u32string out;
    // There is at most one code point per byte, so the byte count bounds the reservation.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < size) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, size, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::string fromCodePoints(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buffer, n, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
        // Surrogates and values above U+10FFFF make U8_APPEND fail; the buffer is then rewritten
        // with U+FFFD.
        if (error) {
            n = 0;
            U8_APPEND_UNSAFE(buffer, n, 0xFFFD);
        }
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

std::size_t length(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    std::size_t count = 0;
    int32_t i = 0;
    while (i < size) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, size, c);
        (void)c;
        ++count;
    }
    return count;
}

std::string upcase(std::string_view text)
{
    auto u = toUnicode(text);
    u.toUpper(icu::Locale::getRoot());
    return fromUnicode(u);
}

std::string downcase(std::string_view text)
{
    auto u = toUnicode(text);
    u.toLower(icu::Locale::getRoot());
    return fromUnicode(u);
}

std::string capitalize(std::string_view text)
{
    auto u = toUnicode(text);
    if (u.isEmpty())
        return {};
    // The index counts UTF-16 units, so a character outside the basic plane stays whole in
    // `first`.
    const int32_t firstEnd = u.moveIndex32(0, 1);
    icu::UnicodeString first(u, 0, firstEnd);
    icu::UnicodeString rest(u, firstEnd);
    first.toUpper(icu::Locale::getRoot());
    // The two halves are mapped apart, and either may change length, since upper-casing can expand
    // a character.
    rest.toLower(icu::Locale::getRoot());
    return fromUnicode(first.append(rest));
}

} // namespace qw::support::utf8
