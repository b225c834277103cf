/*
 * Backs the Cushion::HTTP::Response runtime class, whose fields are stored in one of two places. A
 * name starting with a letter or underscore becomes an instance variable "@name", and any other
 * name goes into a side dictionary. make builds a response from an optional dictionary through
 * update, which writes every key through set_field and then recomputes status_description from
 * status_code. ok, status_code and toText all read back through field, so they see values stored
 * either way.
 */
#include "lib/web/client/Response.h"

#include <cctype>

#include "platform/web/HttpUrlResponse.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::web::client {

using runtime::Value;

runtime::Class& Response::classObject()
{
    // The modules and the class are defined on the first call only; the function-local static
    // makes every later call answer the same Class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Cushion");
        rt.defineModule("Cushion::HTTP");
        return rt.defineClass("Cushion::HTTP::Response");
    }();
    return cls;
}

std::shared_ptr<Response> Response::make(const Value& values)
{
    auto response = std::make_shared<Response>(classObject());
    // A nil argument becomes an empty dictionary, so even a bare response gets a
    // status_description field, which is nil because no status code is set.
    response->update(values.isNil() ? Value::dictionary() : values);
    return response;
}

Value Response::update(const Value& values)
{
    for (const auto& [key, value] : values.asDictionary())
        set_field(key.toText(), value);
    return update_status_description();
}

Value Response::update_status_description()
{
    const auto code = status_code();
    // With no status code the description is nil; a code such as 404 gets the platform's localized
    // text for that code.
    Value description = code ? Value(platform::HttpUrlResponse::localizedStringForStatusCode(*code)) : Value();
    set_field("status_description", description);
    return description;
}

bool Response::ok() const
{
    const auto code = status_code();
    return code && *code >= 200 && *code <= 299;
}

namespace {
bool ivarName(std::string_view name)
{
    // Only the first character is checked: "status_code" and "_x" qualify, while "1x" and the
    // empty name go to extra_.
    return !name.empty() && (std::isalpha(static_cast<unsigned char>(name.front())) || name.front() == '_');
}
} // namespace

Value Response::field(std::string_view name) const
{
    if (ivarName(name))
        return instanceVariable(runtime::Symbol("@" + std::string(name)));
    if (extra_.isDictionary())
        if (const Value* found = extra_.asDictionary().find(Value(name)))
            return *found;
    return Value();
}

void Response::set_field(std::string_view name, Value value)
{
    if (ivarName(name)) {
        setInstanceVariable(runtime::Symbol("@" + std::string(name)), std::move(value));
        return;
    }
    if (!extra_.isDictionary())
        extra_ = Value::dictionary();
    extra_.asDictionary().set(Value(name), std::move(value));
}

std::optional<std::int64_t> Response::status_code() const
{
    const Value code = field("status_code");
    if (code.isInteger())
        return code.asInteger();
    // A float code is truncated toward zero, so 200.9 reads as 200 and ok() accepts it.
    if (code.isFloat())
        return static_cast<std::int64_t>(code.asFloat());
    return std::nullopt;
}

std::string Response::toText() const
{
    auto text = [this](std::string_view name) {
        const Value v = field(name);
        return v.isNil() ? std::string() : v.toText();
    };
    // The object's address, written in decimal, serves as its identifier in the text.
    return "#<" + objectClass().name() + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + " - url: "
        + text("url") + ", body: " + text("body") + ", headers: " + text("headers") + ", status code: "
        + text("status_code") + ", error message: " + text("error_message") + " >";
}

} // namespace qw::web::client
