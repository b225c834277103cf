#pragma once

#include <string>

namespace qw::web::client {

// The failures a request reports, as codes of the "NSURLErrorDomain" error domain.
namespace url_error {

constexpr int unknown = -1;
constexpr int timed_out = -1001;
constexpr int unsupported_url = -1002;
constexpr int cannot_find_host = -1003;
constexpr int cannot_connect_to_host = -1004;
constexpr int network_connection_lost = -1005;
constexpr int bad_server_response = -1011;
constexpr int http_too_many_redirects = -1007;
constexpr int user_cancelled_authentication = -1012;
constexpr int data_length_exceeds_maximum = -1103;
constexpr int server_certificate_untrusted = -1202;

// The code for a libcurl result (a CURLcode); 0 for success.
int from_curl(int curl_code);
// A plain English sentence for a code; `detail` (libcurl's own words) is added to the
// sentence of an unknown failure, the limit to that of a response over it, and what could
// not be read to that of a bad server response.
std::string description(int code, const std::string& detail = {});

} // namespace url_error

} // namespace qw::web::client
