/*
 * Reads JSON text into the object model's values through a streaming reader that builds containers
 * on an explicit stack. Writes dictionaries and lists through the platform's value-to-JSON
 * conversion, turning each of its refusals into an ArgumentError. Syntax errors and nesting too
 * deep to read surface as Cushion::JSON::ParserError.
 */
#include "lib/conveniences/Json.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/conveniences/JsonParserError.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/ValueJson.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::conveniences {

using runtime::Dictionary;
using runtime::List;
using Ordered = platform::Json::Value;

runtime::Class& JsonParserError::classObject()
{
    // Cushion and Cushion::JSON are defined first so that the nested class name can be placed;
    // this is done once, on first use.
    static runtime::Class& type = [] () -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Cushion");
        rt.defineModule("Cushion::JSON");
        return rt.defineClass("Cushion::JSON::ParserError", &runtime::StandardError::classObject());
    }();
    return type;
}

namespace {

// The deepest nesting of lists and dictionaries read or written. Deeper values are
// refused: nested values are built, compared and freed recursively.
constexpr size_t kMaxDepth = 512;

// Builds values as the reader meets them, with an explicit stack, so that deeply nested
// text cannot exhaust the call stack.
class ValueBuilder : public nlohmann::json_sax<Ordered> {
public:
    Value result;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t i) override { return put(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override
    {
        // Values above INT64_MAX become floats and lose precision past 2^53; for example,
        // 18446744073709551615 reads as about 1.8e19.
        if (u > static_cast<number_unsigned_t>(INT64_MAX))
            return put(Value(static_cast<double>(u)));
        return put(Value(static_cast<int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(static_cast<double>(d))); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value()); }
    bool start_object(std::size_t) override
    {
        // The depth check runs before anything is attached. The new container is put into its
        // parent, or made the result, before its frame is pushed, so that its own children land
        // inside it.
        enter();
        Value hash(std::make_shared<Dictionary>());
        put(hash);
        stack_.push_back({hash, Value()});
        return true;
    }
    bool key(string_t& k) override
    {
        // The member's name waits in the frame until its value arrives through put.
        stack_.back().key = Value(std::move(k));
        return true;
    }
    bool end_object() override
    {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        enter();
        Value list(std::make_shared<List>());
        put(list);
        stack_.push_back({list, Value()});
        return true;
    }
    bool end_array() override
    {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Throwing here, instead of returning false, turns every syntax error, the empty text
        // included, into a JsonParserError that carries the reader's message.
        throw JsonParserError(error.what());
    }

private:
    struct Frame {
        Value container;
        Value key;
    };

    void enter() const
    {
        // Frames count the open containers: with 512 open, one more list or dictionary is refused.
        if (stack_.size() >= kMaxDepth)
            throw JsonParserError("JSON text nested more than " + std::to_string(kMaxDepth) + " levels deep");
    }

    bool put(Value v)
    {
        // A value that arrives with no open container is the whole document.
        if (stack_.empty())
            result = std::move(v);
        else if (stack_.back().container.isList())
            stack_.back().container.asList().push(std::move(v));
        else
            stack_.back().container.asDictionary().set(stack_.back().key, std::move(v));
        return true;
    }

    std::vector<Frame> stack_;
};

// The library's texts for what JSON cannot hold.
[[noreturn]] void refuse(platform::ValueJson::Refusal why, const Value& what)
{
    using Refusal = platform::ValueJson::Refusal;
    // Each refusal kind has its own ArgumentError text. value_kind leaves the switch and gets the
    // message that names the value's class.
    switch (why) {
    case Refusal::not_finite:
        throw runtime::ArgumentError(std::isnan(what.asFloat()) ? "Invalid number value (NaN) in JSON write"
                                                                : "Invalid number value (infinite) in JSON write");
    case Refusal::key_kind:
        throw runtime::ArgumentError("Invalid (non-string) key in JSON dictionary");
    case Refusal::holds_itself:
        throw runtime::ArgumentError("Invalid JSON write: a container holds itself");
    case Refusal::too_deep:
        throw runtime::ArgumentError("Invalid JSON write: nested more than " + std::to_string(platform::ValueJson::max_depth)
            + " levels deep");
    case Refusal::value_kind:
        break;
    }
    throw runtime::ArgumentError("Invalid type in JSON write (" + what.classOf().name() + ")");
}

} // namespace

Value Json::parse(std::string_view text)
{
    ValueBuilder builder;
    Ordered::sax_parse(text, &builder);
    return builder.result;
}

Value Json::parse(const Value& text)
{
    // Nil and false answer nil before the type check, so parse(false) raises no TypeError.
    if (!text.truthy())
        return Value();
    if (!text.isText())
        throw runtime::TypeError("no implicit conversion of " + text.classOf().name() + " into String");
    return parse(std::string_view(text.asText()));
}

Value Json::parse(const Value& text, const std::function<Value(const Value&)>& block)
{
    if (!text.truthy())
        return Value();
    Value read = parse(text);
    // An empty function object counts as no block, and the value read is answered as it is.
    return block ? block(read) : read;
}

std::string Json::generate(const Value& value)
{
    // Only the top level is restricted here. Nested values are checked by the conversion, which
    // calls refuse for anything it cannot hold.
    if (!value.isList() && !value.isDictionary())
        throw runtime::ArgumentError("Invalid top-level type in JSON write");
    return platform::Json::write(platform::ValueJson::to_json(value, refuse));
}

} // namespace qw::conveniences
