/*
 * Resolves a "::" path to a constant of the runtime's object model, starting at Object. The path
 * is split into names, each checked for constant form and then looked up in the module reached so
 * far. A special rule refuses names that a nested module would reach only through the top level.
 * safe_constantize runs the same walk and turns errors that report this path missing into nil.
 */
#include "lib/support/inflection/Constantize.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lib/support/core_ext/Regex.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/ArgumentError.h"
#include "runtime/Module.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"

namespace qw::support {

namespace {

using runtime::Module;
using runtime::Value;

std::vector<std::string> pieces(std::string_view path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const auto at = path.find("::", start);
        // Splitting keeps empty pieces: "A::B::" gives A, B and an empty name, and "::A" gives an
        // empty first name.
        names.emplace_back(path.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 2;
    }
    // Trailing empty names are dropped, so "A::B::" walks like "A::B", and "" or "::" give no
    // names at all.
    while (!names.empty() && names.back().empty())
        names.pop_back();
    return names;
}

bool definesItself(const Module& m, std::string_view name)
{
    const auto& own = m.constantNames();
    return std::find(own.begin(), own.end(), runtime::Symbol(name)) != own.end();
}

void checkName(std::string_view name)
{
    // A name must start with an upper-case letter and hold only word characters; the empty piece
    // from "A::::B" fails here.
    static const Regex constantName(R"(\A\p{Lu}\w*\z)");
    if (!constantName.search(name))
        throw runtime::NameError("wrong constant name " + std::string(name), Value::symbol(name));
}

[[noreturn]] void missing(const Module& in, const Module& top, std::string_view name)
{
    // Names under Object are reported without an "Object::" prefix.
    const std::string qualified = &in == &top ? std::string(name) : in.name() + "::" + std::string(name);
    throw runtime::NameError("uninitialized constant " + qualified, Value::symbol(name));
}

Module& asModule(const Value& v)
{
    return v.as<Module>();
}

} // namespace

Value constantize(std::string_view camel_cased_word)
{
    auto names = pieces(camel_cased_word);
    // A leading "::" only marks the top level, so its empty name is dropped.
    if (names.empty() || names.front().empty()) {
        if (!names.empty())
            names.erase(names.begin());
    }
    Module& top = runtime::Runtime::instance().objectClass();
    Value constant = top.self();
    for (const auto& name : names) {
        checkName(name);
        Module& c = asModule(constant);
        if (&c == &top) {
            auto found = top.constant(name);
            if (!found)
                missing(top, top, name);
            constant = *found;
            continue;
        }
        // Looked up with inheritance; a module (not a class) also sees the top level.
        auto candidate = c.constant(name);
        if (!candidate && !c.isClass())
            candidate = top.constant(name);
        // Taken when the module defines the name itself, or when the name is not a top-level
        // constant, so the lookup with inheritance stands.
        if (definesItself(c, name) || !definesItself(top, name)) {
            if (!candidate)
                missing(c, top, name);
            constant = *candidate;
            continue;
        }
        // The name is a top-level one: accept it only from an ancestor below the top level
        // that defines it itself.
        const Module* owner = &c;
        // Ancestors are scanned up to Object, and the first one that defines the name itself owns
        // it.
        for (const Module* ancestor : c.ancestors()) {
            if (ancestor == &top)
                break;
            if (definesItself(*ancestor, name)) {
                owner = ancestor;
                break;
            }
        }
        // Example: for Foo::String, where class Foo and its ancestors below Object do not define
        // String, owner stays Foo and NameError "uninitialized constant Foo::String" is raised.
        if (!definesItself(*owner, name))
            missing(*owner, top, name);
        constant = *owner->constant(name);
    }
    return constant;
}

Value safe_constantize(std::string_view camel_cased_word)
{
    try {
        return constantize(camel_cased_word);
    } catch (const runtime::NameError& e) {
        // Only errors about this path become nil, matched by message or by the error's name equal
        // to the whole path; a NameError about some other name passes through.
        const auto pattern = Regex::cached("(uninitialized constant|wrong constant name) " + const_regexp(camel_cased_word) + "$");
        if (pattern->search(e.message()) || e.name().toText() == camel_cased_word)
            return Value();
        throw;
    } catch (const runtime::ArgumentError& e) {
        // The ArgumentError case is matched by its message: "not missing constant ", then the
        // path, then "!".
        const auto pattern = Regex::cached("not missing constant " + const_regexp(camel_cased_word) + "\\!$");
        if (pattern->search(e.message()))
            return Value();
        throw;
    }
}

} // namespace qw::support
