#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
}

namespace qw::support {
class Regex;
}

namespace qw::web {

// The request a route handler receives: a view of the embedded server's request that
// reads it afresh at every call. It lives on the handler's thread, for one request.
class Request {
public:
    explicit Request(const httplib::Request& raw) : raw_(&raw) { }

    const httplib::Request& raw() const { return *raw_; }
    void set_raw(const httplib::Request& raw) { raw_ = &raw; }

    // Whether the request carries a body, which it does when it names a content type.
    bool body() const;
    std::optional<std::string> content_type() const;
    // Header names to their values; of a repeated header, the last one.
    std::map<std::string, std::string> headers() const;
    // The Content-Length header, nothing when the request gave none or an unreadable one.
    std::optional<std::uint64_t> content_length() const;
    std::optional<std::uint64_t> length() const { return content_length(); }

    // The URL's query as a JSON object of texts, in the URL's order; a repeated key keeps
    // its first place and its last value. An empty object when the URL has no query.
    nlohmann::ordered_json query() const;
    nlohmann::ordered_json params() const { return query(); }

    // The URL's path with its percent escapes decoded, without the query.
    const std::string& path() const;
    // The full URL: "http://", the Host header (else the local address) and the target.
    std::string url() const;
    // The method in upper case; a HEAD request reads "GET", since it is answered as one.
    std::string method() const;

    bool get() const { return method() == "GET"; }
    bool post() const { return method() == "POST"; }
    bool put() const { return method() == "PUT"; }
    bool patch() const { return method() == "PATCH"; }
    bool del() const { return method() == "DELETE"; }

    // One header parameter (name=value, the value plain or quoted), and a media type
    // followed by any number of such parameters.
    static const support::Regex& header_param();
    static const support::Regex& header_value_with_params();

private:
    const httplib::Request* raw_;
};

} // namespace qw::web
