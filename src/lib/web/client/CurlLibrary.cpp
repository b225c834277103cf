/*
 * Runs curl_global_init once per process through std::call_once, whichever thread calls it first.
 */
#include "lib/web/client/CurlLibrary.h"

#include <mutex>

#include <curl/curl.h>

namespace qw::web::client {

void ensure_curl_initialized()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace qw::web::client
