/*
 * Describes an HTTP request without sending it. make returns a request of the NSMutableURLRequest
 * class with its URL, cache policy and timeout set, and the other fields keep their defaults. The
 * header setters and the getter keep one field per name, matching names without regard to letter
 * case. setAllHTTPHeaderFields passes each pair through setValueForHTTPHeaderField, so the same
 * rule holds for a whole list.
 */
#include "platform/web/UrlRequest.h"

#include <strings.h>

#include <fmt/format.h>

#include "platform/foundation/PlatformClasses.h"
#include "platform/web/Url.h"
#include "runtime/Class.h"

namespace qw::platform {

std::shared_ptr<UrlRequest> UrlRequest::make(std::shared_ptr<Url> url, std::int64_t cachePolicy, double timeoutInterval)
{
    auto request = std::make_shared<UrlRequest>(platformClass("NSMutableURLRequest"));
    request->url_ = std::move(url);
    request->cache_policy_ = cachePolicy;
    request->timeout_ = timeoutInterval;
    return request;
}

void UrlRequest::setAllHTTPHeaderFields(Headers headers)
{
    // Clearing first makes the new list replace the earlier fields rather than merge with them.
    // Given "Accept" then "accept", one field named "Accept" remains, holding the later value.
    headers_.clear();
    for (auto& [name, value] : headers)
        setValueForHTTPHeaderField(std::move(value), name);
}

void UrlRequest::setValueForHTTPHeaderField(std::string value, std::string_view field)
{
    for (auto& [name, known] : headers_) {
        // The length check comes first, so strncasecmp over field.size() bytes never reads past
        // the stored name, and "Content" never matches "Content-Type". A match keeps the stored
        // spelling and replaces only the value.
        if (name.size() == field.size() && strncasecmp(name.data(), field.data(), field.size()) == 0) {
            known = std::move(value);
            return;
        }
    }
    // An unknown name goes at the end, which keeps the fields in the order they were set.
    headers_.emplace_back(std::string(field), std::move(value));
}

std::optional<std::string> UrlRequest::valueForHTTPHeaderField(std::string_view field) const
{
    // This uses the setter's case-blind match, and the setter leaves at most one field per name.
    for (const auto& [name, value] : headers_)
        if (name.size() == field.size() && strncasecmp(name.data(), field.data(), field.size()) == 0)
            return value;
    return std::nullopt;
}

std::string UrlRequest::inspect() const
{
    // The address is printed as 16 zero-padded hex digits; a request with no URL shows an empty
    // URL text.
    return fmt::format("#<{}:0x{:016x} URL: {}>", objectClass().name(), reinterpret_cast<std::uintptr_t>(this),
                       url_ ? url_->absoluteString() : std::string());
}

std::shared_ptr<runtime::Object> UrlRequest::duplicate() const
{
    return std::make_shared<UrlRequest>(*this);
}

} // namespace qw::platform
