/*
 * Runs HTTP transfers on one libcurl multi handle driven by a single worker thread. The main
 * thread calls start and cancel, which queue requests under the worker's mutex and wake
 * curl_multi_poll. Each pass of the worker's loop applies cancels before starts, drives curl, and
 * turns done handles into finished events. It then expires idle or overdue transfers and sleeps
 * until the nearest limit. Per-transfer state sits in an Active record the worker owns; libcurl's
 * header, body and progress callbacks update it and post events through the Transfer. Transport
 * keeps the live transfers and creates the worker on first use.
 */
#include "lib/web/client/Transport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <strings.h>

#include <curl/curl.h>

#include "lib/web/client/CurlLibrary.h"
#include "lib/web/client/Transfer.h"
#include "lib/web/client/UrlErrorCode.h"

namespace qw::web::client {

namespace {

using Clock = std::chrono::steady_clock;

// One transfer while the worker runs it; the worker's own.
struct Active {
    // Keeps the Transfer alive while libcurl can still call back with this record.
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl writes its detailed error text here; an empty first byte means it wrote none.
    char error[CURL_ERROR_SIZE] = {};

    // The header block being read; a new status line starts a new one.
    int status = 0;
    std::vector<std::pair<std::string, std::string>> block;
    // Content-Length of the current block, or -1 when absent or not a plain non-negative number.
    std::int64_t expected = -1;
    // Set when the response event is posted, so repeated send_response calls from body chunks post
    // it only once.
    bool response_sent = false;
    // The body bytes of the response being read, and whether they went past the limit.
    std::size_t body_bytes = 0;
    bool over_limit = false;

    // Refreshed by header lines, body chunks and progress changes; check_idle measures the idle
    // timeout from it.
    Clock::time_point last_activity = Clock::now();
    // Totals last seen by on_progress, used to report uploads as differences and to notice
    // download progress.
    curl_off_t uploaded = 0;
    curl_off_t downloaded = 0;

    ~Active()
    {
        // remove takes the handle out of the multi handle before erasing the record, so libcurl is
        // done with it by the time it is freed here.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    void touch() { last_activity = Clock::now(); }

    void send_response()
    {
        // Nothing is posted before a status line has been parsed, and nothing is posted twice.
        if (response_sent || status == 0)
            return;
        response_sent = true;
        TransferEvent event;
        event.kind = TransferEvent::Kind::response;
        event.status = status;
        event.headers = block;
        event.expected_length = expected;
        transfer->post(std::move(event));
    }
};

std::string trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* active = static_cast<Active*>(user);
    const std::size_t length = size * count;
    // A return value different from the length makes libcurl abort, so an abandoned transfer stops
    // at its next header line.
    if (active->transfer->abandoned())
        return 0;
    active->touch();
    const std::string_view line(data, length);
    // Each status line, including an interim 1xx response, starts a fresh block, so only the last
    // block's headers and length reach the response event.
    if (line.rfind("HTTP/", 0) == 0) {
        active->block.clear();
        active->expected = -1;
        active->status = 0;
        active->body_bytes = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            int status = 0;
            // Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404, and a
            // line without digits there leaves 0, which send_response does not report.
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                status = status * 10 + (line[i] - '0');
            active->status = status;
        }
        return length;
    }
    // The end of the header block: a body announced over the limit is not waited for.
    if (line == "\r\n" || line == "\n") {
        const int status = active->status;
        // HEAD requests, 1xx, 204 and 304 responses carry no body, so their Content-Length is not
        // held against the limit.
        const bool has_body = active->transfer->spec().method != "HEAD" && status >= 200 && status != 204 && status != 304;
        // With the default limit of 64 << 20 = 67108864 bytes, a Content-Length of 70000000 aborts
        // here before any body byte is read.
        if (has_body && active->expected > 0
            && static_cast<std::uint64_t>(active->expected) > active->transfer->spec().max_body_size) {
            active->over_limit = true;
            return 0;
        }
        return length;
    }
    const auto colon = line.find(':');
    // Lines without a colon or with an empty name are accepted but not recorded.
    if (colon == std::string_view::npos || colon == 0)
        return length;
    std::string name(line.substr(0, colon));
    std::string value = trimmed(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Content-Length") == 0) {
        char* end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        // A value such as "12abc" or "-5" leaves the length unknown rather than guessing.
        active->expected = (end && *end == '\0' && n >= 0) ? n : -1;
    }
    // A repeated field is one field whose values are joined, as HTTP allows.
    for (auto& [known, joined] : active->block) {
        // Names match regardless of case and keep the first spelling: "Accept: a" then "accept: b"
        // give "Accept: a, b".
        if (strcasecmp(known.c_str(), name.c_str()) == 0) {
            joined += ", " + value;
            return length;
        }
    }
    active->block.emplace_back(std::move(name), std::move(value));
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* active = static_cast<Active*>(user);
    const std::size_t length = size * count;
    if (active->transfer->abandoned())
        return 0;
    active->touch();
    // Counted per response block, because each new status line resets body_bytes.
    active->body_bytes += length;
    if (active->body_bytes > active->transfer->spec().max_body_size) {
        // Returning less than was given stops the transfer.
        active->over_limit = true;
        return 0;
    }
    // The first body chunk releases the response event, so it is queued ahead of the data.
    active->send_response();
    active->transfer->post_data(data, length);
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t upload_total, curl_off_t uploaded)
{
    auto* active = static_cast<Active*>(user);
    if (active->transfer->abandoned())
        return 1;
    // Download progress only refreshes the idle clock; the bytes themselves come through on_body.
    if (downloaded != active->downloaded) {
        active->downloaded = downloaded;
        active->touch();
    }
    if (uploaded > active->uploaded) {
        TransferEvent event;
        event.kind = TransferEvent::Kind::upload;
        // Reports the difference since the last call: totals 0, then 4096, then 10000 give steps
        // of 4096 and 5904.
        event.sent_step = uploaded - active->uploaded;
        event.sent_total = uploaded;
        event.send_expected = upload_total;
        active->uploaded = uploaded;
        active->touch();
        active->transfer->post(std::move(event));
    }
    return 0;
}

CURLSH* cookie_jar()
{
    // One jar for the process, in memory only. Only the worker uses it, and one worker
    // runs at a time, so it needs no lock.
    static CURLSH* share = [] {
        CURLSH* s = curl_share_init();
        // Only cookie data is put into the share; each easy handle keeps its other state to
        // itself.
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return s;
    }();
    return share;
}

} // namespace

struct Transport::Worker {
    explicit Worker(CURLSH* jar) : jar_(jar)
    {
        multi_ = curl_multi_init();
        // The thread starts once multi_ exists and runs until the destructor sets stopping_ and
        // wakes it.
        thread_ = std::thread([this] { run(); });
    }

    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // curl_multi_wakeup breaks curl_multi_poll so the loop sees stopping_ at once instead of
        // after its timeout.
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    // Only queues the request; the worker takes it on its next pass.
    void start(std::shared_ptr<Transfer> transfer, std::string extra_ca)
    {
        {
            std::lock_guard lock(mutex_);
            starts_.push_back({std::move(transfer), std::move(extra_ca)});
        }
        curl_multi_wakeup(multi_);
    }

    void cancel(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(mutex_);
            cancels_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    struct Start {
        std::shared_ptr<Transfer> transfer;
        std::string extra_ca;
    };

    void run()
    {
        for (;;) {
            std::vector<Start> starts;
            std::vector<std::shared_ptr<Transfer>> cancels;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                starts.swap(starts_);
                cancels.swap(cancels_);
            }
            // Cancels run before starts: a transfer started and cancelled in the same pass is not
            // yet active, so remove does nothing, and add skips it because cancel abandoned it.
            for (const auto& transfer : cancels)
                remove(transfer.get());
            for (auto& start : starts)
                add(std::move(start));

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Active* active = nullptr;
                // CURLINFO_PRIVATE leads back to the Active that add attached to the handle.
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &active);
                if (active)
                    finish(*active, message->data.result);
            }
            // Sleeps until a socket is ready, a wakeup arrives, or the nearest idle limit or
            // deadline runs out.
            poll(check_idle());
        }
        // Stopping: everything in flight is dropped without a word.
        while (!active_.empty())
            remove(active_.begin()->first);
    }

    void add(Start start)
    {
        const auto& transfer = start.transfer;
        // A transfer abandoned before the worker reached it is never handed to libcurl.
        if (transfer->abandoned())
            return;
        const TransferSpec& spec = transfer->spec();
        auto active = std::make_unique<Active>();
        active->transfer = transfer;
        CURL* easy = curl_easy_init();
        active->easy = easy;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, active.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->error);
        curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are not followed, so a 3xx response is reported as it came.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!start.extra_ca.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, start.extra_ca.c_str());
        // The idle timeout also bounds connecting; after that, check_idle watches for silence.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.idle_timeout.count()));

        // The method and the body, as built; no method or body is ever made up here.
        if (spec.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (spec.method == "GET" && !spec.body) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (spec.body) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec.body->data());
            if (spec.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
        } else if (spec.method == "POST") {
            // A bodiless POST sends an explicitly empty body of size 0.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        } else {
            // Other bodiless verbs, such as DELETE, send the verb as a custom request.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
        }

        bool has_content_type = false;
        for (const auto& [name, value] : spec.headers) {
            if (strcasecmp(name.c_str(), "Content-Type") == 0)
                has_content_type = true;
            // "Name;" is how libcurl sends a field with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            active->headers = curl_slist_append(active->headers, line.c_str());
        }
        // No "Expect: 100-continue" pause, and no content type the caller did not build.
        active->headers = curl_slist_append(active->headers, "Expect:");
        if (spec.body && !has_content_type)
            active->headers = curl_slist_append(active->headers, "Content-Type:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);

        if (spec.cookies) {
            curl_easy_setopt(easy, CURLOPT_SHARE, jar_);
            // An empty cookie file turns on the cookie engine without reading a file, so cookies
            // come only from the shared in-memory jar.
            curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        }
        if (spec.auth != AuthScheme::none) {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, spec.auth == AuthScheme::digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
            curl_easy_setopt(easy, CURLOPT_USERNAME, spec.username.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, spec.password.c_str());
        }

        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, active.get());

        active->touch();
        // On failure the Active is destroyed at the end of this scope, and the transfer hears only
        // a finished event with an unknown error.
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            TransferEvent event;
            event.kind = TransferEvent::Kind::finished;
            event.error_code = url_error::unknown;
            event.error_detail = "the transfer could not be started";
            transfer->post(std::move(event));
            return;
        }
        // Keyed by the Transfer pointer, which the shared pointer inside Active keeps valid, so
        // cancel can find the record.
        active_.emplace(transfer.get(), std::move(active));
    }

    void remove(Transfer* transfer)
    {
        auto found = active_.find(transfer);
        if (found == active_.end())
            return;
        curl_multi_remove_handle(multi_, found->second->easy);
        active_.erase(found);
    }

    void finish(Active& active, CURLcode result, int error_code = 0)
    {
        TransferEvent event;
        event.kind = TransferEvent::Kind::finished;
        // An explicit code, such as timed_out from check_idle, takes precedence over the one
        // mapped from libcurl's result.
        event.error_code = error_code ? error_code : url_error::from_curl(result);
        // An abort for size shows up in libcurl as a failed write, so the limit is reported
        // instead.
        if (active.over_limit) {
            event.error_code = url_error::data_length_exceeds_maximum;
            event.error_detail = std::to_string(active.transfer->spec().max_body_size) + " bytes";
        } else if (result == CURLE_OUT_OF_MEMORY && !active.response_sent) {
            // libcurl refuses a header line over its limit (100 KiB) as running out of
            // memory, before any body arrives.
            event.error_code = url_error::bad_server_response;
            event.error_detail = "a header is too large";
        } else if (event.error_code != 0) {
            event.error_detail = active.error[0] ? active.error : curl_easy_strerror(result);
        }
        // A successful transfer without a body still posts its response before finished;
        // send_response does nothing if it already did.
        if (event.error_code == 0)
            active.send_response();
        active.transfer->post(std::move(event));
        // The event is posted before the record is removed and destroyed.
        remove(active.transfer.get());
    }

    // Fails the transfers that were idle for their whole limit; answers how long the
    // worker may sleep before the next limit runs out.
    std::chrono::milliseconds check_idle()
    {
        const auto now = Clock::now();
        std::vector<Active*> expired;
        // The worker wakes at least once a second even when no limit is near.
        auto wait = std::chrono::milliseconds(1000);
        for (const auto& [transfer, active] : active_) {
            auto deadline = active->last_activity + transfer->spec().idle_timeout;
            if (transfer->spec().deadline)
                deadline = std::min(deadline, *transfer->spec().deadline);
            if (deadline <= now)
                expired.push_back(active.get());
            else
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        // finish erases from active_, so expired records are collected first and finished after
        // the loop over the map.
        for (Active* active : expired)
            finish(*active, CURLE_OPERATION_TIMEDOUT, url_error::timed_out);
        // After an expiry the next poll does not wait, so the loop runs again at once.
        return expired.empty() ? wait : std::chrono::milliseconds(0);
    }

    void poll(std::chrono::milliseconds wait)
    {
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }

    CURLSH* jar_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<Start> starts_;
    std::vector<std::shared_ptr<Transfer>> cancels_;
    bool stopping_ = false;
    std::map<Transfer*, std::unique_ptr<Active>> active_;  // the worker's own
    std::thread thread_;
};

namespace {
// Lets quit reach the transport without constructing it; stays null until shared is first called.
std::atomic<Transport*> g_shared { nullptr };
} // namespace

Transport& Transport::shared()
{
    static Transport transport;
    g_shared.store(&transport, std::memory_order_release);
    return transport;
}

void Transport::quit()
{
    // Does nothing when shared has never been called.
    if (Transport* transport = g_shared.load(std::memory_order_acquire))
        transport->shutdown();
}

Transport::Transport()
{
    ensure_curl_initialized();
}

Transport::~Transport()
{
    shutdown();
}

void Transport::start(const std::shared_ptr<Transfer>& transfer)
{
    // The worker thread starts with the first transfer, not with the Transport.
    if (!worker_)
        worker_ = std::make_unique<Worker>(cookie_jar());
    live_.insert(transfer);
    // Each start carries the certificate file set at that moment, so a later
    // set_extra_certificate_authority only affects later transfers.
    worker_->start(transfer, extra_ca_);
}

void Transport::cancel(const std::shared_ptr<Transfer>& transfer)
{
    // Abandoning first stops callbacks and deliveries at once, before the worker processes the
    // cancel; a transfer not in live_ is only abandoned.
    transfer->abandon();
    if (live_.erase(transfer) && worker_)
        worker_->cancel(transfer);
}

void Transport::shutdown()
{
    // Destroying the worker joins its thread, which removes every active handle without posting
    // events; the live transfers are then abandoned, so events already queued are dropped at
    // delivery.
    worker_.reset();
    auto live = std::move(live_);
    live_.clear();
    for (const auto& transfer : live)
        transfer->abandon();
}

void Transport::set_extra_certificate_authority(std::string pem_file)
{
    extra_ca_ = std::move(pem_file);
}

} // namespace qw::web::client
