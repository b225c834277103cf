#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Object.h"

namespace qw::platform {

// An absolute URL, by name NSURL: the text it was made from and its parts. Escapes in
// the text stay as they are, in the text and in the parts.
class Url : public runtime::Object {
public:
    // The URL of an absolute URL text (one with a scheme), or null.
    static std::shared_ptr<Url> parse(std::string_view text);

    explicit Url(runtime::Class& cls) : Object(cls) { }

    const std::string& absoluteString() const { return absolute_; }
    // The scheme in lower case ("https").
    const std::string& scheme() const { return scheme_; }
    // The host, empty when the URL names none.
    const std::string& host() const { return host_; }
    // The port the text names, nothing when it names none.
    std::optional<int> port() const { return port_; }
    // The port a connection uses: the named one, else the scheme's (80, 443), else -1.
    int effectivePort() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::string& description() const { return absolute_; }

    // Whether both name the same scheme, host and port.
    bool sameOrigin(const Url& other) const;

    bool equals(const Object& other) const override;
    std::size_t hashCode() const override;
    std::string toText() const override { return absolute_; }
    std::shared_ptr<Object> duplicate() const override;

private:
    std::string absolute_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
};

} // namespace qw::platform
