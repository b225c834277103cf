#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/web/client/TransferSpec.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {
class RunLoop;
class Url;
class UrlRequest;
}

namespace qw::web::client {

class Response;
class Transfer;
struct TransferEvent;

// One request of the HTTP client (Cushion::HTTP::Query). Construction reads the options,
// builds the URL, headers and body, and hands the request to the transport without any
// network I/O of its own; everything after that arrives on the main loop captured at
// construction: the redirect callback before every hop (the first included), responses,
// data and progress, and at the end one call of the completion callback with the
// response record and the query. Redirects are followed one hop at a time here, and one
// authentication challenge is answered with the credentials. A cancelled request calls
// nothing more.
//
// Everything here belongs to the main thread.
class Query : public runtime::Object {
public:
    // The line end of multipart bodies (the class's CLRF constant).
    static constexpr std::string_view CLRF = "\r\n";
    static constexpr int redirect_limit = 30;

    static runtime::Class& classObject();

    explicit Query(runtime::Class& cls);
    ~Query() override;

    // Builds and starts a request; `method` is a symbol or text (nil: GET) and `options`
    // a dictionary (nil: a new one) whose known keys are taken out of it. Raises
    // InvalidURLError, InvalidFileError, TypeError and ArgumentError for bad input, and
    // RuntimeError when there is no main run loop; nothing is sent then.
    static std::shared_ptr<Query> create(std::string_view url, const runtime::Value& method = runtime::Value(),
                                         runtime::Value options = runtime::Value());
    // The construction itself (`initialize` by name).
    void initialize(std::string_view url, const runtime::Value& method, runtime::Value options);

    const std::string& method() const { return method_; }
    const runtime::Value& delegator() const { return delegator_; }
    const runtime::Value& payload() const { return payload_; }
    std::int64_t encoding() const { return encoding_; }
    const runtime::Value& files() const { return files_; }
    const std::string& boundary() const { return boundary_; }
    const runtime::Value& credentials() const { return credentials_; }
    void set_credentials(runtime::Value credentials) { credentials_ = std::move(credentials); }
    double timeout() const { return timeout_; }
    // The bytes a response body may have (option `max_body_size`, 64 MiB by default).
    std::size_t max_body_size() const { return max_body_size_; }
    // The seconds the whole request may take, redirects included (option `deadline`).
    std::optional<double> deadline() const { return deadline_; }
    const runtime::Value& headers() const { return headers_; }
    const runtime::Value& format() const { return format_; }
    const runtime::Value& cache_policy() const { return cache_policy_; }
    const runtime::Value& credential_persistence() const { return credential_persistence_; }
    const runtime::Value& cookies() const { return cookies_; }
    const runtime::Value& options() const { return options_; }
    const std::shared_ptr<Response>& response() const { return response_; }
    bool follow_urls() const { return follow_urls_; }
    bool present_credentials() const { return present_credentials_; }
    const std::shared_ptr<platform::Url>& url() const { return url_; }
    const std::shared_ptr<platform::Url>& original_url() const { return original_url_; }
    const std::optional<std::string>& body() const { return body_; }
    const std::shared_ptr<platform::UrlRequest>& request() const { return request_; }
    void set_request(std::shared_ptr<platform::UrlRequest> request) { request_ = std::move(request); }
    bool payload_or_files_were_appended() const { return appended_; }

    const runtime::Value& proxy_credential() const { return proxy_credential_; }
    void set_proxy_credential(runtime::Value v) { proxy_credential_ = std::move(v); }
    const runtime::Value& post_data() const { return post_data_; }
    void set_post_data(runtime::Value v) { post_data_ = std::move(v); }

    // What the running request has seen of its final response so far.
    std::optional<int> status_code() const { return status_code_; }
    const runtime::Value& response_headers() const { return response_headers_; }
    std::optional<double> response_size() const { return response_size_; }
    int redirect_count() const { return redirect_count_; }

    // The running transfer (answering `cancel`), nil once the request is done.
    runtime::Value connection();

    // Whether the request finished, failed or was cancelled.
    bool done() const { return did_finish_loading_ || did_fail_error_.truthy() || canceled_; }
    // Stops a running request without calling anything: true, or nil when it was done.
    runtime::Value cancel();

    // The query's text form; the password and any Authorization value show as
    // "[FILTERED]".
    std::string toText() const override;

private:
    enum class HopKind { ordinary, redirect, challenge };

    // Construction.
    void read_options(runtime::Value options);
    std::shared_ptr<platform::Url> create_url(std::string_view text);
    std::optional<std::string> create_request_body();
    void append_payload(std::string& body);
    void append_files(std::string& body);
    std::shared_ptr<platform::UrlRequest> create_request();
    bool get_like() const;
    bool headers_provided() const;
    bool credentials_provided() const;
    std::string credential_text(std::string_view key) const;
    bool debugging() const;
    void log(const std::string& message) const;

    // The hops.
    void start_hop(AuthScheme auth);
    TransferSpec hop_spec(AuthScheme auth) const;
    void on_event(const TransferEvent& event);
    bool will_send_request(bool redirected);
    void on_response(const TransferEvent& event);
    void record_response(const TransferEvent& event);
    void on_data(const TransferEvent& event);
    void on_upload(const TransferEvent& event);
    void on_finished(const TransferEvent& event);
    void follow_redirect();
    void finish();
    void fail(runtime::Value error);
    void drop_transfer();
    void release_transfer();
    void call_delegator();
    runtime::Value option(std::string_view key) const;

    platform::RunLoop* loop_ = nullptr;

    std::string method_;
    runtime::Value delegator_;
    runtime::Value payload_;
    std::int64_t encoding_ = 4;
    runtime::Value files_;
    std::string boundary_;
    runtime::Value credentials_;
    double timeout_ = 30.0;
    std::size_t max_body_size_ = TransferSpec().max_body_size;
    std::optional<double> deadline_;
    std::optional<std::chrono::steady_clock::time_point> deadline_at_;
    runtime::Value headers_;
    runtime::Value format_;
    runtime::Value cache_policy_;
    runtime::Value credential_persistence_;
    runtime::Value cookies_ = runtime::Value(true);
    runtime::Value options_;
    std::shared_ptr<Response> response_;
    bool follow_urls_ = true;
    bool present_credentials_ = true;
    std::shared_ptr<platform::Url> url_;
    std::shared_ptr<platform::Url> original_url_;
    std::optional<std::string> body_;
    std::shared_ptr<platform::UrlRequest> request_;
    bool appended_ = false;
    runtime::Value proxy_credential_;
    runtime::Value post_data_;
    runtime::Value connection_;

    // The running request.
    std::shared_ptr<Transfer> transfer_;
    std::shared_ptr<platform::Url> hop_url_;
    std::string hop_method_;
    std::shared_ptr<const std::string> hop_body_;
    HopKind hop_kind_ = HopKind::ordinary;
    int hop_status_ = 0;
    std::string location_;
    int challenges_ = 0;
    AuthScheme challenge_scheme_ = AuthScheme::none;

    std::optional<int> status_code_;
    runtime::Value response_headers_;
    std::optional<double> response_size_;
    std::optional<std::string> received_data_;
    int redirect_count_ = 0;
    runtime::Value did_fail_error_;
    bool did_finish_loading_ = false;
    bool canceled_ = false;
};

} // namespace qw::web::client
