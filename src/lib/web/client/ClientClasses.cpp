/*
 * Binds the native HTTP client types to runtime classes and modules by name. Each register
 * function fetches its class or module object, sets an allocator where scripts create instances,
 * and defines methods as lambdas that check arity, view self through selfAs and forward to the
 * native member. Query's accessors go through two small helpers, so each reader or writer is one
 * line with a fixed shape. registerClientClasses runs every registration once, in turn, and ends
 * by touching the two error classes so that they exist before anything raises them.
 */
#include "lib/web/client/ClientClasses.h"

#include "lib/web/client/Connection.h"
#include "lib/web/client/Http.h"
#include "lib/web/client/InvalidFileError.h"
#include "lib/web/client/InvalidUrlError.h"
#include "lib/web/client/Patch.h"
#include "lib/web/client/Query.h"
#include "lib/web/client/Response.h"
#include "platform/web/Url.h"
#include "platform/web/UrlRequest.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::web::client {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// An empty pointer gives nil and a set one gives an object value, so scripts see nil for a query
// whose request is not set.
template <typename T>
Value objectOrNil(const std::shared_ptr<T>& object)
{
    return object ? Value(object) : Value();
}

void registerHttp()
{
    runtime::Module& http = Http::moduleObject();
    for (std::string_view verb : Http::verbs) {
        http.defineClassMethod(runtime::Symbol(verb), [verb](const Call& c) {
            // One or two arguments. Without options, nil is passed, which Http::request replaces
            // with a new dictionary.
            c.expectArguments(1, 2);
            const Value options = c.args.size() > 1 ? c.arg(1) : Value();
            return Value(Http::request(verb, c.arg(0).toText(), options, c.block));
        });
    }
}

void registerQuery()
{
    Class& cls = Query::classObject();
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Query>(c); });
    cls.setConstant("CLRF", Value(Query::CLRF));
    cls.define("initialize", [](const Call& c) {
        c.expectArguments(1, 3);
        // A missing method defaults to the symbol get, and missing options default to nil.
        c.selfAs<Query>().initialize(c.arg(0).toText(), c.args.size() > 1 ? c.arg(1) : Value::symbol("get"),
                                     c.args.size() > 2 ? c.arg(2) : Value());
        return Value();
    });
    // The defined method captures only the plain function pointer, so it keeps no reference to
    // this local helper after registration.
    auto reader = [&cls](const char* name, Value (*read)(Query&)) {
        cls.define(name, [read](const Call& c) { return read(c.selfAs<Query>()); });
    };
    reader("method", [](Query& q) { return Value(q.method()); });
    reader("response", [](Query& q) { return Value(q.response()); });
    reader("options", [](Query& q) { return q.options(); });
    reader("credentials", [](Query& q) { return q.credentials(); });
    reader("request", [](Query& q) { return objectOrNil(q.request()); });
    reader("connection", [](Query& q) { return q.connection(); });
    reader("proxy_credential", [](Query& q) { return q.proxy_credential(); });
    reader("post_data", [](Query& q) { return q.post_data(); });
    // The status code and the response size are optional; each reads as nil until the query has a
    // value for it.
    reader("status_code", [](Query& q) { return q.status_code() ? Value(*q.status_code()) : Value(); });
    reader("response_headers", [](Query& q) { return q.response_headers(); });
    reader("response_size", [](Query& q) { return q.response_size() ? Value(*q.response_size()) : Value(); });
    reader("done?", [](Query& q) { return Value(q.done()); });
    reader("cancel", [](Query& q) { return q.cancel(); });
    reader("to_s", [](Query& q) { return Value(q.toText()); });
    reader("description", [](Query& q) { return Value(q.toText()); });
    // Every writer takes exactly one argument and answers that argument, as an assignment does,
    // after the setter has run.
    auto writer = [&cls](const char* name, void (*write)(Query&, const Value&)) {
        cls.define(name, [write](const Call& c) {
            c.expectArguments(1);
            write(c.selfAs<Query>(), c.arg(0));
            return c.arg(0);
        });
    };
    writer("credentials=", [](Query& q, const Value& v) { q.set_credentials(v); });
    writer("request=", [](Query& q, const Value& v) { q.set_request(v.pointerAs<platform::UrlRequest>()); });
    writer("proxy_credential=", [](Query& q, const Value& v) { q.set_proxy_credential(v); });
    writer("post_data=", [](Query& q, const Value& v) { q.set_post_data(v); });
    // The running request cannot be swapped for another one; the writer is there for
    // callers that set it and is ignored.
    writer("connection=", [](Query&, const Value&) { });
}

// Response's initialize takes an optional value; with none, update gets a new empty dictionary.
void registerResponse()
{
    Class& cls = Response::classObject();
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Response>(c); });
    cls.define("initialize", [](const Call& c) {
        c.expectArguments(0, 1);
        c.selfAs<Response>().update(c.args.empty() ? Value::dictionary() : c.arg(0));
        return Value();
    });
    // Both spellings run the same update with one argument and answer whatever update answers.
    cls.define("update:", [](const Call& c) {
        c.expectArguments(1);
        return c.selfAs<Response>().update(c.arg(0));
    });
    cls.define("update", [](const Call& c) {
        c.expectArguments(1);
        return c.selfAs<Response>().update(c.arg(0));
    });
    cls.define("update_status_description", [](const Call& c) { return c.selfAs<Response>().update_status_description(); });
    cls.define("ok?", [](const Call& c) { return Value(c.selfAs<Response>().ok()); });
    cls.define("to_s", [](const Call& c) { return Value(c.selfAs<Response>().toText()); });
    cls.define("description", [](const Call& c) { return Value(c.selfAs<Response>().toText()); });
    // Readers for eight fields, each capturing its own field name and reading it through
    // Response::field.
    for (const char* field : {"body", "headers", "url", "original_url", "status_code", "status_description",
                              "error_message", "error"}) {
        const std::string name(field);
        cls.define(runtime::Symbol(name), [name](const Call& c) { return c.selfAs<Response>().field(name); });
    }
    // Only these four fields get setters; body, headers, url and original_url can be read but not
    // assigned from scripts.
    for (const char* field : {"status_code", "status_description", "error_message", "error"}) {
        const std::string name(field);
        cls.define(runtime::Symbol(name + "="), [name](const Call& c) {
            c.expectArguments(1);
            c.selfAs<Response>().set_field(name, c.arg(0));
            return c.arg(0);
        });
    }
}

// The Patch modules are defined by full path. The JSON functions exist with and without a trailing
// colon, and parse passes the call's block on to Patch::json_parse.
void registerPatch()
{
    auto& rt = runtime::Runtime::instance();
    runtime::Module& patch = rt.defineModule("Cushion::HTTP::Patch");
    patch.defineClassMethod("use_weak_callbacks?", [](const Call&) { return Patch::use_weak_callbacks(); });
    patch.defineClassMethod("debug?", [](const Call&) { return Patch::debug(); });
    patch.defineClassMethod("ios?", [](const Call&) { return Value(Patch::ios()); });
    patch.defineClassMethod("osx?", [](const Call&) { return Value(Patch::osx()); });
    patch.defineClassMethod("create_uuid", [](const Call&) { return Value(Patch::create_uuid()); });

    runtime::Module& json = rt.defineModule("Cushion::HTTP::Patch::JSON");
    auto generate = [](const Call& c) {
        c.expectArguments(1);
        return Value(Patch::json_generate(c.arg(0)));
    };
    auto parse = [](const Call& c) {
        c.expectArguments(1);
        return Patch::json_parse(c.arg(0), c.block);
    };
    json.defineClassMethod("generate:", generate);
    json.defineClassMethod("generate", generate);
    json.defineClassMethod("parse:", parse);
    json.defineClassMethod("parse", parse);

    runtime::Module& indicator = rt.defineModule("Cushion::HTTP::Patch::NetworkIndicator");
    indicator.defineClassMethod("show", [](const Call&) { return Patch::network_indicator("show"); });
    indicator.defineClassMethod("hide", [](const Call&) { return Patch::network_indicator("hide"); });
}

void registerConnection()
{
    // The connection's only method is cancel, which answers what the query's cancel answers.
    Connection::classObject().define("cancel", [](const Call& c) { return c.selfAs<Connection>().cancel(); });
}

} // namespace

void registerClientClasses()
{
    registerHttp();
    registerQuery();
    registerResponse();
    registerPatch();
    registerConnection();
    // These error classes get no methods. Calling classObject defines them now, so scripts can
    // name them before any request raises one.
    InvalidUrlError::classObject();
    InvalidFileError::classObject();
}

} // namespace qw::web::client
