/*
 * Exposes URL, URL request, error and HTTP response classes to the script runtime and converts
 * between runtime Values and the C++ Url, UrlRequest and Error types. The file-local helpers do
 * these conversions in both directions. A missing C++ value becomes nil, and nil becomes null or
 * empty. registerUrlLoadingClasses looks NSObject up with classNamed rather than defining it, so
 * NSObject must already exist (registerViewClasses defines it) before this runs.
 * NSMutableURLRequest is defined as a subclass of NSURLRequest, so it inherits every getter and
 * adds only setters.
 */
#include "platform/classes/ClassRegistrar.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Error.h"
#include "platform/web/HttpUrlResponse.h"
#include "platform/web/Url.h"
#include "platform/web/UrlRequest.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// A null Url answers nil, so getters such as URL and mainDocumentURL report an absent URL as nil
// rather than as an empty object.
Value urlValue(const std::shared_ptr<Url>& url)
{
    return url ? Value(url) : Value();
}

// Accepts three shapes: nil gives a null Url, a wrapped Url is returned as it is, and text goes
// through Url::parse, whose result is returned unchecked. Any other value throws a TypeError that
// names the value's class.
std::shared_ptr<Url> urlFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    if (auto url = v.pointerAs<Url>())
        return url;
    if (v.isText())
        return Url::parse(v.asText());
    throw runtime::TypeError("no implicit conversion of " + v.classOf().name() + " into NSURL");
}

void registerUrl(Class& cls)
{
    ClassRegistrar<Url> reg(cls);
    // A nil argument answers nil without parsing. Any other argument is converted with textFrom
    // and parsed, and a null parse result also comes back as nil through urlValue.
    cls.defineClassMethod("URLWithString:", [](const Call& c) {
        c.expectArguments(1);
        return c.arg(0).isNil() ? Value() : urlValue(Url::parse(textFrom(c.arg(0))));
    });
    reg.action("absoluteString", [](Url& u, const Call&) { return Value(u.absoluteString()); });
    reg.action("scheme", [](Url& u, const Call&) { return Value(u.scheme()); });
    // An empty host is reported as nil rather than as empty text.
    reg.action("host", [](Url& u, const Call&) { return u.host().empty() ? Value() : Value(u.host()); });
    // port and query are optional, so an absent one answers nil instead of 0 or empty text.
    reg.action("port", [](Url& u, const Call&) { return u.port() ? Value(*u.port()) : Value(); });
    reg.action("path", [](Url& u, const Call&) { return Value(u.path()); });
    reg.action("query", [](Url& u, const Call&) { return u.query() ? Value(*u.query()) : Value(); });
    reg.action("description", [](Url& u, const Call&) { return Value(u.description()); });
}

// An empty header list answers nil, not an empty dictionary. Otherwise each name/value pair is set
// into a fresh dictionary in list order.
Value headersValue(const UrlRequest::Headers& headers)
{
    if (headers.empty())
        return Value();
    Value dictionary = Value::dictionary();
    for (const auto& [name, value] : headers)
        dictionary.asDictionary().set(Value(name), Value(value));
    return dictionary;
}

// Nil gives an empty header list. Otherwise every dictionary key and value is converted with
// toText and appended in the dictionary's iteration order.
UrlRequest::Headers headersFrom(const Value& v)
{
    UrlRequest::Headers headers;
    if (v.isNil())
        return headers;
    for (const auto& [name, value] : v.asDictionary())
        headers.emplace_back(name.toText(), value.toText());
    return headers;
}

// Shared by both request class methods and takes 1 to 3 arguments. Any missing trailing argument
// takes its default: requestWithURL: with only a URL gets UseProtocolCachePolicy and
// DefaultTimeout. The cache policy is read as an integer and the timeout as a float.
Value makeRequest(const Call& c)
{
    c.expectArguments(1, 3);
    const auto policy = c.args.size() > 1 ? c.arg(1).asInteger() : UrlRequest::UseProtocolCachePolicy;
    const double timeout = c.args.size() > 2 ? c.arg(2).asFloat() : UrlRequest::DefaultTimeout;
    auto request = UrlRequest::make(urlFrom(c.arg(0)), policy, timeout);
    return Value(request);
}

void registerRequest(Class& cls)
{
    ClassRegistrar<UrlRequest> reg(cls);
    reg.allocator();
    // Both selectors share the handler, so requestWithURL: also accepts the optional policy and
    // timeout arguments.
    cls.defineClassMethod("requestWithURL:", makeRequest);
    cls.defineClassMethod("requestWithURL:cachePolicy:timeoutInterval:", makeRequest);
    reg.action("URL", [](UrlRequest& r, const Call&) { return urlValue(r.URL()); });
    reg.action("HTTPMethod", [](UrlRequest& r, const Call&) { return Value(r.HTTPMethod()); });
    reg.action("allHTTPHeaderFields", [](UrlRequest& r, const Call&) { return headersValue(r.allHTTPHeaderFields()); });
    reg.action("valueForHTTPHeaderField:", [](UrlRequest& r, const Call& c) {
        c.expectArguments(1);
        auto value = r.valueForHTTPHeaderField(textFrom(c.arg(0)));
        return value ? Value(*value) : Value();
    });
    // A request with no body answers nil.
    reg.action("HTTPBody", [](UrlRequest& r, const Call&) { return r.HTTPBody() ? Value(*r.HTTPBody()) : Value(); });
    reg.action("HTTPShouldHandleCookies", [](UrlRequest& r, const Call&) { return Value(r.HTTPShouldHandleCookies()); });
    reg.action("cachePolicy", [](UrlRequest& r, const Call&) { return Value(r.cachePolicy()); });
    reg.action("timeoutInterval", [](UrlRequest& r, const Call&) { return Value(r.timeoutInterval()); });
    reg.action("mainDocumentURL", [](UrlRequest& r, const Call&) { return urlValue(r.mainDocumentURL()); });
    reg.action("HTTPShouldUsePipelining", [](UrlRequest& r, const Call&) { return Value(r.HTTPShouldUsePipelining()); });
    reg.action("networkServiceType", [](UrlRequest& r, const Call&) { return Value(r.networkServiceType()); });
    // The question-mark form only reads the flag. The bang form calls mark_done_loading and
    // answers whatever that returns.
    reg.action("done_loading?", [](UrlRequest& r, const Call&) { return Value(r.done_loading()); });
    reg.action("done_loading!", [](UrlRequest& r, const Call&) { return Value(r.mark_done_loading()); });
}

void registerMutableRequest(Class& cls)
{
    ClassRegistrar<UrlRequest> reg(cls);
    reg.allocator();
    // Each setter becomes a method that checks for exactly one argument, applies the conversion to
    // the receiving request and answers the argument itself, as an assignment would. cls is
    // captured by reference only while registering, and set is copied into each method.
    auto setter = [&cls](const char* name, auto set) {
        cls.define(name, [set](const Call& c) {
            c.expectArguments(1);
            set(c.selfAs<UrlRequest>(), c.arg(0));
            return c.arg(0);
        });
    };
    setter("setURL:", [](UrlRequest& r, const Value& v) { r.setURL(urlFrom(v)); });
    setter("setHTTPMethod:", [](UrlRequest& r, const Value& v) { r.setHTTPMethod(textFrom(v)); });
    setter("setAllHTTPHeaderFields:", [](UrlRequest& r, const Value& v) { r.setAllHTTPHeaderFields(headersFrom(v)); });
    setter("setHTTPBody:", [](UrlRequest& r, const Value& v) {
        // Nil clears the body to nullopt, and any other value is stored as text.
        r.setHTTPBody(v.isNil() ? std::nullopt : std::optional<std::string>(textFrom(v)));
    });
    // Uses truthiness, so any non-false value turns cookie handling on.
    setter("setHTTPShouldHandleCookies:", [](UrlRequest& r, const Value& v) { r.setHTTPShouldHandleCookies(v.truthy()); });
    setter("setCachePolicy:", [](UrlRequest& r, const Value& v) { r.setCachePolicy(v.asInteger()); });
    setter("setTimeoutInterval:", [](UrlRequest& r, const Value& v) { r.setTimeoutInterval(v.asFloat()); });
    // The value comes first and the header field name second, matching the selector's argument
    // order.
    reg.command("setValue:forHTTPHeaderField:", [](UrlRequest& r, const Call& c) {
        c.expectArguments(2);
        r.setValueForHTTPHeaderField(textFrom(c.arg(0)), textFrom(c.arg(1)));
    });
}

void registerError(Class& cls)
{
    ClassRegistrar<Error> reg(cls);
    // Takes 2 or 3 arguments. userInfo is passed through as a raw Value and is nil when omitted.
    cls.defineClassMethod("errorWithDomain:code:userInfo:", [](const Call& c) {
        c.expectArguments(2, 3);
        return Value(Error::make(textFrom(c.arg(0)), c.arg(1).asInteger(), c.args.size() > 2 ? c.arg(2) : Value()));
    });
    reg.action("domain", [](Error& e, const Call&) { return Value(e.domain()); });
    reg.action("code", [](Error& e, const Call&) { return Value(e.code()); });
    reg.action("userInfo", [](Error& e, const Call&) { return e.userInfo(); });
    reg.action("localizedDescription", [](Error& e, const Call&) { return Value(e.localizedDescription()); });
}

} // namespace

void registerUrlLoadingClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& object = rt.classNamed("NSObject");
    registerUrl(rt.defineClass("NSURL", &object));
    // NSURLRequest must be defined before NSMutableURLRequest because it is passed as the latter's
    // superclass.
    Class& request = rt.defineClass("NSURLRequest", &object);
    registerRequest(request);
    registerMutableRequest(rt.defineClass("NSMutableURLRequest", &request));
    registerError(rt.defineClass("NSError", &object));
    // NSURLResponse is defined inline as the superclass of NSHTTPURLResponse. Only the subclass
    // gets a method here.
    Class& response = rt.defineClass("NSHTTPURLResponse", &rt.defineClass("NSURLResponse", &object));
    response.defineClassMethod("localizedStringForStatusCode:", [](const Call& c) {
        c.expectArguments(1);
        return Value(HttpUrlResponse::localizedStringForStatusCode(c.arg(0).asInteger()));
    });

    // The string encoding constants are fixed integers set directly on the runtime.
    rt.setConstant("NSASCIIStringEncoding", Value(1));
    rt.setConstant("NSUTF8StringEncoding", Value(4));
    rt.setConstant("NSISOLatin1StringEncoding", Value(5));
    rt.setConstant("NSUnicodeStringEncoding", Value(10));
    rt.setConstant("NSURLRequestUseProtocolCachePolicy", Value(UrlRequest::UseProtocolCachePolicy));
    rt.setConstant("NSURLCredentialPersistenceForSession", Value(1));
    rt.setConstant("NSLocalizedDescriptionKey", Value(Error::LocalizedDescriptionKey));
    // The error domain constant's value is its own name as text.
    rt.setConstant("NSURLErrorDomain", Value("NSURLErrorDomain"));
}

} // namespace qw::platform
