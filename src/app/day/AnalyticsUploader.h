#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qw::app {

// Sends batches of analytics events to the event-collection service: each batch is one
// POST of JSON, made with libcurl on a worker thread of the uploader's own, so the main
// loop never waits for the network. Each outcome is posted back to the main run loop
// (when one is installed) and handed to the result handler there; a failure is logged.
// An uploader without an address sends nothing at all.
class AnalyticsUploader {
public:
    struct Result {
        long status = 0;  // the HTTP status, 0 when no reply came
        std::string error;  // empty on success
        std::string reply;
    };
    using ResultHandler = std::function<void(const Result&)>;

    // The service's base address ("https://host"), its project identifier and access
    // key; the events address is BASE/v1/projects/PROJECT/events?api_key=KEY.
    AnalyticsUploader(std::string base_address, std::string project, std::string key);
    // Waits for the batch being sent (bounded by the request timeout); batches not yet
    // started are dropped.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // The uploader with the address the program was built with (empty unless the build
    // set one, so that nothing leaves the machine).
    static std::shared_ptr<AnalyticsUploader> program_default();

    bool has_address() const { return !base_address_.empty(); }
    // Empty when there is no address.
    std::string events_address() const;

    // Queues the body for sending and returns at once; false, with nothing sent, when
    // the uploader has no address.
    bool send(std::string body);
    // Called on the main loop with the outcome of each request.
    void set_result_handler(ResultHandler handler);

private:
    void work();
    Result post(const std::string& body) const;

    std::string base_address_;
    std::string project_;
    std::string key_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> bodies_;
    bool stopping_ = false;
    std::shared_ptr<ResultHandler> handler_;
    std::thread worker_;
};

} // namespace qw::app
