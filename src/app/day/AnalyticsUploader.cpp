/*
 * Implements the uploader's queue and transport. send appends a body under the mutex and starts
 * the worker thread on first use. The worker takes bodies one at a time and POSTs them with
 * libcurl, logs each failure, and posts each result to the main run loop for the handler. The
 * destructor sets stopping_, drops pending bodies and joins the worker.
 */
#include "app/day/AnalyticsUploader.h"

#include <mutex>

#include <curl/curl.h>

#include "lib/web/client/CurlLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#ifndef QW_ANALYTICS_BASE_URL
// Without a build-time definition each setting is empty, so program_default has no address and
// send refuses every body.
#define QW_ANALYTICS_BASE_URL ""
#endif
#ifndef QW_ANALYTICS_PROJECT
#define QW_ANALYTICS_PROJECT ""
#endif
#ifndef QW_ANALYTICS_KEY
#define QW_ANALYTICS_KEY ""
#endif

namespace qw::app {

namespace {

constexpr long request_timeout_seconds = 10;

// libcurl's write callback appends each chunk of the reply to the string given as WRITEDATA.
// Answering the full size tells libcurl that the chunk was taken.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

} // namespace

AnalyticsUploader::AnalyticsUploader(std::string base_address, std::string project, std::string key)
    : base_address_(std::move(base_address)), project_(std::move(project)), key_(std::move(key))
{
    while (!base_address_.empty() && base_address_.back() == '/')
        base_address_.pop_back();
}

AnalyticsUploader::~AnalyticsUploader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Pending bodies are dropped; only a body already inside post finishes before join
        // returns.
        bodies_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::shared_ptr<AnalyticsUploader> AnalyticsUploader::program_default()
{
    return std::make_shared<AnalyticsUploader>(QW_ANALYTICS_BASE_URL, QW_ANALYTICS_PROJECT, QW_ANALYTICS_KEY);
}

std::string AnalyticsUploader::events_address() const
{
    if (!has_address())
        return {};
    return base_address_ + "/v1/projects/" + project_ + "/events?api_key=" + key_;
}

void AnalyticsUploader::set_result_handler(ResultHandler handler)
{
    std::lock_guard lock(mutex_);
    // Kept as a shared pointer so the worker can copy it under the lock and call it later, even if
    // a new handler is set meanwhile.
    handler_ = std::make_shared<ResultHandler>(std::move(handler));
}

bool AnalyticsUploader::send(std::string body)
{
    if (!has_address())
        return false;
    {
        std::lock_guard lock(mutex_);
        bodies_.push_back(std::move(body));
        // The thread starts on the first accepted send, so an uploader that never sends has none.
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
    return true;
}

void AnalyticsUploader::work()
{
    for (;;) {
        std::string body;
        std::shared_ptr<ResultHandler> handler;
        {
            std::unique_lock lock(mutex_);
            // Stopping takes precedence: once stopping_ is set the loop exits, even with bodies
            // still queued.
            wake_.wait(lock, [this] { return stopping_ || !bodies_.empty(); });
            if (stopping_)
                return;
            body = std::move(bodies_.front());
            bodies_.pop_front();
            handler = handler_;
        }
        // post runs outside the lock, so send can keep queuing bodies during the network wait.
        Result result = post(body);
        if (!result.error.empty())
            platform::Log::write("The analytics upload failed: " + result.error);
        // Without a main run loop or a handler, the result is dropped after logging. The handler
        // and the result are copied into the posted task.
        if (platform::RunLoop* loop = platform::RunLoop::main(); loop && handler && *handler)
            loop->post([handler, result] { (*handler)(result); });
    }
}

AnalyticsUploader::Result AnalyticsUploader::post(const std::string& body) const
{
    web::client::ensure_curl_initialized();
    Result result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "no HTTP handle";
        return result;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    const std::string address = events_address();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform; it does here,
    // since both happen in this call.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request_timeout_seconds);
    // NOSIGNAL keeps libcurl's timeout handling from using signals, which matters on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.reply);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        // A status of 400 or more counts as a failure, though the reply body is still kept; a 404,
        // for example, gives "the service answered with status 404".
        if (result.status >= 400)
            result.error = "the service answered with status " + std::to_string(result.status);
    } else {
        // A transport failure leaves status at 0 and takes libcurl's text for the code as the
        // error.
        result.error = curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace qw::app
