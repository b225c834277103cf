#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/layout/Layout.h"
#include "lib/layout/Registration.h"
#include <gtest/gtest.h>

#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout::test {

inline Value sym(const char* name) { return Value::symbol(name); }

// A layout class made for a test: below the class of L (or another layout class), with
// its `layout` and style methods given as functions of the layout. A name makes it a
// named class (for texts that show the class name); without one it is anonymous.
template <typename L>
class TestLayoutClassOf {
public:
    explicit TestLayoutClassOf(const std::string& name = std::string(), runtime::Class* superclass = nullptr)
        : m_cls(define(name, superclass))
    {
    }

    runtime::Class& cls() const { return m_cls; }

    TestLayoutClassOf& layout(std::function<void(L&)> fn)
    {
        m_cls.define("layout", [fn](const runtime::Call& call) {
            fn(call.selfAs<L>());
            return Value();
        });
        return *this;
    }

    TestLayoutClassOf& style(const std::string& id, std::function<void(L&)> fn)
    {
        m_cls.define(id + "_style", [fn](const runtime::Call& call) {
            fn(call.selfAs<L>());
            return Value();
        });
        return *this;
    }

    std::shared_ptr<L> make(Value options = Value()) const
    {
        Value made = options.isNil() ? m_cls.newInstance() : m_cls.newInstance({options});
        return made.pointerAs<L>();
    }

private:
    static runtime::Class& define(const std::string& name, runtime::Class* superclass)
    {
        registerLibrary();
        runtime::Class& super = superclass ? *superclass : L::classObject();
        auto& rt = runtime::Runtime::instance();
        return name.empty() ? rt.anonymousClass(&super) : rt.defineClass(name, &super);
    }

    runtime::Class& m_cls;
};

using TestLayoutClass = TestLayoutClassOf<Layout>;

// A block of the object model running fn.
inline Value block(std::function<void()> fn) { return StyleCall::block(std::move(fn)); }

inline std::shared_ptr<platform::View> viewOf(const Value& value) { return value.pointerAs<platform::View>(); }

// The message of the error that fn raises, which must be of the named class.
inline std::string messageOf(const std::function<void()>& fn, const char* errorClass)
{
    try {
        fn();
    } catch (const runtime::Exception& e) {
        EXPECT_TRUE(e.isA(errorClass)) << e.errorClass().name() << ": " << e.message();
        return e.message();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

inline Value nsview() { return platform::platformClass("NSView").self(); }

} // namespace qw::layout::test
