#include "runtime/Object.h"

#include <cstdio>

#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

namespace {

thread_local std::vector<const Object*> inspectingObjects;

bool validInstanceVariableName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '@')
        return false;
    auto c = static_cast<unsigned char>(name[1]);
    if (!(std::isalpha(c) || c == '_' || c >= 0x80))
        return false;
    for (std::size_t i = 2; i < name.size(); ++i) {
        auto d = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(d) || d == '_' || d >= 0x80))
            return false;
    }
    return true;
}

}

Object::Object() : class_(&Runtime::instance().objectClass()) { }

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>()
    , class_(other.class_)
    , ivars_(other.ivars_)
{
}

Value Object::self() const { return Value(std::const_pointer_cast<Object>(shared_from_this())); }

const Value& Object::instanceVariable(Symbol name) const
{
    static const Value nil;
    for (auto& [n, v] : ivars_) {
        if (n == name)
            return v;
    }
    return nil;
}

void Object::setInstanceVariable(Symbol name, Value v)
{
    for (auto& [n, value] : ivars_) {
        if (n == name) {
            value = std::move(v);
            return;
        }
    }
    if (!validInstanceVariableName(name.name()))
        throw NameError("'" + name.name() + "' is not allowed as an instance variable name", Value(name));
    ivars_.emplace_back(name, std::move(v));
}

bool Object::hasInstanceVariable(Symbol name) const
{
    for (auto& [n, v] : ivars_) {
        if (n == name)
            return true;
    }
    return false;
}

std::size_t Object::hashCode() const { return std::hash<const void*>()(this); }

std::string Object::defaultText() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, ":0x%016zx", reinterpret_cast<std::uintptr_t>(this));
    return "#<" + objectClass().inspect() + buf;
}

std::string Object::toText() const { return defaultText() + ">"; }

std::string Object::inspect() const
{
    std::string out = defaultText();
    for (auto* o : inspectingObjects) {
        if (o == this)
            return out + " ...>";
    }
    inspectingObjects.push_back(this);
    struct Pop {
        ~Pop() { inspectingObjects.pop_back(); }
    } pop;
    bool first = true;
    for (auto& [name, value] : ivars_) {
        out += first ? " " : ", ";
        first = false;
        out += name.name() + "=" + value.inspect();
    }
    return out + ">";
}

std::shared_ptr<Object> Object::duplicate() const
{
    if (typeid(*this) != typeid(Object))
        throw TypeError("can't dup " + objectClass().inspect());
    return std::make_shared<Object>(*this);
}

Value Object::send(Symbol name, std::initializer_list<Value> args, const Value& block) const
{
    return self().send(name, args, block);
}

bool Object::respondsTo(Symbol name, bool includePrivate) const { return self().respondsTo(name, includePrivate); }

}
