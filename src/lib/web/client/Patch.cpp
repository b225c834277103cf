/*
 * Forwards Cushion::HTTP::Patch to the conveniences library and to the runtime's constants. The
 * platform checks look up a toolkit class constant by name and report whether it is defined.
 * json_parse turns its input into text before parsing and then hands the result to an optional
 * block.
 */
#include "lib/web/client/Patch.h"

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Json.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::web::client {

using runtime::Value;

Value Patch::use_weak_callbacks()
{
    return conveniences::Cushion::use_weak_callbacks();
}

Value Patch::debug()
{
    return conveniences::Cushion::debug();
}

bool Patch::ios()
{
    return runtime::Runtime::instance().constant("UIApplication").has_value();
}

bool Patch::osx()
{
    return runtime::Runtime::instance().constant("NSApplication").has_value();
}

std::string Patch::create_uuid()
{
    return conveniences::Cushion::create_uuid();
}

std::string Patch::json_generate(const Value& value)
{
    return conveniences::Json::generate(value);
}

Value Patch::json_parse(const Value& input, const Value& block)
{
    // Falsy input, nil or false, answers nil without parsing anything.
    if (!input.truthy())
        return Value();
    // Text is used as it is; any other value is converted with to_data when it answers that, and
    // is passed on unchanged otherwise.
    const Value text = input.isText() ? input : (input.respondsTo("to_data") ? input.send("to_data") : input);
    const Value parsed = conveniences::Json::parse(text);
    return block.isNil() ? parsed : block.call({parsed});
}

Value Patch::network_indicator(std::string_view operation)
{
    // When the Cushion module has no NetworkIndicator constant, nil is answered and nothing is
    // sent.
    const auto indicator = conveniences::Cushion::moduleObject().constant("NetworkIndicator");
    if (!indicator)
        return Value();
    return indicator->send(runtime::Symbol(operation));
}

} // namespace qw::web::client
