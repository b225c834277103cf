#pragma once

#include <string>
#include <string_view>

#include <unicode/unistr.h>

// Conversions between the program's UTF-8 texts and ICU's strings, and the character
// (code point) based helpers the text operations share. Malformed UTF-8 sequences read
// as U+FFFD.
namespace qw::support::utf8 {

icu::UnicodeString toUnicode(std::string_view text);
std::string fromUnicode(const icu::UnicodeString& text);

std::u32string toCodePoints(std::string_view text);
std::string fromCodePoints(std::u32string_view codePoints);

// Number of characters (code points) of the text.
std::size_t length(std::string_view text);

// Case mappings are locale independent (ICU's root locale).
std::string upcase(std::string_view text);
std::string downcase(std::string_view text);
// The first character upper-cased and all others lower-cased.
std::string capitalize(std::string_view text);

} // namespace qw::support::utf8
