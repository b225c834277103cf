/*
 * Translates libcurl results into the NSURLErrorDomain codes declared in the header, and turns
 * those codes into plain English sentences for the user. from_curl folds many libcurl failures
 * into a few codes. description then picks one fixed sentence per code, and adds libcurl's detail
 * only for the codes that take it.
 */
#include "lib/web/client/UrlErrorCode.h"

#include <curl/curl.h>

namespace qw::web::client::url_error {

// The int is cast back to CURLcode so that the switch can name libcurl's own constants; any result
// not listed here becomes unknown (-1).
int from_curl(int curl_code)
{
    switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
        return timed_out;
    case CURLE_URL_MALFORMAT:
        return unsupported_url;
    case CURLE_COULDNT_RESOLVE_HOST:
        return cannot_find_host;
    case CURLE_COULDNT_CONNECT:
        return cannot_connect_to_host;
    // Every address is checked to be http or https before it goes out, so this is a
    // reply in no version of HTTP (libcurl's "HTTP/0.9 not allowed").
    case CURLE_UNSUPPORTED_PROTOCOL:
    // Failures once a connection exists all read to the user as a lost connection: a reply cut
    // short, nothing received, a send or receive failing, an undecodable body or HTTP/2 framing.
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return network_connection_lost;
    // A failed peer check, an unreadable CA file, an issuer problem or a pinned key mismatch all
    // report the certificate as untrusted.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return server_certificate_untrusted;
    default:
        return unknown;
    }
}

// Codes without their own case, such as unknown or http_too_many_redirects, take the default
// sentence: description(-1, "no route") gives "The request failed: no route.", and an empty detail
// drops the colon part.
std::string description(int code, const std::string& detail)
{
    switch (code) {
    case timed_out:
        return "The request timed out.";
    case unsupported_url:
        return "The URL is not supported: only http and https addresses can be requested.";
    case cannot_find_host:
        return "No server with the given host name could be found.";
    case cannot_connect_to_host:
        return "Could not connect to the server.";
    case network_connection_lost:
        return "The network connection was lost.";
    case user_cancelled_authentication:
        return "The server refused the credentials.";
    case server_certificate_untrusted:
        return "The server's certificate could not be verified.";
    // The limit arrives as the detail text, so description(data_length_exceeds_maximum, "10 MB")
    // reads "The response is larger than the limit of 10 MB.".
    case data_length_exceeds_maximum:
        return detail.empty() ? std::string("The response is larger than the limit.")
                              : "The response is larger than the limit of " + detail + ".";
    case bad_server_response:
        return detail.empty() ? std::string("The server's response could not be read.")
                              : "The server's response could not be read: " + detail + ".";
    default:
        return detail.empty() ? std::string("The request failed.") : "The request failed: " + detail + ".";
    }
}

} // namespace qw::web::client::url_error
