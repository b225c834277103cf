/*
 * Marks methods of object-model classes and modules as deprecated by wrapping each so every call
 * checks the running Cushion version. mark keeps the method as name_without_deprecation and points
 * name at a new name_with_deprecation block that calls check and then the kept method. check
 * raises DeprecatedError once Cushion's version reaches the removal version, and otherwise writes
 * a warning to stderr on each call. registerDeprecation defines the included hook and both
 * spellings of deprecated. The module and error class are made on first use, after Cushion's
 * module.
 */
#include "lib/conveniences/Deprecated.h"

#include <cctype>
#include <string>
#include <vector>

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/DeprecatedError.h"
#include "lib/conveniences/GarnishLog.h"
#include "runtime/ArgumentError.h"
#include "runtime/Block.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

namespace {

// Splits at every dot and keeps empty parts: "1..2" gives "1", "", "2" and "" gives one empty
// part.
std::vector<std::string_view> parts(std::string_view version)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t dot = version.find('.', start);
        out.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return out;
        start = dot + 1;
    }
}

// Expects a list; items that are not symbols are skipped.
bool answers(const runtime::Value& names, runtime::Symbol name)
{
    for (const auto& item : names.asList().items())
        if (item.isSymbol() && item.asSymbol() == name)
            return true;
    return false;
}

bool numeric(std::string_view part)
{
    // At most 18 digits, so stoll cannot overflow; longer digit runs count as non-numeric and are
    // compared as text.
    if (part.empty() || part.size() > 18)
        return false;
    for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

int Deprecated::compare_versions(std::string_view a, std::string_view b)
{
    auto pa = parts(a), pb = parts(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing part reads as "0", so "1.2" and "1.2.0" compare equal.
        std::string_view x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
        if (numeric(x) && numeric(y)) {
            // Numeric parts compare by value: "1.10" is above "1.9".
            long long nx = std::stoll(std::string(x)), ny = std::stoll(std::string(y));
            if (nx != ny)
                return nx < ny ? -1 : 1;
        } else if (numeric(x) != numeric(y)) {
            // A numeric part sorts before a non-numeric one: "1.2" is below "1.beta".
            return numeric(x) ? -1 : 1;
        } else if (int c = x.compare(y)) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

void Deprecated::check(std::string_view name, std::string_view removal_version)
{
    // Equal versions count as removed: with Cushion at "2.0" and removal "2.0" the call raises.
    if (compare_versions(Cushion::version(), removal_version) >= 0)
        throw DeprecatedError(std::string(name) + " was deprecated and removed in Cushion " + std::string(removal_version));
    GarnishLog::writeStderr(std::string(name) + " is deprecated -- it will be removed in Cushion " +
                            std::string(removal_version));
}

runtime::Module& Deprecated::moduleObject()
{
    static runtime::Module& module = []() -> runtime::Module& {
        Cushion::moduleObject();
        return runtime::Runtime::instance().defineModule("Cushion::Deprecated");
    }();
    return module;
}

void Deprecated::mark(const runtime::Value& owner, const runtime::Value& name, const runtime::Value& removal_version)
{
    using runtime::Symbol;
    using runtime::Value;
    if (!name.isSymbol())
        throw runtime::ArgumentError("deprecated() requires symbols for its first argument.");
    const std::string text = name.asSymbol().name();
    const Symbol with(text + "_with_deprecation"), without(text + "_without_deprecation");

    // Methods of the owner itself are checked first, then its instance methods. own decides
    // whether the singleton or the instance side is rewritten.
    Value names = owner.send(Symbol("methods"));
    const bool own = answers(names, name.asSymbol());
    if (!own) {
        names = owner.send(Symbol("instance_methods"));
        if (!answers(names, name.asSymbol()))
            throw runtime::ArgumentError("Method not found for deprecated() - " + text);
    }
    // An existing name_with_deprecation means the method is already marked, so it is refused and
    // not wrapped twice.
    if (answers(names, with))
        throw runtime::ArgumentError("Method already marked for deprecated() - " + text);

    // The checking operation, run with the caller's receiver as its first argument.
    Value checking(std::make_shared<runtime::Block>(
        [text, without, removal_version](runtime::Args args, const Value& block) {
            // check runs before forwarding, so once it raises, the original method is not called.
            check(text, removal_version.toText());
            // args[0] is the receiver; the remaining arguments and the block go to the kept
            // original.
            return args[0].send(without, args.subspan(1), block);
        }));
    owner.send(Symbol(own ? "define_singleton_method" : "define_method"), {Value(with), checking});
    // Aliases go on the singleton class for the owner's own methods and on the owner for instance
    // methods.
    Value place = own ? owner.send(Symbol("singleton_class")) : owner;
    // The order matters: without must capture the original body before name is pointed at the
    // wrapper, or it would alias the wrapper itself.
    place.send(Symbol("alias_method"), {Value(without), name});
    place.send(Symbol("alias_method"), {name, Value(with)});
}

void registerDeprecation(runtime::Runtime&)
{
    auto& deprecated = Deprecated::moduleObject();
    // Including the module extends the includer with it, so the includer itself marks.
    deprecated.defineClassMethod("included", [](const runtime::Call& call) {
        call.expectArguments(1);
        // Extending the includer makes deprecated callable on the including class or module
        // itself.
        return call.args[0].send(runtime::Symbol("extend"), {call.self});
    }, runtime::Visibility::Private);
    // Both spellings define the same method.
    for (const char* name : {"deprecated", "deprecated:"})
        deprecated.define(name, [](const runtime::Call& call) {
            call.expectArguments(2);
            // self is the class or module calling deprecated, and the arguments are the method
            // name and the removal version; the call answers nil.
            Deprecated::mark(call.self, call.args[0], call.args[1]);
            return runtime::Value();
        });
}

runtime::Class& DeprecatedError::classObject()
{
    static runtime::Class& type = []() -> runtime::Class& {
        // The module is made first so the error class is nested under it, as a subclass of
        // StandardError.
        Deprecated::moduleObject();
        return runtime::Runtime::instance().defineClass("Cushion::Deprecated::DeprecatedError",
                                                        &runtime::StandardError::classObject());
    }();
    return type;
}

} // namespace qw::conveniences
