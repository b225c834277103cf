/*
 * Parses URL text with GLib into an NSURL-class object that keeps the text as given and its
 * scheme, host, port, path and query. Identity (equals, hashCode) rests on that text, while
 * sameOrigin compares scheme, host and effective port.
 */
#include "platform/web/Url.h"

#include <functional>

#include <glib.h>

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

std::shared_ptr<Url> Url::parse(std::string_view text)
{
    // g_uri_parse needs a NUL-terminated string, which a string_view need not be.
    const std::string copy(text);
    GError* error = nullptr;
    // With G_URI_FLAGS_ENCODED, percent-escapes stay as written in the parts.
    GUri* uri = g_uri_parse(copy.c_str(), G_URI_FLAGS_ENCODED, &error);
    if (!uri) {
        g_clear_error(&error);
        return nullptr;
    }
    auto url = std::make_shared<Url>(platformClass("NSURL"));
    url->absolute_ = copy;
    url->scheme_ = g_uri_get_scheme(uri);
    if (const char* host = g_uri_get_host(uri))
        url->host_ = host;
    // GLib reports a missing port as -1, which leaves port_ empty.
    if (const int port = g_uri_get_port(uri); port >= 0)
        url->port_ = port;
    url->path_ = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri))
        url->query_ = query;
    g_uri_unref(uri);
    // Lower-casing only the stored scheme lets sameOrigin compare schemes exactly; absolute_ keeps
    // the original case.
    for (char& c : url->scheme_)
        c = static_cast<char>(g_ascii_tolower(c));
    return url;
}

int Url::effectivePort() const
{
    if (port_)
        return *port_;
    if (scheme_ == "http")
        return 80;
    if (scheme_ == "https")
        return 443;
    // -1 stands for a URL with no port that is neither http nor https.
    return -1;
}

bool Url::sameOrigin(const Url& other) const
{
    return scheme_ == other.scheme_ && g_ascii_strcasecmp(host_.c_str(), other.host_.c_str()) == 0
        && effectivePort() == other.effectivePort();
}

bool Url::equals(const Object& other) const
{
    const auto* url = dynamic_cast<const Url*>(&other);
    // Equal only when the texts match exactly, so URLs differing only in case or escaping are
    // unequal.
    return url && url->absolute_ == absolute_;
}

std::size_t Url::hashCode() const
{
    // Hashes the same text equals compares, so equal URLs hash alike.
    return std::hash<std::string>()(absolute_);
}

std::shared_ptr<runtime::Object> Url::duplicate() const
{
    return std::make_shared<Url>(*this);
}

} // namespace qw::platform
