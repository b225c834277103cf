/*
 * Wraps a shared compiled Regex as a runtime object of class Regexp and registers that class with
 * its constant and methods. regexpValue and regexpFrom convert between the pattern and a Value;
 * regexpFrom answers null for any other object.
 */
#include "lib/support/core_ext/RegexpObject.h"

#include <functional>

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::Value;

RegexpObject::RegexpObject(std::shared_ptr<const Regex> regex)
    : runtime::Object(runtime::Runtime::instance().classNamed("Regexp"))
    , regex_(std::move(regex))
{
}

bool RegexpObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const RegexpObject*>(&other);
    // Equality compares the source text and the ignore-case flag; any object that is not a
    // RegexpObject is unequal.
    return o && o->regex_->source() == regex_->source() && o->regex_->ignoresCase() == regex_->ignoresCase();
}

std::size_t RegexpObject::hashCode() const
{
    // The flag is mixed into the source's hash, so patterns that are equal also hash alike.
    return std::hash<std::string>()(regex_->source()) ^ (regex_->ignoresCase() ? 1 : 0);
}

std::string RegexpObject::inspect() const
{
    return "/" + regex_->source() + "/" + (regex_->ignoresCase() ? "i" : "");
}

Value regexpValue(std::shared_ptr<const Regex> regex)
{
    return Value(std::make_shared<RegexpObject>(std::move(regex)));
}

std::shared_ptr<const Regex> regexpFrom(const Value& v)
{
    auto object = v.pointerAs<RegexpObject>();
    return object ? object->shared() : nullptr;
}

void RegexpObject::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("Regexp");
    c.setConstant("IGNORECASE", Value(std::int64_t(Regex::ignore_case)));
    c.defineClassMethod("new", [](const Call& call) {
        call.expectArguments(1, 2);
        unsigned options = Regex::none;
        if (call.args.size() > 1) {
            const Value& flags = call.args[1];
            // An integer flag ignores case only when it has the IGNORECASE bit, so 0 does not. Any
            // other value ignores case when truthy, so true does and nil does not.
            if (flags.isInteger() ? (flags.asInteger() & Regex::ignore_case) != 0 : flags.truthy())
                options |= Regex::ignore_case;
        }
        // Compiles a new Regex on each call rather than through Regex::cached; an invalid source
        // raises the Regex constructor's ArgumentError.
        return regexpValue(std::make_shared<const Regex>(call.args[0].asText(), options));
    });
    c.define("source", [](const Call& call) { return Value(call.selfAs<RegexpObject>().regex().source()); });
    c.define("casefold?", [](const Call& call) { return Value(call.selfAs<RegexpObject>().regex().ignoresCase()); });
}

} // namespace qw::support
