/*
 * Reads the wrapped library request on each call and builds new containers every time rather than
 * caching them. Query parsing takes the target after the first '?' and stops at '#', decoding keys
 * and values with the library's URL decoder. The two header-parsing patterns are compiled once, on
 * first use, and shared.
 */
#include "lib/web/Request.h"

#include <charconv>

#include <httplib.h>

#include "lib/support/core_ext/Regex.h"

namespace qw::web {

namespace {

// A parameter name of word characters or dots, then '=', then an optional plain token or a quoted
// string in which a backslash escapes any character.
constexpr const char* kHeaderParam = R"(\s*[\w.]+=(?:[\w.]+|"(?:[^"\\]|\\.)*")?\s*)";

} // namespace

bool Request::body() const
{
    return raw_->has_header("Content-Type");
}

std::optional<std::string> Request::content_type() const
{
    if (!raw_->has_header("Content-Type"))
        return std::nullopt;
    return raw_->get_header_value("Content-Type");
}

std::map<std::string, std::string> Request::headers() const
{
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : raw_->headers)
        headers[name] = value;
    return headers;
}

std::optional<std::uint64_t> Request::content_length() const
{
    if (!raw_->has_header("Content-Length"))
        return std::nullopt;
    const std::string text = raw_->get_header_value("Content-Length");
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // Rejects text with trailing characters, such as "12abc", and values too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return length;
}

nlohmann::ordered_json Request::query() const
{
    nlohmann::ordered_json query = nlohmann::ordered_json::object();
    const std::string& target = raw_->target;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return query;
    std::string_view text(target);
    text.remove_prefix(mark + 1);
    if (const auto fragment = text.find('#'); fragment != std::string_view::npos)
        text = text.substr(0, fragment);
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        // With no '&' left, the rest is the last pair and the loop ends.
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty())
            continue;
        const auto eq = pair.find('=');
        // The true argument turns '+' into a space, as form encoding does.
        const std::string key = httplib::detail::decode_url(std::string(pair.substr(0, eq)), true);
        const std::string value
            = eq == std::string_view::npos ? std::string() : httplib::detail::decode_url(std::string(pair.substr(eq + 1)), true);
        // Assigning an existing key keeps its position in the ordered object and replaces its
        // value, so "a=1&b=2&a=3" gives {"a":"3","b":"2"}.
        query[key] = value;
    }
    return query;
}

const std::string& Request::path() const
{
    return raw_->path;
}

std::string Request::url() const
{
    std::string host = raw_->get_header_value("Host");
    if (host.empty()) {
        // An IPv6 local address holds colons and is bracketed, so ::1 on port 8080 becomes
        // [::1]:8080.
        const bool v6 = raw_->local_addr.find(':') != std::string::npos;
        host = (v6 ? "[" + raw_->local_addr + "]" : raw_->local_addr) + ":" + std::to_string(raw_->local_port);
    }
    return "http://" + host + raw_->target;
}

std::string Request::method() const
{
    return raw_->method == "HEAD" ? std::string("GET") : raw_->method;
}

const support::Regex& Request::header_param()
{
    static const support::Regex pattern(kHeaderParam);
    return pattern;
}

const support::Regex& Request::header_value_with_params()
{
    static const support::Regex pattern(std::string(R"((?:(?:\w+|\*)\/(?:\w+(?:\.|\-|\+)?|\*)*)\s*(?:;)") + "(?:"
        + kHeaderParam + "))*");
    return pattern;
}

} // namespace qw::web
