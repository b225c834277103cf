/*
 * Implements the base object: its class and fields, identity hashing, the default texts and
 * duplication, with send and respondsTo forwarded to the object's Value. inspect guards against
 * cycles with a per-thread stack of the objects being inspected.
 */
#include "runtime/Object.h"

#include <cstdio>

#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

namespace {

thread_local std::vector<const Object*> inspectingObjects;

}

Object::Object() : class_(&Runtime::instance().objectClass()) { }

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>()
    , class_(other.class_)
    , ivars_(other.ivars_)
{
}

Object::~Object()
{
    // The singleton class goes with the object, unless someone still holds it.
    if (ownSingleton_)
        ownSingleton_->attached_ = nullptr;
}

Value Object::self() const { return Value(std::const_pointer_cast<Object>(shared_from_this())); }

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
    // An object already on this thread's stack is inside its own inspect, so a cyclic reference
    // prints as " ...>" instead of recursing without end.
    for (auto* o : inspectingObjects) {
        if (o == this)
            return out + " ...>";
    }
    inspectingObjects.push_back(this);
    // The guard pops the entry even when a field's inspect throws.
    struct Pop {
        ~Pop() { inspectingObjects.pop_back(); }
    } pop;
    bool first = true;
    for (auto& [name, value] : ivars_.entries()) {
        out += first ? " " : ", ";
        first = false;
        out += name.name() + "=" + value.inspect();
    }
    return out + ">";
}

std::shared_ptr<Object> Object::duplicate() const
{
    // Only plain Object instances are copied here; copying a C++ subclass as Object would drop its
    // own type and members, so a subclass that does not override duplicate raises.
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
