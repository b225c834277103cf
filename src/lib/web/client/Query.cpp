/*
 * Implements one request of the HTTP client as a chain of transfer hops driven from the main run
 * loop. Construction validates the options, builds the escaped URL (with a GET-like payload as its
 * query), the body (raw text, JSON or multipart) and the header fields, then adopts a placeholder
 * transfer and posts one event to itself. Each hop gets its own Transfer built from hop_url_,
 * hop_method_ and hop_body_. on_event dispatches the transport's events, and on_response decides
 * whether the hop ends as a redirect, an authentication challenge or the final answer. finish or
 * fail ends the request, fills the Response record and calls the delegator once; cancel ends it
 * silently.
 */
#include "lib/web/client/Query.h"

#include <cctype>
#include <cmath>
#include <strings.h>

#include <curl/curl.h>
#include <glib.h>

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Json.h"
#include "lib/web/client/Connection.h"
#include "lib/web/client/InvalidFileError.h"
#include "lib/web/client/InvalidUrlError.h"
#include "lib/web/client/MultipartForm.h"
#include "lib/web/client/PayloadEncoding.h"
#include "lib/web/client/Response.h"
#include "lib/web/client/TextEncoder.h"
#include "lib/web/client/Transfer.h"
#include "lib/web/client/TransferEvent.h"
#include "lib/web/client/Transport.h"
#include "lib/web/client/UrlErrorCode.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/Url.h"
#include "platform/web/UrlRequest.h"
#include "platform/web/WebAddress.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

namespace qw::web::client {

using runtime::Value;

namespace {

// Raised as InvalidUrlError both for the caller's URL and, through create_url only, for any text
// the parser or libcurl refuses.
constexpr std::string_view invalid_url_message
    = "Invalid URL provided (Make sure you include a valid URL scheme, e.g. http:// or similar).";
// Stands in for secret values in toText and in the debug log of credentials.
constexpr std::string_view filtered = "[FILTERED]";
// Default of encoding_ when the option is missing or falsy; it must be a value
// TextEncoder::supports.
constexpr std::int64_t utf8_encoding = 4;
// Default of credential_persistence_ when the option is missing or falsy.
constexpr std::int64_t credential_persistence_for_session = 1;

using qw::runtime::sym;

// Either CR or LF alone counts, since either can end a header line.
bool has_line_break(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Used for the Basic Authorization value; GLib allocates the encoded text, so it is copied and
// then freed with g_free.
std::string base64(std::string_view bytes)
{
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

// A second, independent parse with libcurl's URL parser, so a URL that platform::Url takes but
// curl would not is refused before any transfer. The handle is freed before the result is
// returned.
bool curl_accepts(const std::string& url)
{
    CURLU* handle = curl_url();
    const CURLUcode result = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0);
    curl_url_cleanup(handle);
    return result == CURLUE_OK;
}

// Only these two schemes pass, both for the caller's URL and for every redirect target.
bool web_scheme(const platform::Url& url)
{
    return url.scheme() == "http" || url.scheme() == "https";
}

// Characters that may not stand in a URL are escaped; reserved ones and "%" stay.
std::string escaped_url_text(std::string_view text)
{
    const std::string copy(text);
    gchar* escaped = g_uri_escape_string(copy.c_str(), "!#$%&'()*+,/:;=?@[]", FALSE);
    std::string result(escaped);
    g_free(escaped);
    return result;
}

bool same_name(std::string_view a, std::string_view b)
{
    // ASCII case-insensitive comparison. Comparing the sizes first keeps strncasecmp within both
    // views, which need not be NUL-terminated.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Returns the first match in order, as a pointer into the vector, so it is valid only while the
// vector lives; nullptr when no field has the name.
const std::string* header_value(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (same_name(key, name))
            return &value;
    return nullptr;
}

// The comparison is case-insensitive and the earliest occurrence wins. "Digest realm=a, Basic
// realm=b" gives digest, "Basic realm=a" gives basic, and "Bearer" gives none, which on_response
// treats as a challenge it cannot answer.
AuthScheme scheme_of_challenge(const std::string& challenge)
{
    // The first scheme offered that we can answer: "Digest realm=…, Basic realm=…".
    std::string lower(challenge);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto digest = lower.find("digest");
    const auto basic = lower.find("basic");
    if (digest != std::string::npos && (basic == std::string::npos || digest < basic))
        return AuthScheme::digest;
    if (basic != std::string::npos)
        return AuthScheme::basic;
    return AuthScheme::none;
}

// 300 and 304 are not followed; they end the hop as an ordinary response.
bool redirect_status(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A dictionary's copy for the text forms: secrets under these keys show as "[FILTERED]".
Value filtered_copy(const Value& dictionary, bool (*secret)(const Value& key))
{
    // Anything that is not a dictionary, nil included, is returned unchanged, so toText can pass
    // headers_ or credentials_ in any state.
    if (!dictionary.isDictionary())
        return dictionary;
    Value copy = Value::dictionary();
    for (const auto& [key, value] : dictionary.asDictionary())
        copy.asDictionary().set(key, secret(key) && value.truthy() ? Value(filtered) : value);
    return copy;
}

// Matches any letter case of the key's text, the same way header names are compared elsewhere.
bool authorization_key(const Value& key)
{
    return same_name(key.toText(), "Authorization");
}

// Exact match on the key's text form only, so "Password" would not be masked.
bool password_key(const Value& key)
{
    return key.toText() == "password";
}

} // namespace

// The function-local static defines the modules and the class once, on the first call, under
// NSObject; every later call returns the same Class.
runtime::Class& Query::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Cushion");
        rt.defineModule("Cushion::HTTP");
        return rt.defineClass("Cushion::HTTP::Query", &rt.classNamed("NSObject"));
    }();
    return cls;
}

Query::Query(runtime::Class& cls) : Object(cls) { }

Query::~Query() = default;

// The query must be owned by a shared_ptr before initialize runs, because initialize calls
// shared_from_this for the transfer callback.
std::shared_ptr<Query> Query::create(std::string_view url, const Value& method, Value options)
{
    auto query = std::make_shared<Query>(classObject());
    query->initialize(url, method, std::move(options));
    return query;
}

// Order matters: read_options sets payload_ and format_, which create_url and create_request_body
// read; create_request_body sets appended_ and body_, which create_request needs for the
// Content-Type and the body.
void Query::initialize(std::string_view url, const Value& method, Value options)
{
    // The loop is captured once; every transfer of every hop delivers its events on it.
    loop_ = platform::RunLoop::main();
    if (!loop_)
        throw runtime::RuntimeError("the HTTP client needs a main run loop");

    // The method is upper-cased before it is checked, so "post" or a symbol of it becomes "POST".
    // Only A–Z, "-" and "_" pass: "M-SEARCH" is accepted, while "GET " or an empty method raises
    // ArgumentError.
    method_ = method.isNil() ? std::string("GET") : method.toText();
    for (char& c : method_)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (method_.empty() || method_.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ-_") != std::string::npos)
        throw runtime::ArgumentError("invalid HTTP method " + Value(method_).inspect());

    read_options(std::move(options));
    url_ = create_url(url);
    body_ = create_request_body();
    request_ = create_request();
    // A separate copy, so original_url_ keeps the caller's URL (with any payload query) however
    // url_ is reassigned later.
    original_url_ = std::static_pointer_cast<platform::Url>(url_->duplicate());

    // Nothing goes out during construction: the first hop starts from the main loop,
    // after the redirect callback has seen it.
    hop_url_ = url_;
    hop_method_ = method_;
    // The hop body is shared with each TransferSpec by pointer; a redirect can reset it without
    // touching body_.
    if (body_)
        hop_body_ = std::make_shared<const std::string>(*body_);
    auto self = std::static_pointer_cast<Query>(shared_from_this());
    // A placeholder transfer with an empty spec that only carries the event callback. The lambda
    // holds a shared_ptr to the query, which keeps the query alive while the transfer exists.
    transfer_ = std::make_shared<Transfer>(TransferSpec {}, *loop_, [self](const TransferEvent& e) { self->on_event(e); });
    Transport::shared().adopt(transfer_);
    // The posted event arrives later through on_event, on the main loop, which runs
    // will_send_request and then starts the first real hop.
    transfer_->post(TransferEvent {});
}

// Each known key is removed from the options dictionary by take; whatever remains is kept in
// options_ for option() (no_redirect, download_progress, upload_progress, follow_urls).
void Query::read_options(Value options)
{
    if (options.isNil())
        options = Value::dictionary();
    if (!options.isDictionary())
        throw runtime::TypeError("the options of an HTTP request must be a dictionary");
    auto& dictionary = options.asDictionary();
    auto take = [&dictionary](std::string_view key) {
        const Value k = sym(key);
        const Value* found = dictionary.find(k);
        Value value = found ? *found : Value();
        if (found)
            dictionary.erase(k);
        return value;
    };

    delegator_ = take("action");
    // "weak!" is sent only when the delegator answers it and the Cushion weak-callback setting is
    // truthy.
    if (delegator_.respondsTo("weak!") && conveniences::Cushion::use_weak_callbacks().truthy())
        delegator_.send("weak!");
    payload_ = take("payload");

    const Value encoding = take("encoding");
    // A falsy encoding means the default; a truthy one must be an integer that TextEncoder
    // supports.
    if (encoding.truthy()) {
        if (!encoding.isInteger())
            throw runtime::TypeError("encoding must be an integer text encoding, not " + encoding.inspect());
        if (!TextEncoder::supports(encoding.asInteger()))
            throw runtime::ArgumentError("unsupported text encoding " + encoding.inspect());
        encoding_ = encoding.asInteger();
    } else {
        encoding_ = utf8_encoding;
    }

    files_ = take("files");
    // A falsy files value is normalised to nil, so later code only has to test truthiness.
    if (!files_.truthy())
        files_ = Value();
    else if (!files_.isDictionary())
        throw runtime::TypeError("files must be a dictionary, not " + files_.inspect());

    const Value boundary = take("boundary");
    // Without a boundary option, a fresh UUID is used. A given one must hold no line break, since
    // it goes into the Content-Type header and the body's delimiter lines.
    boundary_ = boundary.truthy() ? boundary.toText() : conveniences::Cushion::create_uuid();
    if (has_line_break(boundary_))
        throw runtime::ArgumentError("the multipart boundary holds a line break");

    const Value credentials = take("credentials");
    if (credentials.truthy() && !credentials.isDictionary())
        throw runtime::TypeError("credentials must be a dictionary, not " + credentials.inspect());
    // Starts with nil username and password; the caller's entries override these and may add other
    // keys.
    credentials_ = Value::dictionary({{sym("username"), Value()}, {sym("password"), Value()}});
    if (credentials.truthy())
        for (const auto& [key, value] : credentials.asDictionary())
            credentials_.asDictionary().set(key, value);

    const Value timeout = take("timeout");
    if (timeout.truthy()) {
        if (!timeout.isNumber())
            throw runtime::TypeError("timeout must be a number of seconds, not " + timeout.inspect());
        timeout_ = timeout.asFloat();
        // The negated test also refuses NaN; 0, -1 and infinity raise as well. Without the option,
        // timeout_ keeps its 30-second default.
        if (!(timeout_ > 0) || !std::isfinite(timeout_))
            throw runtime::ArgumentError("timeout must be a positive number of seconds");
    }

    // Beside the timeout, which counts the time without a byte, a limit on the whole.
    const Value deadline = take("deadline");
    if (deadline.truthy()) {
        if (!deadline.isNumber())
            throw runtime::TypeError("deadline must be a number of seconds, not " + deadline.inspect());
        if (!(deadline.asFloat() > 0) || !std::isfinite(deadline.asFloat()))
            throw runtime::ArgumentError("deadline must be a positive number of seconds");
        deadline_ = deadline.asFloat();
        // The deadline is fixed here, at construction, so it also counts the wait before the first
        // hop. With 2.5 it is now plus 2.5 s, shared by every hop.
        deadline_at_ = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*deadline_));
    }
    const Value max_body_size = take("max_body_size");
    if (max_body_size.truthy()) {
        if (!max_body_size.isInteger())
            throw runtime::TypeError("max_body_size must be a number of bytes, not " + max_body_size.inspect());
        if (max_body_size.asInteger() <= 0)
            throw runtime::ArgumentError("max_body_size must be a positive number of bytes");
        // Without the option, the TransferSpec default stays.
        max_body_size_ = static_cast<std::size_t>(max_body_size.asInteger());
    }

    // Caller's header fields: left out when nil or false; a line break in a name or a
    // value would let it add header lines of its own, so it is refused.
    const Value headers = take("headers");
    if (headers.truthy()) {
        if (!headers.isDictionary())
            throw runtime::TypeError("headers must be a dictionary, not " + headers.inspect());
        headers_ = Value::dictionary();
        for (const auto& [key, value] : headers.asDictionary()) {
            // A nil or false value drops that field entirely instead of sending an empty value.
            if (!value.truthy())
                continue;
            const std::string name = key.toText();
            const std::string text = value.toText();
            if (has_line_break(name))
                throw runtime::ArgumentError("the header name " + Value(name).inspect() + " holds a line break");
            if (has_line_break(text))
                throw runtime::ArgumentError("the value of the header " + name + " holds a line break");
            headers_.asDictionary().set(Value(name), Value(text));
        }
    }

    format_ = take("format");
    cache_policy_ = take("cache_policy");
    // A falsy cache policy falls back to the protocol's default policy.
    if (!cache_policy_.truthy())
        cache_policy_ = Value(platform::UrlRequest::UseProtocolCachePolicy);
    credential_persistence_ = take("credential_persistence");
    if (!credential_persistence_.truthy())
        credential_persistence_ = Value(credential_persistence_for_session);
    // Taken only when the key is present, so a missing key keeps the default true, while an
    // explicit nil or false turns cookie handling off.
    if (dictionary.find(sym("cookies")))
        cookies_ = take("cookies");

    options_ = options;
    response_ = Response::make();
    const Value* follow = dictionary.find(sym("follow_urls"));
    // follow_urls is read but left in options_. Only an explicit false (or another falsy non-nil
    // value) turns it off.
    follow_urls_ = !follow || follow->isNil() || follow->truthy();
    const Value* present = dictionary.find(sym("present_credentials"));
    // Taken only when present and non-nil; otherwise present_credentials_ keeps its default true.
    if (present && !present->isNil())
        present_credentials_ = take("present_credentials").truthy();
}

// Requests of these methods get no body; their payload goes into the URL query instead.
bool Query::get_like() const
{
    return method_ == "GET" || method_ == "HEAD" || method_ == "OPTIONS";
}

std::shared_ptr<platform::Url> Query::create_url(std::string_view text)
{
    std::string address = escaped_url_text(text);
    // A truthy payload on GET, HEAD or OPTIONS must be a dictionary or text. A non-empty
    // dictionary is replaced by its query text, so payload() returns that text afterwards.
    if (get_like() && payload_.truthy()) {
        if (!payload_.isDictionary() && !payload_.isText())
            throw runtime::ArgumentError("the payload of a " + method_ + " request goes into its query: a dictionary or a text, not "
                                         + payload_.inspect());
        if (payload_.isDictionary() && payload_.asDictionary().size() > 0)
            payload_ = Value(PayloadEncoding::query_text(payload_));
        if (payload_.isText() && !payload_.asText().empty()) {
            // The payload's query goes before a fragment, after any query already there.
            const auto fragment = address.find('#');
            std::string tail = fragment == std::string::npos ? std::string() : address.substr(fragment);
            address.resize(fragment == std::string::npos ? address.size() : fragment);
            address += (address.find('?') == std::string::npos ? "?" : "&") + payload_.asText() + tail;
        }
    }
    auto url = platform::Url::parse(address);
    if (!url || !web_scheme(*url) || url->host().empty() || !curl_accepts(address))
        throw InvalidUrlError(std::string(invalid_url_message));
    return url;
}

std::optional<std::string> Query::create_request_body()
{
    // nullopt, not an empty string, so no body is set at all for GET-like methods or when there is
    // nothing to send.
    if (get_like() || (!payload_.truthy() && !files_.truthy()))
        return std::nullopt;
    // Text, and any truthy payload with format json, is sent as it is; only a non-raw payload can
    // share a multipart body with files.
    const bool raw_payload = payload_.isText() || (payload_.truthy() && format_ == sym("json"));
    if (raw_payload && files_.truthy())
        throw runtime::ArgumentError(
            "files go into a multipart body: they cannot follow a text, data or JSON payload; give the fields as a dictionary");
    std::string body;
    if (payload_.truthy())
        append_payload(body);
    if (files_.truthy())
        append_files(body);
    // The closing delimiter follows only multipart parts, never a raw text or JSON body.
    if (appended_)
        body += TextEncoder::encode(MultipartForm::closing(boundary_), encoding_);
    if (debugging())
        log("Built HTTP body: \n " + body);
    return body;
}

void Query::append_payload(std::string& body)
{
    if (payload_.isText()) {
        body += TextEncoder::encode(payload_.asText(), encoding_);
    } else if (format_ == sym("json")) {
        body += TextEncoder::encode(conveniences::Json::generate(payload_), encoding_);
    } else {
        // Any other payload, a dictionary or a list of pairs, becomes one multipart field per
        // flattened pair, e.g. {user: {name: "a"}} gives the field "user[name]". Setting appended_
        // makes create_request choose multipart/form-data.
        for (const auto& [key, value] : PayloadEncoding::flatten(payload_))
            body += TextEncoder::encode(MultipartForm::field_part(boundary_, key, PayloadEncoding::text_of(value)), encoding_);
        appended_ = true;
    }
}

void Query::append_files(std::string& body)
{
    for (const auto& [key, given] : files_.asDictionary()) {
        const std::string name = key.toText();
        // A plain value is taken as the file's data; a dictionary may also give filename and
        // content_type.
        const Value file = given.isDictionary() ? given : Value::dictionary({{sym("data"), given}});
        const auto& entries = file.asDictionary();
        const Value* data = entries.find(sym("data"));
        if (!data || data->isNil())
            throw InvalidFileError("You need to supply a `:data` entry in " + file.toText() + " for file '" + name
                                   + "' in your HTTP `:files`");
        const Value* filename = entries.find(sym("filename"));
        const Value* content_type = entries.find(sym("content_type"));
        // A given content_type is used as text; without one, application/octet-stream. The
        // filename defaults to the field name.
        const std::string type = content_type ? PayloadEncoding::text_of(*content_type) : "application/octet-stream";
        if (has_line_break(type))
            throw runtime::ArgumentError("the content type of the file " + name + " holds a line break");
        body += TextEncoder::encode(
            MultipartForm::file_head(boundary_, name, filename ? PayloadEncoding::text_of(*filename) : name, type), encoding_);
        // The file's bytes are appended as they are; only the part head and the line end pass
        // through TextEncoder.
        if (data->isText())
            body += data->asText();
        else
            body += data->toText();
        body += TextEncoder::encode(CLRF, encoding_);
    }
    appended_ = true;
}

// True only when the caller's headers hold a Content-Type in any letter case; other header fields
// do not count.
bool Query::headers_provided() const
{
    if (!headers_.isDictionary())
        return false;
    for (const auto& [key, value] : headers_.asDictionary())
        if (same_name(key.toText(), "content-type"))
            return true;
    return false;
}

std::string Query::credential_text(std::string_view key) const
{
    const Value* value = credentials_.isDictionary() ? credentials_.asDictionary().find(sym(key)) : nullptr;
    // A missing or nil entry gives an empty text, which on_response reads as no credential.
    return value && !value->isNil() ? value->toText() : std::string();
}

bool Query::credentials_provided() const
{
    if (!credentials_.isDictionary())
        return false;
    const Value* user = credentials_.asDictionary().find(sym("username"));
    const Value* password = credentials_.asDictionary().find(sym("password"));
    // Both must be truthy; a Basic header is preset only then, while on_response needs just one
    // non-empty text to answer a challenge.
    return user && user->truthy() && password && password->truthy();
}

std::shared_ptr<platform::UrlRequest> Query::create_request()
{
    log("Cushion::HTTP building a NSRequest for " + url_->absoluteString());
    // A non-integer cache policy is passed as 0.
    auto request = platform::UrlRequest::make(url_, cache_policy_.isInteger() ? cache_policy_.asInteger() : 0, timeout_);
    request->setHTTPMethod(method_);

    // The Content-Type is chosen only when the caller gave none and the method can carry a body. A
    // text payload without a format gets application/x-www-form-urlencoded; a dictionary payload
    // or any files get multipart with the boundary.
    if (!headers_provided() && !get_like()) {
        if (!headers_.isDictionary())
            headers_ = Value::dictionary();
        std::string type;
        if (format_ == sym("json"))
            type = "application/json";
        else if (format_ == sym("xml"))
            type = "application/xml";
        else if (format_ == sym("text"))
            type = "text/plain";
        else if (format_ == sym("form_data") || appended_)
            type = "multipart/form-data; boundary=" + boundary_;
        else
            type = "application/x-www-form-urlencoded";
        headers_.asDictionary().set(Value("Content-Type"), Value(type));
    }

    const bool has_authorization = headers_.isDictionary() && headers_.asDictionary().find(Value("Authorization"));
    // A caller's Authorization field wins. Otherwise, with username "u" and password "p", the
    // field is "Basic " + base64("u:p") = "Basic dTpw".
    if (!has_authorization && credentials_provided() && present_credentials_) {
        if (!headers_.isDictionary())
            headers_ = Value::dictionary();
        headers_.asDictionary().set(Value("Authorization"),
                                    Value("Basic " + base64(credential_text("username") + ":" + credential_text("password"))));
    }

    platform::UrlRequest::Headers fields;
    if (headers_.isDictionary())
        for (const auto& [key, value] : headers_.asDictionary())
            fields.emplace_back(key.toText(), value.toText());
    // Checked again over the final list, including the fields added here, before anything reaches
    // the request.
    for (const auto& [name, value] : fields)
        if (has_line_break(name) || has_line_break(value))
            throw runtime::ArgumentError("the header " + name + " holds a line break");
    request->setAllHTTPHeaderFields(std::move(fields));
    request->setHTTPBody(body_);
    request->setHTTPShouldHandleCookies(cookies_.truthy());
    return request;
}

bool Query::debugging() const
{
    return conveniences::Cushion::debug().truthy();
}

void Query::log(const std::string& message) const
{
    if (debugging())
        platform::Log::write(message);
}

// Reads the options left over after read_options took its keys; nil when absent.
Value Query::option(std::string_view key) const
{
    const Value* found = options_.isDictionary() ? options_.asDictionary().find(sym(key)) : nullptr;
    return found ? *found : Value();
}

// --- The hops -------------------------------------------------------------------------

TransferSpec Query::hop_spec(AuthScheme auth) const
{
    TransferSpec spec;
    spec.url = hop_url_->absoluteString();
    spec.method = hop_method_;
    spec.body = hop_body_;
    spec.idle_timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(timeout_ * 1000.0)));
    spec.deadline = deadline_at_;
    spec.max_body_size = max_body_size_;
    spec.cookies = cookies_.truthy();
    // Credentials never travel to another origin than the one the caller named, and a
    // body's content type does not outlive the body.
    const bool same_origin = hop_url_->sameOrigin(*original_url_);
    for (const auto& [name, value] : request_->allHTTPHeaderFields()) {
        // The stored Authorization field is also dropped when a challenge is being answered,
        // because the transfer then authenticates itself with the scheme, username and password
        // set below.
        if (same_name(name, "Authorization") && (!same_origin || auth != AuthScheme::none))
            continue;
        // Example: a POST redirected by 302 continues as a GET with hop_body_ reset, so its
        // Content-Type is dropped too.
        if (same_name(name, "Content-Type") && !hop_body_ && body_)
            continue;
        spec.headers.emplace_back(name, value);
    }
    if (auth != AuthScheme::none) {
        spec.auth = auth;
        spec.username = credential_text("username");
        spec.password = credential_text("password");
    }
    return spec;
}

void Query::start_hop(AuthScheme auth)
{
    // Any previous transfer is cancelled first, so only one transfer per query ever delivers
    // events.
    drop_transfer();
    auto self = std::static_pointer_cast<Query>(shared_from_this());
    hop_kind_ = HopKind::ordinary;
    hop_status_ = 0;
    transfer_ = std::make_shared<Transfer>(hop_spec(auth), *loop_, [self](const TransferEvent& e) { self->on_event(e); });
    Transport::shared().start(transfer_);
}

// Events arriving after finish, fail or cancel are ignored, so nothing more is called once the
// request is done.
void Query::on_event(const TransferEvent& event)
{
    if (done())
        return;
    switch (event.kind) {
    case TransferEvent::Kind::begin:
        if (will_send_request(false))
            start_hop(AuthScheme::none);
        break;
    case TransferEvent::Kind::response:
        on_response(event);
        break;
    case TransferEvent::Kind::data:
        on_data(event);
        break;
    case TransferEvent::Kind::upload:
        on_upload(event);
        break;
    case TransferEvent::Kind::finished:
        on_finished(event);
        break;
    }
}

bool Query::will_send_request(bool redirected)
{
    // Every hop counts, the first included. With redirect_limit 30, the 30th hop is refused, so at
    // most 28 redirects are followed and the 29th fails with too many redirects.
    ++redirect_count_;
    if (debugging()) {
        // This request is built only for its inspect text in the debug log and is never sent.
        auto next = platform::UrlRequest::make(hop_url_, request_->cachePolicy(), timeout_);
        next->setHTTPMethod(hop_method_);
        log("#" + std::to_string(redirect_count_) + " HTTP redirect_count: " + next->inspect() + " - " + toText());
    }
    if (redirect_count_ >= redirect_limit) {
        fail(Value(platform::Error::withDescription("Cushion::HTTP", url_error::http_too_many_redirects,
                                                    "Too many redirections")));
        return false;
    }
    // follow_urls only decides whether url_ moves to each redirect target; follow_redirect follows
    // redirects either way, and without it url_ keeps the caller's URL in the response record.
    if (redirected && follow_urls_)
        url_ = hop_url_;
    return true;
}

void Query::on_response(const TransferEvent& event)
{
    hop_kind_ = HopKind::ordinary;
    hop_status_ = event.status;
    // A redirect status with a Location, and without the no_redirect option, is not recorded, and
    // on_data skips its body. Without a Location it is treated as the final response.
    if (redirect_status(event.status) && !option("no_redirect").truthy()) {
        if (const std::string* location = header_value(event.headers, "Location")) {
            hop_kind_ = HopKind::redirect;
            location_ = *location;
            return;
        }
    }
    if (event.status == 401) {
        if (const std::string* challenge = header_value(event.headers, "WWW-Authenticate")) {
            // challenges_ counts only 401 responses that carry WWW-Authenticate; the first may be
            // answered, and the second means the answer was refused.
            if (challenges_++ == 0) {
                const AuthScheme scheme = scheme_of_challenge(*challenge);
                // With both credential texts empty, the 401 is recorded and becomes the final
                // response; a challenge with credentials but an unknown scheme also falls through
                // to that.
                if (credential_text("username").empty() && credential_text("password").empty()) {
                    log("Continue without credentials to get 401 status in response");
                } else if (scheme != AuthScheme::none) {
                    log("auth challenged, answered with credentials: " + filtered_copy(credentials_, password_key).inspect());
                    hop_kind_ = HopKind::challenge;
                    challenge_scheme_ = scheme;
                    return;
                }
            } else {
                // The answer was refused: the request fails with the refusal's status
                // and header fields in its record.
                record_response(event);
                response_->update(Value::dictionary({{sym("status_code"), Value(event.status)},
                                                     {sym("headers"), response_headers_},
                                                     {sym("url"), Value(url_)},
                                                     {sym("original_url"), Value(original_url_)}}));
                log("Auth Failed :(");
                fail(Value(platform::Error::withDescription("NSURLErrorDomain", url_error::user_cancelled_authentication,
                                                            url_error::description(url_error::user_cancelled_authentication))));
                return;
            }
        }
    }
    record_response(event);
}

// Each recorded response replaces the status and header fields kept from earlier hops.
void Query::record_response(const TransferEvent& event)
{
    status_code_ = event.status;
    response_headers_ = Value::dictionary();
    for (const auto& [name, value] : event.headers)
        response_headers_.asDictionary().set(Value(name), Value(value));
    response_size_ = static_cast<double>(event.expected_length);
    // Room for an announced body up front, within reason: the length is the server's word.
    constexpr std::int64_t reserve_limit = 16 << 20;
    // The reservation happens once, capped at 16 MiB: an announced 100 MiB reserves 16 MiB and
    // leaves the rest to append.
    if (event.expected_length > 0 && !received_data_)
        received_data_.emplace().reserve(static_cast<std::size_t>(std::min(event.expected_length, reserve_limit)));
}

void Query::on_data(const TransferEvent& event)
{
    // Bodies of redirect and challenge hops are discarded; only the final hop's bytes are kept.
    if (hop_kind_ != HopKind::ordinary)
        return;
    if (!received_data_)
        received_data_.emplace();
    received_data_->append(event.chunk);
    const Value progress = option("download_progress");
    if (progress.truthy())
        progress.call({Value(static_cast<double>(received_data_->size())),
                       response_size_ ? Value(*response_size_) : Value()});
}

void Query::on_upload(const TransferEvent& event)
{
    const Value progress = option("upload_progress");
    if (progress.truthy())
        progress.call({Value(event.sent_step), Value(event.sent_total), Value(event.send_expected)});
}

void Query::on_finished(const TransferEvent& event)
{
    // A transport error fails the request whatever kind of hop was running.
    if (event.error_code != 0) {
        fail(Value(platform::Error::withDescription("NSURLErrorDomain", event.error_code,
                                                    url_error::description(event.error_code, event.error_detail))));
        return;
    }
    // The hop kind set in on_response decides how a successful hop ends.
    switch (hop_kind_) {
    case HopKind::redirect:
        follow_redirect();
        break;
    case HopKind::challenge:
        start_hop(challenge_scheme_);
        break;
    case HopKind::ordinary:
        finish();
        break;
    }
}

void Query::follow_redirect()
{
    // The Location is resolved against the current hop's URL, so a relative "/next" works, and the
    // target must pass the same scheme, host and libcurl checks as the caller's URL.
    const auto resolved = platform::web_address::resolve(hop_url_->absoluteString(), location_);
    auto target = resolved ? platform::Url::parse(*resolved) : nullptr;
    if (!target || !web_scheme(*target) || target->host().empty() || !curl_accepts(target->absoluteString())) {
        fail(Value(platform::Error::withDescription("NSURLErrorDomain", url_error::unsupported_url,
                                                    url_error::description(url_error::unsupported_url))));
        return;
    }
    // 303, and 301 or 302 after a POST, continue as a GET without a body; 307 and 308
    // keep the method and the body.
    if ((hop_status_ == 303 && hop_method_ != "HEAD") || ((hop_status_ == 301 || hop_status_ == 302) && hop_method_ == "POST")) {
        hop_method_ = "GET";
        hop_body_.reset();
    }
    hop_url_ = target;
    if (will_send_request(true))
        start_hop(AuthScheme::none);
}

void Query::finish()
{
    // Marking the request done first makes on_event ignore anything the cancelled transfer still
    // delivers.
    did_finish_loading_ = true;
    request_->mark_done_loading();
    release_transfer();
    // The received bytes are moved into the record; an empty or missing body becomes nil, and a
    // status never recorded becomes nil.
    response_->update(Value::dictionary({{sym("status_code"), status_code_ ? Value(*status_code_) : Value()},
                                         {sym("body"), received_data_ && !received_data_->empty() ? Value(std::move(*received_data_)) : Value()},
                                         {sym("headers"), response_headers_},
                                         {sym("url"), Value(url_)},
                                         {sym("original_url"), Value(original_url_)}}));
    call_delegator();
}

// The error must hold a platform::Error. Setting did_fail_error_ makes done() true before the
// delegator runs, and the response keeps any status and header fields it already had.
void Query::fail(Value error)
{
    did_fail_error_ = error;
    const std::string description = error.as<platform::Error>().localizedDescription();
    log("HTTP Connection to " + url_->absoluteString() + " failed " + description);
    request_->mark_done_loading();
    release_transfer();
    response_->set_field("error", error);
    response_->set_field("error_message", Value(description));
    call_delegator();
}

void Query::drop_transfer()
{
    // transfer_ is empty before the transport cancels the old transfer, so anything reached during
    // the cancel sees no current transfer.
    if (auto transfer = std::move(transfer_)) {
        transfer_.reset();
        Transport::shared().cancel(transfer);
    }
}

void Query::release_transfer()
{
    // The Connection wrapper is released along with the transfer, so connection() cannot hand out
    // a stale one.
    connection_ = Value();
    drop_transfer();
}

void Query::call_delegator()
{
    // Only blocks or objects answering call are invoked, with the response record and the query;
    // any other delegator is skipped silently.
    if (delegator_.isBlock() || (delegator_.truthy() && delegator_.respondsTo("call")))
        delegator_.call({Value(response_), self()});
}

Value Query::connection()
{
    // Created lazily and cached, so repeated calls return the same Connection until the request is
    // done.
    if (done())
        return Value();
    if (connection_.isNil())
        connection_ = Value(std::make_shared<Connection>(Connection::classObject(),
                                                         std::static_pointer_cast<Query>(shared_from_this())));
    return connection_;
}

Value Query::cancel()
{
    if (done())
        return Value();
    // canceled_ makes done() true, so on_event ignores later events and the delegator is never
    // called.
    canceled_ = true;
    release_transfer();
    return Value(request_->mark_done_loading());
}

std::string Query::toText() const
{
    auto text = [](const Value& v) { return v.isNil() ? std::string() : v.toText(); };
    // The object's address appears in decimal. Authorization values and the password are masked,
    // but the body is shown as it is.
    return "#<" + objectClass().name() + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(this))
        + " - Method: " + method_ + ", url: " + (url_ ? url_->description() : std::string())
        + ", body: " + (body_ ? *body_ : std::string()) + ", Payload: " + text(payload_)
        + ", Headers: " + text(filtered_copy(headers_, authorization_key))
        + " Credentials: " + text(filtered_copy(credentials_, password_key))
        + ", Timeout: " + Value::formatFloat(timeout_) + ", Cache policy: " + text(cache_policy_)
        + ", response: " + (response_ ? response_->inspect() : std::string()) + " >";
}

} // namespace qw::web::client
