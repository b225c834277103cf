/*
 * Turns UTF-8 text into the bytes of one of four numbered encodings using ICU converters. supports
 * checks the number. encode passes UTF-8 through untouched. For any other encoding it opens a
 * strict UTF-8 reader and a strict writer for the target, and converts in a single pass. It throws
 * ArgumentError when a converter cannot be opened or the conversion fails.
 */
#include "lib/web/client/TextEncoder.h"

#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "runtime/ArgumentError.h"

namespace qw::web::client {

namespace {

constexpr std::int64_t ascii = 1;
constexpr std::int64_t utf8 = 4;
constexpr std::int64_t latin1 = 5;
constexpr std::int64_t utf16 = 10;

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Opens a converter whose callbacks stop at the first invalid or unmappable sequence instead of
// substituting a character, so bad input shows up as a failing status; answers null when ICU
// cannot open or configure it.
Converter strict(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

const char* name_of(std::int64_t encoding)
{
    switch (encoding) {
    case ascii:
        return "US-ASCII";
    case latin1:
        return "ISO-8859-1";
    case utf16:
        return "UTF-16";
    default:
        return "UTF-8";
    }
}

} // namespace

bool TextEncoder::supports(std::int64_t encoding)
{
    return encoding == ascii || encoding == utf8 || encoding == latin1 || encoding == utf16;
}

std::string TextEncoder::encode(std::string_view text, std::int64_t encoding)
{
    if (!supports(encoding))
        throw runtime::ArgumentError("unsupported text encoding " + std::to_string(encoding));
    if (encoding == utf8)
        return std::string(text);
    Converter from = strict("UTF-8");
    Converter to = strict(name_of(encoding));
    if (!from || !to)
        throw runtime::ArgumentError("the text encoding " + std::to_string(encoding) + " is not available");
    // Sized for the largest output, with no target here writing more than four bytes per input
    // byte, plus slack for a byte-order mark: 10 input bytes get a 48-byte buffer.
    std::string out(text.size() * 4 + 8, '\0');
    char* target = out.data();
    const char* source = text.data();
    UErrorCode status = U_ZERO_ERROR;
    // Both reset and flush are true, so the whole text converts in one call and an incomplete
    // trailing UTF-8 sequence fails instead of being held back for more input.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, text.data() + text.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status))
        throw runtime::ArgumentError("the text cannot be written in text encoding " + std::to_string(encoding));
    // Shrinks the buffer to what the converter wrote, since target now points just past the last
    // byte written.
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

} // namespace qw::web::client
