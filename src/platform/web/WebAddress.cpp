/*
 * Makes addresses absolute and reads the local files they name, using GLib's URI functions.
 * normalizedBase turns any base into an absolute address, and resolve escapes a reference and
 * resolves it against that base. The other functions build on each other: readLocal needs
 * localFile, which needs scheme to report "file". Every text GLib returns is held in a GFreeText,
 * so it is freed when the function returns.
 */
#include "platform/web/WebAddress.h"

#include <glib.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace qw::platform::web_address {

namespace {
// Frees what GLib hands over.
struct GFreeText {
    char* text;
    // g_free accepts null, so a GLib call that failed leaves nothing to free.
    ~GFreeText() { g_free(text); }
};

std::string escaped(std::string_view text)
{
    std::string copy(text);
    // The listed reserved characters pass through, '%' among them, so existing escapes such as
    // "%20" are not escaped a second time. Spaces and, with UTF-8 not allowed, non-ASCII bytes are
    // percent-encoded, so "a b" becomes "a%20b". The result is copied into the returned string
    // before the holder frees it.
    GFreeText e{g_uri_escape_string(copy.c_str(), "!$&'()*+,;=:@/?#[]%", FALSE)};
    return e.text;
}

bool isAbsoluteUrl(std::string_view text)
{
    // The copy supplies the terminating NUL that a string_view may lack. g_uri_parse_scheme yields
    // null when the text starts with no valid scheme.
    std::string copy(text);
    GFreeText s{g_uri_parse_scheme(copy.c_str())};
    return s.text != nullptr;
}
} // namespace

std::string normalizedBase(std::string_view base)
{
    if (!base.empty() && isAbsoluteUrl(base))
        return std::string(base);
    if (!base.empty() && base.front() == '/') {
        std::string path(base);
        std::error_code ec;
        if (path.back() != '/' && std::filesystem::is_directory(path, ec))
            path += '/';
        return "file://" + escaped(path);
    }
    // Relative paths and the empty base both fall back to the root.
    return "file:///";
}

std::optional<std::string> resolve(std::string_view base, std::string_view reference)
{
    std::string b = normalizedBase(base);
    // Only the reference is escaped here. The base was escaped by normalizedBase, unless it was
    // already a URL.
    std::string r = escaped(reference);
    GError* error = nullptr;
    GFreeText resolved{g_uri_resolve_relative(b.c_str(), r.c_str(), G_URI_FLAGS_NONE, &error)};
    if (!resolved.text) {
        // The error is cleared so it is not leaked; callers only see that nothing was resolved.
        g_clear_error(&error);
        return std::nullopt;
    }
    return std::string(resolved.text);
}

std::optional<std::string> scheme(std::string_view url)
{
    std::string copy(url);
    GFreeText s{g_uri_parse_scheme(copy.c_str())};
    if (!s.text)
        return std::nullopt;
    std::string result(s.text);
    for (char& c : result)
        c = g_ascii_tolower(c);
    return result;
}

std::optional<std::filesystem::path> localFile(std::string_view url)
{
    if (scheme(url) != "file")
        return std::nullopt;
    std::string plain(url.substr(0, url.find_first_of("?#")));
    GError* error = nullptr;
    GFreeText file{g_filename_from_uri(plain.c_str(), nullptr, &error)};
    if (!file.text) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return std::filesystem::path(file.text);
}

std::optional<std::string> readLocal(std::string_view url)
{
    auto file = localFile(url);
    if (!file)
        return std::nullopt;
    // Binary mode keeps the bytes unchanged. A file that is missing or cannot be opened gives
    // nothing.
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a stream error counts as failure, so an empty file gives an empty text.
    if (in.bad())
        return std::nullopt;
    return text.str();
}

} // namespace qw::platform::web_address
