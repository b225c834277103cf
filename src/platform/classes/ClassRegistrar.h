#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/classes/ClassRegistrations.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::platform {

// Defines the operations of a platform class whose instances are the C++ type T:
// allocation, properties (a reader and a writer, recorded with a sample value for the
// walk over every registered property) and other operations, each reaching the receiver
// as a T.
template<typename T>
class ClassRegistrar {
public:
    explicit ClassRegistrar(runtime::Class& cls) : m_cls(cls) {}

    runtime::Class& cls() const { return m_cls; }

    // `alloc` and `new` make a T of the class they are sent to (a subclass defined by
    // the program gets a T too).
    ClassRegistrar& allocator()
    {
        m_cls.setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<T>(c); });
        return *this;
    }

    // `get(T&)` answers the value; `set(T&, const Value&)` takes it. The writer answers
    // its argument.
    template<typename Get, typename Set>
    ClassRegistrar& property(const std::string& getter, const std::string& setter, runtime::Value sample, Get get, Set set)
    {
        m_cls.define(getter, [get](const runtime::Call& c) { return runtime::Value(get(c.selfAs<T>())); });
        m_cls.define(setter, [set](const runtime::Call& c) {
            c.expectArguments(1);
            set(c.selfAs<T>(), c.arg(0));
            return c.arg(0);
        });
        addRegisteredProperty({m_cls.name(), getter, setter, std::move(sample)});
        return *this;
    }

    // `fn(T&, const Call&)` answers the operation's value.
    template<typename F>
    ClassRegistrar& action(const std::string& name, F fn)
    {
        m_cls.define(name, [fn](const runtime::Call& c) { return runtime::Value(fn(c.selfAs<T>(), c)); });
        return *this;
    }

    // An operation without a value of its own: `fn(T&, const Call&)` returns nothing and
    // the operation answers nil.
    template<typename F>
    ClassRegistrar& command(const std::string& name, F fn)
    {
        m_cls.define(name, [fn](const runtime::Call& c) {
            fn(c.selfAs<T>(), c);
            return runtime::Value();
        });
        return *this;
    }

    ClassRegistrar& constant(const std::string& name, runtime::Value value)
    {
        m_cls.setConstant(name, std::move(value));
        return *this;
    }

private:
    runtime::Class& m_cls;
};

} // namespace qw::platform
