#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Object.h"

namespace qw::platform {

class Url;

// A description of an HTTP request, by name NSURLRequest and, with its setters,
// NSMutableURLRequest: URL, method, header fields, body, cookie handling, cache policy
// and timeout. It sends nothing itself. The HTTP client marks it done_loading once its
// request has ended.
class UrlRequest : public runtime::Object {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static constexpr std::int64_t UseProtocolCachePolicy = 0;
    static constexpr double DefaultTimeout = 60.0;

    explicit UrlRequest(runtime::Class& cls) : Object(cls) { }
    // A mutable request for the URL.
    static std::shared_ptr<UrlRequest> make(std::shared_ptr<Url> url, std::int64_t cachePolicy = UseProtocolCachePolicy,
                                            double timeoutInterval = DefaultTimeout);

    const std::shared_ptr<Url>& URL() const { return url_; }
    void setURL(std::shared_ptr<Url> url) { url_ = std::move(url); }
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    // The header fields in the order they were set; a name set again in another letter
    // case replaces the earlier field.
    const Headers& allHTTPHeaderFields() const { return headers_; }
    void setAllHTTPHeaderFields(Headers headers);
    void setValueForHTTPHeaderField(std::string value, std::string_view field);
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    const std::optional<std::string>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<std::string> body) { body_ = std::move(body); }
    bool HTTPShouldHandleCookies() const { return cookies_; }
    void setHTTPShouldHandleCookies(bool cookies) { cookies_ = cookies; }
    std::int64_t cachePolicy() const { return cache_policy_; }
    void setCachePolicy(std::int64_t policy) { cache_policy_ = policy; }
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }
    // Fixed here: no main document, no pipelining, the default service type.
    std::shared_ptr<Url> mainDocumentURL() const { return nullptr; }
    bool HTTPShouldUsePipelining() const { return false; }
    std::int64_t networkServiceType() const { return 0; }

    bool done_loading() const { return done_loading_; }
    bool mark_done_loading()
    {
        done_loading_ = true;
        return true;
    }

    // "#<NSMutableURLRequest:0x… URL: …>": no header field, so no credential, shows.
    std::string inspect() const override;
    std::shared_ptr<Object> duplicate() const override;

private:
    std::shared_ptr<Url> url_;
    std::string method_ = "GET";
    Headers headers_;
    std::optional<std::string> body_;
    bool cookies_ = true;
    std::int64_t cache_policy_ = UseProtocolCachePolicy;
    double timeout_ = DefaultTimeout;
    bool done_loading_ = false;
};

} // namespace qw::platform
