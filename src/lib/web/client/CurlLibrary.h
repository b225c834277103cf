#pragma once

namespace qw::web::client {

// Initialises libcurl for the process, once, before its first handle is made. Every
// user of libcurl calls it first; safe from any thread.
void ensure_curl_initialized();

} // namespace qw::web::client
