/*
 * Turns an HTTP status code into a lower-case text. It tries the exact code in a fixed table
 * first, then falls back to the word for the code's hundred-class, and finally to "unknown".
 */
#include "platform/web/HttpUrlResponse.h"

#include <map>

namespace qw::platform {

std::string HttpUrlResponse::localizedStringForStatusCode(std::int64_t code)
{
    // Built once, on the first call. Codes missing from it, such as 418, fall through to the class
    // words.
    static const std::map<std::int64_t, const char*> phrases = {
        {100, "continue"}, {101, "switching protocols"},
        {200, "ok"}, {201, "created"}, {202, "accepted"}, {203, "non-authoritative information"},
        {204, "no content"}, {205, "reset content"}, {206, "partial content"},
        {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"}, {303, "see other"},
        {304, "not modified"}, {305, "use proxy"}, {307, "temporary redirect"}, {308, "permanent redirect"},
        {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"},
        {404, "not found"}, {405, "method not allowed"}, {406, "not acceptable"},
        {407, "proxy authentication required"}, {408, "request timeout"}, {409, "conflict"}, {410, "gone"},
        {411, "length required"}, {412, "precondition failed"}, {413, "content too large"},
        {414, "uri too long"}, {415, "unsupported media type"}, {416, "range not satisfiable"},
        {417, "expectation failed"}, {421, "misdirected request"}, {422, "unprocessable content"},
        {426, "upgrade required"},
        {500, "internal server error"}, {501, "not implemented"}, {502, "bad gateway"},
        {503, "service unavailable"}, {504, "gateway timeout"}, {505, "http version not supported"},
    };
    if (auto found = phrases.find(code); found != phrases.end())
        return found->second;
    // Indexed by the hundreds digit less one: 1xx is entry 0 and 5xx is entry 4.
    static const char* const classes[] = {"informational", "success", "redirection", "client error", "server error"};
    // The range check keeps the index within the five entries. For example, 299 gives 299 / 100 -
    // 1 = 1, "success"; 99 or 600 skips it.
    if (code >= 100 && code <= 599)
        return classes[code / 100 - 1];
    return "unknown";
}

} // namespace qw::platform
