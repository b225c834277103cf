/*
 * Converts argument values into the symbols, modules, lists and field tables that the runtime's
 * by-name methods take, raising TypeError when a value has the wrong kind.
 */
#include "runtime/MethodArguments.h"

#include "runtime/TypeError.h"

namespace qw::runtime::arguments {

Symbol name(const Value& v)
{
    if (v.isSymbol())
        return v.asSymbol();
    if (v.isText())
        return Symbol(v.asText());
    throw TypeError(v.inspect() + " is not a symbol nor a string");
}

Module& module(const Value& v)
{
    // Any object whose C++ type is Module or derives from it qualifies, classes included.
    if (auto* m = dynamic_cast<Module*>(v.objectPointer().get()))
        return *m;
    throw TypeError("class or module required");
}

Value symbols(const std::vector<Symbol>& names)
{
    auto list = std::make_shared<List>();
    for (auto n : names)
        list->push(Value(n));
    return Value(list);
}

InstanceVariables* fields(const Value& v, bool create)
{
    switch (v.kind()) {
    case Value::Kind::Object: return &v.asObject().fields();
    // Without create, a list or dictionary that never had fields answers null, the same as a value
    // that cannot have fields.
    case Value::Kind::List: return create ? &v.asList().mutableFields() : const_cast<InstanceVariables*>(v.asList().fields());
    case Value::Kind::Dictionary:
        return create ? &v.asDictionary().mutableFields() : const_cast<InstanceVariables*>(v.asDictionary().fields());
    default: return nullptr;
    }
}

}
