/*
 * Finds where a request ends in a connection's growing input, resuming each call where the last
 * one stopped. scan looks for the empty line that ends the head within max_head bytes. read_head
 * then parses the fields as the library does and runs the refusal checks to size the body, and it
 * records the Expect field's byte range for without_expectation.
 */
#include "lib/web/RequestFrame.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <httplib.h>

#include "lib/web/RequestChecks.h"

namespace qw::web {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

RequestFrame::Status RequestFrame::scan(std::string_view input, std::size_t max_head, int local_port)
{
    if (!head_complete()) {
        // Bytes past max_head are never scanned, so a head without an end costs at most max_head
        // bytes of searching.
        const std::size_t limit = std::min(input.size(), max_head);
        while (scanned_ < limit) {
            const void* found = std::memchr(input.data() + scanned_, '\n', limit - scanned_);
            if (!found) {
                scanned_ = limit;
                break;
            }
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - input.data()) + 1;
            // The first line is the request line, whatever it holds.
            if (line_start_ > 0 && input.substr(line_start_, end - line_start_) == "\r\n") {
                head_size_ = end;
                break;
            }
            line_start_ = scanned_ = end;
        }
        if (!head_complete())
            return input.size() >= max_head ? Status::head_too_large : Status::incomplete;
        read_head(input.substr(0, head_size_), local_port);
    }
    // A complete head may still wait for its body, because size() adds the body bytes to read.
    return input.size() >= size() ? Status::complete : Status::incomplete;
}

void RequestFrame::read_head(std::string_view head, int local_port)
{
    httplib::Request request;
    request.local_port = local_port;
    std::size_t begin = head.find('\n') + 1;
    // The method is the text before the first space on the request line, else the whole line up to
    // its '\n'.
    request.method = std::string(head.substr(0, std::min(head.find(' '), begin - 1)));
    bool expectation_seen = false;
    // The library skips a field line that does not end in CRLF, and a field without a
    // value.
    for (std::size_t end; begin < head.size(); begin = end + 1) {
        end = head.find('\n', begin);
        std::string_view line = head.substr(begin, end - begin);
        if (!line.ends_with('\r'))
            continue;
        line.remove_suffix(1);
        while (!line.empty() && is_blank(line.back()))
            line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && is_blank(value.front()))
            value.remove_prefix(1);
        if (value.empty())
            continue;
        request.headers.emplace(std::string(name), std::string(value));
        // The library looks at the first "Expect" only.
        if (!expectation_seen && equals_ignoring_case(name, "Expect")) {
            expectation_seen = true;
            // Only the exact value "100-continue" counts; "100-Continue" leaves it false.
            expects_continue_ = value == "100-continue";
            expect_begin_ = begin;
            // end + 1 includes the '\n', so removing the range leaves no empty line behind.
            expect_end_ = end + 1;
        }
    }
    if (request_checks::refusal(request) != 0) {
        // Refused before its body is read: the client is not asked for it either.
        expects_continue_ = false;
        return;
    }
    body_size_ = request_checks::body_to_read(request);
}

std::string RequestFrame::without_expectation(std::string_view request) const
{
    std::string out(request.substr(0, expect_begin_));
    out.append(request.substr(expect_end_));
    return out;
}

} // namespace qw::web
