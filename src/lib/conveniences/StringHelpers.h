#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/graphics/Colour.h"

// Percent-escaping for addresses, texts as encoded bytes and colours from names or
// hexadecimal texts. An encoding is an ICU converter name ("UTF-8", "ISO-8859-1",
// "Shift_JIS"); the platform's numbers for UTF-8, 4 and 0x08000100, mean UTF-8 too.
// Texts are UTF-8.
namespace qw::conveniences {

using Encoding = std::variant<std::monostate, std::string, std::int64_t>;

// Every character except letters, digits and "-", "_", ".", "~" as "%XX" per byte of its
// form in the encoding (upper-case digits). The legacy form also keeps the characters
// that are legal in an address ("!*'();:@&=+$,/?#[]"). Nothing when the encoding lacks a
// character of the text; ArgumentError for an encoding that is not known.
std::optional<std::string> to_url_encoded(std::string_view text, const Encoding& encoding = {}, bool legacy = false);
// Every "%XX" escape replaced by its byte, the bytes read in the encoding (default
// UTF-8); a "%" not followed by two hexadecimal digits stays as it is. ArgumentError
// for an unknown encoding or bytes that are not valid in it.
std::string to_url_decoded(std::string_view text, const Encoding& encoding = {}, bool legacy = false);
// The text's bytes in the encoding; nothing when it lacks a character of the text.
std::optional<std::string> to_encoded_data(std::string_view text, const Encoding& encoding = {});

// A system colour by name ("red", "light_gray" are redColor and lightGrayColor), else the
// hexadecimal text: three digits (each doubled), six, or eight with the opacity first
// (out of 255), "#" anywhere ignored. ArgumentError for any other text.
platform::Colour to_color(std::string_view text);

} // namespace qw::conveniences
