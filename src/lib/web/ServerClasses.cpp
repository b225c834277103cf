/*
 * Exposes the web server to the scripting runtime as Hatch::Server and Hatch::Request. Class
 * methods keep routes, layouts and a port in dictionaries on each server class itself. A script
 * instance makes one EmbeddedServerObject on first use, which owns a BoundServer that reads those
 * dictionaries afresh for each request. For a request, BoundServer turns the matching route record
 * into a typed Route whose handler wraps a copy of the raw request in a Hatch::Request, calls the
 * script block and converts its answer to text or JSON. Instance methods copy the script-level
 * port into the typed server before each start.
 */
#include "lib/web/ServerClasses.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "lib/conveniences/App.h"
#include "lib/support/core_ext/RegexpObject.h"
#include "lib/web/Request.h"
#include "lib/web/Server.h"
#include "lib/web/Version.h"
#include "platform/foundation/ValueJson.h"
#include "platform/web/Url.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::web {

using runtime::Call;
using runtime::Class;
using runtime::Dictionary;
using runtime::Symbol;
using runtime::Value;

namespace {

constexpr int kDefaultPort = RouteTable::default_port;

using qw::runtime::sym;

// The route method symbol of a method: get, post, put, patch, delete.
Value method_symbol(HttpMethod method)
{
    // The shift c - 'A' + 'a' turns each capital letter into its small letter, so an all-capital
    // name comes out as the route symbol.
    std::string name(method_name(method));
    for (char& c : name)
        c = static_cast<char>(c - 'A' + 'a');
    return sym(name);
}

// The class-level tables of one server class, kept by the class itself (not shared with
// its superclass or subclasses) and made on first use. Reading a table never makes it on
// a handler thread: the class body has made it long before.
const Symbol routes_field("@routes");
const Symbol layouts_field("@layouts");
const Symbol port_field("@port");

// Answers the class's route dictionary, making it on the first call with one empty path dictionary
// per method symbol, so declare_route and find_route find every method's table in place.
Value route_table(Class& cls)
{
    Value routes = cls.instanceVariable(routes_field);
    if (routes.isNil()) {
        routes = Value::dictionary();
        for (HttpMethod method : kHttpMethods)
            routes.asDictionary().set(method_symbol(method), Value::dictionary());
        cls.setInstanceVariable(routes_field, routes);
    }
    return routes;
}

// Made lazily like route_table, but the layout table starts empty: names are the keys and blocks
// are the values.
Value layout_table(Class& cls)
{
    Value layouts = cls.instanceVariable(layouts_field);
    if (layouts.isNil()) {
        layouts = Value::dictionary();
        cls.setInstanceVariable(layouts_field, layouts);
    }
    return layouts;
}

// The value under a key of a dictionary (its default when missing); nil for a value that
// is not a dictionary.
Value lookup(const Value& table, const Value& key)
{
    // Answering nil for a non-dictionary lets find_route chain lookups through a missing or
    // replaced table without a check at each level.
    return table.isDictionary() ? table.asDictionary().get(key) : Value();
}

// The page of a layout block: the text form of what it answers.
std::string page_of(const Value& block)
{
    // The block is called with no arguments on every use, so a layout's page is rebuilt for each
    // request that uses it.
    return block.call().toText();
}

// The typed server answering from a by-name class. Layout names reach the typed server as
// their inspected text (":main"), so that a symbol and a text of the same letters stay
// different names, as they are in the class's layout table.
class BoundServer final : public Server {
public:
    // The environment comes from the app, so a "test" app environment makes start_server answer
    // true without listening.
    explicit BoundServer(Class& owner) : Server(conveniences::App::environment()), owner_(owner)
    {
        // Makes both tables on the constructing thread when the class has none yet, so the handler
        // threads only ever read them.
        route_table(owner_);
        layout_table(owner_);
    }
    // Stopping here, before ~Server runs, ends the handler threads while this object is whole;
    // once the base destructor starts, they would no longer reach these overrides or owner_.
    ~BoundServer() override { stop(); }

protected:
    // Builds a fresh Route from the class's record on every request, so a route the script
    // declares again is seen at once, since nothing is cached.
    std::optional<Route> find_route(HttpMethod method, std::string_view path) const override
    {
        // Routes are looked up by the request path wrapped as a text value, so only routes
        // declared under that exact text match.
        const Value record = lookup(lookup(owner_.instanceVariable(routes_field), method_symbol(method)),
            Value(std::string(path)));
        const Value handler = lookup(record, sym("handler"));
        // A route declared without a block has a nil handler and answers nullopt, which dispatch
        // turns into the 404 page.
        if (!handler.truthy())
            return std::nullopt;
        const Value layout = lookup(record, sym("layout"));
        const Value type = lookup(record, sym("response_type"));
        Route route;
        // inspect keeps symbol and text names apart: layout :main becomes ":main", the form that
        // layout_page compares keys against.
        if (layout.truthy())
            route.layout = layout.inspect();
        // Only the symbols html and json name types the server can write; any other truthy value
        // gives unknown, which dispatch answers with 500.
        if (type.truthy())
            route.response_type = type == sym("html") ? ResponseType::html
                : type == sym("json")                 ? ResponseType::json
                                                      : ResponseType::unknown;
        const bool json = route.response_type == ResponseType::json;
        // The block is captured by value, so the Route copy that dispatch holds stays callable
        // after this function returns.
        route.handler = [handler, json](const Request& request) -> HandlerResult {
            // RawRequestObject copies the raw request, so the wrapper stays readable after the
            // library's request is gone.
            const Value wrapper = Value(std::make_shared<RawRequestObject>(RawRequestObject::classObject(), request.raw()));
            // A handler declared without parameters gets none, with one or more the request.
            static Class& request_class = runtime::Runtime::instance().classNamed("Hatch::Request");
            const Value result = handler.call({ request_class.newInstance({ wrapper }) });
            // A text always becomes the HTML alternative, even on a route declared json, where
            // dispatch then answers 500.
            if (result.isText())
                return HandlerResult(std::in_place_index<1>, result.asText());
            // A dictionary goes out as JSON; on a JSON route so does any value JSON holds.
            if (result.isDictionary() || (json && !result.isNil()))
                return HandlerResult(std::in_place_index<2>, platform::ValueJson::to_json(result));
            // The default result holds neither text nor JSON, so dispatch answers 500; a nil
            // answer always ends here.
            return HandlerResult();
        };
        return route;
    }

    // Compares each key's inspected text with the name find_route produced; the scan is linear,
    // and the first truthy block that matches wins.
    std::optional<std::string> layout_page(const std::string& name) const override
    {
        const Value layouts = owner_.instanceVariable(layouts_field);
        if (!layouts.isDictionary())
            return std::nullopt;
        for (const Dictionary::Entry& entry : layouts.asDictionary())
            if (entry.value.truthy() && entry.key.inspect() == name)
                return page_of(entry.value);
        return std::nullopt;
    }

private:
    Class& owner_;
};

// Class-level operations of Hatch::Server.

Value declare_route(const Call& c, HttpMethod method)
{
    c.expectArguments(1, 2);
    Class& cls = c.selfAs<Class>();
    // Without options an empty dictionary is used, so the two gets below answer its default.
    const Value options = c.args.size() > 1 ? c.arg(1) : Value::dictionary();
    Dictionary& given = options.asDictionary();
    // The record keeps the raw script values, and find_route interprets them later for each
    // request.
    const Value record = Value::dictionary({ { sym("handler"), c.block }, { sym("layout"), given.get(sym("layout")) },
        { sym("response_type"), given.get(sym("response_type")) } });
    Dictionary& routes = route_table(cls).asDictionary();
    Value paths = routes.get(method_symbol(method));
    // Makes the method's path table again when it is missing or was replaced by a non-dictionary,
    // for example through the routes reader.
    if (!paths.isDictionary()) {
        paths = Value::dictionary();
        routes.set(method_symbol(method), paths);
    }
    // Declaring the same path again replaces the earlier record, as RouteTable::declare does.
    paths.asDictionary().set(c.arg(0), record);
    return record;
}

// A truthy argument stores the port on this class alone, while nil, false or no argument only read
// it. For example, port(3000) and then port(nil) answers 3000, and a class that never set a port
// answers 8080.
Value class_port(const Call& c)
{
    c.expectArguments(0, 1);
    Class& cls = c.selfAs<Class>();
    if (!c.args.empty() && c.arg(0).truthy())
        cls.setInstanceVariable(port_field, c.arg(0));
    const Value port = cls.instanceVariable(port_field);
    return port.truthy() ? port : Value(kDefaultPort);
}

// Instance operations of Hatch::Server.

Class& class_of(const Call& c)
{
    return c.self.classOf();
}

// Goes through send, so a subclass's own server method is used; its answer must be an
// EmbeddedServerObject.
EmbeddedServerObject& embedded(const Call& c)
{
    return c.self.send("server").as<EmbeddedServerObject>();
}

// The embedded server, told the port that `port` answers now.
Server& server_on_port(const Call& c)
{
    // Read through send, so an overriding port method decides the port; the typed server's own
    // port then takes precedence over its route table's port.
    const Value port = c.self.send("port");
    Server& server = embedded(c).server();
    // For example, 70000 or -5 becomes -1 below.
    const std::int64_t number = port.asInteger();
    // A number beyond int is no port either: the start fails.
    server.set_port(number < 0 || number > 65535 ? -1 : static_cast<int>(number));
    return server;
}

// Answers the instance's @port when it is truthy, else whatever the class's port method answers,
// which is 8080 by default.
Value instance_port(const Call& c)
{
    const Value port = c.self.as<runtime::Object>().instanceVariable(port_field);
    return port.truthy() ? port : class_of(c).self().send("port");
}

// Takes the content and a layout key; the key is used as given, so :main and "main" name different
// layouts.
Value apply_layout(const Call& c)
{
    c.expectArguments(2);
    const Value& content = c.arg(0);
    const Value block = lookup(layout_table(class_of(c)), c.arg(1));
    // With no such layout, the content goes back unchanged, without being converted to text.
    if (!block.truthy())
        return content;
    // Only "%CONTENT-main%" placeholders are filled, whatever the layout's name.
    return Value(Server::place_content(page_of(block), content.toText()));
}

// Hatch::Request: every reader asks the raw request afresh.

const Symbol raw_field("@raw");

// Builds a fresh typed Request over the stored raw request on every call; @raw must hold a
// RawRequestObject.
Request typed_request(const Call& c)
{
    const Value raw = c.self.as<runtime::Object>().instanceVariable(raw_field);
    return Request(raw.as<RawRequestObject>().raw());
}

Value text_dictionary(const std::map<std::string, std::string>& entries)
{
    Value dictionary = Value::dictionary();
    for (const auto& [name, value] : entries)
        dictionary.asDictionary().set(Value(name), Value(value));
    return dictionary;
}

void register_request()
{
    auto& rt = runtime::Runtime::instance();
    Class& cls = rt.defineClass("Hatch::Request");
    // The aliasing constructor with an empty owner gives a shared_ptr that never deletes the
    // regex, so the regex has to outlive every use of the constant.
    cls.setConstant("HEADER_PARAM",
        support::regexpValue(std::shared_ptr<const support::Regex>(std::shared_ptr<const support::Regex>(), &Request::header_param())));
    cls.setConstant("HEADER_VALUE_WITH_PARAMS",
        support::regexpValue(std::shared_ptr<const support::Regex>(std::shared_ptr<const support::Regex>(),
            &Request::header_value_with_params())));
    // Being private, initialize runs only through Hatch::Request.new(raw) to set @raw; raw= can
    // replace it later.
    cls.define("initialize", [](const Call& c) {
        c.expectArguments(1);
        c.self.as<runtime::Object>().setInstanceVariable(raw_field, c.arg(0));
        return Value();
    }, runtime::Visibility::Private);
    cls.define("raw", [](const Call& c) { return c.self.as<runtime::Object>().instanceVariable(raw_field); });
    cls.define("raw=", [](const Call& c) {
        c.expectArguments(1);
        c.self.as<runtime::Object>().setInstanceVariable(raw_field, c.arg(0));
        return c.arg(0);
    });
    cls.define("body?", [](const Call& c) { return Value(typed_request(c).body()); });
    cls.define("content_type", [](const Call& c) {
        const auto type = typed_request(c).content_type();
        return type ? Value(*type) : Value();
    });
    cls.define("headers", [](const Call& c) { return text_dictionary(typed_request(c).headers()); });
    // One reader serves two names: content_length and length answer the same value, or nil when
    // there is no length.
    auto content_length = [](const Call& c) {
        const auto length = typed_request(c).content_length();
        return length ? Value(*length) : Value();
    };
    cls.define("content_length", content_length);
    cls.define("length", content_length);
    // query and params are the same reader, converting the typed request's query through JSON into
    // script values.
    auto query = [](const Call& c) { return platform::ValueJson::from_json(typed_request(c).query()); };
    cls.define("query", query);
    cls.define("params", query);
    cls.define("path", [](const Call& c) { return Value(typed_request(c).path()); });
    // A URL that Url::parse cannot read answers nil.
    cls.define("url", [](const Call& c) {
        const auto url = platform::Url::parse(typed_request(c).url());
        return url ? Value(url) : Value();
    });
    cls.define("method", [](const Call& c) { return Value(typed_request(c).method()); });
    cls.define("get?", [](const Call& c) { return Value(typed_request(c).get()); });
    cls.define("post?", [](const Call& c) { return Value(typed_request(c).post()); });
    cls.define("put?", [](const Call& c) { return Value(typed_request(c).put()); });
    cls.define("patch?", [](const Call& c) { return Value(typed_request(c).patch()); });
    cls.define("delete?", [](const Call& c) { return Value(typed_request(c).del()); });
}

void register_server()
{
    auto& rt = runtime::Runtime::instance();
    runtime::Module& delegate = rt.defineModule("Hatch::DelegateInterface");
    // Starts the server when the application finishes launching, and answers true whatever the
    // start returned.
    delegate.define("applicationDidFinishLaunching:", [](const Call& c) {
        c.expectArguments(1);
        c.self.send("on_launch");
        return Value(true);
    });

    Class& cls = rt.defineClass("Hatch::Server");
    cls.include(delegate);
    // One class method per HTTP method, named by method_symbol, so calling delete fills the table
    // of HttpMethod::del.
    for (HttpMethod method : kHttpMethods)
        cls.defineClassMethod(method_symbol(method).asSymbol(), [method](const Call& c) { return declare_route(c, method); });
    cls.defineClassMethod("routes", [](const Call& c) { return route_table(c.selfAs<Class>()); });
    cls.defineClassMethod("layouts", [](const Call& c) { return layout_table(c.selfAs<Class>()); });
    cls.defineClassMethod("port", class_port);
    // Stores the block under the name, :main by default; a call without a block stores nil, which
    // layout_page skips.
    cls.defineClassMethod("layout", [](const Call& c) {
        c.expectArguments(0, 1);
        const Value name = c.args.empty() ? sym("main") : c.arg(0);
        layout_table(c.selfAs<Class>()).asDictionary().set(name, c.block);
        return c.block;
    });
    // content(:side) answers "%CONTENT-side%", but place_content fills only the main placeholder.
    cls.defineClassMethod("content", [](const Call& c) {
        c.expectArguments(0, 1);
        return Value(RouteTable::content(c.args.empty() ? std::string("main") : c.arg(0).toText()));
    });

    cls.define("initialize", [](const Call& c) {
        c.expectArguments(0);
        return Value();
    }, runtime::Visibility::Private);
    // Makes the embedded server on first use, bound to the instance's own class so that a subclass
    // serves its own tables, and keeps it in @server afterwards.
    cls.define("server", [](const Call& c) {
        auto& self = c.self.as<runtime::Object>();
        static const Symbol field("@server");
        if (!self.instanceVariable(field).isObject())
            self.setInstanceVariable(field,
                Value(std::make_shared<EmbeddedServerObject>(EmbeddedServerObject::classObject(), class_of(c))));
        return self.instanceVariable(field);
    });
    cls.define("routes", [](const Call& c) { return route_table(class_of(c)); });
    cls.define("layouts", [](const Call& c) { return layout_table(class_of(c)); });
    cls.define("port", instance_port);
    cls.define("port=", [](const Call& c) {
        c.expectArguments(1);
        c.self.as<runtime::Object>().setInstanceVariable(port_field, c.arg(0));
        return c.arg(0);
    });
    // Both start paths copy the current port into the typed server first, so a port changed since
    // the last start takes effect.
    cls.define("start_server", [](const Call& c) { return Value(server_on_port(c).start_server()); });
    cls.define("on_launch", [](const Call& c) { return c.self.send("start_server"); });
    cls.define("add_static_handler", [](const Call& c) {
        embedded(c).server().add_static_handler();
        return Value();
    });
    cls.define("add_app_handlers", [](const Call& c) {
        embedded(c).server().add_app_handlers();
        return Value();
    });
    cls.define("apply_layout", apply_layout);
    cls.define("start", [](const Call& c) { return Value(server_on_port(c).start()); });
    cls.define("stop", [](const Call& c) {
        embedded(c).server().stop();
        return Value();
    });

    Class& response = rt.defineClass("Hatch::Response");
    response.define("initialize", [](const Call& c) {
        c.expectArguments(0);
        return Value();
    }, runtime::Visibility::Private);
}

} // namespace

// Copies the library's request, so this object owns its own data.
RawRequestObject::RawRequestObject(runtime::Class& cls, const httplib::Request& raw)
    : Object(cls), raw_(std::make_unique<const httplib::Request>(raw))
{
}

RawRequestObject::~RawRequestObject() = default;

runtime::Class& RawRequestObject::classObject()
{
    // Defined once; making the EmbeddedServer class first puts Hatch::EmbeddedServer in place
    // before its nested Request class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        EmbeddedServerObject::classObject();
        return runtime::Runtime::instance().defineClass("Hatch::EmbeddedServer::Request");
    }();
    return cls;
}

// The BoundServer belongs to this object, and its destructor stops it when the object goes.
EmbeddedServerObject::EmbeddedServerObject(runtime::Class& cls, runtime::Class& owner)
    : Object(cls), server_(std::make_unique<BoundServer>(owner))
{
}

EmbeddedServerObject::~EmbeddedServerObject() = default;

runtime::Class& EmbeddedServerObject::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Hatch");
        return rt.defineClass("Hatch::EmbeddedServer");
    }();
    return cls;
}

void registerServerClasses()
{
    auto& rt = runtime::Runtime::instance();
    runtime::Module& hatch = rt.defineModule("Hatch");
    // A VERSION that is already set is kept.
    if (!hatch.constant("VERSION"))
        hatch.setConstant("VERSION", Value(kVersion));
    // The two object classes are defined before the classes whose methods make their instances.
    EmbeddedServerObject::classObject();
    RawRequestObject::classObject();
    register_request();
    register_server();
}

} // namespace qw::web
